#include "game/levels/ScorchSpot.h"

#include "davade/qomath/qovec.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUpSeams.h"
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

// 1. The ray along the direction code x 2. 2-3. Decal at the origin,
// upright; the kind's decal word gets bits 3 and 4. 4. With newRandom: spin,
// then size offset (two game random draws). 5-6. The ray, else one of 1.0
// straight down. 7. Neither hits: the decal stands at the middle point.
// 8. Otherwise the hit point pulled back towards the middle point by the
// lift. 9. Tilt and heading from the normal of the last hit.
void BlowUp_PlaceDecal(BlowUp* object, int32_t newRandom) {
    if (!object || !object->kind)
        return;
    const BlowUpKind* kind = object->kind;
    QoVec ray = kScorchSpotDirs[kind->decalWord & kBlowUpDecalDirMask];
    ray = {ray.x * kBlowUpDecalReach, ray.y * kBlowUpDecalReach, ray.z * kBlowUpDecalReach};
    object->decalPosition = {};
    object->decalTilt = 0;
    object->decalHeading = 0;
    kind->decalWord |= kBlowUpDecalPlaced;
    if (newRandom) {
        object->decalSpin = uint32_t(Rand16());
        object->decalSizeOffset = float(Rand16()) * (0.8f / 65535.0f) - 0.4f;
    }
    const QoVec* middle = &object->middle;
    uint32_t hit = WorldRayCast_Simple(middle, &ray, 0.0f, nullptr);
    if (hit == kWorldRayMiss) {
        ray = {0.0f, -kBlowUpDecalDrop, 0.0f};
        hit = WorldRayCast_Simple(middle, &ray, 0.0f, nullptr);
    }
    if (hit == kWorldRayMiss) {
        object->decalPosition = *middle;
        return;
    }
    const float length = QoVecMag(&ray);
    if (length > 0.0f) {
        const float k = (length - kind->decalLift) / length;
        object->decalPosition = {middle->x + ray.x * k, middle->y + ray.y * k,
                                 middle->z + ray.z * k};
    } else {
        object->decalPosition = *middle;
    }
    QoVec normal;
    WorldRayCast_GetHitNormal(&normal);
    uint16_t tilt = 0;
    uint16_t heading = 0;
    DirToAnglesYX(&normal, &tilt, &heading);
    object->decalTilt = tilt;
    object->decalHeading = heading;
}
