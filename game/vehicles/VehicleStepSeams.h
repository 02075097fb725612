// The vehicle step a character in a vehicle runs before (phase 0) and after
// (phase 1) its movement step, and whether the vehicle lets the character's
// body step. Recorded until vehicles exist; the seam log notes
// "Vehicle_CharacterStep".
#pragma once

#include <cstdint>

struct GameObject;

void Vehicle_CharacterStep(GameObject* ch, int32_t phase);
// 1 when the vehicle lets the body step (the record's answer, 1 at start).
int32_t Vehicle_AllowsBodyStep(GameObject* ch);

struct VehicleStepRecord {
    int32_t calls[2];
    int32_t allowAnswer;
};
extern VehicleStepRecord VehicleStep_Record;

void VehicleStepSeamsResetForTests();
