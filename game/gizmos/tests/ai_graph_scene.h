// An AI graph for tests of the gizmo kinds' AI links: the framework and AI
// navigation pools, the class registry with the AI classes, scene slot 0's
// AI manager (current, held by a thing manager) with one empty graph, and
// the game's link kinds. Open() sets it all up, Close() takes it down and
// resets what it touched; flat floors come from Rect().
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"
#include "game/flow/gameflow.h"
#include "game/frontend/LinkBits.h"

// The AI manager of scene slot 0, current, and the thing manager holding it.
struct AiGraphSceneSlot {
    AiGraphSceneSlot() {
        manager.sceneIndex = 0;
        things.SetAIManager(&manager);
        savedOwner = g_levelEditor.scenes[0].owner;
        g_levelEditor.scenes[0].owner = &things;
        g_levelEditor.AddSceneRecord(&things);
    }
    ~AiGraphSceneSlot() {
        while (Game_ConvexEdgePtrList* g = manager.edgeGroups.Head()) {
            manager.edgeGroups.Remove(g);
            delete g;
        }
        g_levelEditor.RemoveSceneRecord(&things);
        g_levelEditor.scenes[0].owner = savedOwner;
        things.SetAIManager(nullptr);
    }
    AiGraphSceneSlot(const AiGraphSceneSlot&) = delete;
    AiGraphSceneSlot& operator=(const AiGraphSceneSlot&) = delete;
    ThingManager things{"AI scene", 2};
    AIManager manager;
    ThingManager* savedOwner = nullptr;
};

struct AiGraphScene {
    // Call with ASSERT_NO_FATAL_FAILURE from a fixture's SetUp.
    void Open() {
        savedListPool = CMListBase::GetDefaultNodePool();
        g_frameworkPool = &frame.pool;
        Game_Pool = &frame.pool;
        g_aiNavPool = &nav.pool;
        CMListBase::SetDefaultNodePool(&nav.pool);
        PolyPlaneResetForTests();
        constexpr uintptr_t kTables = 0x40000;
        tables.reset(new uint8_t[kTables]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.get());
        ASSERT_TRUE(g_edClassRegistry.Init(&cursor, cursor + kTables, kEdClassCapacity,
                                           kEdTypeCapacity, kEdAliasCapacity, kEdSpareCapacity,
                                           kEdLayerCapacity));
        g_edClassRegistry.RegisterBuiltInTypes();
        ASSERT_TRUE(RegisterAIEditorClasses(&nav.pool));
        g_levelEditor.currentSceneSlot = 0;
        slot = std::make_unique<AiGraphSceneSlot>();
        graph = new ConvexGraph;
        Ai().AddGraph(graph);
        Game_RegisterAISettings();
    }
    // After the fixture's own objects that use the pools are gone.
    void Close() {
        slot.reset();
        Game_Pool = nullptr;
        NavEdHelpersResetForTests();
        NavEdPlacesResetForTests();
        LinkKindsResetForTests();
        OutlinesResetForTests();
        LocatorsResetForTests();
        EdClassRegistryResetForTests();
        LevelEditorResetForTests();
        ConvexGraphResetForTests();
        PolyPlaneResetForTests();
        FrameworkMemoryResetForTests();
        CMListBase::SetDefaultNodePool(savedListPool);
    }

    AIManager& Ai() { return slot->manager; }
    // A flat rectangle of the graph at the height, from x0 to x1 and z0 to z1.
    ConvexNode* Rect(float x0, float x1, float z0, float z1, float y = 0.0f) {
        VuVec corners[4] = {VuVecMake(x0, y, z0), VuVecMake(x0, y, z1), VuVecMake(x1, y, z1),
                            VuVecMake(x1, y, z0)};
        CMList<VuVec*> points;
        for (VuVec& c : corners)
            points.AddTail(&c);
        ConvexNode* n = graph->CreateNode(points);
        points.Clear();
        return n;
    }

    TestArenaPool nav{"ai graph scene navigation", 1 << 21};
    TestArenaPool frame{"ai graph scene game", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::unique_ptr<uint8_t[]> tables;
    std::unique_ptr<AiGraphSceneSlot> slot;
    ConvexGraph* graph = nullptr;
};
