/*
 * Answers two water queries from one shared record: each call bumps its own counter, while both
 * overwrite the same last point.
 */
#include "game/cutscenes/WaterVolSeams.h"

constinit const void* WaterVolumes_Level = nullptr;
constinit WaterVolumesRecord WaterVolumes_Record = {};

int32_t WaterVolumes_Classify(const void*, const QoVec* point, int32_t) {
    ++WaterVolumes_Record.classifyCalls;
    // A null point is recorded as a default QoVec instead of being read.
    WaterVolumes_Record.lastPoint = point ? *point : QoVec{};
    return WaterVolumes_Record.classAnswer;
}

bool WaterVolumes_Inside(const void*, const QoVec* point) {
    ++WaterVolumes_Record.insideCalls;
    WaterVolumes_Record.lastPoint = point ? *point : QoVec{};
    return WaterVolumes_Record.insideAnswer != 0;
}

void WaterVolSeamsResetForTests() {
    WaterVolumes_Level = nullptr;
    WaterVolumes_Record = WaterVolumesRecord{};
}
