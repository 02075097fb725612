// A small stack of saved lighting states: a caller that changes the lights
// for a while pushes the current state and restores it afterwards.
#pragma once

#include <cstdint>

constexpr int32_t kQoLightingStackDepth = 8;

// Copies the current lighting state onto the stack; false (with a warning)
// when the stack is full, and the state is then not saved.
bool QoRndrPushLightingState();
// Pops the last saved state and makes it current; false when none is saved.
bool QoRndrRestoreLightingState();
int32_t QoRndrLightingStackDepth();
void QoRndrLightingStackResetForTests();
