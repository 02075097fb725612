// "UseGrapple" aims at a named grapple's hook point, not at its gizmo's place:
// a level whose gizmo set holds one grapple kind with one hook hung 3 m up
// and 4 m east of its gizmo.
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "game/aiactions/MoveActions.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int32_t kUseGrappleHookKind = 5;

class UseGrappleHookTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        savedWorld = WorldInfo_Current;
        savedRegistry = GizmoTypes_Registry;
        savedPool = g_frameworkPool;
        savedListPool = CMListBase::GetDefaultNodePool();
        g_frameworkPool = &pool.pool;
        CMListBase::SetDefaultNodePool(&pool.pool);
        std::strcpy(records[kUseGrappleHookKind].typeName, "Grapple");
        registry = {kUseGrappleHookKind + 1, 0, records};
        GizmoTypes_Registry = &registry;
        GizKind_Grapple = kUseGrappleHookKind;
        manager = GizmoGrapple_CreateManager(nullptr);
        ASSERT_NE(manager, nullptr);
        kinds[kUseGrappleHookKind].manager = manager;
        set.kinds = kinds;
        set.kindCount = kUseGrappleHookKind + 1;
        world.gizmos = &set;
        WorldInfo_Current = &world;
        c = Char(0, 0, {0, 0, 0});
        c->self = c;
    }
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

    TestArenaPool pool{"grapple hook", 1 << 18};
    MemoryManager* savedPool = nullptr;
    MemoryManager* savedListPool = nullptr;
    GizmoTypeRecord records[kUseGrappleHookKind + 1] = {};
    GizmoTypeRegistry registry = {};
    GizmoKindEntry kinds[kUseGrappleHookKind + 1] = {};
    GizmoSet set;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    GizmoTypeRegistry* savedRegistry = nullptr;
    GizmoManager* manager = nullptr;
    GameObject* c = nullptr;
};

TEST_F(UseGrappleHookTest, ItWalksUnderTheHookPointNotToTheGizmosPlace) {
    const QoVec at = {0, 0, 6};
    GizmoGrapple* g = GizmoGrapple_From(manager->AddGizmo(nullptr, &at, 0, 0));
    ASSERT_NE(g, nullptr);
    std::strcpy(g->name, "hook");
    g->Init(nullptr);
    g->hookPoint = {4, 3, 6};
    EXPECT_EQ(Run("UseGrapple", {"name=hook"}, c, 1), 0);
    EXPECT_FLOAT_EQ(c->ai.goalPoint.x, 4.0f);
    EXPECT_FLOAT_EQ(c->ai.goalPoint.z, 6.0f);
}

}  // namespace
