/*
 * Counts the character steps by phase and answers the body-step question from one shared record,
 * which the reset puts back to its start values.
 */
#include "game/vehicles/VehicleStepSeams.h"

#include "davade/qocore/qoseams.h"

VehicleStepRecord VehicleStep_Record = {{0, 0}, 1};

void Vehicle_CharacterStep(GameObject*, int32_t phase) {
    QoSeamCall("Vehicle_CharacterStep");
    if (phase == 0 || phase == 1)
        ++VehicleStep_Record.calls[phase];
}

int32_t Vehicle_AllowsBodyStep(GameObject*) { return VehicleStep_Record.allowAnswer; }

void VehicleStepSeamsResetForTests() { VehicleStep_Record = {{0, 0}, 1}; }
