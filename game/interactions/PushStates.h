// The characters' push states as the state table runs them: the control
// handler of "Push", "PushSpinner" and "PushObstacle".
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// The character walks straight along its facing: its wanted velocity and
// its velocity (x and z) become (sin facing, cos facing). kCharContextMoved;
// 0 for a null character.
int32_t PushStates_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                           float* rates);
