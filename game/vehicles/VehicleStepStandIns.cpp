#include "game/vehicles/VehicleStepStandIns.h"

#include "davade/qocore/qoseams.h"
#include "game/vehicles/VehicleRecord.h"

#define VEHICLESTEPSTANDINS_STEP(name) \
    void name(VehicleRecord*) { QoSeamCall(#name); }
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateOverlapFlag)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateWarpRequest)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateDamageLook)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateCarrier)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateHeld)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateTiltTimers)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateResetHop)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateJump)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateStuck)
VEHICLESTEPSTANDINS_STEP(Vehicle_ResetFloatingDrive)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateImpacts)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdatePowerUp)
VEHICLESTEPSTANDINS_STEP(Vehicle_CheckArmourSurface)
VEHICLESTEPSTANDINS_STEP(Vehicle_UpdateSounds)
VEHICLESTEPSTANDINS_STEP(Vehicle_ClampToFloor)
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
