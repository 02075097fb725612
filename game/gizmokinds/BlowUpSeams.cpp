#include "game/gizmokinds/BlowUpSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizmoReachSeams.h"
#include "game/levels/ScorchSpot.h"
#include "game/levels/leveldata.h"

constinit BlowUp* BlowUps_List = nullptr;
constinit int32_t BlowUps_Count = 0;

void BlowUp::Hit(WorldInfo* world, int32_t count) {
    QoSeamCall("BlowUp::Hit");
    hits += count;
    if (blownUp || hits < hitsToBreak)
        return;
    blownUp = 1;
    if (BlowUp_InBuilderLevel(world) && kind && !(kind->flags & kBlowUpKindNoDecal))
        BlowUp_PlaceDecal(this, 0);
}

BlowUp* BlowUps_FindNearest(WorldInfo*, const QoVec* point, float reach) {
    return Gizmos_NearestOf(BlowUps_List, BlowUps_Count, point, reach);
}

constinit BlowUpStateReader BlowUp_GizmoStateReader = nullptr;

uint8_t BlowUp_GizmoState(const GizmoBase* gizmo) {
    return gizmo && BlowUp_GizmoStateReader ? BlowUp_GizmoStateReader(gizmo) : 0;
}

constinit BlowUpBreakRecord BlowUp_BreakRecord = {};

void BlowUp_PlayBreakEffect(const GizmoBase* gizmo, const QoVec* position) {
    QoSeamCall("BlowUp_PlayBreakEffect");
    ++BlowUp_BreakRecord.calls;
    BlowUp_BreakRecord.gizmo = gizmo;
    BlowUp_BreakRecord.position = position ? *position : QoVec{};
}

void BlowUpSeamsResetForTests() {
    BlowUp_BreakRecord = BlowUpBreakRecord{};
    BlowUp_GizmoStateReader = nullptr;
    BlowUps_List = nullptr;
    BlowUps_Count = 0;
}
