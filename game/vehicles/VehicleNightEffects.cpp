/*
 * Switches one bit of the manager's flag byte and leaves the other seven as they are.
 */
#include "game/vehicles/VehicleNightEffects.h"

#include "game/flow/VehicleManager.h"

void VehicleManager_SetNightEffects(cZuboVehicleManager* manager, bool on) {
    if (!manager)
        return;
    if (on)
        manager->flags |= kVehicleManagerNightEffects;
    else
        manager->flags &= uint8_t(~kVehicleManagerNightEffects);
}
