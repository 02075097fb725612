// Graph objects against physics: clearance sweeps, nodes carried by a moving
// object and the free ends of dynamic links.
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/tests/navkit.h"
#include "physics/dynamics/tests/world_support.h"

namespace {

struct EdgeSweepTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        pools.Take();
    }
    void TearDown() override {
        pools.Give();
        WorldTest::TearDown();
    }
    GraphPools pools;
};

// A moving object: a position and a box shape (half size 0.5) under it.
struct EdgeSweepOwner : ConvexNodeOwner {
    EdgeSweepOwner(float x, float y, float z) : pose(Pose(x, y, z)), box(V(0.5f, 0.5f, 0.5f)) {
        at = GraphPoint(x, y, z);
        box.SetMatrix(&pose);  // the shape keeps the matrix's address
    }
    void GetPosition(VuVec* out) override { *out = at; }
    Geom* GetShape() override { return withShape ? &box : nullptr; }
    VuVec at;
    QoMtx pose;
    BoxGeom box;
    bool withShape = true;
};

TEST_F(EdgeSweepTest, ClearanceMeasuresWhatTheSweepsRunInto) {
    // The Min end's spheres go down to just above the ground and meet a low
    // step beyond it; the Max end's go up and meet an overhang beyond it. A
    // negative gap puts the obstacle right over (or under) the end.
    PholmWorld* world = NewWorld();
    NavScene scene;
    AIManager& manager = scene.manager;
    manager.physicsWorld = world;
    ConvexGraph* graph = new ConvexGraph;
    manager.AddGraph(graph);
    ConvexNode* node = GraphSquare(graph, -50, -50, 100);
    const float kNone = 99.0f;
    const struct {
        const char* what;
        float stepGap, overhangGap;
    } cases[] = {
        {"in the open", kNone, kNone},
        {"on a step", -0.2f, kNone},
        {"under an overhang", kNone, -0.2f},
        {"near", 0.05f, 0.05f},
        {"farther", 0.1f, 0.1f},
    };
    ConvexEdge* edges[5];
    for (int32_t i = 0; i < 5; ++i) {
        const float z = float(i) * 5.0f;
        edges[i] = new ConvexEdge(node);
        edges[i]->minPoint = GraphPoint(0, 0, z);
        edges[i]->maxPoint = GraphPoint(2, 0, z);
        edges[i]->minExtent = edges[i]->maxExtent = 7.0f;
        if (cases[i].stepGap != kNone) {  // top at 0.1
            ASSERT_TRUE(world->AddEntity(
                StaticBox(V(0.5f, 0.5f, 0.5f), Pose(-cases[i].stepGap - 0.5f, -0.4f, z))));
        }
        if (cases[i].overhangGap != kNone) {  // bottom at 0.3
            ASSERT_TRUE(world->AddEntity(
                StaticBox(V(0.5f, 0.5f, 0.5f), Pose(2 + cases[i].overhangGap + 0.5f, 0.8f, z))));
        }
    }
    ConvexEdge* together = new ConvexEdge(node);
    together->minPoint = together->maxPoint = GraphPoint(1, 0, 40);
    ConvexLink* link = new ConvexLink(node);
    link->minPoint = GraphPoint(0, 0, 5);  // on the step
    link->maxPoint = GraphPoint(2, 0, 10);
    link->minExtent = 3.0f;
    manager.ComputeClearances();

    EXPECT_EQ(edges[0]->minExtent, 100.0f);
    EXPECT_EQ(edges[0]->maxExtent, 100.0f);
    EXPECT_EQ(edges[1]->minExtent, 0.0f);
    EXPECT_EQ(edges[1]->maxExtent, 100.0f);
    EXPECT_EQ(edges[2]->minExtent, 100.0f);
    EXPECT_EQ(edges[2]->maxExtent, 0.0f);
    for (int32_t end = 0; end < 2; ++end) {
        auto extent = [&](int32_t i) { return end ? edges[i]->maxExtent : edges[i]->minExtent; };
        EXPECT_NEAR(extent(3), 0.0525f, 1e-4f) << end;  // the first radius past the gap
        EXPECT_LT(extent(3), extent(4)) << end;
        EXPECT_LT(extent(4), 0.6f) << end;
    }
    EXPECT_EQ(together->minExtent, 0.0f);
    EXPECT_EQ(together->maxExtent, 0.0f);
    EXPECT_EQ(link->minExtent, 100.0f);  // links are not measured
    EXPECT_EQ(ConvexEdge::GetClearanceStat(0), 7);
    EXPECT_GT(ConvexEdge::GetClearanceStat(1), 2 * 40);  // the open edge runs every step

    // Without a physics world nothing is measured.
    manager.physicsWorld = nullptr;
    edges[1]->ComputeClearance(&manager);
    EXPECT_EQ(edges[1]->minExtent, 100.0f);
}

