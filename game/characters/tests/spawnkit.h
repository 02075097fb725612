// A small level for spawning characters in tests: `records` character records,
// types 0 to kSpawnKitTypes - 1 (all with a loaded model unless Unload is
// called), a level of an area (area flags `area.flags`) and the world-info
// record made current. Header only, so the tests of other folders can use it.
#pragma once

#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharSpawn.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharLists.h"
#include "game/levels/leveldata.h"

#include <cstring>
#include <memory>

constexpr int32_t kSpawnKitTypes = 12;

struct SpawnKit {
    explicit SpawnKit(int32_t records = 8)
        : count(records), objects(std::make_unique<GameObject[]>(records)) {
        GameObjects = objects.get();
        NumGameObjects = count;
        for (int32_t i = 0; i < kSpawnKitTypes; ++i) {
            data[i] = CharTypeData{};
            std::memset(data[i].singleLocators, 0xFF, sizeof data[i].singleLocators);
            types[i] = CharTypeInfo{};
            types[i].typeId = int16_t(i);
            types[i].fileName = "kit";
            const float defaults[5] = {2.0f, 0.5f, 0.0f, 1.6f, 1.0f};
            std::memcpy(types[i].defaults, defaults, sizeof defaults);
            types[i].gameData = &data[i];
            models[i] = {int16_t(i), kCharModelLoaded, 0, nullptr};
            slotOfType[i] = int16_t(i);
        }
        CharList_Set(types, kSpawnKitTypes);
        table.typeCount = kSpawnKitTypes;
        table.modelCapacity = kSpawnKitTypes;
        table.modelCount = kSpawnKitTypes;
        table.models = models;
        table.slotOfType = slotOfType;
        level.area = &area;
        world.level = &level;
        world.charModels = &table;
        WorldInfo_Current = &world;
        CharSightResetForTests();
    }
    ~SpawnKit() {
        for (int32_t i = 0; i < count; ++i)
            Char_DestroyBody(&objects[i]);
        WorldInfo_Current = nullptr;
        GameObjects = nullptr;
        NumGameObjects = 0;
        CharList_Set(nullptr, 0);
        CharSpawnResetForTests();
    }
    SpawnKit(const SpawnKit&) = delete;
    SpawnKit& operator=(const SpawnKit&) = delete;

    // The type keeps no loaded model.
    void Unload(int32_t type) { slotOfType[type] = -1; }

    int32_t count;
    std::unique_ptr<GameObject[]> objects;
    CharTypeInfo types[kSpawnKitTypes];
    CharTypeData data[kSpawnKitTypes];
    CharModel models[kSpawnKitTypes] = {};
    int16_t slotOfType[kSpawnKitTypes];
    CharModelTable table = {};
    AreaData area = {};
    LevelData level = {};
    WorldInfo world = {};
};
