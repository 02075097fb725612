/*
 * Logs the call by name and reads neither the world nor the lists.
 */
#include "game/gizmokinds/TurretTargetSeams.h"

#include "davade/qocore/qoseams.h"

void Turrets_UpdateTargets(WorldInfo*, int32_t, GameObject**, int32_t, GameObject**) {
    QoSeamCall("Turrets_UpdateTargets");
}
