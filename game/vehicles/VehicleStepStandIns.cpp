#include "game/vehicles/VehicleStepStandIns.h"

#include "davade/qocore/qoseams.h"
#include "game/vehicles/VehicleRecord.h"

#define VEHICLESTEPSTANDINS_STEP(name) \
    void name(VehicleRecord*) { QoSeamCall(#name); }
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateAircraft)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateBoat)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateAmphibious)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateBike)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateSkid)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateSpin)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdatePowerUp)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateSounds)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateThrowItem)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateEffects)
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

void WheelDesc_PoseAtHeight(WheelDesc*, float) { QoSeamCall("WheelDesc_PoseAtHeight"); }

void Vehicle_PostMarker(const QoVec*) { QoSeamCall("Vehicle_PostMarker"); }
