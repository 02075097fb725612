/*
 * Answers the vehicle control's level and pair questions from one global record, so a value
 * written there shows in the next call and stays until the reset restores the defaults.
 */
#include "game/characters/VehicleControlSeams.h"

#include "davade/qocore/qoseams.h"

VehicleControlSeamsRecord VehicleControlSeams_Record;

bool Vehicle_OnSideTrack(const GameObject*, uint16_t* axis) {
    QoSeamCall("Vehicle_OnSideTrack");
    // Off the track *axis keeps the caller's value, so it means something only after a true
    // return.
    if (VehicleControlSeams_Record.onTrack && axis)
        *axis = VehicleControlSeams_Record.trackAxis;
    return VehicleControlSeams_Record.onTrack;
}

GameObject* Vehicle_PairOther(const GameObject*) {
    QoSeamCall("Vehicle_PairOther");
    return VehicleControlSeams_Record.pairOther;
}

int32_t Vehicle_Lane(const GameObject* vehicle) {
    QoSeamCall("Vehicle_Lane");
    const VehicleControlSeamsRecord& r = VehicleControlSeams_Record;
    // The null test matters while pairOther is null: without it a null vehicle would match and get
    // lanes[1].
    return vehicle && vehicle == r.pairOther ? r.lanes[1] : r.lanes[0];
}

float Level_FadeSpeed() {
    QoSeamCall("Level_FadeSpeed");
    return VehicleControlSeams_Record.fadeSpeed;
}

float Char_AITurnFactor(const GameObject*) {
    QoSeamCall("Char_AITurnFactor");
    return VehicleControlSeams_Record.aiTurnFactor;
}

void VehicleControlSeamsResetForTests() {
    VehicleControlSeams_Record = VehicleControlSeamsRecord{};
}
