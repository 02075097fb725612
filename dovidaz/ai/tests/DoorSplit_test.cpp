// Plane splits of point rings, and doors cutting a graph of unit squares.
#include "dovidaz/ai/DoorSplit.h"

#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavBuild.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/tests/navkit.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

using DoorSplitPairs = std::map<std::pair<int, int>, int>;

// ---------------------------------------------------------------------------
// Splits of one square

struct DoorSplitRingTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        corners[0] = GraphPoint(0, 0, 0);
        corners[1] = GraphPoint(0, 0, 1);
        corners[2] = GraphPoint(1, 0, 1);
        corners[3] = GraphPoint(1, 0, 0);
        for (VuVec& c : corners)
            square.AddTail(&c);
    }
    void TearDown() override {
        square.Clear();
        PolyPointStore_Free(&store);
        GraphTest::TearDown();
    }

    VuVec corners[4];
    PolyRing square;
    PolyPointStore store;
};

std::vector<std::pair<float, float>> DoorSplitXZ(const PolyRing& ring) {
    std::vector<std::pair<float, float>> out;
    for (auto* l = ring.Head(); l; l = PolyRing::NodeOf(l->next))
        out.emplace_back(l->value->x, l->value->z);
    return out;
}

TEST_F(DoorSplitRingTest, SquareSplitByPlanes) {
    using XZ = std::vector<std::pair<float, float>>;
    struct Case {
        float at, nx, nz;   // the plane x = at (or z = at) with its normal
        XZ first, second;   // the output, in order
        int positiveIndex;  // -1: none
        int negativeIndex;
        int stored;
    } cases[] = {
        // x = 0.5, positive towards +x: the walk starts on the negative side.
        {0.5f,
         1,
         0,
         {{0, 0}, {0, 1}, {0.5f, 1}, {0.5f, 0}},
         {{0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}},
         1,
         0,
         2},
        // The same plane facing -x: the parts keep their order, the sides swap.
        {0.5f,
         -1,
         0,
         {{0, 0}, {0, 1}, {0.5f, 1}, {0.5f, 0}},
         {{0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}},
         0,
         1,
         2},
        // Wholly on one side: one copy.
        {2.0f, 1, 0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {}, -1, 0, 0},
        {-1.0f, 1, 0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {}, 0, -1, 0},
        // Touching the plane is no split: the side of the other vertices.
        {1.0f, 1, 0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {}, -1, 0, 0},
        {0.0f, 1, 0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {}, 0, -1, 0},
        // Through two corners: the corners are the crossings, nothing stored.
        {0.0f, 1, -1, {{0, 0}, {0, 1}, {1, 1}}, {{1, 1}, {1, 0}, {0, 0}}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at * c.nx);
        const VuVec at = GraphPoint(c.at, 0, 0);
        const VuVec normal = GraphPoint(c.nx, 0, c.nz, 0);
        PolyRingList output, positive, negative;
        Poly_SplitByPlane(&square, &output, at, normal, &store, &positive, &negative);
        const int parts = c.second.empty() ? 1 : 2;
        ASSERT_EQ(output.Count(), parts);
        EXPECT_EQ(DoorSplitXZ(*output.Head()->value), c.first);
        if (parts == 2) {
            EXPECT_EQ(DoorSplitXZ(*output.Tail()->value), c.second);
        }
        EXPECT_NE(output.Head()->value, &square);  // a new ring even unsplit
        EXPECT_EQ(DoorSplitXZ(square).size(), 4u);
        PolyRing* byIndex[2] = {output.Head()->value, output.Tail()->value};
        EXPECT_EQ(positive.Count(), c.positiveIndex < 0 ? 0 : 1);
        EXPECT_EQ(negative.Count(), c.negativeIndex < 0 ? 0 : 1);
        if (c.positiveIndex >= 0) {
            EXPECT_EQ(positive.Head()->value, byIndex[c.positiveIndex]);
        }
        if (c.negativeIndex >= 0) {
            EXPECT_EQ(negative.Head()->value, byIndex[c.negativeIndex]);
        }
        EXPECT_EQ(store.Count(), c.stored);
        if (c.stored == 2) {
            // Both parts hold the very crossing points of the store.
            VuVec* first = store.Head()->value;
            VuVec* last = store.Tail()->value;
            for (PolyRing* part : byIndex)
                EXPECT_TRUE(part->Find(&first) && part->Find(&last));
        }
        positive.Clear();
        negative.Clear();
        output.DeleteAll();
        PolyPointStore_Free(&store);
    }
}

