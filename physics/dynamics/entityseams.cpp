// The world, its broad phase and the terrain shape are not in the library
// yet: until they are, an entity's world answers the default gravity and the
// proxy and terrain calls do nothing.
#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"

float PholmEntity_WorldGravity(const Entity*) { return kPholmDefaultGravity; }

void PholmEntity_MoveProxy(Entity*, const PholmVec&, const PholmVec&) {}

void PholmEntity_ReinsertInWorld(Entity*) {}

void PholmEntity_FollowTerrainScale(Geom*, const QoMtx&) {}
