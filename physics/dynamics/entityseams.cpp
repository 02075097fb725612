// What entities need of their world and its broad phase, and of the terrain
// shape when a terrain is moved kinematically.
#include "physics/collision/kdterrain.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmbroadphase.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>

namespace {

// A target's scale differs from the terrain's when their squared distance is
// above 2^-23.
constexpr float kEntityseamsScaleChange = 1.1920929e-7f;

}  // namespace

float PholmEntity_WorldGravity(const Entity* entity) {
    return entity->world ? entity->world->GetGravity() : kPholmDefaultGravity;
}

void PholmEntity_MoveProxy(Entity* entity, const PholmVec& min, const PholmVec& max) {
    PholmWorld* world = entity->world;
    if (world && world->broadPhase && entity->proxy)
        world->broadPhase->MoveProxy(entity->proxy, min, max);
}

void PholmEntity_ReinsertInWorld(Entity* entity) {
    PholmWorld* world = entity->world;
    if (!world)
        return;
    if (PholmBroadPhase* bp = world->broadPhase) {
        if (entity->proxy)
            bp->ReinsertProxy(entity->proxy);
        else
            bp->AddEntity(entity);
    }
    world->UpdatePairs();
}

void PholmEntity_FollowTerrainScale(Geom* terrain, const QoMtx& target) {
    auto* t = static_cast<KdTerrain*>(terrain);
    const QoSimdMtx m = PholmLoadMtx(target);
    const float sx = std::sqrt(PholmLengthSq3(m.r0)), sy = std::sqrt(PholmLengthSq3(m.r1)),
                sz = std::sqrt(PholmLengthSq3(m.r2));
    const float dx = sx - t->scale.x, dy = sy - t->scale.y, dz = sz - t->scale.z;
    if (dx * dx + dy * dy + dz * dz > kEntityseamsScaleChange)
        t->SetScale(sx, sy, sz);
}
