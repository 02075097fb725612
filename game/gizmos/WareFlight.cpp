#include "game/gizmos/WareFlight.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/ItemFlightParts.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/gizmomanager.h"
#include "game/maths/gameprobe.h"

#include <cstdio>

namespace {

// How far under its resting sphere the ground may lie for the item to sit
// on it.
constexpr float kWareFlightGroundReach = 0.1f;

}  // namespace

void GizItem_OnRest(GizItem* item) {
    if (!item || !item->flight)
        return;
    ItemFlight_Detach(item->flight);
    QoMtx m;
    Gizmo_MtxFromAngles(&m, item->angleX, item->angleY, item->angleZ);
    // Its base on the ground under it: the flight rests on its bounding
    // sphere, which may reach below the base.
    QoVec at = item->current;
    at.y -= item->centreHeight;
    const float ground = ProbeSolidGroundHeight(&item->current);
    if (ground != kNoGroundHeight && ground <= item->current.y &&
        item->current.y - ground <= item->radius + kWareFlightGroundReach)
        at.y = ground;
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
