/*
 * Defines the shared flag word, already 0 before dynamic initialisers run.
 */
#include "game/levels/LevelStateFlags.h"

constinit uint32_t LevelState_Flags = 0;
