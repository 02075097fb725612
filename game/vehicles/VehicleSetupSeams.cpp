/*
 * Counts each set-up cache request and keeps its name in one global record, leaving the manager
 * alone, while the night switch edits the manager's own flag byte.
 */
#include "game/vehicles/VehicleSetupSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/VehicleManager.h"

#include <cstring>

VehicleSetupSeamsRecord VehicleSetupSeams_Record;

void VehicleManager_CacheSetup(cZuboVehicleManager*, const char* name) {
    QoSeamCall("VehicleManager_CacheSetup");
    ++VehicleSetupSeams_Record.cached;
    char* out = VehicleSetupSeams_Record.lastName;
    // A null name counts as length 0 and leaves lastName empty; 40 characters are cut to 31.
    const size_t n = name ? strnlen(name, sizeof VehicleSetupSeams_Record.lastName - 1) : 0;
    if (n)
        std::memcpy(out, name, n);
    out[n] = 0;
}

void VehicleManager_SetNightEffects(cZuboVehicleManager* manager, bool on) {
    if (!manager)
        return;
    if (on)
        manager->flags |= kVehicleManagerNightEffects;
    else
        manager->flags &= uint8_t(~kVehicleManagerNightEffects);
}

void VehicleSetupSeamsResetForTests() { VehicleSetupSeams_Record = VehicleSetupSeamsRecord{}; }