TEST_F(DoorSplitRingTest, ListSplitKeepsOrderAndEmptiesThePositiveList) {
    PolyRingList list;
    for (int i = 0; i < 2; ++i) {
        PolyRing* copy = new PolyRing;
        copy->CopyFrom(square, nullptr);
        list.AddTail(copy);
    }
    // The second square lies 2 further along x, beyond the plane.
    VuVec far[4];
    int k = 0;
    for (auto* l = list.Tail()->value->Head(); l; l = PolyRing::NodeOf(l->next), ++k) {
        far[k] = *l->value;
        far[k].x += 2;
        l->value = &far[k];
    }
    PolyRing stale;  // a ring of an earlier split, not the positive list's to free
    PolyRingList positive;
    positive.AddTail(&stale);
    PolyList_SplitByPlane(&list, GraphPoint(0.5f, 0, 0), GraphPoint(1, 0, 0, 0), &store, &positive,
                          nullptr);
    ASSERT_EQ(list.Count(), 3);
    auto* l = list.Head();
    EXPECT_EQ(DoorSplitXZ(*l->value).front(), std::make_pair(0.0f, 0.0f));
    l = PolyRingList::NodeOf(l->next);
    EXPECT_EQ(DoorSplitXZ(*l->value).front(), std::make_pair(0.5f, 1.0f));
    l = PolyRingList::NodeOf(l->next);
    EXPECT_EQ(DoorSplitXZ(*l->value).front(), std::make_pair(2.0f, 0.0f));
    ASSERT_EQ(positive.Count(), 2);
    EXPECT_EQ(positive.Head()->value, PolyRingList::NodeOf(list.Head()->next)->value);
    EXPECT_EQ(positive.Tail()->value, list.Tail()->value);
    positive.Clear();
    list.DeleteAll();
}

TEST_F(DoorSplitRingTest, PlaneCrossingsInsertedOnlyInPairs) {
    using XZ = std::vector<std::pair<float, float>>;
    // Through the square: both points go in, each inside its side.
    Poly_InsertPlaneCrossings(&square, GraphPoint(0, 0, 0.25f), GraphPoint(0, 0, 1, 0), &store);
    EXPECT_EQ(DoorSplitXZ(square), (XZ{{0, 0}, {0, 0.25f}, {0, 1}, {1, 1}, {1, 0.25f}, {1, 0}}));
    EXPECT_EQ(store.Count(), 2);
    // Beside it: nothing.
    Poly_InsertPlaneCrossings(&square, GraphPoint(0, 0, 5), GraphPoint(0, 0, 1, 0), &store);
    EXPECT_EQ(square.Count(), 6);
    EXPECT_EQ(store.Count(), 2);

    // Through two corners: they are the crossings already.
    Poly_InsertPlaneCrossings(&square, GraphPoint(0, 0, 0), GraphPoint(1, 0, -1, 0), &store);
    EXPECT_EQ(square.Count(), 6);
    EXPECT_EQ(store.Count(), 2);

    // A U-shaped ring crossed four times keeps its points; the store takes
    // all four crossings.
    VuVec u[8] = {GraphPoint(0, 0, 0), GraphPoint(0, 0, 3), GraphPoint(3, 0, 3),
                  GraphPoint(3, 0, 0), GraphPoint(2, 0, 0), GraphPoint(2, 0, 2),
                  GraphPoint(1, 0, 2), GraphPoint(1, 0, 0)};
    PolyRing ring;
    for (VuVec& v : u)
        ring.AddTail(&v);
    PolyRingList list;
    list.AddTail(&ring);
    PolyList_InsertPlaneCrossings(&list, GraphPoint(0, 0, 1), GraphPoint(0, 0, 1, 0), &store);
    EXPECT_EQ(ring.Count(), 8);
    EXPECT_EQ(store.Count(), 6);
    list.Clear();
}

