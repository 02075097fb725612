// The two states that hold a character against a wall: "WallShuffle", in
// which a character that keeps pushing into a plain wall turns its back to it
// and sidles along it with the stick, and "WallJumpWait", in which a
// wall-jumping character that runs and jumps into a wall sticks to it for a
// moment before it kicks off, or drops. The per-character push update
// (PushStates.h) enters and times both through the hooks below.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// The "WallShuffle" row's handler: the character leans into the wall along
// its facing and sidles with a stick held along it; the stick held away from
// the wall for more than 0.075 s, or a frame without the wall, leaves. 0 when
// it left the wall (or for a null character), else 1.
int32_t WallShuffle_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                            float* rates);

// Leaves the wall: unless the type keeps its facing on leaving, the
// character turns around (its own facing only when it does not keep it); the
// state is cleared.
void WallShuffle_Leave(GameObject* character);

// The "WallJumpWait" row's handler: holds the character where it was at the
// start of the frame, without velocity. kCharContextMoved (0 for null).
int32_t WallJumpWait_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                             float* rates);

// The push update's hooks. A character in "Push" that no push block took
// (its state already cleared) may go into the wall shuffle: `pushing` and
// `wallAngle` are the wall test's answer and angle, `surface` its surface.
// True when it entered "WallShuffle".
bool WallShuffle_TryEnter(GameObject* character, bool pushing, int32_t wallAngle, int32_t surface);
// The wall jump check, when the update entered no push state; `wallYaw`
// points into the wall. True when it entered "WallJumpWait".
bool WallJumpWait_TryEnter(GameObject* character, bool pushing, int32_t wallAngle, int32_t surface,
                           uint16_t wallYaw);
// One frame of "WallJumpWait": the jump choice and the countdown to the jump
// or the drop. Nothing in other states.
void WallJumpWait_Update(GameObject* character);
// An AI character in "WallShuffle" whose AI action is no longer the push
// leaves the wall. True when it left.
bool WallShuffle_CheckAIAction(GameObject* character);
