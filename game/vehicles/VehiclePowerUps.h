// A vehicle's power-up slots: starting one, and whether one runs. (The
// slots' start values and the stops are with the record's operations,
// game/vehicles/VehicleRecord.h; the countdown of a running one is the
// power-up update's.)
#pragma once

#include <cstdint>

struct VehicleRecord;

enum : int32_t {
    kVehiclePowerUpNone = 0,
    kVehiclePowerUpJump = 1,
    kVehiclePowerUpBoost = 2,
    kVehiclePowerUpRider = 3,
};
// PowerUpSlot::flags.
constexpr uint8_t kPowerUpSlotEnabled = 0x01;
// The rider power-up starts only for a rider whose type has this kind bit.
constexpr uint32_t kVehicleQualifyingRiderKind = 0x10000000u;

// Starts the kind's slot: the rider power-up only with a qualifying rider
// (else nothing happens); a running power-up is stopped first; an enabled
// slot gets its duration and loses a use (while it has uses). The kind
// becomes the active power-up in any case.
void Vehicle_StartPowerUp(VehicleRecord* record, int32_t kind);
// The kind is the active power-up, its slot is enabled and has time left.
bool Vehicle_IsPowerUpRunning(const VehicleRecord* record, int32_t kind);
int32_t Vehicle_GetActivePowerUp(const VehicleRecord* record);
