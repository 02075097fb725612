#include "game/levels/ScorchSpot.h"

#include "davade/qomath/qovec.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cmath>

// The first ray's direction by the decal direction code.
static const QoVec kScorchSpotDirs[8] = {
    {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},  {0.0f, -1.0f, 0.0f},
    {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f},
};

bool BlowUp_InBuilderLevel(const WorldInfo* world) {
    return world && world->level && (world->level->flags2 & kLevelFlag2BuiltByBuilder);
}

// 1. The ray along the decal direction x 2. 2-3. Decal at the origin,
// upright; both placed bits of the data set. 4. With newRandom: turn, then
// size jitter (two game random draws). 5-6. The ray, else one of 1.0
// straight down. 7. Neither hits: the decal stands at the middle point.
// 8. Otherwise the hit point pulled back toward the middle point by the
// offset; a hit at the start moves the middle point's probe-axis
// coordinate 95% of the way to the hit. 9. The tilts from the normal of the
// last hit.
void BlowUp_PlaceDecal(BlowUp* object, int32_t newRandom) {
    if (!object || !object->data)
        return;
    BlowUpData* data = object->data;
    const int32_t dir = data->decalDirection & 7;
    QoVec ray = kScorchSpotDirs[dir];
    ray = {ray.x * kBlowUpDecalReach, ray.y * kBlowUpDecalReach, ray.z * kBlowUpDecalReach};
    object->decalPos = {};
    object->decalTiltA = 0;
    object->decalTiltB = 0;
    data->decalPlacedA = 1;
    data->decalPlacedB = 1;
    if (newRandom) {
        object->decalYaw = uint32_t(Rand16());
        object->decalJitter = float(Rand16()) * (0.8f / 65535.0f) - 0.4f;
    }
    const QoVec* middle = &object->midpoint;
    const QoVec probe = ray;
    uint32_t hit = WorldRayCast_Simple(middle, &ray, 0.0f, nullptr);
    if (hit == kWorldRayMiss) {
        ray = {0.0f, -kBlowUpDecalDrop, 0.0f};
        hit = WorldRayCast_Simple(middle, &ray, 0.0f, nullptr);
    }
    if (hit == kWorldRayMiss) {
        object->decalPos = *middle;
        return;
    }
    const float length = QoVecMag(&ray);
    if (length > 0.0f) {
        const float k = (length - data->decalOffset) / length;
        object->decalPos = {middle->x + ray.x * k, middle->y + ray.y * k, middle->z + ray.z * k};
    } else {
        // The hit lies at the start: the probe axis coordinate goes 95% of
        // the way to where the probe ends.
        object->decalPos = *middle;
        const float toward = 0.95f;
        if (probe.x != 0.0f)
            object->decalPos.x = middle->x + probe.x * toward;
        else if (probe.y != 0.0f)
            object->decalPos.y = middle->y + probe.y * toward;
        else
            object->decalPos.z = middle->z + probe.z * toward;
    }
    QoVec normal;
    WorldRayCast_GetHitNormal(&normal);
    uint16_t tilt = 0;
    uint16_t heading = 0;
    DirToAnglesYX(&normal, &tilt, &heading);
    object->decalTiltA = tilt;
    object->decalTiltB = heading;
}
