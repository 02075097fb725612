/*
 * Defines the shared game mode word, which starts at 0.
 */
#include "game/characters/PlayStyle.h"

int32_t CharGameMode = 0;
