// The level option that switches the vehicles' night-level effects: bit 4
// of the vehicle manager's flag byte.
#pragma once

#include <cstdint>

class cZuboVehicleManager;

constexpr uint8_t kVehicleManagerNightEffects = 0x10;

// Sets or clears the manager's night-level effects bit; null does nothing.
void VehicleManager_SetNightEffects(cZuboVehicleManager* manager, bool on);
