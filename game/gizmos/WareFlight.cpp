#include "game/gizmos/WareFlight.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/ItemFlight.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/gizmomanager.h"
#include "game/maths/gameprobe.h"

#include <cstdio>

namespace {

// Below this height with no ground under it a flying item is lost.
constexpr float kWareFlightLostHeight = -100.0f;

void WareFlightStep(GizItem* item, float dt) {
    FlyingPiece* f = item->flight;
    const QoVec from = {f->matrix.m[3][0], f->matrix.m[3][1], f->matrix.m[3][2]};
    f->velocity.y -= kItemFlightGravity * dt;
    QoVec to = {from.x + f->velocity.x * dt, from.y + f->velocity.y * dt,
                from.z + f->velocity.z * dt};
    f->counter += dt;
    // The flight's matrix carries the item's centre; the ground takes its base.
    const float lift = item->centreHeight;
    const float ground = ProbeSolidGroundHeight(&from);
    const bool landed = ground != kNoGroundHeight && to.y - lift <= ground;
    if (landed)
        to.y = ground + lift;
    QoMtx m = f->matrix;
    QoMtxSetTrans(&m, &to);
    item->SetMatrix(&m);
    if (landed) {
        f->stateFlags |= kFlyingPieceLanded;
        GizItem_OnRest(item);
    } else if (ground == kNoGroundHeight && to.y < kWareFlightLostHeight) {
        item->Drop();
    }
}

}  // namespace

void GizItem_OnRest(GizItem* item) {
    if (!item || !item->flight)
        return;
    FlyingPiece_Free(item->flight);
    item->flight = nullptr;
    QoMtx m;
    Gizmo_MtxFromAngles(&m, item->angleX, item->angleY, item->angleZ);
    QoVec at = item->current;
    at.y -= item->centreHeight;
    QoMtxSetTrans(&m, &at);
    item->SetMatrix(&m);
    item->position = at;
    item->flagsB = uint16_t(item->flagsB | kGizItemAvailable);
    item->SetVisible(1);
    // The item's record for whoever checks the running game from outside
    // (with the camera records).
    if (GameCam_RecordsOn()) {
        char line[96];
        std::snprintf(line, sizeof line, "item rests: %s at %.3f %.3f %.3f\n", item->name,
                      double(at.x), double(at.y), double(at.z));
        QoDebugPrint(line);
    }
}

void CarryItems_Step() {
    GizItemManager* manager = GizItems_GetManager(WorldInfo_Current);
    if (!manager)
        return;
    const float dt = GameFrameTime;
    for (GizmoBase* g = manager->gizmos.Head(); g;) {
        GizmoBase* next = g->Next();  // a lost item may be removed
        auto* item = static_cast<GizItem*>(g);
        if (item->flight && !item->IsCarried())
            WareFlightStep(item, dt);
        g = next;
    }
}
