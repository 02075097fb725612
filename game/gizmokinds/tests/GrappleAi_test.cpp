// Grapples over an AI graph of two floors with a 1 m gap between them: the
// links a grapple lays across the gap when the graph is linked, and the
// owners the graph's own grapple links are given.
#include "game/gizmokinds/GizmoGrapple.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
#include "game/gizmokinds/GizDescribe.h"

namespace {

// The AI manager of scene slot 0, current, and the thing manager holding it.
struct GrappleAiScene {
    GrappleAiScene() {
        manager.sceneIndex = 0;
        things.SetAIManager(&manager);
        savedOwner = g_levelEditor.scenes[0].owner;
        g_levelEditor.scenes[0].owner = &things;
        g_levelEditor.AddSceneRecord(&things);
    }
    ~GrappleAiScene() {
        while (Game_ConvexEdgePtrList* g = manager.edgeGroups.Head()) {
            manager.edgeGroups.Remove(g);
            delete g;
        }
        g_levelEditor.RemoveSceneRecord(&things);
        g_levelEditor.scenes[0].owner = savedOwner;
        things.SetAIManager(nullptr);
    }
    ThingManager things{"AI scene", 2};
    AIManager manager;
    ThingManager* savedOwner = nullptr;
};

class GrappleAiTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        scene = std::make_unique<GrappleAiScene>();
        graph = new ConvexGraph;
        scene->manager.AddGraph(graph);
        Game_RegisterAISettings();
        // The west floor from x -3 to -0.5, the east one from 0.5 to 3, both
        // from z -2 to 2 at height 0.
        west = Floor(-3.0f, -0.5f);
        east = Floor(0.5f, 3.0f);
        ASSERT_TRUE(west && east);
        graph->RebuildGrid();
        GizKind_Grapple = 5;
        manager = static_cast<GizmoGrappleManager*>(GizmoGrapple_CreateManager(nullptr));
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        delete manager;
        GizKind_Grapple = -1;
        GizmoGrappleResetForTests();
        scene.reset();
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

    ConvexNode* Floor(float x0, float x1) {
        VuVec corners[4] = {VuVecMake(x0, 0.0f, -2.0f), VuVecMake(x0, 0.0f, 2.0f),
                            VuVecMake(x1, 0.0f, 2.0f), VuVecMake(x1, 0.0f, -2.0f)};
        CMList<VuVec*> points;
        for (VuVec& c : corners)
            points.AddTail(&c);
        ConvexNode* n = graph->CreateNode(points);
        points.Clear();
        return n;
    }
    // A grapple hooked at the point with a rope of the length, shown and on.
    GizmoGrapple* Hook(const QoVec& at, float length, bool shortKind = false) {
        GizmoGrapple* g = GizmoGrapple_From(manager->AddGizmo(nullptr, &at, 0, 0));
        if (!g)
            return nullptr;
        g->ropeLength = length;
        g->grappleKind = shortKind ? kGrappleKindShort : 0;
        g->Init(nullptr);
        return g;
    }
    AIManager& Ai() { return scene->manager; }
    // The edges the grapple owns: how many, and how many have the flag.
    int32_t Owned(const GizmoGrapple* g, uint32_t flag = 0) {
        ConvexEdgePtrList list;
        Ai().CollectEdges(&list, 0, GizmoGrapple_OwnerWord(g));
        int32_t n = 0;
        for (auto* e = list.Head(); e; e = ConvexEdgePtrList::NodeOf(e->next))
            n += !flag || (e->value->flags & flag);
        EdgeList_Clear(&list);
        return n;
    }

    TestArenaPool nav{"grapple ai navigation", 1 << 21};
    TestArenaPool frame{"grapple ai game", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::unique_ptr<uint8_t[]> tables;
    std::unique_ptr<GrappleAiScene> scene;
    ConvexGraph* graph = nullptr;
    ConvexNode* west = nullptr;
    ConvexNode* east = nullptr;
    GizmoGrappleManager* manager = nullptr;
};

}  // namespace

