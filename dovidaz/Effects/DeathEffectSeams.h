// What deaths, respawns and crates ask of the particle effects before the
// game's effect libraries are loaded: an effect fired by name at a point,
// carrying a velocity (null none), and a carried collectable flying off as
// a particle for a number of frames. Each call notes itself in the seam log
// (davade/qocore/qoseams.h) and is counted in DeathEffectSeams_Record; no
// particle is made, so no part is returned (null).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kDeathEffectNameChars = 24;

// Fires the named effect at the point. Returns the effect's part: null.
void* Effects_FireNamed(const char* name, const QoVec* at, const QoVec* velocity);
// A collectable flies off from the point as a particle for the frames.
void Particles_EmitRotatedTimed(const QoVec* at, int32_t frames);

struct DeathEffectSeamsRecord {
    int32_t fired = 0;
    char lastName[kDeathEffectNameChars] = {};
    QoVec lastAt = {};
    QoVec lastVelocity = {};
    int32_t emits = 0;
};
extern DeathEffectSeamsRecord DeathEffectSeams_Record;

void DeathEffectSeamsResetForTests();
