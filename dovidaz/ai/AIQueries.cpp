/*
 * Finds the ground height under a point, by a physics ray when the AI world is set and by the
 * floor probe otherwise, and lets AIManager empty and forget its edge save list.
 */
#include "dovidaz/ai/AIQueries.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/NavBuild.h"
#include "dovidaz/ai/NavKeeper.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmworld.h"

namespace {

constexpr float kAIQueriesRayLength = 1000.0f;
// The query's motion-kind mask: static bodies (the default takes moving
// ones too).
constexpr int32_t kAIQueriesStaticOnly = 1;

}  // namespace

float Ground_HeightBelow(const QoVec* point, float value, float offset, int32_t flags) {
    if (!point)
        return kNoGroundHeight;
    PholmWorld* world = AI_GetPhysicsWorld();
    if (!world)
        return ProbeFloorCeiling(point, value, offset, offset, flags, 0);
    const float top = point->y + offset;
    PholmRayQuery query;
    query.Init(PholmVec{point->x, top, point->z, 1.0f},
               PholmVec{0.0f, -kAIQueriesRayLength, 0.0f, 0.0f});
    query.SetKind2(kAIQueriesStaticOnly);
    PholmRayHit hit = {};
    hit.distance = 1.0f;
    // The hit distance is a fraction of the ray: from a top of 12, a hit at 0.005 gives 12 - 5 =
    // 7.
    if (world->RayCast(query, &hit) && hit.distance < 1.0f)
        return top - kAIQueriesRayLength * hit.distance;
    return kNoGroundHeight;
}

void AIManager::DropEdgeSaveList() {
    if (edgeSaveList)
        edgeSaveList->Clear();
    // The list is emptied but not deleted here.
    edgeSaveList = nullptr;
}
