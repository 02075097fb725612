// The game's list of plug-trail particle effects (an item on its way into a
// plug, game/gizmos/GizmoPlug.h) and the particle fire they go through
// (recorded).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// The game's plug-trail effects: particle effect ids fired along the way of
// an item into a plug.
constexpr int32_t kPlugTrailEffectsMax = 8;
struct PlugTrailList {
    int32_t effects[kPlugTrailEffectsMax];
    int32_t count;
};
extern PlugTrailList PlugTrail_Effects;

// Fires a particle effect at a point (Particles_FireEffect). Recorded:
// "Particles_FireAt", the calls and the first points.
void Particles_FireAt(int32_t effect, const QoVec* point);
constexpr int32_t kParticlesFireHistory = 16;
struct ParticlesFireRecord {
    int32_t calls;
    int32_t effects[kParticlesFireHistory];
    QoVec points[kParticlesFireHistory];
};
extern ParticlesFireRecord Particles_FireRecord;

void GizmoPlugSeamsResetForTests();
