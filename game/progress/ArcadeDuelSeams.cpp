/*
 * Holds the single duel state, all zero until something sets it.
 */
#include "game/progress/ArcadeDuelSeams.h"

constinit ArcadeDuelState Arcade_Duel = {};

void ArcadeDuelSeamsResetForTests() { Arcade_Duel = ArcadeDuelState{}; }
