// The level's disturbance effect (grass and water pushed aside by moving
// bodies) before it exists: it takes up to kDisturbancePointsMax points a
// frame. The call is noted in the seam log and the points kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kDisturbancePointsMax = 16;

struct DisturbancePoint {
    QoVec position;
    float radius;
    uint8_t moving;
};

// Hands this frame's points (at most kDisturbancePointsMax are kept) with
// their strength.
void Disturbance_SetPoints(const DisturbancePoint* points, int32_t count, float strength);

struct DisturbanceRecord {
    DisturbancePoint points[kDisturbancePointsMax];
    int32_t count;
    float strength;
};
extern DisturbanceRecord Disturbance_Last;

void DisturbanceSeamsResetForTests();