TEST_F(GrappleAiTest, AGrappleOverTheGapLinksTheFloorsBothWaysInAGroupOfItsOwn) {
    GizmoGrapple* over = Hook({0.0f, 2.0f, 0.0f}, 2.0f, false);
    GizmoGrapple* whip = Hook({0.0f, 2.0f, 1.0f}, 1.5f, true);
    ASSERT_TRUE(over && whip);
    std::snprintf(over->name, sizeof over->name, "Swing");
    manager->OnSceneLinked(&Ai());
    // Along x both floors lie under the rope's reach (0.8 from the hook);
    // along z there is only the gap.
    EXPECT_EQ(Owned(over), 2);
    EXPECT_EQ(Owned(over, kGameLinkGrapple), 2);
    EXPECT_EQ(Owned(whip, kGameLinkWhipSwing), 2) << "a short grapple's links are whip swings";
    ConvexEdgePtrList list;
    Ai().CollectEdges(&list, 0, GizmoGrapple_OwnerWord(over));
    int32_t intoEast = 0, intoWest = 0;
    for (auto* n = list.Head(); n; n = ConvexEdgePtrList::NodeOf(n->next)) {
        ConvexEdge* e = n->value;
        EXPECT_EQ(e->kind, kConvexEdgeLink);
        intoEast += e->owner == west && e->destination == east;
        intoWest += e->owner == east && e->destination == west;
        // The ends lie on the floors under the probes that found them.
        EXPECT_FLOAT_EQ(std::fabs(e->minPoint.x), 0.8f);
        EXPECT_FLOAT_EQ(e->minPoint.y, 0.0f);
    }
    EdgeList_Clear(&list);
    EXPECT_EQ(intoEast, 1);
    EXPECT_EQ(intoWest, 1);
    Game_ConvexEdgePtrList* group = Ai().FindEdgeGroupByName("Swing");
    ASSERT_NE(group, nullptr);
    int32_t grouped = 0;
    for (auto* n = group->Head(); n; n = ConvexEdgePtrList::NodeOf(n->next))
        grouped += n->value && n->value->data == GizmoGrapple_OwnerWord(over);
    EXPECT_EQ(grouped, 2);
}

TEST_F(GrappleAiTest, AGrappleLinksNothingWithoutAFloorOnBothSidesWithinItsReach) {
    struct Case {
        const char* what;
        QoVec hook;
        float length;
    } cases[] = {
        // The probes reach down to 0.5 below the rope's end: 1.0 above the
        // floors is out of reach.
        {"too high for its rope", {0.0f, 3.5f, 0.0f}, 1.0f},
        {"at a floor's outer edge", {-2.8f, 2.0f, 0.0f}, 2.0f},
        {"over one floor", {-1.5f, 2.0f, 0.0f}, 2.0f},
        {"away from both", {10.0f, 2.0f, 10.0f}, 2.0f},
    };
    GizmoGrapple* made[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_NE(made[i] = Hook(cases[i].hook, cases[i].length), nullptr);
    manager->OnSceneLinked(nullptr);  // no graph: nothing
    manager->OnSceneLinked(&Ai());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Owned(made[i]), 0) << cases[i].what;
}

TEST_F(GrappleAiTest, TheGraphsOwnGrappleLinksAreOwnedByTheNearestGrapple) {
    GizmoGrapple* near = Hook({0.0f, 4.0f, -1.0f}, 1.0f);
    GizmoGrapple* far = Hook({0.0f, 4.0f, 5.0f}, 1.0f);
    ASSERT_TRUE(near && far);
    const auto link = [&](uint32_t flags, uint32_t data) {
        ConvexLink* l = Ai().MakeGraphLink(west, east, VuVecMake(-1.0f, 0.0f, -1.5f),
                                           VuVecMake(1.0f, 0.0f, -1.5f), 0.1f, 0.1f, 0.0f, 0.0f,
                                           flags, 1.0f, data);
        EXPECT_NE(l, nullptr);
        return l;
    };
    ConvexLink* swing = link(kGameLinkGrapple, 0);
    ConvexLink* whip = link(kGameLinkWhipSwing, 0);
    ConvexLink* owned = link(kGameLinkGrapple, 7);
    ConvexLink* jump = link(kGameLinkJump, 0);
    ASSERT_TRUE(swing && whip && owned && jump);
    manager->OnAiGraphLinked(&Ai());
    EXPECT_EQ(swing->data, GizmoGrapple_OwnerWord(near));
    EXPECT_EQ(whip->data, GizmoGrapple_OwnerWord(near));
    EXPECT_EQ(owned->data, 7u) << "an owned link keeps its owner";
    EXPECT_EQ(jump->data, 0u) << "only grapple links";
    EXPECT_EQ(Owned(far), 0);
}
