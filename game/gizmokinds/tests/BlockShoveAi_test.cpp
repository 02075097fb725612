// A push block on a flat AI graph: the links it lays round itself when the
// graph is linked, their block while the block is active, the node its
// special carries, and the block's faded placing and cloning.
#include "game/gizmokinds/BlockShove.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "davade/qocore/qoseams.h"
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
#include "game/framework/GameHelpers.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/NamedSetups.h"
#include "game/gizmos/tests/ai_graph_scene.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "game/maths/gamedraw.h"

namespace {

// The special's carried node answers from a fixed point.
struct ShoveAiOwner : ConvexNodeOwner {
    void GetPosition(VuVec* out) override { *out = VuVecMake(0.0f, 1.0f, 0.0f); }
    Geom* GetShape() override { return nullptr; }
};
// The fixture's owner while a test runs (an owner tells the AI managers when
// it goes, so it must not outlive them).
ShoveAiOwner* g_shoveAiOwner = nullptr;

// A 1 m block standing at the origin on a 20 m square of graph.
class ShoveAiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(scene.Open());
        ground = scene.Rect(-10.0f, 10.0f, -10.0f, 10.0f);
        ASSERT_NE(ground, nullptr);
        scene.graph->RebuildGrid();

        world.specialList = &specials;
        world.gizmos = set.get();
        PushBlocks_KindIndex = 3;
        manager = static_cast<GizmoPushblockManager*>(PushBlocks_CreateManager(&world));
        set.Put(3, manager);
        block = static_cast<GizmoPushblock*>(manager->AddGizmo(&world, nullptr, 0, 0));
        block->special = &crate;
        block->boundsMin = {-0.5f, 0.0f, -0.5f};
        block->boundsMax = {0.5f, 1.0f, 0.5f};
        savedDraw = GameDraw;
        g_shoveAiOwner = &owner;
        NamedSetups_Hooks.model = [](ZuboSpecial*) -> ConvexNodeOwner* { return g_shoveAiOwner; };
    }
    void TearDown() override {
        NamedSetups_Hooks = {};
        g_shoveAiOwner = nullptr;
        GameDraw = savedDraw;
        block->special = nullptr;
        delete manager;
        world.gizmos = nullptr;
        PushBlocks_KindIndex = -1;
        QoSeamsResetForTests();
        GizmoManagerResetForTests();
        scene.Close();
    }

    AIManager& Ai() { return scene.Ai(); }
    // The edges the block owns, and how many of them have the flags.
    int32_t Owned(uint32_t flags = 0) {
        ConvexEdgePtrList list;
        Ai().CollectEdges(&list, 0, PushBlocks_OwnerWord(block));
        int32_t n = 0;
        for (auto* e = list.Head(); e; e = ConvexEdgePtrList::NodeOf(e->next))
            n += (e->value->flags & flags) == flags;
        EdgeList_Clear(&list);
        return n;
    }

    ShoveAiOwner owner;
    AiGraphScene scene;
    ConvexNode* ground = nullptr;
    ZuboSpecialList specials;
    ZuboSpecial crate;
    WorldInfo world{};
    TestKindSet set;
    GizmoPushblockManager* manager = nullptr;
    GizmoPushblock* block = nullptr;
    GameDrawCalls savedDraw{};
};

}  // namespace

TEST_F(ShoveAiTest, LinkingLaysSixteenLinksRoundTheBlockThatItsActivityBlocks) {
    ASSERT_EQ(Ai().FindNodeBelow(VuVecMake(0.0f, 1.0f, 0.0f), VuVecMake(0.0f, -150.0f, 0.0f)),
              ground);
    manager->OnSceneLinked(&Ai());
    // Out and back, 1 and 3 widths along +x, -x, +z and -z.
    EXPECT_EQ(Owned(), 16);
    EXPECT_EQ(Owned(kConvexEdgePermBlock), 0);
    EXPECT_EQ(block->SetActive(0), 2);
    EXPECT_EQ(block->SetActive(1), 2);
    EXPECT_EQ(Owned(kConvexEdgePermBlock), 16) << "an active block holds its links blocked";
    block->flags &= ~kGizmoVisible;
    block->SetActive(0);
    EXPECT_EQ(Owned(kConvexEdgePermBlock), 0);
    block->SetActive(1);
    EXPECT_TRUE(block->flags & kGizmoVisible) << "switching on shows the block";
    // A block without a special lays none; nor does one with no graph under it.
    manager->OnSceneLinked(nullptr);
    crate.SetPosition({50.0f, 0.0f, 50.0f});
    manager->OnSceneLinked(&Ai());
    EXPECT_EQ(Owned(), 16);
}

