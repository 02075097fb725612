// What the character code asks of the vehicles before they exist: whether a
// character is a vehicle, moving its vehicle object to a matrix and
// releasing a character from the vehicle it sits in. The
// matrix set and the release are recorders (noted in the seam log).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Non-zero when the character's type is a vehicle (kind flag 0x2000).
int32_t Vehicle_IsVehicle(const GameObject* character);
// Moves the character's vehicle object to the matrix.
void Vehicle_SetMatrix(GameObject* character, const QoMtx* matrix);
// Releases the character from the vehicle it sits in (its vehicle link
// becomes null).
void Vehicle_ReleaseCharacter(GameObject* character);
// Whether the vehicle the character drives is wrecked: false until the
// vehicles take part.
bool Vehicle_IsWrecked(const GameObject* character);

struct VehicleMatrixRecord {
    int32_t matrixSets = 0;
    GameObject* matrixCharacter = nullptr;
    QoMtx matrix = {};
    int32_t releases = 0;
    GameObject* released = nullptr;
};
extern VehicleMatrixRecord Vehicle_MatrixRecord;

void VehicleMatrixSeamsResetForTests();