TEST_F(EdgeSweepTest, ClearanceCountsObstaclesAlreadyTouchingTheSphere) {
    // Past a radius of 0.15 the sweeps have no length left: only what the
    // sphere already touches can stop them.
    PholmWorld* world = NewWorld();
    NavScene scene;
    AIManager& manager = scene.manager;
    manager.physicsWorld = world;
    ConvexGraph* graph = new ConvexGraph;
    manager.AddGraph(graph);
    ConvexNode* node = GraphSquare(graph, -50, -50, 100);
    const float kOpen = 100.0f;
    const struct {
        const char* what;
        float gap;
        bool beforeMin, beyondMax;
        float top, bottom;  // of the obstacles
        float minExtent, maxExtent;
    } cases[] = {
        {"a step", 0.18f, true, false, 0.1f, -1.0f, 0.35f, kOpen},
        {"an overhang", 0.25f, false, true, 2.0f, 0.3f, kOpen, 0.255f},
        {"walls", 0.3f, true, true, 2.0f, -1.0f, 0.3f, 0.3f},
    };
    ConvexEdge* edges[3];
    for (int32_t i = 0; i < 3; ++i) {
        const auto& k = cases[i];
        const float z = float(i) * 5.0f;
        edges[i] = new ConvexEdge(node);
        edges[i]->minPoint = GraphPoint(0, 0, z);
        edges[i]->maxPoint = GraphPoint(2, 0, z);
        const float halfY = (k.top - k.bottom) * 0.5f;
        const float midY = (k.top + k.bottom) * 0.5f;
        for (int32_t side = 0; side < 2; ++side) {
            if (side ? k.beyondMax : k.beforeMin) {
                const float x = side ? 2 + k.gap + 0.5f : -k.gap - 0.5f;
                ASSERT_TRUE(world->AddEntity(StaticBox(V(0.5f, halfY, 0.5f), Pose(x, midY, z))));
            }
        }
    }
    manager.ComputeClearances();
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(edges[i]->minExtent, cases[i].minExtent, 0.025f) << cases[i].what;
        EXPECT_NEAR(edges[i]->maxExtent, cases[i].maxExtent, 0.01f) << cases[i].what;
    }
}

TEST_F(EdgeSweepTest, DynamicNodeAnswersThroughItsOwnersShape) {
    ConvexGraph graph;
    EdgeSweepOwner owner(1, 0.5f, 1);  // the box's top at y = 1
    ConvexDynamicNode* node = new ConvexDynamicNode(&graph, &owner);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, kConvexNodeDynamic);
    EXPECT_EQ(graph.LastNode(), node);
    EXPECT_EQ(graph.dynamicNodes.GetCount(), 1);
    EXPECT_NEAR(node->offset.y, 0.5f, 1e-5f);
    VuVec c;
    node->GetCentre(&c);
    EXPECT_NEAR(c.y, 1.0f, 1e-5f);
    EXPECT_EQ(node->centreCached, 0);
    owner.at.y = 3.5f;  // it moves: the centre follows
    node->GetCentre(&c);
    EXPECT_NEAR(c.y, 4.0f, 1e-5f);
    owner.at.y = 0.5f;

    const struct {
        const char* what;
        VuVec start;
        float best;
        bool active, hit;
        float t;
    } cases[] = {
        {"onto the top", GraphPoint(1, 3, 1), 1.0f, true, true, 0.5f},
        {"not below the best", GraphPoint(1, 3, 1), 0.4f, true, false, 0.4f},
        {"beside the box", GraphPoint(3, 3, 3), 1.0f, true, false, 1.0f},
        {"inactive", GraphPoint(1, 3, 1), 1.0f, false, false, 1.0f},
    };
    for (const auto& k : cases) {
        node->dynamicFlags = k.active ? uint32_t(ConvexDynamicNode::kActive) : 0u;
        float best = k.best;
        EXPECT_EQ(node->IntersectSegment(k.start, GraphPoint(0, -4, 0, 0), &best), k.hit) << k.what;
        EXPECT_NEAR(best, k.t, 1e-5f) << k.what;
    }
    node->dynamicFlags = ConvexDynamicNode::kActive;
    VuVec p = GraphPoint(1.2f, -7, 0.8f);
    ASSERT_TRUE(node->ProjectOnto(&p));
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    p = GraphPoint(4, 0, 4);
    EXPECT_FALSE(node->ProjectOnto(&p));
    EXPECT_TRUE(node->IsOverSurface(GraphPoint(1, 1, 1)));
    EXPECT_FALSE(node->IsOverSurface(GraphPoint(3, 1, 3)));

    // A link rooted on the node starts at its centre.
    ConvexLink* link = new ConvexLink(node);
    VuVec root;
    link->GetMidpoint(&root);
    EXPECT_NEAR(root.y, 1.0f, 1e-5f);

    // No shape: no offset and no answers.
    EdgeSweepOwner bare(5, 5, 5);
    bare.withShape = false;
    ConvexDynamicNode* plain = new ConvexDynamicNode(&graph, &bare);
    EXPECT_EQ(plain->offset.y, 0.0f);
    EXPECT_EQ(plain->offset.w, 1.0f);
    float best = 1.0f;
    EXPECT_FALSE(plain->IntersectSegment(GraphPoint(5, 6, 5), GraphPoint(0, -4, 0, 0), &best));
    delete plain;  // leaves both lists
    EXPECT_EQ(graph.dynamicNodes.GetCount(), 1);
    EXPECT_EQ(graph.NodeCount(), 1);
}

