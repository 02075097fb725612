// What the movement step asks of gameplay objects before they exist: the
// character platform that owns a physics body and the level's special
// platform. (A player's coin loss and the coins spawned from it are the
// pickups' own, game/gizmokinds/pickups/CoinSpawn.h.)
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"

#include <cstdint>

struct GameObject;
class Entity;

// The carrier of the current level's character platform whose body is the
// entity (game/gameplay/CharPlatforms.h), else of one a test lists; null
// none.
GameObject* CharPlatform_FindByBody(const Entity* body);
// The level's special platform owning the body: 1 and its bob timer started
// (0.25) unless it is running. No special platform exists yet: 0.
int32_t SpecialPlatform_Bob(const Entity* body);

struct CoinDropRecord {
    // Character platforms a test lists: body and owner.
    const Entity* platformBodies[4];
    GameObject* platforms[4];
    int32_t platformCount;
};
extern CoinDropRecord CoinDrop_Record;

void CoinDropSeamsResetForTests();
