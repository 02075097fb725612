// Immediate-mode 2-D primitives: the screen coordinate mode.
//
// One global mode maps caller units to the 640 x 224 virtual screen:
//   x' = x * scaleX + offsetX, y' = y * scaleY + offsetY
// and its inverse scales turn virtual-screen sizes back into caller units (so
// they are the size of one virtual pixel in caller units). Mode 1, set at
// start-up, is 1/16 units: x = 10240 is the right edge of the screen.
#pragma once

#include <cstdint>

constexpr int32_t kQoPrimScreenModeDepth = 16;

// Sets the mode; returns the previous one.
int32_t QoPrimSetScreenMode(int32_t mode);
// Saves the current mode (a push on a full stack saves nothing) and sets the
// new one; returns the previous mode.
int32_t QoPrimPushScreenMode(int32_t mode);
// Restores the last saved mode; nothing when none is saved.
void QoPrimPopScreenMode();
int32_t QoPrimGetScreenMode();
float QoPrimGetInvScaleX();
float QoPrimGetInvScaleY();

// Mode 1 and an empty stack.
void QoPrimResetForTests();
