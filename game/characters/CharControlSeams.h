// What the movement input asks of the character actions and interactions
// before they exist: the behaviour pre-step, the special control, the
// vehicle control and the character control routine, and the refresh of
// the anim state after a move. Each call
// notes itself in the seam log (davade/qocore/qoseams.h), so tests can see
// the order; the answers come from CharControlSeams_Record, which tests may
// script.
#pragma once

#include <cstdint>

struct GameObject;

// The behaviour pre-step run before the character's control.
void Char_BehaviourPreStep(GameObject* ch);
// The special control: 1 when it takes the character this frame.
int32_t Char_SpecialControl(GameObject* ch);
// The control routine of vehicle types (CharControl_Vehicle), and of every
// other character (the on-foot control, CharControl_OnFoot); both calls are
// noted too.
void Char_VehicleControl(GameObject* ch);
void Char_ControlRoutine(GameObject* ch);
// Brings the character's anim state up to date after its move.
void Char_RefreshAnimState(GameObject* ch);

struct CharControlSeamsRecord {
    int32_t specialTakes;  // the special control's answer
};
extern CharControlSeamsRecord CharControlSeams_Record;
void CharControlSeams_ResetForTests();
