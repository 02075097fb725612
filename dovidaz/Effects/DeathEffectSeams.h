// What deaths, respawns and crates ask of the effect players before they
// exist: an effect fired by name at a point, carrying a velocity (null
// none). Each call notes itself in the seam log (davade/qocore/qoseams.h)
// and is counted in DeathEffectSeams_Record; nothing is made, so no part is
// returned (null).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kDeathEffectNameChars = 24;

// Fires the named effect at the point. Returns the effect's part: null.
void* Effects_FireNamed(const char* name, const QoVec* at, const QoVec* velocity);

struct DeathEffectSeamsRecord {
    int32_t fired = 0;
    char lastName[kDeathEffectNameChars] = {};
    QoVec lastAt = {};
    QoVec lastVelocity = {};
};
extern DeathEffectSeamsRecord DeathEffectSeams_Record;

void DeathEffectSeamsResetForTests();
