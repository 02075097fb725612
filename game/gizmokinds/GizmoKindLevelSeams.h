// The gizmo kinds' per-level steps before those kinds exist: the projectile
// types' level start.
// Each call notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct WorldInfo;

// Non-zero (the start value): the level start runs the projectiles' start.
extern uint8_t Projectiles_Enabled;
void Projectiles_LevelStart(WorldInfo* world);
