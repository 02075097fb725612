/*
 * Loads the physics data of the level's scene into the level arena and finds the physics world the
 * level plays in, with a stand-alone answer when its holder has none.
 */
#include "game/levels/LevelPhysics.h"

#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Physics/PholmManager.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelStartRelease.h"

#include <cstdio>

void LoadTerrainFile(WorldInfo* world) {
    if (!world || !world->levelScene)
        return;
    // The 8 extra bytes leave room for the suffix.
    char file[sizeof world->levelPath + 8];
    std::snprintf(file, sizeof file, "%s.gsc", world->levelPath);
    Scene_LoadPhysicsData(&world->arenaCursor, world->arenaEnd, file, world->levelScene);
}

PholmWorld* WorldInfo_PhysicsWorld(WorldInfo* world) {
    if (!world)
        return nullptr;
    const PholmManager* holder = WorldInfo_PhysicsHolder(world);
    if (holder && holder->world)
        return holder->world;
    return WorldInfo_PhysicsWorldAnswer;
}
