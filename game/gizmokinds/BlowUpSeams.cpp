#include "game/gizmokinds/BlowUpSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/GizmoReachSeams.h"

constinit BlowUp* BlowUps_List = nullptr;
constinit int32_t BlowUps_Count = 0;

void BlowUp::Hit(WorldInfo*, int32_t count) {
    QoSeamCall("BlowUp::Hit");
    hits += count;
}

BlowUp* BlowUps_FindNearest(WorldInfo*, const QoVec* point, float reach) {
    return Gizmos_NearestOf(BlowUps_List, BlowUps_Count, point, reach);
}

void BlowUpSeamsResetForTests() {
    BlowUps_List = nullptr;
    BlowUps_Count = 0;
}
