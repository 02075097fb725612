// The physics manager's pause word: while it is non-zero the level's
// physics does not step. The game sets it while a level change is pending
// and when a level change is prepared.
#pragma once

#include <cstdint>

extern int32_t PholmManager_PauseWord;

void PhysicsPauseResetForTests();