TEST_F(EdgeSweepTest, FindNodeHitWithDynamicNodes) {
    NavScene scene;
    AIManager& manager = scene.manager;
    ConvexGraph* graph = new ConvexGraph;
    manager.AddGraph(graph);
    EdgeSweepOwner lift(1, 0.5f, 1), other(20, 0.5f, 20);
    {  // a node that cannot be listed is not kept
        TestArenaPool none{"list nodes", 16};
        CMList<ConvexDynamicNode*>::SetNodePool(&none.pool);
        EXPECT_EQ(manager.GetDynamicNodeFor(&lift), nullptr);
        CMList<ConvexDynamicNode*>::SetNodePool(nullptr);
        EXPECT_EQ(graph->NodeCount(), 0);
    }
    ConvexDynamicNode* node = manager.GetDynamicNodeFor(&lift);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(manager.GetDynamicNodeFor(&lift), node);
    EXPECT_NE(manager.GetDynamicNodeFor(&other), node);
    EXPECT_EQ(graph->dynamicNodes.GetCount(), 2);

    // Only dynamic nodes: no grid entries, every node is asked.
    graph->RebuildGrid();
    EXPECT_EQ(graph->gridEntryCount, 0);
    VuVec down = GraphPoint(0, -100, 0, 0);
    EXPECT_EQ(manager.FindNodeBelow(GraphPoint(1, 3, 1), down), node);
    // With a static node in the grid: the start's cell, then the dynamic nodes.
    ConvexNode* ground = GraphSquare(graph, 10, 10, 4);
    graph->RebuildGrid();
    EXPECT_GT(graph->gridEntryCount, 0);
    EXPECT_EQ(manager.FindNodeBelow(GraphPoint(1, 3, 1), down), node);
    EXPECT_EQ(manager.FindNodeBelow(GraphPoint(11, 3, 11), down), ground);

    AIManager none;
    EXPECT_EQ(none.GetDynamicNodeFor(&lift), nullptr);
}

// Ground (0..6 square at y 0), a node elsewhere and a lift node carried by a
// box whose top is at (1, 1, 1).
struct EdgeSweepLinks {
    EdgeSweepLinks() : graph(new ConvexGraph), lift(1, 0.5f, 1) {
        manager.AddGraph(graph);
        ground = GraphSquare(graph, 0, 0, 6);
        elsewhere = GraphSquare(graph, 10, 10, 2);
        liftNode = new ConvexDynamicNode(graph, &lift);
    }
    NavScene scene;
    AIManager& manager = scene.manager;
    ConvexGraph* graph;
    EdgeSweepOwner lift;
    ConvexNode* ground;
    ConvexNode* elsewhere;
    ConvexDynamicNode* liftNode;
};

