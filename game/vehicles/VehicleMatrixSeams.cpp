/*
 * Answers the character code's vehicle questions from the character's type, and keeps matrix sets
 * and releases in one global record that the reset function empties.
 */
#include "game/vehicles/VehicleMatrixSeams.h"

#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"

#include "davade/qocore/qoseams.h"

constinit VehicleMatrixRecord Vehicle_MatrixRecord = {};

int32_t Vehicle_IsVehicle(const GameObject* character) {
    return character && character->type && (character->type->kindFlags & kCharTypeKindVehicle) ? 1
                                                                                               : 0;
}

void Vehicle_SetMatrix(GameObject* character, const QoMtx* matrix) {
    QoSeamCall("Vehicle_SetMatrix");
    VehicleMatrixRecord& r = Vehicle_MatrixRecord;
    ++r.matrixSets;
    r.matrixCharacter = character;
    // A null matrix still counts as a set, but the matrix kept from an earlier call stays in the
    // record.
    if (matrix)
        r.matrix = *matrix;
}

void Vehicle_ReleaseCharacter(GameObject* character) {
    QoSeamCall("Vehicle_ReleaseCharacter");
    // A null character is counted and recorded too; only the unlinking is skipped.
    ++Vehicle_MatrixRecord.releases;
    Vehicle_MatrixRecord.released = character;
    if (character)
        character->vehicle = nullptr;
}

void VehicleMatrixSeamsResetForTests() { Vehicle_MatrixRecord = {}; }

bool Vehicle_IsWrecked(const GameObject*) { return false; }
