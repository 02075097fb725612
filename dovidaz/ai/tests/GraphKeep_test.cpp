// Graph upkeep: linking over shared corners, bounds and the node grid, node
// lookups and removal, edge deletion, reversal and numbering, ring cleaning.
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/PolyPlane.h"
#include "dovidaz/ai/tests/navkit.h"

#include <vector>

namespace {

using GraphKeepTest = GraphTest;

std::vector<ConvexEdge*> GraphKeepEdges(const ConvexNode* node) {
    std::vector<ConvexEdge*> edges;
    for (ConvexEdge* e = node->edges.Head(); e; e = e->Next())
        edges.push_back(e);
    return edges;
}

// A quad node over [x0, x1] × [z0, z1] at height 0.
ConvexNode* GraphKeepRect(ConvexGraph* graph, float x0, float z0, float x1, float z1) {
    VuVec c[4] = {GraphPoint(x0, 0, z0), GraphPoint(x0, 0, z1), GraphPoint(x1, 0, z1),
                  GraphPoint(x1, 0, z0)};
    CMList<VuVec*> points;
    for (VuVec& p : c)
        points.AddTail(&p);
    return graph->CreateNode(points);
}

TEST_F(GraphKeepTest, LinkToOverSharedCorners) {
    ConvexGraph graph;
    ConvexNode* a = GraphSquare(&graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(&graph, 1, 0, 1);       // shares the side x = 1
    ConvexNode* corner = GraphSquare(&graph, 1, 1, 1);  // shares (1, 1) with a
    ConvexNode* same = GraphSquare(&graph, 0, 0, 1);    // every corner shared
    ConvexNode* near = GraphSquare(&graph, 1.00005f, 0, 1);
    ASSERT_TRUE(a && b && corner && same && near);

    ConvexEdge* ab = a->LinkTo(b, 1.5f);
    ConvexEdge* ba = b->LinkTo(a, 0.0f);
    ASSERT_TRUE(ab && ba);
    // a's corners run (0,0) (0,1) (1,1) (1,0): the shared run starts at
    // (1,1) and ends at (1,0), Min the end, Max the start.
    EXPECT_EQ(ab->minPoint.x, 1.0f);
    EXPECT_EQ(ab->minPoint.z, 0.0f);
    EXPECT_EQ(ab->maxPoint.z, 1.0f);
    EXPECT_EQ(ab->destination, b);
    EXPECT_EQ(ab->cost, 1.5f);
    EXPECT_EQ(ab->kind, kConvexEdgePlain);
    EXPECT_EQ(ba->minPoint.z, 1.0f);  // b's run starts at its first corner on the second visit
    EXPECT_EQ(ba->maxPoint.z, 0.0f);
    EXPECT_EQ(a->LinkTo(b, 9.0f), ab);  // the existing plain edge
    EXPECT_EQ(GraphKeepEdges(a).size(), 1u);

    EXPECT_EQ(a->LinkTo(corner, 0), nullptr);  // one shared corner
    EXPECT_EQ(a->LinkTo(same, 0), nullptr);    // all shared
    EXPECT_EQ(ba->owner, b);
    ConvexEdge* nearEdge = a->LinkTo(near, 0);  // within 0.0001 counts as shared
    ASSERT_NE(nearEdge, nullptr);
    EXPECT_EQ(nearEdge->destination, near);

    // A link to the node does not stand in for a plain edge.
    ConvexLink* link = new ConvexLink(b);
    link->destination = corner;
    EXPECT_EQ(b->FindEdgeTo(corner), link);
    ConvexEdge* plain = b->LinkTo(corner, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, link);
    EXPECT_EQ(plain->kind, kConvexEdgePlain);
}

TEST_F(GraphKeepTest, LinkAllBothWaysWithTheFlags) {
    ConvexGraph graph;
    ConvexNode* s[3];
    for (int32_t i = 0; i < 3; ++i)
        s[i] = GraphSquare(&graph, float(i), 0, 1);
    CMList<ConvexNode*> first, second;
    first.AddTail(s[0]);
    first.AddTail(s[1]);
    second.AddTail(s[1]);
    second.AddTail(s[2]);
    ConvexNodeList_LinkAll(first, second, 0x4);
    const size_t counts[3] = {1, 2, 1};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(GraphKeepEdges(s[i]).size(), counts[i]) << i;
        for (ConvexEdge* e : GraphKeepEdges(s[i]))
            EXPECT_EQ(e->flags, 0x4u);
    }
    EXPECT_EQ(s[0]->FindEdgeTo(s[2]), nullptr);
}

TEST_F(GraphKeepTest, BoundsAndGridLayout) {
    ConvexGraph empty;
    empty.ComputeBounds();
    EXPECT_FLOAT_EQ(empty.boundsMin.x, -0.4f);
    EXPECT_FLOAT_EQ(empty.boundsMax.y, 0.4f);
    EXPECT_EQ(empty.nodeStore.cellsX, 1u);
    EXPECT_FLOAT_EQ(empty.nodeStore.cellSizeX, 2.0f);
    EXPECT_FLOAT_EQ(empty.nodeStore.invCellSizeZ, 0.5f);
    // Nodes without vertices count as none.
    empty.AppendNode(new ConvexNode(&empty));
    empty.RebuildGrid();
    EXPECT_FLOAT_EQ(empty.boundsMin.x, -0.4f);
    EXPECT_FLOAT_EQ(empty.boundsMax.z, 0.4f);
    EXPECT_LT(empty.nodeStore.cellSizeX, 1.0f);

    const struct {
        float spanX, spanZ;
        uint32_t columns, rows;
        float width, depth;
        int32_t entries;
    } cases[] = {
        {100, 10, 25, 3, 4.0f, 10.0f / 3.0f, 75},
        {10, 100, 3, 25, 10.0f / 3.0f, 4.0f, 75},
        // 26 rows of 0.4 are too many: 25 rows, and columns from their depth.
        {10, 10, 26, 25, 10.0f / 26.0f, 0.4f, 24 * 24},
    };
    for (const auto& c : cases) {
        ConvexGraph graph;
        // Bounds grow by 0.4 on every side.
        ASSERT_NE(GraphKeepRect(&graph, 0.4f, 0.4f, c.spanX - 0.4f, c.spanZ - 0.4f), nullptr);
        graph.RebuildGrid();
        EXPECT_NEAR(graph.boundsMin.x, 0.0f, 1e-6f);
        EXPECT_NEAR(graph.boundsMax.z, c.spanZ, 1e-4f);
        EXPECT_EQ(graph.nodeStore.cellsX, c.columns) << c.spanX;
        EXPECT_EQ(graph.nodeStore.cellsZ, c.rows) << c.spanX;
        EXPECT_NEAR(graph.nodeStore.cellSizeX, c.width, 1e-4f);
        EXPECT_NEAR(graph.nodeStore.cellSizeZ, c.depth, 1e-4f);
        EXPECT_EQ(graph.gridEntryCount, c.entries);
        // The same count keeps the cell array.
        auto* cells = graph.nodeStore.cells;
        graph.RebuildGrid();
        EXPECT_EQ(graph.nodeStore.cells, cells);
        EXPECT_EQ(graph.gridEntryCount, c.entries);
    }
    {
        // A new count makes new cells; the node taken after the old cells
        // keeps them from growing in place.
        ConvexGraph graph;
        GraphKeepRect(&graph, 0.4f, 0.4f, 99.6f, 9.6f);
        graph.RebuildGrid();
        auto* cells = graph.nodeStore.cells;
        ConvexNode* beyond = GraphSquare(&graph, 98, 28, 2);
        graph.RebuildGrid();
        EXPECT_EQ(graph.nodeStore.cellsX * graph.nodeStore.cellsZ, 25u * 8u);
        EXPECT_NE(graph.nodeStore.cells, cells);
        EXPECT_EQ(graph.gridEntryCount, 75 + 1);
        float best = 1.0f;
        ConvexNode* hit = nullptr;
        graph.FindNodeHit(GraphPoint(99, 5, 29), GraphPoint(0, -10, 0), &best, &hit);
        EXPECT_EQ(hit, beyond);
    }

    // Two nodes apart: min and max over every vertex, at their heights.
    ConvexGraph graph;
    GraphSquare(&graph, 0, 0, 2);
    GraphSquare(&graph, 5, 0, 2, 3);
    graph.ComputeBounds();
    EXPECT_FLOAT_EQ(graph.boundsMin.y, -0.4f);
    EXPECT_FLOAT_EQ(graph.boundsMax.x, 7.4f);
    EXPECT_FLOAT_EQ(graph.boundsMax.y, 3.4f);
}

TEST_F(GraphKeepTest, FindNodeHitThroughTheGridOrTheList) {
    ConvexGraph graph;
    ConvexNode* low = GraphSquare(&graph, 0, 0, 4, 0);
    ConvexNode* high = GraphSquare(&graph, 0, 0, 4, 2);  // above low: the nearer hit
    ConvexNode* far = GraphSquare(&graph, 50, 50, 4, 0);
    auto hit = [&](float x, float z) {
        float best = 1.0f;
        ConvexNode* out = nullptr;
        graph.FindNodeHit(GraphPoint(x, 10, z), GraphPoint(0, -20, 0), &best, &out);
        return out;
    };
    EXPECT_EQ(graph.gridEntryCount, 0);  // no grid yet: every node is asked
    EXPECT_EQ(hit(1, 1), high);
    EXPECT_EQ(hit(51, 51), far);
    EXPECT_EQ(hit(20, 20), nullptr);

    graph.RebuildGrid();
    EXPECT_GT(graph.gridEntryCount, 0);
    EXPECT_EQ(hit(1, 1), high);
    EXPECT_EQ(hit(51, 51), far);
    EXPECT_EQ(hit(20, 20), nullptr);

    // Nodes added beyond the grid's bounds go to the edge cells that a
    // lookup from their inside also picks.
    const struct {
        float x, z;
    } outside[] = {{-30, 4}, {80, 4}, {4, -30}, {4, 80}, {-30, -30}, {80, 80}, {-30, 80}};
    ConvexNode* added[std::size(outside)];
    for (size_t i = 0; i < std::size(outside); ++i) {
        added[i] = GraphSquare(&graph, outside[i].x, outside[i].z, 2);
        graph.AddNodeToGrid(added[i]);
    }
    for (size_t i = 0; i < std::size(outside); ++i)
        EXPECT_EQ(hit(outside[i].x + 1, outside[i].z + 1), added[i]) << i;
    for (ConvexNode* node : added)
        graph.RemoveNode(node);
    graph.RebuildGrid();

    // Removing a node empties the cells until the next rebuild: lookups ask
    // every node of the list meanwhile.
    graph.RemoveNode(high);
    EXPECT_EQ(graph.NodeCount(), 2);
    EXPECT_EQ(graph.gridEntryCount, 0);
    EXPECT_EQ(hit(1, 1), low);
    EXPECT_EQ(hit(51, 51), far);
    graph.RebuildGrid();
    EXPECT_GT(graph.gridEntryCount, 0);
    EXPECT_EQ(hit(1, 1), low);
}

TEST_F(GraphKeepTest, RemoveNodeTakesTheEdgesIntoIt) {
    {
        ConvexGraph graph;
        ConvexNode* a = GraphSquare(&graph, 0, 0, 1);
        ConvexNode* b = GraphSquare(&graph, 1, 0, 1);
        ConvexNode* c = GraphSquare(&graph, 2, 0, 1);
        for (auto [from, to] : {std::pair{a, b}, {b, a}, {b, c}, {c, b}})
            ASSERT_NE(from->LinkTo(to, 0), nullptr);
        b->SetName("middle");
        graph.RemoveNode(b);
        EXPECT_TRUE(GraphKeepEdges(a).empty());
        EXPECT_TRUE(GraphKeepEdges(c).empty());
        EXPECT_FALSE(graph.HasNode(b));
        EXPECT_EQ(graph.FirstNode(), a);
        EXPECT_EQ(graph.LastNode(), c);
    }
    // The graph gave back every node, edge, vertex array, name and list node.
    EXPECT_TRUE(pools.nav.AllReturned());
}

TEST_F(GraphKeepTest, RemoveNodeKeepsToItsOwnNodesAndForgetsTheirArea) {
    ConvexGraph graph, other;
    ConvexNode* a = GraphSquare(&graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(&graph, 1, 0, 1);
    ConvexNode* foreign = GraphSquare(&other, 0, 0, 1);
    ConvexEdge* foreignEdge = new ConvexEdge(foreign);
    graph.RemoveNode(foreign);  // not this graph's: neither unlinked nor freed
    EXPECT_TRUE(other.HasNode(foreign));
    EXPECT_EQ(foreign->edges.Head(), foreignEdge);
    EXPECT_EQ(graph.NodeCount(), 2);

    // The goal lay in the removed node: a node later made at its address
    // must not pass for the goal.
    graph.search.startItem.area = a;
    graph.search.goalItem.area = b;
    graph.search.startItem.neighbours.AddTail(new ConvexEdge(a));
    graph.RemoveNode(b);
    EXPECT_EQ(graph.search.goalItem.area, nullptr);
    EXPECT_EQ(graph.search.startItem.area, a);
    EXPECT_EQ(graph.search.startItem.neighbours.GetCount(), 0);  // reset
}

TEST_F(GraphKeepTest, EdgeMovedToAnotherGraphLeavesItsSearch) {
    ConvexGraph graph, other;
    ConvexNode* a = GraphSquare(&graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(&graph, 1, 0, 1);
    ConvexNode* foreign = GraphSquare(&other, 0, 0, 1);
    ConvexEdge* e = new ConvexEdge(a);
    e->index = 0;
    graph.search.Resize(3);
    graph.search.startItem.neighbours.AddTail(e);
    e->SetOwner(b);  // within the graph: still known by its index
    EXPECT_EQ(graph.search.startItem.neighbours.GetCount(), 1);
    EXPECT_EQ(e->index, 0);
    e->SetOwner(foreign);
    EXPECT_EQ(graph.search.startItem.neighbours.GetCount(), 0);
    EXPECT_EQ(e->index, -1);
}

TEST_F(GraphKeepTest, GraphsLeaveOnlyTheirOwnManager) {
    NavScene scene;
    AIManager& manager = scene.manager;
    ConvexGraph* gone = new ConvexGraph;
    ConvexGraph* kept = new ConvexGraph;
    manager.AddGraph(gone);
    manager.AddGraph(kept);
    GraphSquare(kept, 0, 0, 1);
    delete gone;  // not through the manager
    EXPECT_EQ(manager.graphs.GetCount(), 1);
    EXPECT_EQ(manager.graphs.Head(), kept);
    NavScene another(5);
    another.manager.RemoveGraph(kept);  // not its graph: left alone
    EXPECT_EQ(manager.graphs.Head(), kept);
    EXPECT_EQ(kept->NodeCount(), 1);
}

TEST_F(GraphKeepTest, LookupsAndEdgeDeletion) {
    ConvexGraph graph;
    ConvexNode* a = GraphSquare(&graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(&graph, 1, 0, 1);
    a->zones = 0x8;
    b->zones = 0x10004;
    a->saveIndex = 3;
    b->saveIndex = 5;
    EXPECT_EQ(graph.FindNodeByZones(0x4), b);
    EXPECT_EQ(graph.FindNodeByZones(0xC), a);
    EXPECT_EQ(graph.FindNodeByZones(0x10000), nullptr);  // only the low 16 bits
    EXPECT_EQ(graph.FindNodeBySaveIndex(5), b);
    EXPECT_EQ(graph.FindNodeBySaveIndex(4), nullptr);

    ConvexEdge* plain = a->LinkTo(b, 0);
    ConvexLink* link = new ConvexLink(a);
    ConvexEdge* loose = new ConvexEdge(a);  // no destination
    ConvexDynamicLink* dynamic = new ConvexDynamicLink(a);
    ASSERT_TRUE(plain && link && loose && dynamic);
    link->destination = b;
    dynamic->destination = b;
    plain->flags = 0x40000001;
    link->flags = 0x40000000;
    graph.UnblockPlainEdges();
    EXPECT_EQ(plain->flags, 0x1u);
    EXPECT_EQ(link->flags, 0x40000000u);

    graph.DeleteEdgesTo(nullptr);
    EXPECT_EQ(GraphKeepEdges(a), (std::vector<ConvexEdge*>{plain, link, dynamic}));
    a->DeleteRuntimeEdges();  // the links
    EXPECT_EQ(GraphKeepEdges(a), (std::vector<ConvexEdge*>{plain}));
    loose = new ConvexEdge(a);
    loose->kind = 5;  // no kind of ours: left alone
    a->DeleteEdge(loose);
    a->DeleteEdgesOfKind(5);
    EXPECT_EQ(GraphKeepEdges(a).size(), 2u);
    a->DeleteEdgeTo(b);
    EXPECT_EQ(GraphKeepEdges(a), (std::vector<ConvexEdge*>{loose}));
    a->DeleteEdgesOfKind(kConvexEdgeLink);
    EXPECT_EQ(GraphKeepEdges(a).size(), 1u);  // the node's end takes it anyway
}

TEST_F(GraphKeepTest, MakeReverseMirrorsTheEdgeAndRenumbers) {
    NavScene scene;
    AIManager& manager = scene.manager;
    ConvexGraph* graph = new ConvexGraph;
    ASSERT_NE(graph, nullptr);
    manager.AddGraph(graph);
    ConvexNode* a = GraphSquare(graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(graph, 1, 0, 1);
    ConvexEdge* ab = a->LinkTo(b, 0);
    ConvexEdge* oldBack = b->LinkTo(a, 0);
    ConvexLink* linkBack = new ConvexLink(b);
    ASSERT_TRUE(ab && oldBack && linkBack);
    linkBack->destination = a;
    ab->cost = 2.0f;
    ab->flags = 0x1;
    ab->minExtent = 0.3f;
    ab->maxExtent = 0.7f;

    ConvexEdge* back = ab->MakeReverse();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GraphKeepEdges(b), (std::vector<ConvexEdge*>{back}));
    EXPECT_EQ(back->destination, a);
    EXPECT_EQ(back->kind, kConvexEdgePlain);
    EXPECT_EQ(back->cost, 2.0f);
    EXPECT_EQ(back->flags, 0x1u);
    EXPECT_EQ(back->minPoint.z, ab->maxPoint.z);
    EXPECT_EQ(back->maxPoint.z, ab->minPoint.z);
    EXPECT_EQ(back->minExtent, 0.7f);
    EXPECT_EQ(back->maxExtent, 0.3f);
    EXPECT_EQ(ab->number, 0);
    EXPECT_EQ(back->number, 1);
    EXPECT_EQ(graph->edgeCount, 2);

    // An edge back into its own node has no reverse: it stays, alone.
    ConvexEdge* loop = a->CreateEdge(ab->minPoint, ab->maxPoint, a, 1.0f, 0);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->MakeReverse(), nullptr);
    EXPECT_EQ(GraphKeepEdges(a), (std::vector<ConvexEdge*>{ab, loop}));
}

TEST_F(GraphKeepTest, NumberEdgesAcrossGraphs) {
    NavScene scene;
    AIManager& manager = scene.manager;
    ConvexGraph* graphs[2] = {new ConvexGraph, new ConvexGraph};
    std::vector<ConvexEdge*> edges;
    for (ConvexGraph* g : graphs) {
        manager.AddGraph(g);
        ConvexNode* a = GraphSquare(g, 0, 0, 1);
        ConvexNode* b = GraphSquare(g, 1, 0, 1);
        edges.push_back(a->LinkTo(b, 0));
        edges.push_back(b->LinkTo(a, 0));
    }
    edges.push_back(new ConvexLink(graphs[1]->FirstNode()));
    manager.NumberEdges();
    const int32_t numbers[] = {0, 1, 2, 4, 3};
    const int32_t indices[] = {0, 1, 0, 2, 1};  // a's edges first, then b's
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i]->number, numbers[i]) << i;
        EXPECT_EQ(edges[i]->index, indices[i]) << i;
    }
    EXPECT_EQ(graphs[0]->edgeCount, 2);
    EXPECT_EQ(graphs[1]->edgeCount, 3);