// ---------------------------------------------------------------------------
// Doors over a 4 × 4 graph of unit squares at y = 0 (cell (x, z) spans
// [x, x + 1] × [z, z + 1]), every shared border linked both ways.

struct DoorSplitGraphTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        savedFramework = g_frameworkPool;
        g_frameworkPool = &strings.pool;
        graph = new ConvexGraph;
        manager.AddGraph(graph);
    }
    void TearDown() override {
        while (AIConvexDoor* d = manager.doors.Head()) {
            manager.doors.Remove(d);
            delete d;
        }
        manager.edgeGroups.DeleteAll();
        manager.runtimeNodes.Clear();  // its list nodes go back before the pools do
        manager.RemoveGraph(graph);
        g_frameworkPool = savedFramework;
        AIPlugsResetForTests();
        GraphTest::TearDown();
    }

    void Grid() {
        CMList<ConvexNode*> all;
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x)
                all.AddTail(GraphSquare(graph, float(x), float(z), 1));
        ConvexNodeList_LinkAll(all, all, 0);
    }

    AIConvexDoor* Door(float x, float y, float z, float halfWidth, float height, float depth,
                       float left = 0, float right = 0) {
        AIConvexDoor* d = new AIConvexDoor;
        d->position = GraphPoint(x, y, z);
        d->size.Set(halfWidth, height, depth, 0);
        d->leftExtension = left;
        d->rightExtension = right;
        d->UpdateOffsets();
        d->UpdateStyle();
        manager.doors.InsertAfter(d, nullptr);
        return d;
    }

    // The class of each created node, from the order of the pieces.
    std::map<const ConvexNode*, int> Classes(const CMList<ConvexNode*>& created,
                                             const std::vector<int>& order) {
        std::map<const ConvexNode*, int> out;
        size_t i = 0;
        for (auto* l = created.Head(); l && i < order.size();
             l = CMList<ConvexNode*>::NodeOf(l->next))
            out[l->value] = order[i++];
        return out;
    }

    DoorSplitPairs GroupPairs(const Game_ConvexEdgePtrList* group,
                              const std::map<const ConvexNode*, int>& classes, uint32_t flags) {
        DoorSplitPairs out;
        for (auto* l = group->Head(); l; l = CMList<ConvexEdge*>::NodeOf(l->next)) {
            const ConvexEdge* e = l->value;
            EXPECT_EQ(e->flags & flags, flags);
            const auto from = classes.find(e->owner);
            const auto to = classes.find(e->destination);
            if (from == classes.end() || to == classes.end()) {
                ADD_FAILURE() << "an edge of the group leaves the door's pieces";
                continue;
            }
            ++out[{from->second, to->second}];
        }
        return out;
    }

    // The node under the point of the flat graph.
    ConvexNode* At(float x, float z) {
        return manager.FindNodeAlong(GraphPoint(x, 1, z), GraphPoint(0, -2, 0, 0));
    }

    TestArenaPool strings{"strings", 1 << 14};
    MemoryManager* savedFramework = nullptr;
    NavScene scene;
    AIManager& manager = scene.manager;
    ConvexGraph* graph = nullptr;
};

constexpr int kDoorSplitNear = 7;  // a rebuilt neighbour in the piece orders below

