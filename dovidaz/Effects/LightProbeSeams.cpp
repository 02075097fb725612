/*
 * Answers each non-null point with the same shared pointer, wherever the point lies.
 */
#include "dovidaz/Effects/LightProbeSeams.h"

constinit const LightProbeSet* LightProbe_Answer = nullptr;

const LightProbeSet* Lighting_GetProbeSet(const QoVec* point) {
    return point ? LightProbe_Answer : nullptr;
}

void LightProbeSeamsResetForTests() { LightProbe_Answer = nullptr; }
