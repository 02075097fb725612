/*
 * Supplies a projectile level start that only reports its own call.
 */
#include "game/gizmokinds/GizmoKindLevelSeams.h"

#include "davade/qocore/qoseams.h"

constinit uint8_t Projectiles_Enabled = 1;
void Projectiles_LevelStart(WorldInfo*) { QoSeamCall("Projectiles_LevelStart"); }
