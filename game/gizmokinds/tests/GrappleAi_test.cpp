// Grapples over an AI graph of two floors with a 1 m gap between them: the
// links a grapple lays across the gap when the graph is linked, and the
// owners the graph's own grapple links are given.
#include "game/gizmokinds/GizmoGrapple.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/tests/ai_graph_scene.h"

namespace {

class GrappleAiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(scene.Open());
        // The west floor from x -3 to -0.5, the east one from 0.5 to 3, both
        // from z -2 to 2 at height 0.
        west = scene.Rect(-3.0f, -0.5f, -2.0f, 2.0f);
        east = scene.Rect(0.5f, 3.0f, -2.0f, 2.0f);
        ASSERT_TRUE(west && east);
        scene.graph->RebuildGrid();
        GizKind_Grapple = 5;
        manager = static_cast<GizmoGrappleManager*>(GizmoGrapple_CreateManager(nullptr));
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        delete manager;
        GizKind_Grapple = -1;
        GizmoGrappleResetForTests();
        scene.Close();
    }

    AIManager& Ai() { return scene.Ai(); }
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

    AiGraphScene scene;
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
