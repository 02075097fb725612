// The AI manager's look-ups: nodes under, along and near a point, the probe
// of a character, edge and node collection, edge groups, the index and name
// look-ups of locators and sets, locator links and the respawn grid.
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/tests/navkit.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The hook table and the current scene slot are globals that outlive a test, so TearDown puts both
// back before the base fixture cleans up. Without that, a probe hook or scene slot set by one test
// would steer the look-ups of the next. The tests never delete what the two helpers return.
struct NavAskTest : GraphTest {
    void TearDown() override {
        AIPlugsResetForTests();
        g_levelEditor.currentSceneSlot = -1;
        GraphTest::TearDown();
    }

    ConvexGraph* NewGraph(AIManager* m) {
        auto* g = new ConvexGraph();
        m->AddGraph(g);
        return g;
    }
    // Inserting after null appends to the chain, so locators stand in the order they were made.
    // The index tests and the first-match name tests rely on that order.
    AIConvexLocator* NewLocator(AIManager* m, const char* name = "") {
        auto* l = new AIConvexLocator();
        AIRecordName_Set(l->fixedName, name);
        m->locators.InsertAfter(l, nullptr);
        return l;
    }
};

// The floor is at height 0 in one graph and the shelf at 1 in the other, so a ray from 5 crosses
// both and has to return the shelf, while one from 0.5 starts under the shelf and gets the floor.
// The loop runs the same checks before and after the grids are built, as the grid may not change
// the answer.
TEST_F(NavAskTest, NodeBelowIsTheNearestHitOverEveryGraph) {
    AIManager m;
    EXPECT_EQ(m.FindNodeBelowDefault(GraphPoint(0.5f, 1, 0.5f)), nullptr);  // no graphs
    ConvexGraph* low = NewGraph(&m);
    ConvexGraph* high = NewGraph(&m);
    ConvexNode* floor = GraphSquare(low, 0, 0, 1, 0.0f);
    ConvexNode* shelf = GraphSquare(high, 0, 0, 1, 1.0f);
    ASSERT_TRUE(floor && shelf);
    const VuVec down10 = GraphPoint(0, -10, 0, 0);
    for (bool grid : {false, true}) {
        if (grid) {
            low->RebuildGrid();
            high->RebuildGrid();
        }
        EXPECT_EQ(m.FindNodeBelow(GraphPoint(0.5f, 5, 0.5f), down10), shelf);
        EXPECT_EQ(m.FindNodeBelow(GraphPoint(0.5f, 0.5f, 0.5f), down10), floor);
        EXPECT_EQ(m.FindNodeBelow(GraphPoint(3, 5, 3), down10), nullptr);
        // The default reaches 1.0 below the point (from 0.1 above it).
        EXPECT_EQ(m.FindNodeBelowDefault(GraphPoint(0.5f, 0.5f, 0.5f)), floor);
        // From 1.95 the default ray runs from 2.05 down to 0.95 and crosses the shelf at 1.0. From
        // 2.05 it ends at 1.05, just short of it.
        EXPECT_EQ(m.FindNodeBelowDefault(GraphPoint(0.5f, 1.95f, 0.5f)), shelf);
        EXPECT_EQ(m.FindNodeBelowDefault(GraphPoint(0.5f, 2.05f, 0.5f)), nullptr);
    }
}

// A row of unit squares along x in one graph, and a second graph far away.
struct NavAskRow {
    // Square i covers x from i to i + 1 and z from 0 to 1 at height 0, so row[i] can be worked out
    // from a point's x. The pointers are borrowed from the graphs of m.
    explicit NavAskRow(NavAskTest* t) {
        ConvexGraph* g = t->NewGraph(&m);
        for (int32_t i = 0; i < 12; ++i)
            row.push_back(GraphSquare(g, float(i), 0, 1));
        far = GraphSquare(t->NewGraph(&m), 40, 40, 1);
    }
    // Switches every graph between the two search paths. An entry count of zero makes the
    // nearest-node search ignore the grid and scan all nodes, so "off" is a rebuild followed by
    // clearing the count.
    void Grid(bool on) {
        for (ConvexGraph* g = m.graphs.Head(); g; g = g->Next()) {
            g->RebuildGrid();
            if (!on)
                g->gridEntryCount = 0;
        }
    }
    AIManager m;
    std::vector<ConvexNode*> row;
    ConvexNode* far = nullptr;
};

