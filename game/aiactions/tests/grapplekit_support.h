// Shared by the grapple action tests: a level whose gizmo set holds one
// grapple kind (its manager made by the grapple code), on a framework pool
// of the kit's own, with the script's character `c` at the origin.
#pragma once

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"

#include <gtest/gtest.h>

#include <cstring>

// Puts a small world in place of the global one for each test. The world, gizmo set, registry and
// pool are members, so the globals may point at them only between SetUp and TearDown.
class GrappleKitTest : public AIActionKit {
protected:
    // The arrays below have one entry more than this, which makes it their last valid index.
    static constexpr int32_t kGrappleKind = 5;

    void SetUp() override {
        AIActionKit::SetUp();
        savedWorld = WorldInfo_Current;
        savedRegistry = GizmoTypes_Registry;
        savedPool = g_frameworkPool;
        savedListPool = CMListBase::GetDefaultNodePool();
        // Both pools are switched before the manager is made, so what it takes from them comes
        // from the kit's pool.
        g_frameworkPool = &pool.pool;
        CMListBase::SetDefaultNodePool(&pool.pool);
        std::strcpy(records[kGrappleKind].typeName, "Grapple");
        registry = {kGrappleKind + 1, 0, records};
        GizmoTypes_Registry = &registry;
        GizKind_Grapple = kGrappleKind;
        manager = GizmoGrapple_CreateManager(nullptr);
        // A failure here skips the test body, but TearDown still runs; deleting a null manager
        // does nothing.
        ASSERT_NE(manager, nullptr);
        kinds[kGrappleKind].manager = manager;
        set.kinds = kinds;
        set.kindCount = kGrappleKind + 1;
        world.gizmos = &set;
        WorldInfo_Current = &world;
        c = Char(0, 0, {0, 0, 0});
        c->self = c;
    }
    // The manager is deleted while the kit's pools and registry are still current; only then are
    // the saved ones put back.
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        delete manager;
        GizKind_Grapple = -1;
        GizmoGrappleResetForTests();
        GizmoTypes_Registry = savedRegistry;
        CMListBase::SetDefaultNodePool(savedListPool);
        g_frameworkPool = savedPool;
        AIActionKit::TearDown();
    }

    TestArenaPool pool{"grapple kit", 1 << 18};
    MemoryManager* savedPool = nullptr;
    MemoryManager* savedListPool = nullptr;
    GizmoTypeRecord records[kGrappleKind + 1] = {};
    GizmoTypeRegistry registry = {};
    GizmoKindEntry kinds[kGrappleKind + 1] = {};
    GizmoSet set;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    GizmoTypeRegistry* savedRegistry = nullptr;
    GizmoManager* manager = nullptr;
    GameObject* c = nullptr;
};
