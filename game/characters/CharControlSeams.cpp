/*
 * Each of the five steps first notes its name in the seam log; the two control routines then pass
 * the character on to the vehicle or on-foot control, while the pre-step and the refresh change
 * nothing.
 */
#include "game/characters/CharControlSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharOnFoot.h"
#include "game/characters/VehicleControl.h"

constinit CharControlSeamsRecord CharControlSeams_Record{};

void Char_BehaviourPreStep(GameObject*) { QoSeamCall("Char_BehaviourPreStep"); }

int32_t Char_SpecialControl(GameObject*) {
    QoSeamCall("Char_SpecialControl");
    // Zero until a test scripts it.
    return CharControlSeams_Record.specialTakes;
}

void Char_VehicleControl(GameObject* ch) {
    QoSeamCall("Char_VehicleControl");
    CharControl_Vehicle(ch);
}
void Char_ControlRoutine(GameObject* ch) {
    QoSeamCall("Char_ControlRoutine");
    CharControl_OnFoot(ch);
}
void Char_RefreshAnimState(GameObject*) { QoSeamCall("Char_RefreshAnimState"); }

void CharControlSeams_ResetForTests() { CharControlSeams_Record = CharControlSeamsRecord{}; }
