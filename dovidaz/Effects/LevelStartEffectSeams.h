// What the level start and the per-frame hazard check ask of the effects
// and lighting before their per-level parts exist: the light editor's
// reset, the level's lighting mode, the release of an effect slot and the
// level's hazard regions. Each call notes itself in the seam log
// (davade/qocore/qoseams.h) and is recorded in LevelStartEffects_Record;
// the hazard regions answer what tests script (-1, outside, at start).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

void LightEditor_Reset();
// The level's lighting mode with its strength and its second value.
void Lighting_SetMode(int32_t mode, float strength, float value);
// Releases one effect the effects system holds for a record.
void Effects_ReleaseSlot(int32_t handle);

// The two kinds of hazard region.
constexpr int32_t kHazardRegionKinds = 2;
// Updates the hazard regions within `range` of the point.
void HazardRegions_Update(const QoVec* point, float range);
// The region of a kind that a body (its feet, radius and height) touches;
// -1 when it is outside every region of that kind (and for a kind outside
// 0 to 1 or a null position).
int32_t HazardRegion_Test(int32_t kind, const QoVec* position, float radius, float height);

struct LevelStartEffectsRecord {
    int32_t lightingMode = -1;
    float lightingStrength = 0.0f;
    float lightingValue = 0.0f;
    int32_t released = 0;  // Effects_ReleaseSlot calls
    int32_t lastReleased = -1;
    QoVec hazardPoint = {};
    float hazardRange = 0.0f;
    int32_t hazardTests = 0;
    // What HazardRegion_Test answers per kind.
    int32_t hazardAnswer[kHazardRegionKinds] = {-1, -1};
};
extern LevelStartEffectsRecord LevelStartEffects_Record;

void LevelStartEffectSeamsResetForTests();
