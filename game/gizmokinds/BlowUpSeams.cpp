/*
 * Breaks simple blow-up objects by counting hits, and records requests for break effects and area
 * hits in global records rather than acting on them. The nearest search reads the shared list and
 * count, so both must be set together. Gizmo states come through an installed reader function. The
 * reset clears all of this state between tests.
 */
#include "game/gizmokinds/BlowUpSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/RubbleKeeper.h"
#include "game/gizmos/GizmoReachSeams.h"
#include "game/levels/ScorchSpot.h"
#include "game/levels/leveldata.h"

constinit BlowUp* BlowUps_List = nullptr;
constinit int32_t BlowUps_Count = 0;

void BlowUp::Hit(WorldInfo* world, int32_t count) {
    QoSeamCall("BlowUp::Hit");
    hits += count;
    // The blownUp test lets the break happen once, though hits keeps counting. With hitsToBreak 3,
    // a call with 2 returns here and a following call with 1 breaks the object.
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

constinit BlowUpHitAreaRecord BlowUp_HitAreaRecord = {};

int32_t BlowUpManager::HitArea(GameObject* attacker, const QoVec* point, int32_t count,
                               float radius, const QoVec* boxMin, const QoVec* boxMax, void* item,
                               int32_t hitKind, void* extra) {
    QoSeamCall("BlowUp_HitArea");
    BlowUpHitAreaRecord& r = BlowUp_HitAreaRecord;
    ++r.calls;
    r.manager = this;
    r.attacker = attacker;
    r.point = point ? *point : QoVec{};
    r.count = count;
    r.radius = radius;
    r.boxMin = boxMin ? *boxMin : QoVec{};
    r.boxMax = boxMax ? *boxMax : QoVec{};
    r.item = item;
    r.hitKind = hitKind;
    r.extra = extra;
    // The answer is whatever was stored in the record beforehand, 0 after a reset; the arguments
    // don't influence it.
    return r.answer;
}

void BlowUpSeamsResetForTests() {
    BlowUp_BreakRecord = BlowUpBreakRecord{};
    BlowUp_HitAreaRecord = BlowUpHitAreaRecord{};
    BlowUp_GizmoStateReader = nullptr;
    BlowUps_List = nullptr;
    BlowUps_Count = 0;
}
