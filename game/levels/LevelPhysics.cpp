#include "game/levels/LevelPhysics.h"

#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Physics/PholmManager.h"
#include "game/flow/gameflow.h"

#include <cstdio>

void LoadTerrainFile(WorldInfo* world) {
    if (!world || !world->levelScene)
        return;
    char file[sizeof world->levelPath + 8];
    std::snprintf(file, sizeof file, "%s.gsc", world->levelPath);
    Scene_LoadPhysicsData(&world->arenaCursor, world->arenaEnd, file, world->levelScene);
}

PholmWorld* WorldInfo_PhysicsWorld(WorldInfo* world) {
    if (!world)
        return nullptr;
    const ThingManager* manager = world->thingManager;
    if (manager && manager->pholmManager && manager->pholmManager->world)
        return manager->pholmManager->world;
    return WorldInfo_PhysicsWorldAnswer;
}
