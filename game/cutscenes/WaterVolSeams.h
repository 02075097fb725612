// The level's water volumes as the character code asks them before the
// creature code that owns them exists: classifying a point and the inside
// test. Both answer what tests script and count their calls.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// The level's water volumes (null: the level has none).
extern const void* WaterVolumes_Level;
// The class of a point among the volumes: 0 outside, 1, 2 or 3 for the
// deeper kinds. Answers WaterVolumes_Record.classAnswer (0 at start).
int32_t WaterVolumes_Classify(const void* volumes, const QoVec* point, int32_t mode);
// Whether the point is inside one of the volumes. Answers
// WaterVolumes_Record.insideAnswer (0 at start).
bool WaterVolumes_Inside(const void* volumes, const QoVec* point);

struct WaterVolumesRecord {
    int32_t classAnswer;
    int32_t insideAnswer;
    int32_t classifyCalls;
    int32_t insideCalls;
    QoVec lastPoint;
};
extern WaterVolumesRecord WaterVolumes_Record;

void WaterVolSeamsResetForTests();