TEST_F(EdgeSweepTest, UpdateFreeEndAnchorsBelowTheOffset) {
    EdgeSweepLinks s;
    ConvexDynamicLink* link = new ConvexDynamicLink(s.liftNode);
    ASSERT_NE(link, nullptr);
    link->offset = GraphPoint(2, 7, 0);  // its y is not used
    link->flags = 0x40000001;
    link->UpdateFreeEnd(&s.manager);
    EXPECT_EQ(link->flags, 0x1u);
    EXPECT_EQ(link->destination, s.ground);
    EXPECT_NEAR(link->maxPoint.x, 3.0f, 1e-5f);
    EXPECT_NEAR(link->maxPoint.y, 0.0f, 1e-5f);
    EXPECT_NEAR(link->minPoint.y, 1.0f, 1e-5f);  // the lift's centre

    // A wall between the lift and the point below blocks the link.
    PholmWorld* world = NewWorld();
    ASSERT_TRUE(world->AddEntity(StaticBox(V(0.1f, 1, 1), Pose(2, 1, 1))));
    s.manager.physicsWorld = world;
    link->UpdateFreeEnd(&s.manager);
    EXPECT_EQ(link->flags, 0x40000001u);
    EXPECT_NEAR(link->maxPoint.x, 3.0f, 1e-5f);
    s.manager.physicsWorld = nullptr;

    // Nothing below the probe: blocked.
    link->offset = GraphPoint(30, 0, 0);
    link->flags = 0;
    link->UpdateFreeEnd(&s.manager);
    EXPECT_EQ(link->flags, 0x40000000u);

    // The free end on the owner's side moves the link into the new node.
    ConvexDynamicLink* back = new ConvexDynamicLink(s.elsewhere);
    back->rootIsDynamic = 0;
    back->destination = s.liftNode;
    back->offset = GraphPoint(2, 0, 0);
    back->UpdateFreeEnd(&s.manager);
    EXPECT_EQ(back->owner, s.ground);
    EXPECT_EQ(s.ground->FindEdgeTo(s.liftNode), back);
    EXPECT_EQ(s.elsewhere->edges.GetCount(), 0);
    EXPECT_NEAR(back->minPoint.x, 3.0f, 1e-5f);
    EXPECT_NEAR(back->maxPoint.y, 1.0f, 1e-5f);
}

TEST_F(EdgeSweepTest, FreeEndStaysInTheLinksGraph) {
    // Another graph of the manager has the only node below the probe: the
    // link would end in a node that graph may free, so it counts as none.
    EdgeSweepLinks s;
    ConvexGraph* other = new ConvexGraph;
    s.manager.AddGraph(other);
    ConvexNode* foreign = GraphSquare(other, 20, 0, 2);
    for (const bool rootIsDynamic : {true, false})
        for (const bool probe : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "root dynamic " << rootIsDynamic << ", probe " << probe);
            ConvexDynamicLink* link =
                new ConvexDynamicLink(rootIsDynamic ? s.liftNode : s.elsewhere);
            link->rootIsDynamic = rootIsDynamic ? 1 : 0;
            if (!rootIsDynamic)
                link->destination = s.liftNode;
            link->offset = GraphPoint(20, 0, 0);
            if (probe)
                link->ProbeFreeEnd();
            else
                link->UpdateFreeEnd(&s.manager);
            EXPECT_EQ(link->flags & 0x40000000u, 0x40000000u);
            EXPECT_EQ(link->owner, rootIsDynamic ? s.liftNode : s.elsewhere);
            EXPECT_NE(link->destination, foreign);
            EXPECT_EQ(foreign->edges.GetCount(), 0);
            delete link;
        }
}

TEST_F(EdgeSweepTest, ProbeFreeEndUsesTheSceneManager) {
    EdgeSweepLinks s;
    ConvexDynamicLink* link = new ConvexDynamicLink(s.liftNode);
    link->offset = GraphPoint(2, 0, 0);
    link->flags = 0x40000000;
    link->ProbeFreeEnd();
    EXPECT_EQ(link->flags, 0u);
    EXPECT_EQ(link->destination, s.ground);
    EXPECT_NEAR(link->maxPoint.x, 3.0f, 1e-5f);
    EXPECT_NEAR(link->maxPoint.y, 0.0f, 1e-5f);

    link->offset = GraphPoint(30, 0, 0);
    link->ProbeFreeEnd();
    EXPECT_EQ(link->flags, 0x40000000u);

    // No manager for the graph's scene: nothing changes.
    s.scene.things.SetAIManager(nullptr);
    link->offset = GraphPoint(2, 0, 0);
    link->ProbeFreeEnd();
    EXPECT_EQ(link->flags, 0x40000000u);
    EXPECT_EQ(AIManager::ForScene(-1), nullptr);
}

}  // namespace
