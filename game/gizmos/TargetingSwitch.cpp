/*
 * Holds one value with a countdown: setting it restarts the count, and the step that brings the
 * count to 0 clears the value.
 */
#include "game/gizmos/TargetingSwitch.h"

#include "game/characters/gameobject.h"

namespace {

struct TargetingSwitchState {
    int32_t value = 0;
    int32_t framesLeft = 0;
};
constinit TargetingSwitchState TargetingSwitch_state;

}  // namespace

void Gizmos_SetTargetingSwitch(int32_t value) {
    TargetingSwitch_state.value = value;
    TargetingSwitch_state.framesLeft = kGizmoTargetingSwitchFrames;
}

int32_t Gizmos_TargetingSwitch() { return TargetingSwitch_state.value; }

void Gizmos_StepTargetingSwitch() {
    TargetingSwitchState& s = TargetingSwitch_state;
    // After a set the first step takes the count from 2 to 1 and keeps the value; the second
    // reaches 0 and clears it.
    if (s.framesLeft > 0 && --s.framesLeft == 0)
        s.value = 0;
}

bool Gizmos_TargetingLeavesOut(const GameObject* character, float height) {
    return character && TargetingSwitch_state.value == 1 &&
           height < character->pos.y + kGizmoTargetingLowHeight;
}

void TargetingSwitchResetForTests() { TargetingSwitch_state = TargetingSwitchState{}; }
