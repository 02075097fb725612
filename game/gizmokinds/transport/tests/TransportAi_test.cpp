// The lifts', tubes' and hatches' AI links on a flat graph: the lift's jumps
// to the ground beside it, the tube's top area and its links down to the
// ground and back, and the "UseHatch" link of a hatch pair, switched off
// with its destination.
#include "game/gizmokinds/transport/GizmoLift.h"
#include "game/gizmokinds/transport/GizmoTeleport.h"
#include "game/gizmokinds/transport/GizmoTube.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/ai_graph_scene.h"
#include "game/levels/leveldata.h"

namespace {

class TransportAiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(scene.Open());
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        static const GizmoTypeEntry kList[] = {{GizmoLift_Describe, nullptr},
                                               {GizmoTube_Describe, nullptr},
                                               {GizmoTeleport_Describe, nullptr},
                                               {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        lifts = GizmoLift_GetManager(&world);
        tubes = GizmoTube_GetManager(&world);
        hatches = GizmoTeleport_GetManager(&world);
        ASSERT_TRUE(lifts && tubes && hatches);
    }
    void TearDown() override {
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        QoSeamsResetForTests();
        GizmoManagerResetForTests();
        scene.Close();
    }

    AIManager& Ai() { return scene.Ai(); }
    // A flat rectangle at height 0 from corner (x, z).
    ConvexNode* Rect(float x, float z, float width, float depth) {
        ConvexNode* n = scene.Rect(x, x + width, z, z + depth);
        EXPECT_NE(n, nullptr);
        return n;
    }
    // A flat square of the side at height 0 from corner (x, z).
    ConvexNode* Square(float x, float z, float side) { return Rect(x, z, side, side); }
    static int32_t EdgesInto(const ConvexNode* from, const ConvexNode* to, uint32_t flags) {
        int32_t n = 0;
        for (ConvexEdge* e = from->edges.Head(); e; e = e->Next())
            n += e->destination == to && (e->flags & ~kConvexEdgePermBlock) == flags;
        return n;
    }

    AiGraphScene scene;
    std::vector<uint8_t> registryArena;
    std::vector<uint8_t> levelArena;
    WorldInfo world{};
    LevelData level{};
    GizmoLiftManager* lifts = nullptr;
    GizmoTubeManager* tubes = nullptr;
    GizmoTeleportManager* hatches = nullptr;
};

TEST_F(TransportAiTest, ALiftJumpsToTheGroundBesideItAndBack) {
    // The lift's own patch, and ground east of it beyond a gap: the probes
    // one platform width out find the ground only to the east.
    ConvexNode* under = Square(-0.5f, -0.5f, 1.0f);
    ConvexNode* east = Rect(0.8f, -0.5f, 1.0f, 1.0f);
    const QoVec at = {0.0f, 0.0f, 0.0f};
    GizmoLift* l = GizmoLift_From(lifts->AddGizmo(&world, &at, 0, 0));
    ASSERT_NE(l, nullptr);
    std::snprintf(l->name, sizeof l->name, "yard_lift");
    ZuboSpecial platform;
    l->parts[0] = &platform;
    lifts->OnSceneLinked(&Ai());
    EXPECT_EQ(EdgesInto(under, east, kGameLinkNoDestCheck | kGameLinkJump), 1);
    EXPECT_EQ(EdgesInto(east, under, kGameLinkNoDestCheck | kGameLinkJump), 1) << "no drop: back";
    Game_ConvexEdgePtrList* group = Ai().FindEdgeGroupByName("yard_lift");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsAuto());
    // A lift without its platform part adds nothing.
    l->parts[0] = nullptr;
    GizmoLift* bare = GizmoLift_From(lifts->AddGizmo(&world, &at, 0, 0));
    ASSERT_NE(bare, nullptr);
    lifts->OnSceneLinked(&Ai());
    EXPECT_EQ(EdgesInto(under, east, kGameLinkNoDestCheck | kGameLinkJump), 1);
}

TEST_F(TransportAiTest, ATubesTopIsAnAreaLinkedDownToTheGroundAndBack) {
    ConvexNode* ground = Square(-5.0f, -5.0f, 10.0f);
    const QoVec at = {0.0f, 0.0f, 0.0f};
    auto* t = GizmoTube_From(tubes->AddGizmo(&world, &at, 0, 0));
    ASSERT_NE(t, nullptr);
    t->height = 2.0f;
    t->radius = 0.5f;
    t->Init(&world);
    tubes->OnSceneReset(&Ai());
    ConvexNode* top =
        Ai().FindNodeBelow(VuVecMake(0.0f, 2.0f, 0.0f), VuVecMake(0.0f, -150.0f, 0.0f, 0.0f));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top, ground);
    EXPECT_EQ(top->vertexCount, 8);
    tubes->OnSceneLinked(&Ai());
    // Four points round the top, each down onto the ground: a way down
    // from the top and a jump back up.
    EXPECT_EQ(EdgesInto(top, ground, 0), 4);
    EXPECT_EQ(EdgesInto(ground, top, kGameLinkNoDestCheck | kGameLinkJump), 4);
}

TEST_F(TransportAiTest, AHatchPairGetsAUseHatchLinkThatFollowsItsHatches) {
    Square(-10.0f, -10.0f, 20.0f);
    GizmoTeleport* a = GizmoTeleport_From(hatches->AddGizmo(&world, nullptr, 0, 0));
    GizmoTeleport* b = GizmoTeleport_From(hatches->AddGizmo(&world, nullptr, 0, 0));
    ASSERT_TRUE(a && b);
    std::snprintf(a->name, sizeof a->name, "hatch_a");
    std::snprintf(b->name, sizeof b->name, "hatch_b");
    a->position = {-4.0f, 0.0f, 0.0f};
    b->position = {4.0f, 0.0f, 0.0f};
    a->AddDestination(b);
    hatches->RestoreProgress(&world, nullptr);
    EXPECT_EQ(b->autoPair.gizmo, a) << "the list-less one pairs";
    hatches->OnSceneLinked(&Ai());
    TeleportDestination* toB = a->destinations.Head();
    ASSERT_NE(toB, nullptr);
    ASSERT_NE(toB->aiLink, nullptr);
    ASSERT_NE(b->autoPair.aiLink, nullptr);
    EXPECT_EQ(toB->aiLink->capabilityFlags, kGameLinkUseHatch);
    EXPECT_EQ(AiLinkFlag_Register("UseHatch", "Use Hatch"), kGameLinkUseHatch);
    // The destination switched off: the link is blocked on the next frame,
    // and open again when it comes back.
    b->SetActive(0);
    hatches->Update(&world, 0.1f);
    EXPECT_TRUE(toB->aiLink->capabilityFlags & kConvexEdgePermBlock);
    EXPECT_TRUE(b->autoPair.aiLink->capabilityFlags & kConvexEdgePermBlock);
    b->SetActive(1);
    hatches->Update(&world, 0.1f);
    EXPECT_FALSE(toB->aiLink->capabilityFlags & kConvexEdgePermBlock);
}

}  // namespace
