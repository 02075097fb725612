// A level-editor scene slot whose thing manager holds a dynamic-light
// manager, over a pool of its own, for tests of the code that makes dynamic
// lights through the class registry. The engine's light pool starts and ends
// free.
#pragma once

#include "davade/qo3d/qolight.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"

#include <cstdint>
#include <memory>

struct DynamicLightTestScene {
    explicit DynamicLightTestScene(int32_t sceneSlot) : slot(sceneSlot) {
        savedPool = g_frameworkPool;
        g_frameworkPool = &arena.pool;
        things = std::make_unique<ThingManager>("dynamic light scene", 2);
        QoDynamicLightPoolResetForTests();
        manager = new DynamicLightManager(things.get());
        things->dynamicLightManager = manager;
        g_levelEditor.scenes[slot].owner = things.get();
        g_levelEditor.AddSceneRecord(things.get());
    }
    ~DynamicLightTestScene() {
        g_levelEditor.RemoveSceneRecord(things.get());
        g_levelEditor.scenes[slot].owner = nullptr;
        things->dynamicLightManager = nullptr;
        delete manager;
        things.reset();
        QoDynamicLightPoolResetForTests();
        g_frameworkPool = savedPool;
    }
    DynamicLightTestScene(const DynamicLightTestScene&) = delete;
    DynamicLightTestScene& operator=(const DynamicLightTestScene&) = delete;

    // Engine lights in use.
    static int32_t LightsInUse() {
        int32_t n = 0;
        for (uint8_t u : QoDynamicLightInUse)
            n += u;
        return n;
    }

    int32_t slot;
    TestArenaPool arena{"dynamic light scene", 1 << 20};
    MemoryManager* savedPool = nullptr;
    std::unique_ptr<ThingManager> things;
    DynamicLightManager* manager = nullptr;
};
