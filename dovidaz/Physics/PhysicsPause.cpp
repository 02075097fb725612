/*
 * Defines the pause word, zero from program start until written.
 */
#include "dovidaz/Physics/PhysicsPause.h"

constinit int32_t PholmManager_PauseWord = 0;

void PhysicsPauseResetForTests() { PholmManager_PauseWord = 0; }