TEST_F(DoorSplitGraphTest, DoorsCutLinkAndGroupTheirPairs) {
    struct Case {
        const char* name;
        float depth, left, right;
        int style;
        std::vector<int> order;  // classes of the pieces
        DoorSplitPairs pairsA;   // (class of owner, class of destination) in group a
        uint32_t flags = 0x100;
    } cases[] = {
        // One line at z = 2.5 from x = 1.2 to 3.2 over cells 1-3 of row 2:
        // one plane, lower halves class 1; cell (0, 2) gains the crossing at
        // x = 1 and is rebuilt.
        {"Line",
         0,
         0,
         0,
         AIConvexDoor::kStyleLine,
         {kDoorSplitNear, 0, 0, 0, 1, 1, 1},
         {{{0, 1}, 3}}},
        // The box z in [2.25, 2.75]: four planes, classes 1-4 around it.
        {"Box",
         0.25f,
         0,
         0,
         AIConvexDoor::kStyleBox,
         {kDoorSplitNear, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 4},
         {{{0, 1}, 3}, {{2, 0}, 3}, {{0, 3}, 1}, {{0, 4}, 1}}},
        // A circular door is cut by the same box of its half-width and depth.
        {"Circle",
         0.25f,
         0,
         0,
         AIConvexDoor::kStyleBox,
         {kDoorSplitNear, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 4},
         {{{0, 1}, 3}, {{2, 0}, 3}, {{0, 3}, 1}, {{0, 4}, 1}},
         AIConvexDoor::kCircular | 0x100},
        // Posts off the graph at x = -0.8 and 5.2: the line between them cuts
        // all of row 2 and splits classes 3 and 4 at z = 2.5.
        {"Extents",
         0.25f,
         2,
         2,
         AIConvexDoor::kStyleBoxAndExtents,
         {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 4, 4, 5, 6, 6},
         {{{0, 1}, 3},
          {{2, 0}, 3},
          {{0, 3}, 1},
          {{0, 4}, 1},
          {{5, 0}, 1},
          {{6, 0}, 1},
          {{5, 3}, 1},
          {{6, 4}, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid();
        AIConvexDoor* door = Door(2.2f, 0, 2.5f, 1, 0.75f, c.depth, c.left, c.right);
        door->SetDoorName("Gate");
        door->flags = c.flags;
        ASSERT_EQ(door->style, c.style);

        // The cut alone: pieces by class, nothing changed in the graph.
        door->CutGraph(1);
        std::vector<int> order;
        for (AIConvexDoorPiece* p = door->debugLines.Head(); p; p = p->Next()) {
            order.push_back(p->colour < 7 ? int(p->colour) : kDoorSplitNear);
            EXPECT_EQ(p->halfColour, AIConvexDoor_HalfBright(p->colour));
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(graph->NodeCount(), 16);

        CMList<ConvexNode*> created;
        door->BuildGraph(&manager, &created);
        ASSERT_EQ(created.Count(), int(c.order.size()));
        const int cut = c.style == AIConvexDoor::kStyleBoxAndExtents ? 4 : 3;
        const int rebuilt = c.order.front() == kDoorSplitNear ? 1 : 0;
        EXPECT_EQ(graph->NodeCount(), 16 - cut - rebuilt + created.Count());
        for (auto* l = created.Head(); l; l = CMList<ConvexNode*>::NodeOf(l->next))
            EXPECT_TRUE(graph->HasNode(l->value));
        EXPECT_EQ(door->debugLines.Head(), nullptr);
        EXPECT_EQ(door->cutNodes.Count() + door->neighbourNodes.Count() + door->pointStore.Count(),
                  0);

        ASSERT_EQ(manager.edgeGroups.Count(), 2);
        Game_ConvexEdgePtrList* a = manager.edgeGroups.Head();
        Game_ConvexEdgePtrList* b = a->Next();
        const auto classes = Classes(created, c.order);
        EXPECT_EQ(GroupPairs(a, classes, c.flags), c.pairsA);
        DoorSplitPairs pairsB;
        for (const auto& [pair, n] : c.pairsA)
            pairsB[{pair.second, pair.first}] = n;
        EXPECT_EQ(GroupPairs(b, classes, c.flags), pairsB);
        EXPECT_STREQ(a->GetName(), "Gate_a");
        EXPECT_STREQ(b->GetName(), "Gate_b");

        manager.edgeGroups.DeleteAll();
        manager.doors.Remove(door);
        delete door;
        while (ConvexNode* n = graph->FirstNode())
            graph->RemoveNode(n);
    }
}

TEST_F(DoorSplitGraphTest, ClassColoursWithoutTheClassFlag) {
    Grid();
    AIConvexDoor* door = Door(2.2f, 0, 2.5f, 1, 0.75f, 0.25f);
    door->CutGraph(0);
    // The rebuilt neighbour first, then classes 0 to 4: one opaque hue per
    // class, never a class number.
    const int order[] = {kDoorSplitNear, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 4};
    std::map<int, uint32_t> colours;
    int i = 0;
    for (AIConvexDoorPiece* p = door->debugLines.Head(); p && i < 12; p = p->Next(), ++i) {
        EXPECT_GE(p->colour, 0xFF000000u);
        const auto [at, made] = colours.emplace(order[i], p->colour);
        EXPECT_EQ(at->second, p->colour) << "piece " << i;
    }
    EXPECT_EQ(i, 12);
    EXPECT_EQ(door->debugLines.Count(), 12);
}

// A door along the nodes' borders: the nodes on either side go whole, no
// piece without area.
TEST_F(DoorSplitGraphTest, DoorAlongBordersMakesNoEmptyPieces) {
    Grid();
    for (float depth : {0.0f, 1.0f}) {
        SCOPED_TRACE(depth);
        AIConvexDoor* door = Door(2, 0, 2, 1, 0.75f, depth);
        door->CutGraph(1);
        EXPECT_EQ(door->debugLines.Count(), door->cutNodes.Count());
        for (AIConvexDoorPiece* p = door->debugLines.Head(); p; p = p->Next()) {
            float area = 0;
            for (auto* l = p->points.Head(); l; l = CMList<VuVec>::NodeOf(l->next)) {
                const VuVec& q = l->value;
                const VuVec& r =
                    l->next ? CMList<VuVec>::NodeOf(l->next)->value : p->points.Head()->value;
                area += q.x * r.z - r.x * q.z;
            }
            EXPECT_NEAR(QoFabs(area) * 0.5f, 1.0f, 1e-5f);
            EXPECT_EQ(p->points.Count(), 4);
        }
        manager.doors.Remove(door);
        delete door;
    }
}

// A raised door over the flat graph: the corners are projected and stored
// (within 0.0001 of a stored point: once), but every node lies below the
// base and nothing is cut.
TEST_F(DoorSplitGraphTest, FootprintPointsStoredOnceAndNodesBelowTheBaseKept) {
    Grid();
    struct Case {
        float depth;
        int stored;
    } cases[] = {{0, 2}, {0.00004f, 2}, {0.01f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        AIConvexDoor* door = Door(2.2f, 0.25f, 2.5f, 1, 0.75f, c.depth);
        door->CutGraph(1);
        EXPECT_EQ(door->cutNodes.Count(), 0);
        EXPECT_EQ(door->debugLines.Head(), nullptr);
        ASSERT_EQ(door->pointStore.Count(), c.stored);
        for (auto* l = door->pointStore.Head(); l; l = PolyPointStore::NodeOf(l->next))
            EXPECT_EQ(l->value->y, 0.0f);  // projected onto the squares
        EXPECT_NEAR(door->pointStore.Head()->value->x, 3.2f, 1e-5f);
        EXPECT_NEAR(door->pointStore.Head()->value->z, 2.5f - c.depth, 1e-5f);
        manager.doors.Remove(door);
        delete door;
    }
}

// A slope from y = 0 to y = 1 across x in [0, 1]: cut only while it lies
// between the door's base and top.
TEST_F(DoorSplitGraphTest, NodesReachingAboveTheTopOrBelowTheBaseNotCut) {
    VuVec v[4] = {GraphPoint(0, 0, 0), GraphPoint(0, 0, 1), GraphPoint(1, 1, 1),
                  GraphPoint(1, 1, 0)};
    CMList<VuVec*> points;
    for (VuVec& p : v)
        points.AddTail(&p);
    ASSERT_NE(graph->CreateNode(points), nullptr);
    struct Case {
        float base, height;
        int cut;
    } cases[] = {{0, 1.5f, 1}, {0, 0.75f, 0}, {0.25f, 1.5f, 0}, {0, 1.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        AIConvexDoor* door = Door(0.5f, c.base, 0.5f, 0.25f, c.height, 0);
        door->CutGraph(1);
        EXPECT_EQ(door->cutNodes.Count(), c.cut);
        EXPECT_EQ(door->debugLines.Head() != nullptr, c.cut > 0);
        manager.doors.Remove(door);
        delete door;
    }
}

// A style-0 door needs nodes under its four corners and none under its
// posts; otherwise nothing is cut, but the two groups still come, empty and
// without names.
TEST_F(DoorSplitGraphTest, ExtentsDoorWithoutItsFootingCutsNothing) {
    Grid();
    struct Case {
        const char* name;
        float z, left;
    } cases[] = {{"off the graph", 10, 2}, {"post on the graph", 2.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIConvexDoor* door = Door(2.2f, 0, c.z, 1, 0.75f, 0.25f, c.left, 2);
        door->SetDoorName("Gate");
        ASSERT_EQ(door->style, AIConvexDoor::kStyleBoxAndExtents);
        CMList<ConvexNode*> created;
        door->BuildGraph(&manager, &created);
        EXPECT_EQ(created.Count(), 0);
        EXPECT_EQ(graph->NodeCount(), 16);
        ASSERT_EQ(manager.edgeGroups.Count(), 2);
        for (Game_ConvexEdgePtrList* g = manager.edgeGroups.Head(); g; g = g->Next()) {
            EXPECT_EQ(g->Count(), 0);
            EXPECT_EQ(g->GetName(), nullptr);
        }
        manager.edgeGroups.DeleteAll();
        manager.doors.Remove(door);
        delete door;
    }
}

struct DoorSplitFramework : GameFramework {};

// The object events heard during a cut.
struct DoorSplitRecorder : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        if (eventId == kFrameworkEventObjectCreated)
            ++created;
        else if (eventId == kFrameworkEventObjectDeleted)
            deleted.emplace_back(static_cast<ObjectDeletedEvent*>(data)->object,
                                 static_cast<ObjectDeletedEvent*>(data)->parent);
        return 1;
    }
    int created = 0;
    std::vector<std::pair<void*, void*>> deleted;
};

// The cut nodes and then the rebuilt neighbour are announced as deleted,
// each once with its graph; the pieces come quietly.
TEST_F(DoorSplitGraphTest, BuildAnnouncesTheNodesItDeletes) {
    Grid();
    // The cut list in the order sampled from C0 (x = 3.2) along z = 2.25,
    // then the neighbour.
    const std::vector<void*> expected = {At(3.5f, 2.5f), At(2.5f, 2.5f), At(1.5f, 2.5f),
                                         At(0.5f, 2.5f)};
    ThingMetaManager* meta = g_thingMetaManager;
    DoorSplitFramework framework;
    g_thingMetaManager = meta;  // the scene's, not the framework's own
    DoorSplitRecorder recorder;
    framework.AddEventListener(&recorder);
    CMList<ConvexNode*> created;
    Door(2.2f, 0, 2.5f, 1, 0.75f, 0.25f)->BuildGraph(&manager, &created);
    framework.RemoveEventListener(&recorder);
    EXPECT_EQ(created.Count(), 12);
    EXPECT_EQ(recorder.created, 0);
    std::vector<void*> nodes;  // the deletions announced with the graph (edges: their node)
    for (const auto& [object, parent] : recorder.deleted)
        if (parent == graph)
            nodes.push_back(object);
    EXPECT_EQ(nodes, expected);
}

// A second door over a piece of the first: the piece leaves the created
// list when it is cut, and it is found although the first door's deletions
// emptied the node grid.
TEST_F(DoorSplitGraphTest, LaterDoorTakesItsCutPiecesOutOfTheCreatedList) {
    Grid();
    graph->RebuildGrid();
    CMList<ConvexNode*> created;
    Door(2.2f, 0, 2.5f, 1, 0.75f, 0.25f)->BuildGraph(&manager, &created);
    ASSERT_EQ(created.Count(), 12);
    ConvexNode* piece = At(2.5f, 2.5f);
    ASSERT_TRUE(created.Find(&piece));
    Door(2.5f, 0, 2.6f, 0.4f, 0.75f, 0)->BuildGraph(&manager, &created);
    EXPECT_EQ(graph->NodeCount(), 25);
    ASSERT_EQ(created.Count(), 13);
    std::vector<ConvexNode*> seen;
    for (auto* l = created.Head(); l; l = CMList<ConvexNode*>::NodeOf(l->next)) {
        EXPECT_TRUE(graph->HasNode(l->value));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), l->value), 0);
        seen.push_back(l->value);
    }
}

std::vector<AISys*> g_doorSplitNotified;

void DoorSplitNotify(AISys* sys) { g_doorSplitNotified.push_back(sys); }

// Two doors, the second cutting pieces the first made (which must leave the
// list of created nodes before they are linked), then every new node linked
// to its surroundings with the values of the edges the cut nodes lost.
TEST_F(DoorSplitGraphTest, RebuildCutsEveryDoorAndRestoresSavedEdges) {
    Grid();
    graph->RebuildGrid();
    g_doorSplitNotified.clear();
    AIHost_SetNotify2(DoorSplitNotify);
    int marker = 0;
    manager.aiSystem = reinterpret_cast<AISys*>(&marker);

    manager.RebuildDoorCuts();  // no doors: nothing at all
    EXPECT_EQ(graph->NodeCount(), 16);
    EXPECT_TRUE(g_doorSplitNotified.empty());

    // The edge that cell (1, 2) leads into cell (1, 1) over z = 2.
    ConvexEdge* kept = At(1.5f, 2.5f)->FindEdgeTo(At(1.5f, 1.5f));
    ASSERT_NE(kept, nullptr);
    kept->flags |= 0x800;
    kept->cost = 7;
    EdgeSaveList leftover;
    leftover.InsertAfter(new EdgeSaveRecord, nullptr);
    manager.edgeSaveList = &leftover;

    Door(2.2f, 0, 2.5f, 1, 0.75f, 0.25f)->flags = 0x100;  // the box of the tests above
    Door(2.5f, 0, 2.6f, 0.4f, 0.75f, 0)->flags = 0x200;   // a line inside cell (2, 2)'s class 0
    manager.RebuildDoorCuts();
    EXPECT_EQ(manager.edgeSaveList, nullptr);
    EXPECT_EQ(leftover.Count(), 0);
    EXPECT_EQ(g_doorSplitNotified, std::vector<AISys*>{manager.aiSystem});
    // 24 after the box; the line cuts one piece into two and rebuilds the
    // class-0 pieces beside it.
    EXPECT_EQ(graph->NodeCount(), 25);

    // The piece over the saved edge's border took its values back.
    ConvexEdge* restored = At(1.5f, 2.1f)->FindEdgeTo(At(1.5f, 1.5f));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->flags & 0x800, 0x800u);
    EXPECT_EQ(restored->cost, 7.0f);
    // The line's lower piece: linked across the line (with its flags) and
    // to the box's class-1 piece below. (The box's pieces beside it are not
    // linked to the one the line cuts until every door is done, so they are
    // no neighbours of that cut.)
    ConvexNode* lower = At(2.5f, 2.4f);
    ConvexNode* upper = At(2.5f, 2.7f);
    ASSERT_NE(lower, upper);
    ASSERT_NE(lower->FindEdgeTo(upper), nullptr);
    EXPECT_EQ(lower->FindEdgeTo(upper)->flags & 0x200, 0x200u);
    EXPECT_NE(lower->FindEdgeTo(At(2.5f, 2.1f)), nullptr);
    manager.aiSystem = nullptr;
}

TEST_F(DoorSplitGraphTest, RebuildLeavesRuntimeNodesToTheFinalising) {
    // A locator node (made at run time) raised under the box door: the
    // rebuild does not cut it into lasting pieces, and finalising makes it
    // once again.
    Grid();
    AIConvexLocator* loc = new AIConvexLocator;
    ASSERT_NE(loc, nullptr);
    loc->position = {2.5f, 0.3f, 2.55f};
    loc->radius = 0.2f;
    loc->flags = AIConvexLocator::kKeepFixedNode;
    AIRecordName_Set(loc->fixedName, "Perch");
    manager.locators.InsertAfter(loc, nullptr);
    manager.FinaliseGraph(graph);
    Door(2.2f, 0, 2.5f, 1, 0.75f, 0.25f);
    auto raised = [&] {
        int n = 0;
        for (ConvexNode* node = graph->FirstNode(); node; node = node->Next())
            if (node->vertexCount > 0 && node->vertices[0].y > 0.2f) {
                ++n;
                EXPECT_TRUE(node->IsRuntime());
            }
        return n;
    };
    ASSERT_EQ(raised(), 1);
    manager.RebuildDoorCuts();
    EXPECT_EQ(raised(), 1);
    manager.RebuildDoorCuts();
    EXPECT_EQ(raised(), 1);
    manager.locators.Remove(loc);
    delete loc;
}

}  // namespace
