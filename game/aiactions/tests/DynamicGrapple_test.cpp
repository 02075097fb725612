// "AttachToDynamicGrapple" over a level whose gizmo set holds one grapple
// kind: a grapple carried by a character (attached to it) and one hung on
// nothing.
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "game/aiactions/GizmoUseActions.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int32_t kDynamicGrappleKind = 5;

class DynamicGrappleTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        savedWorld = WorldInfo_Current;
        savedRegistry = GizmoTypes_Registry;
        savedPool = g_frameworkPool;
        savedListPool = CMListBase::GetDefaultNodePool();
        g_frameworkPool = &pool.pool;
        CMListBase::SetDefaultNodePool(&pool.pool);
        std::strcpy(records[kDynamicGrappleKind].typeName, "Grapple");
        registry = {kDynamicGrappleKind + 1, 0, records};
        GizmoTypes_Registry = &registry;
        GizKind_Grapple = kDynamicGrappleKind;
        manager = GizmoGrapple_CreateManager(nullptr);
        ASSERT_NE(manager, nullptr);
        kinds[kDynamicGrappleKind].manager = manager;
        set.kinds = kinds;
        set.kindCount = kDynamicGrappleKind + 1;
        world.gizmos = &set;
        WorldInfo_Current = &world;
        c = Char(0, 0, {0, 0, 0});
        c->self = c;
        c->input = &input;
        carrier = Char(1, 1, {0, 0, 5});
        carrier->radius = 0.5f;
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
    // A grapple at the point (its hook and hang point there too), carried
    // by the character given.
    GizmoGrapple* Grapple(const QoVec& at, GameObject* by) {
        GizmoGrapple* g = GizmoGrapple_From(manager->AddGizmo(nullptr, &at, 0, 0));
        EXPECT_NE(g, nullptr);
        if (!g)
            return nullptr;
        g->Init(nullptr);
        g->position = g->hookPoint = g->hangPoint = at;
        if (by) {
            GizmoAttachment* a = g->NewAttachment();
            a->kind = kGizmoAttachCharacter;
            a->target = by;
        }
        return g;
    }

    TestArenaPool pool{"dynamic grapple", 1 << 18};
    MemoryManager* savedPool = nullptr;
    MemoryManager* savedListPool = nullptr;
    GizmoTypeRecord records[kDynamicGrappleKind + 1] = {};
    GizmoTypeRegistry registry = {};
    GizmoKindEntry kinds[kDynamicGrappleKind + 1] = {};
    GizmoSet set;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    GizmoTypeRegistry* savedRegistry = nullptr;
    GizmoManager* manager = nullptr;
    PadInput input = {};
    GameObject* c = nullptr;
    GameObject* carrier = nullptr;
};

TEST_F(DynamicGrappleTest, ItFollowsTheCarrierAndGrabsTheGrappleWithinAMetre) {
    EXPECT_EQ(Run("AttachToDynamicGrapple", {}, c, 3), 1) << "no grapple";
    GizmoGrapple* g = Grapple({0, 2, 5}, carrier);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Call("AttachToDynamicGrapple", {"up"}, c, 1), 0);
    EXPECT_EQ(c->ai.goalPoint.z, 5.0f) << "after the carrier";
    EXPECT_EQ(c->ai.goalRadius, 0.5f) << "to the carrier's radius";
    EXPECT_EQ(c->ai.goalRange, 0.1f);
    EXPECT_EQ(c->aiActionKind, 0) << "5 m away";
    EXPECT_EQ(c->aiGrappleDirection, 1);

    c->pos = {0.0f, 0.0f, 4.1f};  // 0.81 squared XZ
    EXPECT_EQ(Call("AttachToDynamicGrapple", {}, c, 0), 0);
    EXPECT_EQ(c->aiActionKind, kGizmoUseGrappleRequest);
    EXPECT_EQ(input.pressed & kPadInputCarry, kPadInputCarry);
    EXPECT_EQ(input.held & kPadInputCarry, kPadInputCarry);

    EXPECT_EQ(Call("AttachToDynamicGrapple", {"ignore_radius"}, c, 1), 0);
    EXPECT_EQ(c->ai.goalRadius, 0.0f);
    // Grabbed (the grapple holds someone): done.
    g->holder = c;
    EXPECT_EQ(Call("AttachToDynamicGrapple", {}, c, 0), 1);
}

TEST_F(DynamicGrappleTest, ItFinishesOnAGrappleNobodyCarriesOrWhenHangingWithoutADirection) {
    Grapple({0, 2, 5}, carrier);
    Grapple({0, 2, 1}, nullptr);  // the nearer one, carried by nobody
    EXPECT_EQ(Run("AttachToDynamicGrapple", {}, c, 3), 1);

    GameObject* other = Char(2, 0, {0, 0, 6});
    other->self = other;
    ASSERT_GE(CharContextId_Grapple, 0);
    other->ctx.contextId = int16_t(CharContextId_Grapple);
    EXPECT_EQ(Run("AttachToDynamicGrapple", {}, other, 3), 1) << "hanging, no direction";
    EXPECT_EQ(Call("AttachToDynamicGrapple", {"down"}, other, 1), 0);
    EXPECT_EQ(other->aiGrappleDirection, 2);
}

}  // namespace
