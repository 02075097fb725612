// The level's camera attractor before the level layer's attractors exist:
// the record's answer (none at start; tests script it).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct LevelCameraAttractor {
    uint8_t present = 0;  // the level has an attractor for this focus
    QoVec point = {};     // where it pulls
    float weight = 0.0f;  // its weight; 0 pulls by distance
};
extern LevelCameraAttractor Level_CameraAttractorRecord;

// The attractor's pull point and weight for a focus point; false (point and
// weight untouched) when there is none.
bool Level_CameraAttractor(const QoVec* focus, QoVec* point, float* weight);

void LevelCameraSeamsResetForTests();