// A mask of 0 accepts any open zone; otherwise a node needs a bit in common with the mask. Bit
// 0x100 closes a node even when another of its bits matches, which is why square 5 loses although
// the point is right over it.
TEST_F(NavAskTest, NearestNodeFiltersByMaskAndClosedZones) {
    NavAskRow r(this);
    r.row[4]->zones = 0x2;
    r.row[5]->zones = 0x100 | 0x2;  // closed: never chosen
    r.row[9]->zones = 0x4;
    r.far->zones = 0x8;
    const VuVec p = GraphPoint(5.5f, 0.3f, 0.5f);  // over the middle of square 5
    struct Case {
        uint32_t mask;
        int32_t expected;  // index into the row, -1 the far node, -2 none
        float distance;
    };
    // Square 4 ends at x = 5, so its nearest point is 0.5 away along x and 0.3 down: the root of
    // 0.25 + 0.09 = 0.34. Square 9 begins at x = 9, which is 3.5 away along x with the same drop.
    const Case cases[] = {
        {0, 4, std::sqrt(0.34f)},  // square 5 is closed; 4 and 6 are as near: the first wins
        {0x2, 4, std::sqrt(0.34f)},
        {0x4, 9, std::sqrt(3.5f * 3.5f + 0.09f)},
        {0x8, -1, 0},  // only beyond the neighbourhood: the full scan finds it
        {0x10, -2, 0},
        {0x100, -2, 0},  // the closed bit alone selects nothing
    };
    for (bool grid : {true, false}) {
        r.Grid(grid);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mask " << c.mask << " grid " << grid);
            // The marker values show whether a failed search wrote to the out point.
            VuVec out = GraphPoint(-1, -1, -1);
            ConvexNode* got = r.m.FindNearestNode(p, c.mask, &out);
            ConvexNode* want =
                c.expected >= 0 ? r.row[size_t(c.expected)] : (c.expected == -1 ? r.far : nullptr);
            EXPECT_EQ(got, want);
            if (!want) {
                EXPECT_EQ(out.x, -1.0f);  // untouched
                continue;
            }
            const float d =
                std::sqrt((out.x - p.x) * (out.x - p.x) + (out.y - p.y) * (out.y - p.y) +
                          (out.z - p.z) * (out.z - p.z));
            // The far node's table distance is only a placeholder, so its distance is not
            // compared.
            if (c.expected >= 0) {
                EXPECT_NEAR(d, c.distance, 1e-5f);
            }
        }
    }
    EXPECT_EQ(r.m.FindNearestNode(p, 0, nullptr), r.row[4]);  // no out point needed
}

float NavAskDistance(const VuVec& p, const VuVec& q) {
    return std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                     (q.z - p.z) * (q.z - p.z));
}

// Repeats the point-to-cell step so that the test knows which cell a search starts from. The
// graph's grid must be built already.
bool NavAskInCell(const ConvexGraph* g, const VuVec& p, const ConvexNode* node) {
    const QoListGrid<ConvexNode*>& grid = g->nodeStore;
    auto hold = [](float v, uint32_t n) {
        // The cast cuts towards zero and the result is held to the border cells. With 25 cells,
        // 30.2 gives 24 and -1.5 gives 0, so a point outside the grid belongs to its nearest edge
        // cell.
        const int32_t i = int32_t(v);
        return i < 0 ? 0 : (uint32_t(i) >= n ? int32_t(n) - 1 : i);
    };
    const int32_t c = hold((p.x - grid.minX) * grid.invCellSizeX, grid.cellsX);
    const int32_t r = hold((p.z - grid.minZ) * grid.invCellSizeZ, grid.cellsZ);
    const CMList<ConvexNode*>* cell = grid.CellAt(grid.CellIndexXZ(c, r));
    // The list stores non-const pointers and Find takes the address of the value sought, so the
    // const has to come off; the node itself is not changed.
    ConvexNode* const held = const_cast<ConvexNode*>(node);
    return cell && cell->Find(&held);
}

