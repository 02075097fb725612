// The level's RTL lights as the level-script actions use them, before the
// lighting layer has them: a look-up by id (nothing unless a test gives
// lights) and the apply call. Calls note themselves in the seam log.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

constexpr uint8_t kRtlLightOff = 0x1;

struct RtlLight {
    int32_t id;
    QoVec colours[2];
    uint8_t flags;  // kRtlLightOff
};

// The light with that id, null when absent.
RtlLight* RtlLight_FindById(WorldInfo* world, int32_t id);
// Applies the light to the level.
void RtlLight_Apply(WorldInfo* world, RtlLight* light, int32_t id);

struct LBLightRecord {
    RtlLight* lights = nullptr;  // test input
    int32_t lightCount = 0;
    int32_t applied = 0;
    int32_t appliedId = -1;
};
extern LBLightRecord LBLight_Record;

void LBLightSeamsResetForTests();
