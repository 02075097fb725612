/*
 * Both handlers ignore their arguments and only log the call by name.
 */
#include "game/vehicles/VehicleIconSeams.h"

#include "davade/qocore/qoseams.h"

void VehicleIcon_OnHit(Projectile*, int32_t, GameObject*, int32_t) {
    QoSeamCall("VehicleIcon_OnHit");
}

void VehicleIcon_Update(Projectile*) { QoSeamCall("VehicleIcon_Update"); }