    // The nearest hit over every graph, whichever graph is asked first.
    GraphSquare(graphs[0], 5, 5, 1, 0);
    ConvexNode* upper = GraphSquare(graphs[1], 5, 5, 1, 1);
    VuVec down;
    down.Set(0, -100, 0, 0);
    EXPECT_EQ(manager.FindNodeBelow(GraphPoint(5.5f, 3, 5.5f), down), upper);
    // From 0.1 above the point: a point on the surface still finds it.
    EXPECT_EQ(manager.FindNodeBelow(GraphPoint(5.5f, 1, 5.5f), down), upper);
    EXPECT_EQ(manager.FindNodeBelow(GraphPoint(9, 3, 9), down), nullptr);
    manager.RemoveGraph(graphs[0]);
    EXPECT_EQ(manager.graphs.GetCount(), 1);
}

TEST_F(GraphKeepTest, CleanVertexRingsKeepsCleanNodes) {
    NavScene scene;
    AIManager& manager = scene.manager;
    ConvexGraph* graph = new ConvexGraph;
    manager.AddGraph(graph);
    ConvexNode* clean = GraphSquare(graph, 0, 0, 2);
    VuVec repeated[5] = {GraphPoint(4, 0, 0), GraphPoint(4, 0, 2), GraphPoint(4, 0, 2),
                         GraphPoint(6, 0, 2), GraphPoint(6, 0, 0)};
    CMList<VuVec*> points;
    for (VuVec& p : repeated)
        points.AddTail(&p);
    ConvexNode* dirty = graph->CreateNode(points);
    ASSERT_NE(dirty, nullptr);
    const VuVec* cleanVertices = clean->vertices;
    manager.CleanVertexRings();
    EXPECT_EQ(clean->vertices, cleanVertices);  // untouched
    ASSERT_EQ(dirty->vertexCount, 4);
    EXPECT_EQ(dirty->vertices[2].x, 6.0f);
    EXPECT_EQ(dirty->centreCached, 1);
    EXPECT_FLOAT_EQ(dirty->centre.x, 5.0f);

    // Rings cut short for want of list nodes are not written back.
    VuVec long6[6] = {GraphPoint(8, 0, 0), GraphPoint(8, 0, 0),  GraphPoint(8, 0, 2),
                      GraphPoint(9, 0, 3), GraphPoint(10, 0, 2), GraphPoint(10, 0, 0)};
    CMList<VuVec*> longPoints;
    for (VuVec& p : long6)
        longPoints.AddTail(&p);
    ConvexNode* again = graph->CreateNode(longPoints);
    ASSERT_NE(again, nullptr);
    TestArenaPool few{"list nodes", 1024};
    CMList<VuVec*>::SetNodePool(&few.pool);
    {
        CMList<VuVec*> filler;
        while (filler.AddTail(nullptr)) {
        }
        for (int32_t i = 0; i < 4; ++i)
            filler.Remove(filler.Head());  // room for four
        manager.CleanVertexRings();
    }
    CMList<VuVec*>::SetNodePool(nullptr);
    EXPECT_EQ(clean->vertexCount, 4);
    EXPECT_EQ(dirty->vertexCount, 4);
    EXPECT_EQ(again->vertexCount, 6);
}

TEST_F(GraphKeepTest, NoPoolNoObjects) {
    ConvexGraph graph;
    ConvexNode* a = GraphSquare(&graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(&graph, 1, 0, 1);
    MemoryManager* pool = g_aiNavPool;
    g_aiNavPool = nullptr;
    EXPECT_EQ(GraphSquare(&graph, 2, 0, 1), nullptr);
    EXPECT_EQ(a->LinkTo(b, 0), nullptr);
    EXPECT_EQ(new ConvexGraph, nullptr);
    VuVec p = GraphPoint(0, 0, 0);
    EXPECT_FALSE(a->SetVerticesFromArray(&p, 1));
    EXPECT_EQ(a->vertexCount, 4);  // the old outline stays
    EXPECT_EQ(graph.NodeCount(), 2);

    // Room for a node but not for its outline: no node either.
    TestArenaPool tiny{"tiny", sizeof(ConvexNode) + 32};
    g_aiNavPool = &tiny.pool;
    EXPECT_EQ(GraphSquare(&graph, 2, 0, 1), nullptr);
    EXPECT_EQ(graph.NodeCount(), 2);
    EXPECT_TRUE(tiny.AllReturned());
    g_aiNavPool = pool;
}

}  // namespace
