// What a level's options ask of the vehicle manager before the vehicles
// exist: caching a vehicle set-up by name (noted in the seam log and kept in
// the record) and the night-level effects switch, bit 4 of the manager's
// flag byte.
#pragma once

#include <cstdint>

class cZuboVehicleManager;

constexpr uint8_t kVehicleManagerNightEffects = 0x10;

void VehicleManager_CacheSetup(cZuboVehicleManager* manager, const char* name);
// Sets or clears the manager's night-level effects bit; null does nothing.
void VehicleManager_SetNightEffects(cZuboVehicleManager* manager, bool on);

struct VehicleSetupSeamsRecord {
    int32_t cached = 0;      // VehicleManager_CacheSetup calls
    char lastName[32] = {};  // the last name given, cut to 31 characters
};
extern VehicleSetupSeamsRecord VehicleSetupSeams_Record;

void VehicleSetupSeamsResetForTests();
