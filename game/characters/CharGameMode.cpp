/*
 * Defines the global CharGameMode, a signed 32-bit integer that starts at 0.
 */
#include "game/characters/CharGameMode.h"

int32_t CharGameMode = 0;
