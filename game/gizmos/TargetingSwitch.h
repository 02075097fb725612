// The character targeting switch: a boss sets it every frame of its fight
// (Gizmos_SetTargetingSwitch), and it falls back to 0 two frames after the
// last set. While it is 1, a character's target search of the destructible
// objects leaves out those whose middle lies lower than 0.3 above the
// character's feet, so that low rubble does not draw its attacks. Main
// thread only.
#pragma once

#include <cstdint>

struct GameObject;

// The switch takes the value for two frames.
void Gizmos_SetTargetingSwitch(int32_t value);
// The switch's value now.
int32_t Gizmos_TargetingSwitch();
// Once a frame: the frames left count down; at 0 the switch is 0 again.
void Gizmos_StepTargetingSwitch();
// True while the switch is 1 and the height lies lower than 0.3 above the
// character's feet; false for a null character.
bool Gizmos_TargetingLeavesOut(const GameObject* character, float height);

constexpr int32_t kGizmoTargetingSwitchFrames = 2;
constexpr float kGizmoTargetingLowHeight = 0.3f;

void TargetingSwitchResetForTests();