// The zones alternate between 0x1 and 0x2 and the masks run from 0 to 3, so the points are tried
// with no filter, with each bit alone and with both bits.
TEST_F(NavAskTest, NearestNodeThroughTheGridAgreesWithTheScan) {
    NavAskRow r(this);
    for (size_t i = 0; i < r.row.size(); ++i)
        r.row[i]->zones = i % 3 == 0 ? 0x1 : 0x2;
    ConvexGraph* g = r.m.graphs.Head();
    // A fixed seed keeps the points repeatable. The unsigned multiplication wraps by definition,
    // and the top 24 bits divided by 2^24 give a fraction from 0 up to but not including 1, which
    // a float holds exactly.
    uint32_t x = 777;
    auto next = [&x](float span) {
        x = x * 1664525u + 1013904223u;
        return float(x >> 8) / float(1 << 24) * span;
    };
    int32_t sameCell = 0;
    for (int32_t i = 0; i < 300; ++i) {
        // The points reach past the row on every side, x from -2 to 14 and z from -2 to 3, so
        // cells held to the border are covered too.
        const VuVec p = GraphPoint(next(16) - 2, next(2) - 1, next(5) - 2);
        const uint32_t mask = uint32_t(i % 4);
        r.Grid(false);
        VuVec viaScan, viaGrid;
        ConvexNode* scanned = r.m.FindNearestNode(p, mask, &viaScan);
        r.Grid(true);
        ConvexNode* gridded = r.m.FindNearestNode(p, mask, &viaGrid);
        ASSERT_TRUE(scanned && gridded) << i;
        // The grid never beats the scan, and matches it whenever the nearest
        // node is listed in the point's own cell.
        EXPECT_GE(NavAskDistance(p, viaGrid), NavAskDistance(p, viaScan)) << i;
        // This reads the grid, so it has to come after the switch to Grid(true) above. Distances
        // are compared rather than nodes, because two squares can be equally near a point.
        if (NavAskInCell(g, p, scanned)) {
            ++sameCell;
            EXPECT_EQ(NavAskDistance(p, viaGrid), NavAskDistance(p, viaScan)) << i;
        }
    }
    // Makes sure the exact comparison was really reached often; otherwise the loop could pass
    // without testing it.
    EXPECT_GT(sameCell, 50);
}

// The grid search trades accuracy for speed: it takes the first neighbouring cell that yields a
// qualifying node and does not look whether a later one holds a nearer node. This test pins that
// order down.
TEST_F(NavAskTest, NearestNodeStopsAtTheFirstNeighbourWithANode) {
    // Two corner nodes lay out a 25 x 6 grid of cells 1.0 wide over
    // [0, 25] x [0, 5]; they never qualify.
    AIManager m;
    ConvexGraph* g = NewGraph(&m);
    for (ConvexNode* corner : {GraphSquare(g, 0.4f, 0.4f, 0.2f), GraphSquare(g, 24.4f, 4.4f, 0.2f)})
        corner->zones = 0x8;
    ConvexNode* left = GraphSquare(g, 9.1f, 2.45f, 0.1f);    // column 9, 1.3 away
    ConvexNode* right = GraphSquare(g, 11.0f, 2.45f, 0.1f);  // column 11, 0.5 away
    left->zones = right->zones = 0x1;
    g->RebuildGrid();
    ASSERT_EQ(g->nodeStore.cellsX, 25u);
    ASSERT_FLOAT_EQ(g->nodeStore.cellSizeX, 1.0f);
    const VuVec p = GraphPoint(10.5f, 0, 2.5f);           // column 10: no node of its own
    EXPECT_EQ(m.FindNearestNode(p, 0x1, nullptr), left);  // (-1, 0) comes first
    // With the count cleared the full scan compares real distances, so the right node at 0.5 beats
    // the left one at 1.3.
    g->gridEntryCount = 0;
    EXPECT_EQ(m.FindNearestNode(p, 0x1, nullptr), right);
    g->RebuildGrid();
    // Nothing that qualifies around the point: every node is tried.
    EXPECT_EQ(m.FindNearestNode(p, 0x8, nullptr), g->FirstNode());
}

// GetDynamicNodeFor returns the owner's node if there is one and otherwise makes it in the first
// graph, so a second call gives the same node. FindNodeByOwner looks through all graphs, as the
// node in the second one shows.
TEST_F(NavAskTest, DynamicNodesByOwner) {
    struct Owner : ConvexNodeOwner {
        void GetPosition(VuVec* out) override { *out = GraphPoint(0, 0, 0); }
        // The owners are declared before the manager and so outlive it, and the nodes in its
        // graphs never point at a dead owner.
        Geom* GetShape() override { return nullptr; }
    } a, b;
    AIManager m;
    EXPECT_EQ(m.GetDynamicNodeFor(&a), nullptr);  // no graph to hold it
    NewGraph(&m);
    ConvexGraph* second = NewGraph(&m);
    // Constructing the node is enough to enter it in the graph; the look-up for b below finds it
    // without any further call.
    auto* inSecond = new ConvexDynamicNode(second, &b);
    ConvexDynamicNode* made = m.GetDynamicNodeFor(&a);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->graph, m.graphs.Head());
    EXPECT_EQ(m.FindNodeByOwner(&a), made);
    EXPECT_EQ(m.GetDynamicNodeFor(&a), made);
    EXPECT_EQ(m.FindNodeByOwner(&b), inSecond);
    EXPECT_EQ(m.FindNodeByOwner(nullptr), nullptr);
    // Dynamic nodes are never the nearest node.
    EXPECT_EQ(m.FindNearestNode(GraphPoint(0, 0, 0), 0, nullptr), nullptr);
}

