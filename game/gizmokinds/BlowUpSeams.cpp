#include "game/gizmokinds/BlowUpSeams.h"

#include "davade/qocore/qoseams.h"

constinit BlowUp* BlowUps_List = nullptr;
constinit int32_t BlowUps_Count = 0;

void BlowUp::Hit(WorldInfo*, int32_t count) {
    QoSeamCall("BlowUp::Hit");
    hits += count;
}

BlowUp* BlowUps_FindNearest(WorldInfo*, const QoVec* point, float reach) {
    if (!point || !BlowUps_List || !(reach >= 0.0f))
        return nullptr;
    BlowUp* nearest = nullptr;
    float best = reach * reach;
    for (int32_t i = 0; i < BlowUps_Count; ++i) {
        const QoVec& p = BlowUps_List[i].position;
        const float dx = p.x - point->x, dy = p.y - point->y, dz = p.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d <= best) {
            best = d;
            nearest = &BlowUps_List[i];
        }
    }
    return nearest;
}

void BlowUpSeamsResetForTests() {
    BlowUps_List = nullptr;
    BlowUps_Count = 0;
}
