/*
 * Places the decals of the destructible objects, all at once or one per update. PostLoad only
 * raises a request; the next Update serves it for the whole list and returns.
 */
#include "game/gizmokinds/RubbleKeeper.h"

#include "davade/qo3d/qonamedinst.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUpSeams.h"
#include "game/levels/ScorchSpot.h"
#include "game/levels/leveldata.h"

static bool RubbleKeeperEligible(const BlowUp& object) {
    return object.blownUp && object.kind && !(object.kind->flags & kBlowUpKindNoDecal) &&
           object.kind->decalSpecial.instance;
}

void BlowUpManager::PostLoad(WorldInfo*) { placeRequest = 1; }

BlowUpManager* BlowUps_CurrentManager() {
    const WorldInfo* world = WorldInfo_Current;
    return dynamic_cast<BlowUpManager*>(
        Gizmos_GetManager(world ? world->gizmos : nullptr, Gizmo_LinkedKindIndex[2]));
}

void BlowUpManager::Update(WorldInfo* world, float) {
    if (placeRequest) {
        for (int32_t i = 0; i < BlowUps_Count && BlowUps_List; ++i)
            BlowUp_PlaceDecal(&BlowUps_List[i], 1);
        placeRequest = 0;
        return;
    }
    if (!BlowUp_InBuilderLevel(world) || !BlowUps_List)
        return;
    int32_t eligible = 0;
    BlowUp* chosen = nullptr;
    for (int32_t i = 0; i < BlowUps_Count; ++i) {
        if (!RubbleKeeperEligible(BlowUps_List[i]))
            continue;
        // decalTurn is a rank among the eligible objects, not an index into the list.
        if (eligible == decalTurn)
            chosen = &BlowUps_List[i];
        ++eligible;
    }
    if (chosen)
        BlowUp_PlaceDecal(chosen, 0);
    ++decalTurn;
    // With three eligible objects the turn runs 0, 1, 2, 0. If fewer remain than the turn needs,
    // that update places nothing and the turn restarts at 0.
    if (decalTurn >= eligible)
        decalTurn = 0;
}