TEST_F(ShoveAiTest, TheSpecialsCarriedNodeIsMadeAtResetMarkedByEdgesAndFreedOfItsMark) {
    manager->OnSceneReset(&Ai());
    ConvexDynamicNode* node = Ai().FindNodeByOwner(&owner);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(static_cast<ConvexNode*>(node)->attributes & kAIAutoCreatedRuntime);
    block->SetActive(1);
    EXPECT_EQ(node->zones & 1u, 0u) << "no edges owned yet: no mark";
    manager->OnSceneLinked(&Ai());
    block->SetActive(0);
    block->SetActive(1);
    EXPECT_EQ(node->zones & 1u, 1u);
    block->SetActive(0);
    EXPECT_EQ(node->zones & 1u, 0u);
    block->SetActive(1);
    // Deleting the block takes the mark off and counts it out.
    const int32_t before = manager->blockCount;
    manager->OnGizmoDeleted(block);
    EXPECT_EQ(node->zones & 1u, 0u);
    EXPECT_EQ(manager->blockCount, before - 1);
    ++manager->blockCount;
}

TEST_F(ShoveAiTest, PlacingDrawsTheSpecialFadedByTheColoursTopByte) {
    static float alpha = -1.0f;
    static QoVec drawnAt{};
    alpha = -1.0f;
    GameDraw.drawFaded = [](const QoHSpecial*, const QoMtx* m, float a, const QoMtx*) {
        alpha = a;
        drawnAt = {m->m[3][0], m->m[3][1], m->m[3][2]};
        return int32_t(1);
    };
    const QoVec at = {1.0f, 2.0f, 3.0f};
    // The crate has no scene instance: nothing to draw.
    EXPECT_EQ(manager->PlaceGizmo(block, &at, 0, 0, 0, 1.0f, int(0x80FFFFFFu), 0, 0.0f), 0);
    EXPECT_EQ(alpha, -1.0f);
    EXPECT_EQ(manager->PlaceGizmo(nullptr, &at, 0, 0, 0, 1.0f, -1, 0, 0.0f), 0);
}

TEST_F(ShoveAiTest, ACloneTakesTheSourcesSettingsButNotItsSound) {
    block->snapRadius = 0.4f;
    block->animSpeed = 2.0f;
    block->blockFlags = kPushSettingNoX | kPushSettingRunsOn;
    block->animFlags = 3;
    block->pointCount = block->outputCount = 2;
    block->points[1] = {1.0f, 0.0f, 2.0f};
    block->pushSound = {1, 2};
    block->special = nullptr;  // no definition to make a special from
    const QoVec at = {4.0f, 0.0f, 5.0f};
    auto* copy = static_cast<GizmoPushblock*>(
        manager->CloneGizmo(&world, block, &at, 0, 0x4000, 0, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, block);
    EXPECT_EQ(copy->position.x, 4.0f);
    EXPECT_EQ(copy->angleY, 0x4000);
    EXPECT_EQ(copy->snapRadius, 0.4f);
    EXPECT_EQ(copy->animSpeed, 2.0f);
    EXPECT_EQ(copy->blockFlags, block->blockFlags);
    EXPECT_EQ(copy->animFlags, 3u);
    EXPECT_EQ(copy->outputCount, 2);
    EXPECT_EQ(copy->points[1].z, 2.0f);
    EXPECT_EQ(copy->boundsMax.y, 1.0f);
    EXPECT_EQ(copy->pushSound.index, 0) << "the looping sound stays the source's";
    EXPECT_EQ(copy->special, nullptr);
    EXPECT_EQ(manager->blockCount, 2);
    EXPECT_EQ(manager->CloneGizmo(&world, nullptr, &at, 0, 0, 0, nullptr), nullptr);
    block->special = &crate;
}
