/*
 * Notes each call in the seam log; the three steps made by the macro also enter the step trace,
 * and only the pose setter changes the record.
 */
#include "game/vehicles/VehicleStepStandIns.h"

#include "davade/qocore/qoseams.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleUpdate.h"

// #name makes a string literal of the step's name, so the pointer kept by the trace stays valid.
#define VEHICLESTEPSTANDINS_STEP(name) \
    void name(VehicleRecord*) {        \
        QoSeamCall(#name);             \
        Vehicle_NoteStep(#name);       \
    }
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdatePowerUp)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateSounds)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateThrowItem)
#undef VEHICLESTEPSTANDINS_STEP

bool Vehicle_CheckSubmerged(VehicleRecord*) {
    QoSeamCall("Vehicle_CheckSubmerged");
    return false;
}

void Vehicle_SetPoseMatrix(VehicleRecord* record, const QoMtx* matrix) {
    QoSeamCall("Vehicle_SetPoseMatrix");
    if (record && matrix)
        record->poseMatrix = *matrix;
}

void Vehicle_PostMarker(const QoVec*) { QoSeamCall("Vehicle_PostMarker"); }
