// The context ids the game's code names contexts by: one variable per
// context it refers to, -1 (the context does not exist) until the game's
// start-up sets each to its row of the character-state table. Code compares
// a character's context with these variables, never with names, and checks
// that a variable is not -1 before comparing.
#pragma once

#include <cstdint>

extern int32_t CharContextId_WeaponIn;
extern int32_t CharContextId_Deactivated;

// Every id back to -1.
void CharContextIdsResetForTests();
