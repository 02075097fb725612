/*
 * Starts a vehicle's power-ups and tells which one runs. The record names one active kind while
 * each slot keeps its own time, so the running check needs both to agree.
 */
#include "game/vehicles/VehiclePowerUps.h"

#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleServices.h"

namespace {

bool VehiclePowerUps_kind(int32_t kind) { return kind >= 0 && kind < kVehicleRecordPowerUps; }

bool VehiclePowerUps_running(const PowerUpSlot& slot) {
    return (slot.flags & kPowerUpSlotEnabled) && slot.timeLeft > 0.0f;
}

}  // namespace

void Vehicle_StartPowerUp(VehicleRecord* r, int32_t kind) {
    if (!r || !VehiclePowerUps_kind(kind))
        return;
    // Tested before the stops below, so a refused rider start leaves the running power-up alone.
    if (kind == kVehiclePowerUpRider && !Vehicle_HasQualifyingRider(r))
        return;
    for (PowerUpSlot& slot : r->powerUps)
        if (VehiclePowerUps_running(slot))
            Vehicle_StopPowerUp(&slot, r);
    PowerUpSlot& slot = r->powerUps[kind];
    if (slot.flags & kPowerUpSlotEnabled) {
        slot.timeLeft = slot.duration;
        // The test keeps the unsigned count from wrapping from 0 to 255.
        if (slot.uses > 0)
            --slot.uses;
    }
    r->activePowerUp = kind;
}

bool Vehicle_IsPowerUpRunning(const VehicleRecord* r, int32_t kind) {
    return r && VehiclePowerUps_kind(kind) && r->activePowerUp == kind &&
           VehiclePowerUps_running(r->powerUps[kind]);
}

int32_t Vehicle_GetActivePowerUp(const VehicleRecord* r) { return r ? r->activePowerUp : 0; }
