// The level's light probe sets as the whip's ribbon asks for them before the
// level lighting keeps probes: no set exists (tests may point the answer at
// a set of their own).
#pragma once

#include "davade/qomath/qotypes.h"

struct LightProbeSet {
    QoVec directions[3];  // three light directions (unit)
    float intensities[3];
    QoVec base;     // the probe's base term
    QoVec ambient;  // the set's own ambient
};

// The probe set at the point; null when there is none.
const LightProbeSet* Lighting_GetProbeSet(const QoVec* point);

extern const LightProbeSet* LightProbe_Answer;

void LightProbeSeamsResetForTests();