// The probe hooks' answers, read by the hooks below.
struct NavAskProbe {
    bool pointAnswer = false;
    float pointY = 0;
    bool far = false;
    float scale = 1;
    int32_t calls = 0;
};
// The hook lambdas capture nothing, so they take their answers from this global, which each case
// fills in before it asks.
NavAskProbe g_navAskProbe;

TEST_F(NavAskTest, CharacterProbeFollowsTheHooks) {
    AIManager m;
    ASSERT_NE(GraphSquare(NewGraph(&m), 0, 0, 1), nullptr);
    // Stands in for the character. The point hook writes an int32_t through the pointer it
    // receives, so this must really be one.
    int32_t thing = 0;
    struct Case {
        const char* name;
        int8_t point;  // -1 no hook, 0 answers false, 1 answers true
        float pointY;
        int8_t far;  // -1 no hook
        bool hasScale;
        float scale;
        bool onPlatform;
        float y;  // the character's height over the node: found up to the reach less 0.1
        bool found;
    };
    const float nan = std::nanf("");
    // Without hooks the ray starts 0.1 above the character and is 2 long, so it ends 1.9 below:
    // 1.85 is found, 1.95 is not. The scaled rows fit a length of 1.5 times the scale, with the
    // scale held to at least 0.8: 2 gives 3.0 and 0.5 gives 1.2. A NaN scale ends up at the same
    // lower limit.
    const Case cases[] = {
        {"no hooks: 2 down", -1, 0, -1, false, 0, false, 1.85f, true},
        {"no hooks: not 2.1", -1, 0, -1, false, 0, false, 1.95f, false},
        {"far: 100 down", -1, 0, 1, false, 0, false, 99.0f, true},
        {"far says no", -1, 0, 0, false, 0, false, 1.95f, false},
        {"scale 2: 3 down", -1, 0, 0, true, 2.0f, false, 2.85f, true},
        {"scale 2: not 3.1", -1, 0, 0, true, 2.0f, false, 2.95f, false},
        {"scale 0.5 held to 0.8: 1.2", -1, 0, -1, true, 0.5f, false, 1.05f, true},
        {"scale 0.5: not 1.3", -1, 0, -1, true, 0.5f, false, 1.15f, false},
        {"no number: 1.2", -1, 0, -1, true, nan, false, 1.05f, true},
        {"platform: 2 whatever the scale", -1, 0, -1, true, 0.5f, true, 1.85f, true},
        {"far before platform", -1, 0, 1, true, 0.5f, true, 50.0f, true},
        {"probe point 0.1 lower", 1, 2.05f, -1, false, 0, false, 50.0f, true},
        {"probe point too high", 1, 2.15f, -1, false, 0, false, 0.5f, false},
        {"probe point refused", 0, 50.0f, -1, false, 0, false, 1.85f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hooks left from the previous case would otherwise still answer in a "no hook" case.
        AIPlugsResetForTests();
        // The braces fill the fields in the order of declaration, so reordering NavAskProbe would
        // silently mix up the answers.
        g_navAskProbe = {c.point == 1, c.pointY, c.far == 1, c.scale, 0};
        if (c.point >= 0)
            AIHost_SetProbePoint([](void* t, QoVec* p) {
                ++g_navAskProbe.calls;
                *static_cast<int32_t*>(t) = 1;
                *p = {0.5f, g_navAskProbe.pointY, 0.5f};
                // The point is filled in even when the answer is false. In the refused case its
                // height is 50, yet the node is found from the character's own height of 1.85, so
                // a refused point is ignored.
                return g_navAskProbe.pointAnswer;
            });
        if (c.far >= 0)
            AIHost_SetProbeFar([](void*) { return g_navAskProbe.far; });
        if (c.hasScale)
            AIHost_SetProbeScale([](void*) { return g_navAskProbe.scale; });
        // With a probe point the position lies off the node.
        const VuVec position = GraphPoint(c.point == 1 ? 7.0f : 0.5f, c.y, 0.5f);
        EXPECT_EQ(m.FindNodeForCharacter(&thing, position, c.onPlatform) != nullptr, c.found);
        // The point hook must be asked exactly once per look-up, whether it accepts or refuses.
        EXPECT_EQ(g_navAskProbe.calls, c.point >= 0 ? 1 : 0);
    }
}

TEST_F(NavAskTest, PlaceCharacterProjectsOntoTheNode) {
    AIManager m;
    ConvexGraph* g = NewGraph(&m);
    // The height is half of z, so over z = 1 the ramp is at 0.5. That is the height expected
    // below, while x is kept.
    VuVec corners[4] = {GraphPoint(0, 0, 0), GraphPoint(0, 1, 2), GraphPoint(2, 1, 2),
                        GraphPoint(2, 0, 0)};  // a ramp rising along z
    CMList<VuVec*> points;
    for (VuVec& c : corners)
        points.AddTail(&c);
    ConvexNode* ramp = g->CreateNode(points);
    ASSERT_NE(ramp, nullptr);
    ConvexNode* node = nullptr;
    VuVec at = GraphPoint(9, 9, 9);
    m.PlaceCharacterOnGraph(nullptr, GraphPoint(1, 1.2f, 1), false, &node, &at);
    EXPECT_EQ(node, ramp);
    EXPECT_NEAR(at.y, 0.5f, 1e-5f);
    EXPECT_EQ(at.x, 1.0f);
    at = GraphPoint(9, 9, 9);
    // Without a node the node pointer is cleared, but the position is not written. A caller has to
    // check the node before using the position.
    m.PlaceCharacterOnGraph(nullptr, GraphPoint(5, 1, 5), false, &node, &at);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(at.x, 9.0f);  // left alone without a node
}

// NavScene registers its manager for slot 4, and PickNode works on the manager of the current
// slot, whichever manager it is called on.
TEST_F(NavAskTest, SearchOwnerAndPick) {
    NavScene scene(4);
    AIManager& m = scene.manager;
    ConvexGraph* g = NewGraph(&m);
    ConvexNode* floor = GraphSquare(g, 0, 0, 4, 0.0f);
    ConvexNode* shelf = GraphSquare(NewGraph(&m), 1, 1, 1, 1.0f);
    ASSERT_TRUE(floor && shelf);
    int32_t creature = 0;
    EXPECT_FALSE(m.IsSearchOwner(&creature));
    // Every search has a null owner here, so a plain comparison would say yes; null has to be
    // turned away first.
    EXPECT_FALSE(m.IsSearchOwner(nullptr));  // though no search has an owner
    m.graphs.Tail()->search.owner = &creature;
    EXPECT_TRUE(m.IsSearchOwner(&creature));
    // The creature is declared after the scene and dies before it, so the graph must not keep its
    // address.
    m.graphs.Tail()->search.owner = nullptr;

    g_levelEditor.currentSceneSlot = 4;
    AIManager other;  // asked, but the current scene's graphs are searched
    other.pickedNode = floor;
    EXPECT_EQ(other.PickNode(GraphPoint(1.5f, 5, 1.5f), GraphPoint(0, -3, 0, 0)), 1);
    EXPECT_EQ(m.pickedNode, shelf);
    EXPECT_NEAR(m.pickedPoint.y, 1.0f, 1e-4f);
    // The direction is only 1 long and the floor is 5 below, so the vector gives the direction of
    // the ray and not its reach.
    EXPECT_EQ(m.PickNode(GraphPoint(3.5f, 5, 3.5f), GraphPoint(0, -1, 0, 0)), 1);
    EXPECT_EQ(m.pickedNode, floor);
    EXPECT_EQ(m.PickNode(GraphPoint(9, 5, 9), GraphPoint(0, -1, 0, 0)), 0);
    EXPECT_EQ(m.pickedNode, nullptr);
    // Sets a node first, to show that a pick without a direction clears the old choice instead of
    // leaving it.
    m.pickedNode = floor;
    EXPECT_EQ(m.PickNode(GraphPoint(1, 5, 1), GraphPoint(0, 0, 0, 0)), 0);  // no direction
    EXPECT_EQ(m.pickedNode, nullptr);
}

TEST_F(NavAskTest, CollectEdgesAndNodes) {
    AIManager m;
    std::vector<ConvexEdge*> all;
    for (int32_t gi = 0; gi < 2; ++gi) {
        ConvexGraph* g = NewGraph(&m);
        ConvexNode* a = GraphSquare(g, 0, float(gi * 5), 1);
        ConvexNode* b = GraphSquare(g, 1, float(gi * 5), 1);
        a->data = 7;
        // The edges are stored in the order graph by graph, a to b before b to a, so indices 0 and
        // 1 belong to the first graph and 2 and 3 to the second.
        for (ConvexEdge* e : {a->LinkTo(b, 0), b->LinkTo(a, 0)}) {
            ASSERT_NE(e, nullptr);
            all.push_back(e);
        }
    }
    all[0]->flags = 0x3;
    all[1]->flags = 0x1;
    all[1]->data = 9;
    all[2]->data = 9;
    struct Case {
        uint32_t flags, data;
        std::vector<int32_t> expected;
    };
    // Zero switches a filter off, and when both are given both must hold: edge 2 has data 9 but
    // not flag 0x1, so {0x1, 9} leaves only edge 1.
    const Case cases[] = {
        {0, 0, {0, 1, 2, 3}}, {0x2, 0, {0}}, {0x1, 0, {0, 1}},
        {0, 9, {1, 2}},       {0x1, 9, {1}}, {0x4, 0, {}},
    };
    for (const Case& c : cases) {
        ConvexEdgePtrList list;
        m.CollectEdges(&list, c.flags, c.data);
        std::vector<ConvexEdge*> got, want;
        for (auto* n = list.Head(); n; n = CMList<ConvexEdge*>::NodeOf(n->next))
            got.push_back(n->value);
        for (int32_t i : c.expected)
            want.push_back(all[size_t(i)]);
        EXPECT_EQ(got, want) << c.flags << " " << c.data;
        list.Clear();
    }
    CMList<ConvexNode*> nodes;
    m.CollectNodesByData(&nodes, 7);
    ASSERT_EQ(nodes.Count(), 2);
    EXPECT_EQ(nodes.Head()->value->data, 7u);
    nodes.Clear();
    // For nodes 0 is a value like any other and not "no filter" as it is for edges. It finds the
    // two nodes without data, not all four.
    m.CollectNodesByData(&nodes, 0);
    EXPECT_EQ(nodes.Count(), 2);
    nodes.Clear();
}

TEST_F(NavAskTest, EdgeGroupsByNameAndByEdge) {
    AIManager m;
    ConvexGraph* g = NewGraph(&m);
    ConvexNode* a = GraphSquare(g, 0, 0, 1);
    ConvexNode* b = GraphSquare(g, 1, 0, 1);
    ConvexEdge* ab = a->LinkTo(b, 0);
    ConvexEdge* ba = b->LinkTo(a, 0);
    ASSERT_TRUE(ab && ba);
    Game_ConvexEdgePtrList* groups[3];
    // The loop variable is a reference, so the new groups land in the array. The first group stays
    // unnamed and is found only by its edge.
    for (auto*& group : groups) {
        group = new Game_ConvexEdgePtrList();
        m.edgeGroups.InsertAfter(group, nullptr);
    }
    groups[1]->SetName("Bridge");
    groups[2]->SetName("bridge");
    groups[0]->AddEdge(ab);
    groups[2]->AddEdge(ab);
    groups[2]->AddEdge(ba);
    // Names match as a whole and without regard to case. Both named groups fit, and the first in
    // the chain wins.
    EXPECT_EQ(m.FindEdgeGroupByName("BRIDGE"), groups[1]);
    EXPECT_EQ(m.FindEdgeGroupByName("Brid"), nullptr);
    EXPECT_EQ(m.FindEdgeGroupByName(nullptr), nullptr);
    CMList<Game_ConvexEdgePtrList*> holding;
    holding.AddTail(groups[1]);  // cleared first
    m.FindEdgeGroupsHolding(&holding, ab);
    ASSERT_EQ(holding.Count(), 2);
    EXPECT_EQ(holding.Head()->value, groups[0]);
    EXPECT_EQ(holding.Tail()->value, groups[2]);
    m.FindEdgeGroupsHolding(&holding, nullptr);
    EXPECT_EQ(holding.Count(), 0);
}

// The chains are checked again after each insertion and at every index from one before the start
// to one past the end, so both halves of a walk from either end are covered for odd and even
// lengths.
TEST_F(NavAskTest, IndexLookupsFromBothEnds) {
    AIManager m;
    EXPECT_EQ(m.GetLocatorByIndex(0), nullptr);
    std::vector<AIConvexLocator*> locators;
    std::vector<AIConvexArea*> areas;
    for (int32_t n = 1; n <= 5; ++n) {
        locators.push_back(NewLocator(&m));
        auto* area = new AIConvexArea();
        m.areas.InsertAfter(area, nullptr);
        areas.push_back(area);
        for (int32_t i = -1; i <= n; ++i) {
            SCOPED_TRACE(testing::Message() << n << " objects, index " << i);
            const bool in = i >= 0 && i < n;
            EXPECT_EQ(m.GetLocatorByIndex(i), in ? locators[size_t(i)] : nullptr);
            EXPECT_EQ(m.GetAreaByIndex(i), in ? areas[size_t(i)] : nullptr);
            if (in) {
                EXPECT_EQ(m.IndexOfLocator(locators[size_t(i)]), i);
            }
        }
    }
    auto* loose = new AIConvexLocator();
    EXPECT_EQ(m.IndexOfLocator(loose), -1);
    EXPECT_EQ(m.IndexOfLocator(nullptr), -1);
    delete loose;

    auto* set0 = new AIConvexLocatorSet();
    auto* set1 = new AIConvexLocatorSet();
    m.locatorSets.InsertAfter(set0, nullptr);
    m.locatorSets.InsertAfter(set1, nullptr);
    auto* creature = new AIConvexCreature();
    m.creatures.InsertAfter(creature, nullptr);
    EXPECT_EQ(m.GetLocatorSetByIndex(1), set1);
    EXPECT_EQ(m.IndexOfLocatorSet(set1), 1);
    EXPECT_EQ(m.GetLocatorSetByIndex(2), nullptr);
    EXPECT_EQ(m.GetCreatureByIndex(0), creature);
    EXPECT_EQ(m.GetCreatureByIndex(-1), nullptr);
    EXPECT_EQ(m.CountObjects(), 5 + 5 + 2 + 1);
}

TEST_F(NavAskTest, NamesByIndex) {
    AIManager m;
    // Index -1 stands for "none" and has a text of its own; any other index out of range gives
    // null.
    EXPECT_STREQ(m.GetLocatorNameByIndex(-1), "NULL:No Locator");
    EXPECT_STREQ(m.GetLocatorSetNameByIndex(-1), "NULL:No Locator Set");
    EXPECT_EQ(m.GetLocatorNameByIndex(0), nullptr);
    AIConvexLocator* l = NewLocator(&m);
    // Copied straight in, since the field may be full without a closing zero. The name look-up has
    // to stop after 16 characters and return a terminated string.
    std::memcpy(l->fixedName, "ABCDEFGHIJKLMNOP", kAIRecordNameSize);  // all 16, no zero
    auto* set = new AIConvexLocatorSet();
    AIRecordName_Set(set->fixedName, "Guards");
    m.locatorSets.InsertAfter(set, nullptr);
    EXPECT_STREQ(m.GetLocatorNameByIndex(0), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(m.GetLocatorNameByIndex(1), nullptr);  // the count itself
    EXPECT_EQ(m.GetLocatorNameByIndex(-2), nullptr);
    EXPECT_STREQ(m.GetLocatorSetNameByIndex(0), "Guards");
    EXPECT_EQ(m.GetLocatorSetNameByIndex(1), nullptr);
}

TEST_F(NavAskTest, LocatorsBySaveIdAndName) {
    AIManager m;
    AIConvexLocator* a = NewLocator(&m, "Door");
    AIConvexLocator* b = NewLocator(&m, "door");
    AIConvexLocator* c = NewLocator(&m, "Gate");
    a->SetLongName("gate_long");
    b->SetLongName("Door_Long");
    a->saveIndex = 3;
    b->saveIndex = -1;  // none
    c->saveIndex = 3;
    EXPECT_EQ(m.FindLocatorBySaveId(3), a);
    EXPECT_EQ(m.FindLocatorBySaveId(0), nullptr);
    EXPECT_EQ(m.FindLocatorBySaveId(-1), nullptr);
    // Cut to 16 bits, 0xFFFF would equal the -1 of a locator without an id and 0x10003 would equal
    // 3. Neither may find anything.
    EXPECT_EQ(m.FindLocatorBySaveId(0xFFFF), nullptr);
    EXPECT_EQ(m.FindLocatorBySaveId(0x10003), nullptr);
    struct Case {
        uint8_t gameData;
        const char* name;
        bool matchCase;
        AIConvexLocator* expected;
    };
    // With gameDataFlag set only the fixed names count, and with it clear only the long names. In
    // each mode the first match in the chain wins, so "door" finds a without case and b with it.
    const Case cases[] = {
        {1, "door", true, b},
        {1, "door", false, a},
        {1, "GATE", false, c},
        {1, "gate_long", false, nullptr},
        {0, "door_long", true, nullptr},
        {0, "door_long", false, b},
        {0, "Door", false, nullptr},
        {0, "gate_long", true, a},
        {1, nullptr, false, nullptr},
    };
    for (const Case& k : cases) {
        m.gameDataFlag = k.gameData;
        EXPECT_EQ(m.FindLocatorByName(k.name, k.matchCase), k.expected)
            << int(k.gameData) << " " << (k.name ? k.name : "null") << " " << k.matchCase;
    }
    auto* set = new AIConvexLocatorSet();
    AIRecordName_Set(set->fixedName, "VecRespawn");
    m.locatorSets.InsertAfter(set, nullptr);
    // Sets are found by their fixed name even with the flag clear, unlike locators.
    m.gameDataFlag = 0;
    EXPECT_EQ(m.FindLocatorSetByName("vecrespawn", false), set);
    EXPECT_EQ(m.FindLocatorSetByName("vecrespawn", true), nullptr);
    EXPECT_EQ(m.FindLocatorSetByName("VecRespawn", true), set);
}

TEST_F(NavAskTest, LocatorLinksEitherWay) {
    AIManager m;
    AIConvexLocator* a = NewLocator(&m);
    AIConvexLocator* b = NewLocator(&m);
    AIConvexLocator* c = NewLocator(&m);
    auto link = [&m](AIConvexLocator* from, AIConvexLocator* to) {
        // The constructor takes the target before the source, the reverse of this helper's own
        // order.
        auto* l = new AIConvexLocatorLink(nullptr, to, from, 1.0f, nullptr);
        m.locatorLinks.InsertAfter(l, nullptr);
        return l;
    };
    AIConvexLocatorLink* ba = link(b, a);
    AIConvexLocatorLink* ab = link(a, b);
    AIConvexLocatorLink* ab2 = link(a, b);
    link(a, c);
    EXPECT_EQ(m.FindLocatorLink(a, b, false), ab);
    // When either direction will do, the first link in the chain wins, so the reverse link made
    // first comes back although a forward one exists.
    EXPECT_EQ(m.FindLocatorLink(a, b, true), ba);
    EXPECT_EQ(m.FindLocatorLink(c, a, false), nullptr);
    EXPECT_NE(m.FindLocatorLink(c, a, true), nullptr);
    CMList<AIConvexLocatorLink*> list;
    m.FindLocatorLinks(&list, a, b, false);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Head()->value, ab);
    EXPECT_EQ(list.Tail()->value, ab2);
    m.FindLocatorLinks(&list, a, b, true);  // appended
    // The second search adds all three links between a and b to the two already there. Duplicates
    // are kept and the caller clears the list.
    EXPECT_EQ(list.Count(), 5);
    list.Clear();
}

TEST_F(NavAskTest, RespawnLocatorInTheGrid) {
    AIManager m;
    EXPECT_EQ(m.FindRespawnLocator(GraphPoint(5, 1, 5)), nullptr);  // no grid
    AIConvexLocator* tall = NewLocator(&m);
    tall->position = {5, 0, 5};
    tall->radius = 1;
    tall->height = 2;
    AIConvexLocator* flat = NewLocator(&m);  // no height: any y
    flat->position = {6, 0, 5};
    flat->radius = 0.5f;
    auto* grid = new AIRespawnGrid();
    grid->boundsMin = GraphPoint(0, 0, 0);
    grid->boundsMax = GraphPoint(10, 3, 10);
    grid->grid.Resize(32, QoVec4{0, 0, 0, 0}, grid->boundsMax);
    // Every cell lists both locators in the same order, so the outcome depends only on the radius
    // and height tests and not on the cell a point falls into.
    for (uint32_t i = 0; i < grid->grid.CellCount(); ++i)
        for (AIConvexLocator* l : {tall, flat})
            grid->grid.CellAt(int32_t(i))->AddTail(l);
    m.respawnGrid = grid;
    struct Case {
        float x, y, z;
        AIConvexLocator* expected;
    };
    // The point (5.5, 5.5) is 0.71 from both centres, inside the radius of 1 but outside that of
    // 0.5. At x = 6.5 the distance is exactly 0.5, so the flat one's rim counts as inside.
    const Case cases[] = {
        {5, 0, 5, nullptr},  // exactly at the bottom: open
        {5, 2, 5, nullptr},  // exactly at the top: open
        {5, 0.01f, 5, tall},   {5, 1.99f, 5, tall}, {5.5f, 1, 5.5f, tall},
        {6, 1, 5, tall},       // on the tall one's rim, the flat one's centre: ...
        {6, 100, 5, flat},     // ... and above the tall one only the flat one holds it
        {6.5f, -50, 5, flat},  // on the flat one's rim
        {5.4f, 1, 5, tall},    // beyond the flat rim
        {7.1f, 1, 5, nullptr},
    };
    // Both hold (6, 1, 5): the later one in the chain wins.
    for (const Case& c : cases)
        EXPECT_EQ(m.FindRespawnLocator(GraphPoint(c.x, c.y, c.z)),
                  (c.x == 6 && c.y == 1) ? flat : c.expected)
            << c.x << " " << c.y << " " << c.z;
    // The grid is taken off the manager before it is deleted, so the manager does not keep a dead
    // pointer when it is destroyed.
    m.respawnGrid = nullptr;
    delete grid;
}

TEST_F(NavAskTest, PhysicsWorldWithoutALevel) {
    AIManager m;
    EXPECT_EQ(m.GetPhysicsWorld(), nullptr);
    // No level is set up here, so the manager's own field is what comes back. The made-up address
    // is never dereferenced, and it is cleared again before the manager goes.
    auto* world = reinterpret_cast<PholmWorld*>(&m);  // only compared
    m.physicsWorld = world;
    EXPECT_EQ(m.GetPhysicsWorld(), world);
    m.physicsWorld = nullptr;
}

}  // namespace
