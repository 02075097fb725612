// What entities need of their world and its broad phase. The terrain shape is
// not in the library yet: until it is, following a target's scale does
// nothing.
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmbroadphase.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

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

void PholmEntity_FollowTerrainScale(Geom*, const QoMtx&) {}
