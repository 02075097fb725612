#include "dovidaz/ai/AStar.h"

#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/tests/navkit.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct AStarTestArea;

// A search item of the tests: a border into an area (`into`), crossed at a
// fixed point. Its neighbours are the exits of the area it leads into.
class AStarTestItem : public AStarItem {
public:
    void ComputeCrossing(const VuVec&, const VuVec&, float) override;
    // Like an edge, the item answers another point than the one it was
    // crossed at; the search measures between crossing points.
    VuVec* GetPosition(VuVec* out) const override {
        *out = at;
        out->y += 100.0f;
        return out;
    }
    AStarItem* FirstNeighbour() override;
    AStarItem* NextNeighbour(AStarItem* previous) override;
    bool SharesArea(const AStarItem* other) const override;
    bool CanPass(uint32_t, float, uint32_t) const override { return !blocked; }
    bool CanTurn(uint32_t, float, const AStarItem*) const override { return !noTurns; }
    float GetCost() const override { return cost; }
    int32_t GetIndex() const override { return index; }

    VuVec at;
    AStarTestArea* into = nullptr;
    float cost = 0.0f;
    int32_t index = -1;
    bool blocked = false;
    bool noTurns = false;
    int32_t crossings = 0;
};

struct AStarTestArea {
    std::vector<AStarTestItem*> exits;
};

// Each crossing computed moves the test clock on by this much.
uint64_t g_aStarTicksPerCrossing = 0;

ConvexNode* AStarTestAreaId(AStarTestArea* area) { return reinterpret_cast<ConvexNode*>(area); }

void AStarTestItem::ComputeCrossing(const VuVec&, const VuVec&, float) {
    position = at;
    ++crossings;
    if (g_aStarTicksPerCrossing)
        plat::os::advanceTestClock(g_aStarTicksPerCrossing);
}
AStarItem* AStarTestItem::FirstNeighbour() {
    return into->exits.empty() ? nullptr : into->exits[0];
}
AStarItem* AStarTestItem::NextNeighbour(AStarItem* previous) {
    auto it = std::find(into->exits.begin(), into->exits.end(), previous);
    return it == into->exits.end() || it + 1 == into->exits.end() ? nullptr : *(it + 1);
}
bool AStarTestItem::SharesArea(const AStarItem* other) const {
    return other->GetArea() == AStarTestAreaId(into);
}

VuVec AStarTestPoint(float x, float z) {
    VuVec v;
    v.Set(x, 0.0f, z, 1.0f);
    return v;
}

// A graph of areas and the items between them.
struct AStarTestGraph {
    AStarTestArea* AddArea() {
        areas.push_back(std::make_unique<AStarTestArea>());
        return areas.back().get();
    }
    // An item into `to` crossed at (x, z), listed among the exits of `from`
    // (none for the start area, whose exits the search lists itself).
    AStarTestItem* AddItem(AStarTestArea* from, AStarTestArea* to, float x, float z,
                           float cost = 0.0f) {
        items.push_back(std::make_unique<AStarTestItem>());
        AStarTestItem* item = items.back().get();
        item->at = AStarTestPoint(x, z);
        item->into = to;
        item->cost = cost;
        item->index = int32_t(items.size()) - 1;
        if (from)
            from->exits.push_back(item);
        return item;
    }

    // A w x h grid of unit cells; the items are the borders between
    // neighbouring cells, crossed at their middles.
    void MakeGrid(int32_t w, int32_t h) {
        width = w;
        for (int32_t i = 0; i < w * h; ++i)
            AddArea();
        for (int32_t z = 0; z < h; ++z)
            for (int32_t x = 0; x < w; ++x) {
                AStarTestArea* a = Cell(x, z);
                if (x + 1 < w) {
                    AddItem(a, Cell(x + 1, z), float(x + 1), z + 0.5f);
                    AddItem(Cell(x + 1, z), a, float(x + 1), z + 0.5f);
                }
                if (z + 1 < h) {
                    AddItem(a, Cell(x, z + 1), x + 0.5f, float(z + 1));
                    AddItem(Cell(x, z + 1), a, x + 0.5f, float(z + 1));
                }
            }
    }
    AStarTestArea* Cell(int32_t x, int32_t z) { return areas[size_t(z * width + x)].get(); }

    std::vector<std::unique_ptr<AStarTestArea>> areas;
    std::vector<std::unique_ptr<AStarTestItem>> items;
    int32_t width = 0;
};

struct AStarTest : ::testing::Test {
    void SetUp() override {
        g_aiNavPool = &nav.pool;
        CMList<AStarItem*>::SetNodePool(&lists.pool);
        plat::os::setTestClock(true, 1000);
    }
    void TearDown() override {
        search.Destroy();
        EXPECT_TRUE(nav.AllReturned());
        EXPECT_TRUE(lists.AllReturned());
        plat::os::setTestClock(false);
        g_aStarTicksPerCrossing = 0;
        CMList<AStarItem*>::SetNodePool(nullptr);
        ConvexGraphResetForTests();
    }

    // Sizes the table for the graph, resets, and places the start in
    // `start` and the goal in `goal`.
    void Seed(AStarTestArea* start, VuVec startAt, AStarTestArea* goal, VuVec goalAt) {
        if (search.tableSize != int32_t(graph.items.size()) + 2)
            search.Resize(int32_t(graph.items.size()) + 2);
        search.Reset();
        search.startItem.SetPosition(startAt);
        search.startItem.area = AStarTestAreaId(start);
        search.goalItem.SetPosition(goalAt);
        search.goalItem.area = AStarTestAreaId(goal);
        for (AStarTestItem* exit : start->exits)
            search.startItem.neighbours.AddTail(exit);
    }
    void SeedCells(int32_t sx, int32_t sz, int32_t gx, int32_t gz) {
        Seed(graph.Cell(sx, sz), AStarTestPoint(sx + 0.5f, sz + 0.5f), graph.Cell(gx, gz),
             AStarTestPoint(gx + 0.5f, gz + 0.5f));
    }

    // Runs until the search ends; counts the calls that ran out of time.
    int32_t RunToEnd(int32_t* slices = nullptr) {
        int32_t result;
        int32_t continued = 0;
        while ((result = search.Run(0, 0.5f, 0)) == kAStarContinue)
            ++continued;
        if (slices)
            *slices = continued;
        return result;
    }

    // The path's items from the goal side back to the first after the start.
    std::vector<const AStarItem*> Path() const {
        std::vector<const AStarItem*> path;
        for (const AStarNode* n = search.FirstPathNode(); n && n->parent; n = n->parent)
            path.push_back(n->item);
        return path;
    }

    TestArenaPool nav{"AI navigation", 1 << 20};
    TestArenaPool lists{"list nodes"};
    AStarTestGraph graph;
    AStarSearch search;
};

TEST_F(AStarTest, SentinelsAnswerAsSentinels) {
    TempAStarItem s;
    EXPECT_EQ(s.position.x, 0.0f);
    EXPECT_EQ(s.position.w, 1.0f);
    EXPECT_EQ(s.GetIndex(), -1);
    EXPECT_EQ(s.GetArea(), nullptr);
    EXPECT_EQ(s.FirstNeighbour(), nullptr);
    EXPECT_EQ(s.NextNeighbour(nullptr), nullptr);
    EXPECT_FALSE(s.SharesArea(&s));
    EXPECT_EQ(s.GetCost(), 0.0f);
    EXPECT_TRUE(s.CanPass(0, 100.0f, 0));
    EXPECT_TRUE(s.CanTurn(0, 100.0f, nullptr));

    AStarTestItem a, b, unlisted;
    s.neighbours.AddTail(&a);
    s.neighbours.AddTail(&b);
    const struct {
        AStarItem* previous;
        AStarItem* next;
    } walk[] = {{nullptr, &a}, {&a, &b}, {&b, nullptr}, {&unlisted, nullptr}};
    EXPECT_EQ(s.FirstNeighbour(), &a);
    for (const auto& w : walk)
        EXPECT_EQ(s.NextNeighbour(w.previous), w.next);
    s.SetPosition(AStarTestPoint(3.0f, 4.0f));
    s.ComputeCrossing(AStarTestPoint(0, 0), AStarTestPoint(9, 9), 1.0f);  // stays put
    VuVec p;
    EXPECT_EQ(s.GetPosition(&p)->z, 4.0f);
}  // the sentinel gives its list nodes back (checked in TearDown)

TEST_F(AStarTest, SentinelWalkPassesARepeatedItemOnce) {
    // Following the values alone, [a, b, a] would go a, b, a, b, ... forever.
    TempAStarItem s;
    AStarTestItem a, b;
    for (AStarItem* item : {&a, &b, &a})
        s.neighbours.AddTail(item);
    std::vector<AStarItem*> seen;
    for (AStarItem* r = s.FirstNeighbour(); r && seen.size() < 10; r = s.NextNeighbour(r))
        seen.push_back(r);
    EXPECT_EQ(seen, (std::vector<AStarItem*>{&a, &b, &a}));
}

TEST_F(AStarTest, OpenListPopsSmallestTotalFirstAndEqualTotalsInOrder) {
    AStarNode nodes[6] = {};
    const float totals[6] = {5.0f, 2.0f, 5.0f, 9.0f, 2.0f, 5.0f};
    AStarNodeList list;
    list.Resize(6);
    for (int i = 0; i < 6; ++i) {
        nodes[i].cost = totals[i] - 1.0f;
        nodes[i].estimate = 1.0f;
        EXPECT_TRUE(list.InsertSorted(&nodes[i]));
    }
    AStarNode extra = {};
    EXPECT_FALSE(list.InsertSorted(&extra));  // full
    std::vector<int> order;
    while (AStarNode* n = list.Pop())
        order.push_back(int(n - nodes));
    EXPECT_EQ(order, (std::vector<int>{1, 4, 0, 2, 5, 3}));

    // Remove takes every occurrence and keeps the rest in order; the same
    // capacity keeps the slot array.
    AStarNode** slots = list.slots;
    list.Resize(6);
    EXPECT_EQ(list.slots, slots);
    for (AStarNode* n : {&nodes[0], &nodes[1], &nodes[0], &nodes[2], &nodes[0]})
        list.Append(n);
    list.Remove(&nodes[0]);
    ASSERT_EQ(list.top, 2);
    EXPECT_EQ(list.slots[0], &nodes[1]);
    EXPECT_EQ(list.slots[1], &nodes[2]);
    list.Free();
}

TEST_F(AStarTest, ResizeAndResetSeatTheSentinels) {
    EXPECT_EQ(search.Run(0, 0.5f, 0), kAStarNoPath);  // no table yet

    search.Resize(5);
    ASSERT_EQ(search.tableSize, 5);
    EXPECT_EQ(search.table[3], &search.startNode);
    EXPECT_EQ(search.table[4], &search.goalNode);
    EXPECT_EQ(search.startItem.GetIndex(), 3);
    EXPECT_EQ(search.goalItem.GetIndex(), 4);
    EXPECT_EQ(search.startNode.item, &search.startItem);
    EXPECT_EQ(search.goalNode.item, &search.goalItem);
    EXPECT_EQ(search.open.capacity, 5);
    EXPECT_EQ(search.closed.capacity, 5);

    // Reset clears the nodes in place and keeps owner and idle passes.
    int creature = 0;
    search.owner = &creature;
    search.idlePasses = 3;
    search.inProgress = 1;
    search.startNode.parent = &search.goalNode;
    search.goalNode.cost = 7.0f;
    search.open.Append(&search.goalNode);
    search.Reset();
    EXPECT_EQ(search.startNode.parent, nullptr);
    EXPECT_EQ(search.goalNode.cost, 0.0f);
    EXPECT_EQ(search.goalNode.item, &search.goalItem);
    EXPECT_EQ(search.open.top, 0);
    EXPECT_EQ(search.inProgress, 0);
    EXPECT_EQ(search.owner, &creature);
    EXPECT_EQ(search.idlePasses, 3);
    EXPECT_TRUE(search.IsFreeFor(&creature));
    EXPECT_FALSE(search.IsFreeFor(&search));

    // Too small a table for the sentinels leaves them unbound: no search.
    for (int32_t n : {0, 1}) {
        SCOPED_TRACE(n);
        search.Resize(n);
        EXPECT_EQ(search.startNode.item, nullptr);
        search.inProgress = 1;
        EXPECT_EQ(search.Run(0, 0.5f, 0), kAStarNoPath);
    }
    search.Resize(2);  // two slots: the sentinels alone, seated by Reset
    EXPECT_EQ(search.table[0], &search.startNode);
    EXPECT_EQ(search.Run(0, 0.5f, 0), kAStarNoPath);  // the start leads nowhere
}

TEST_F(AStarTest, OneEdgeReachesTheGoal) {
    AStarTestArea* a = graph.AddArea();
    AStarTestArea* b = graph.AddArea();
    AStarTestItem* edge = graph.AddItem(a, b, 1.0f, 0.0f, 0.5f);
    Seed(a, AStarTestPoint(0, 0), b, AStarTestPoint(3, 0));
    search.idlePasses = 4;

    EXPECT_EQ(search.Run(0, 0.5f, 0), kAStarFound);
    EXPECT_EQ(search.idlePasses, 0);
    EXPECT_EQ(search.inProgress, 0);
    EXPECT_EQ(Path(), (std::vector<const AStarItem*>{edge}));
    const AStarNode* node = search.table[edge->index];
    EXPECT_EQ(node->leadsToGoal, 1);
    EXPECT_EQ(node->parent, &search.startNode);
    EXPECT_EQ(search.startNode.parent, nullptr);
    EXPECT_FLOAT_EQ(node->cost, 1.5f);  // distance 1 + the edge's cost
    EXPECT_FLOAT_EQ(node->estimate, 2.0f);
    EXPECT_FLOAT_EQ(search.goalNode.cost, 3.5f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node) % 16, 0u);
}

TEST_F(AStarTest, PassAndTurnTests) {
    // s -> a -> b -> d -> goal, and a longer way s -> c -> goal.
    AStarTestArea* s = graph.AddArea();
    AStarTestArea* areaA = graph.AddArea();
    AStarTestArea* areaB = graph.AddArea();
    AStarTestArea* g = graph.AddArea();
    AStarTestItem* a = graph.AddItem(s, areaA, 1, 0);
    AStarTestItem* b = graph.AddItem(areaA, areaB, 2, 0);
    AStarTestItem* c = graph.AddItem(s, g, 2, 5);
    AStarTestItem* d = graph.AddItem(areaB, g, 3, 0);
    using Path = std::vector<const AStarItem*>;
    const struct {
        const char* what;
        AStarTestItem* changed;
        bool blocked, noTurns;
        Path path;
    } cases[] = {
        {"open", nullptr, false, false, {d, b, a}},
        {"no turn test from the start", a, false, true, {d, b, a}},
        {"turn refused", b, false, true, {c}},
        {"closed", a, true, false, {c}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (auto& item : graph.items)
            item->blocked = item->noTurns = false;
        if (k.changed) {
            k.changed->blocked = k.blocked;
            k.changed->noTurns = k.noTurns;
        }
        Seed(s, AStarTestPoint(0, 0), g, AStarTestPoint(4, 0));
        ASSERT_EQ(search.Run(0, 0.5f, 0), kAStarFound);
        EXPECT_EQ(this->Path(), k.path);
    }
}

TEST_F(AStarTest, EqualCostKeepsTheFirstParent) {
    AStarTestArea* s = graph.AddArea();
    AStarTestArea* areaA = graph.AddArea();
    AStarTestArea* areaB = graph.AddArea();
    AStarTestArea* g = graph.AddArea();
    AStarTestItem* a = graph.AddItem(s, areaA, 1, 1);
    AStarTestItem* b = graph.AddItem(s, areaB, 1, -1);
    AStarTestItem* x = graph.AddItem(areaA, g, 2, 0);
    areaB->exits.push_back(x);  // x also follows b, at the same cost
    Seed(s, AStarTestPoint(0, 0), g, AStarTestPoint(3, 0));
    ASSERT_EQ(search.Run(0, 0.5f, 0), kAStarFound);
    EXPECT_EQ(Path(), (std::vector<const AStarItem*>{x, a}));
    EXPECT_EQ(b->crossings, 1);
    EXPECT_EQ(x->crossings, 2);  // reached from both
}

TEST_F(AStarTest, CheaperWayToAnExpandedNodeReopensIt) {
    // x is expanded by way of a before a detour through n and m (m's cost is
    // negative) reaches it more cheaply; z, on the way to the goal, takes the
    // better cost while still open.
    AStarTestArea* s = graph.AddArea();
    AStarTestArea* areaA = graph.AddArea();
    AStarTestArea* areaN = graph.AddArea();
    AStarTestArea* areaM = graph.AddArea();
    AStarTestArea* areaX = graph.AddArea();
    AStarTestArea* g = graph.AddArea();
    AStarTestItem* a = graph.AddItem(s, areaA, 1, 0);
    AStarTestItem* n = graph.AddItem(s, areaN, 0, 3);
    AStarTestItem* m = graph.AddItem(areaN, areaM, 1, 1, -20.0f);
    AStarTestItem* x = graph.AddItem(areaA, areaX, 2, 0);
    areaM->exits.push_back(x);
    AStarTestItem* z = graph.AddItem(areaX, g, 5, 0, 50.0f);
    Seed(s, AStarTestPoint(0, 0), g, AStarTestPoint(10, 0));
    ASSERT_EQ(search.Run(0, 0.5f, 0), kAStarFound);
    EXPECT_EQ(Path(), (std::vector<const AStarItem*>{z, x, m, n}));
    (void)a;
    const AStarNode* xn = search.table[x->index];
    EXPECT_EQ(xn->closed, 1);
    EXPECT_EQ(std::count(search.closed.slots, search.closed.slots + search.closed.top, xn), 1);
    EXPECT_EQ(z->crossings, 2);
    EXPECT_NEAR(search.goalNode.cost, search.table[z->index]->cost + 5.0f, 1e-4f);
}

TEST_F(AStarTest, ExhaustedSearchEndsWithNoPath) {
    graph.MakeGrid(3, 1);
    for (auto& item : graph.items)
        if (item->at.x == 2.0f)
            item->blocked = true;  // the wall before the last cell
    SeedCells(0, 0, 2, 0);
    EXPECT_EQ(search.Run(0, 0.5f, 0), kAStarNoPath);
    EXPECT_EQ(search.inProgress, 0);

    // An open list emptied between calls ends the search too.
    search.inProgress = 1;
    EXPECT_EQ(search.Run(0, 0.5f, 0), kAStarNoPath);
    EXPECT_EQ(search.inProgress, 0);
}

TEST_F(AStarTest, StaleIndicesAreSkipped) {
    AStarTestArea* s = graph.AddArea();
    AStarTestArea* g = graph.AddArea();
    AStarTestItem* good = graph.AddItem(nullptr, g, 3, 3);
    AStarTestItem* far = graph.AddItem(nullptr, g, 9, 9);
    AStarTestItem* duplicate = graph.AddItem(nullptr, g, 1, 0);
    duplicate->index = good->index;  // listed first, it takes the shared slot
    const int32_t n = int32_t(graph.items.size()) + 2;
    // Items made after the numbering, closer to the start than any other.
    std::vector<std::unique_ptr<AStarTestItem>> stale;
    for (int32_t index : {-1, n - 2, n - 1, n, 1 << 30}) {
        stale.push_back(std::make_unique<AStarTestItem>());
        stale.back()->at = AStarTestPoint(0.5f, 0);
        stale.back()->into = g;
        stale.back()->index = index;
    }
    Seed(s, AStarTestPoint(0, 0), g, AStarTestPoint(2, 0));
    for (AStarTestItem* item : {duplicate, good})
        search.startItem.neighbours.AddTail(item);
    for (auto& item : stale)
        search.startItem.neighbours.AddTail(item.get());
    search.startItem.neighbours.AddTail(far);

    ASSERT_EQ(search.Run(0, 0.5f, 0), kAStarFound);
    EXPECT_EQ(Path(), (std::vector<const AStarItem*>{duplicate}));
    EXPECT_EQ(good->crossings, 0);
    EXPECT_EQ(far->crossings, 1);
    for (auto& item : stale)
        EXPECT_EQ(item->crossings, 0) << item->index;
}

TEST_F(AStarTest, NoNodeRecordEndsTheSearch) {
    graph.MakeGrid(4, 4);
    TestArenaPool tiny{"tiny", 64};  // room for two records
    const struct {
        const char* what;
        MemoryManager* pool;
    } cases[] = {{"no pool", nullptr}, {"no room", &tiny.pool}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        search.Resize(0);
        g_aiNavPool = c.pool;
        SeedCells(0, 0, 3, 3);
        EXPECT_EQ(search.Run(0, 0.5f, 0), kAStarNoPath);
        EXPECT_EQ(search.inProgress, 0);
    }
    search.Resize(0);
    EXPECT_TRUE(tiny.AllReturned());
}

// A maze on a 24 x 24 grid: every third column is a wall with one gap,
// alternately at the top and the bottom.
void AStarMaze(AStarTestGraph& graph) {
    graph.MakeGrid(24, 24);
    for (auto& item : graph.items) {
        const int32_t wall = int32_t(item->at.x);
        if (item->at.x == float(wall) && wall % 3 == 0) {
            const int32_t row = int32_t(item->at.z);
            item->blocked = row != ((wall / 3) % 2 ? 0 : 23);
        }
    }
}

TEST_F(AStarTest, SlicedSearchFindsTheUnslicedPath) {
    AStarMaze(graph);
    SeedCells(0, 0, 23, 12);
    int32_t slices = 0;
    ASSERT_EQ(RunToEnd(&slices), kAStarFound);
    EXPECT_EQ(slices, 0);  // the clock did not move
    const std::vector<const AStarItem*> whole = Path();
    ASSERT_GT(whole.size(), 40u);

    // Every crossing costs 0.1 ms: the first call gives up at its 20th
    // expansion, the first look at the clock.
    g_aStarTicksPerCrossing = 100000;
    SeedCells(0, 0, 23, 12);
    ASSERT_EQ(search.Run(0, 0.5f, 0), kAStarContinue);
    EXPECT_EQ(search.closed.top, 20);
    EXPECT_EQ(search.inProgress, 1);
    ASSERT_EQ(RunToEnd(&slices), kAStarFound);
    EXPECT_GT(slices, 3);
    EXPECT_EQ(Path(), whole);

    // A search without a way through also ends after its slices.
    for (auto& item : graph.items)
        if (item->at.x == 21.0f)
            item->blocked = true;
    SeedCells(0, 0, 23, 12);
    EXPECT_EQ(RunToEnd(&slices), kAStarNoPath);
    EXPECT_GT(slices, 3);
}

TEST_F(AStarTest, LaterSearchesTakeNoNewRecords) {
    AStarMaze(graph);
    // The first search finds no way into an area outside the maze: it
    // reaches every item that can be passed.
    AStarTestArea outside;
    Seed(graph.Cell(0, 0), AStarTestPoint(0.5f, 0.5f), &outside, AStarTestPoint(30, 30));
    ASSERT_EQ(RunToEnd(), kAStarNoPath);
    const uintptr_t used = nav.cursor;
    int32_t records = 0;
    for (int32_t i = 0; i < search.tableSize - 2; ++i)
        if (search.table[i]) {
            ++records;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(search.table[i]) % 16, 0u);
        }
    EXPECT_EQ(nav.cursor - nav.start, records * sizeof(AStarNode));

    const struct {
        int32_t sx, sz, gx, gz;
    } searches[] = {{0, 0, 23, 23}, {23, 23, 0, 0}, {5, 5, 6, 20}};
    for (const auto& s : searches) {
        SeedCells(s.sx, s.sz, s.gx, s.gz);
        EXPECT_EQ(RunToEnd(), kAStarFound);
        EXPECT_EQ(nav.cursor, used);
        EXPECT_EQ(nav.pool.freeListHead, nullptr);
    }

    // A new size gives every record back.
    search.Resize(search.tableSize);
    EXPECT_TRUE(nav.AllReturned());
}

// The search over the graph's own edges: four unit squares in a row.
struct AStarGraphTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        graph = new ConvexGraph;
        ASSERT_NE(graph, nullptr);
        manager.AddGraph(graph);
        for (int i = 0; i < 4; ++i)
            squares[i] = GraphSquare(graph, float(i), 0, 1);
        for (int i = 0; i + 1 < 4; ++i) {
            ASSERT_NE(squares[i]->LinkTo(squares[i + 1], 0), nullptr);
            ASSERT_NE(squares[i + 1]->LinkTo(squares[i], 0), nullptr);
        }
        manager.NumberEdges();
    }
    void TearDown() override {
        manager.RemoveGraph(graph);  // while the pools are still set
        GraphTest::TearDown();
    }

    void Seed(int from, int to) {
        AStarSearch& s = graph->search;
        s.Reset();
        VuVec c;
        s.startItem.SetPosition(*squares[from]->GetCentre(&c));
        s.startItem.area = squares[from];
        s.goalItem.SetPosition(*squares[to]->GetCentre(&c));
        s.goalItem.area = squares[to];
        for (ConvexEdge* e = squares[from]->edges.Head(); e; e = e->Next())
            s.startItem.neighbours.AddTail(e);
    }

    NavScene scene;
    AIManager& manager = scene.manager;
    ConvexGraph* graph = nullptr;
    ConvexNode* squares[4] = {};
};

TEST_F(AStarGraphTest, PathCrossesTheSharedBorders) {
    AStarSearch& s = graph->search;
    ASSERT_EQ(s.tableSize, graph->edgeCount + 2);
    Seed(0, 3);
    ASSERT_EQ(s.Run(0, 0.5f, 0), kAStarFound);
    std::vector<const AStarItem*> path;
    for (const AStarNode* n = s.FirstPathNode(); n && n->parent; n = n->parent)
        path.push_back(n->item);
    ASSERT_EQ(path, (std::vector<const AStarItem*>{squares[2]->FindEdgeTo(squares[3]),
                                                   squares[1]->FindEdgeTo(squares[2]),
                                                   squares[0]->FindEdgeTo(squares[1])}));
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_NEAR(path[i]->position.x, 3.0f - float(i), 1e-5f);
        EXPECT_NEAR(path[i]->position.z, 0.5f, 1e-5f);
    }
    EXPECT_NEAR(s.goalNode.cost, 3.0f, 1e-5f);

    // Run again without a reset: a new search over the same sentinels.
    ASSERT_EQ(s.Run(0, 0.5f, 0), kAStarFound);
    EXPECT_EQ(s.FirstPathNode()->item, path[0]);
    EXPECT_EQ(std::count(s.closed.slots, s.closed.slots + s.closed.top, &s.startNode), 1);

    // A blocked border leaves no way.
    squares[1]->FindEdgeTo(squares[2])->flags |= 0x40000000;
    Seed(0, 3);
    EXPECT_EQ(s.Run(0, 0.5f, 0), kAStarNoPath);
}

TEST_F(AStarGraphTest, LinkMadeAfterNumberingIsNoCandidate) {
    // A link in the start area, listed before the numbered edge 0 and
    // leading nowhere, must not take that edge's record.
    ConvexEdge* first = squares[0]->FindEdgeTo(squares[1]);
    ASSERT_EQ(first->GetIndex(), 0);
    ConvexLink* late = new ConvexLink(squares[0]);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetIndex(), -1);
    squares[0]->AttachEdge(first);  // to the tail, after the link
    Seed(0, 3);
    ASSERT_EQ(graph->search.Run(0, 0.5f, 0), kAStarFound);
    const AStarNode* n = graph->search.FirstPathNode();
    while (n && n->parent && n->parent->parent)
        n = n->parent;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->item, first);
}

TEST_F(AStarGraphTest, DeletingAHeldEdgeResetsTheSearch) {
    AStarSearch& s = graph->search;
    const struct {
        const char* what;
        bool run;
    } cases[] = {{"bound to a record", true}, {"listed by the start", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Seed(1, 3);
        if (k.run) {
            ASSERT_EQ(s.Run(0, 0.5f, 0), kAStarFound);
        }
        ConvexEdge* gone = squares[1]->FindEdgeTo(squares[2]);
        ASSERT_NE(gone, nullptr);
        s.inProgress = 1;
        squares[1]->DeleteEdge(gone);
        EXPECT_EQ(s.inProgress, 0);
        EXPECT_EQ(s.startItem.neighbours.GetCount(), 0);
        for (int32_t i = 0; i < s.tableSize - 2; ++i)
            EXPECT_TRUE(!s.table[i] || !s.table[i]->item) << i;
        EXPECT_EQ(s.Run(0, 0.5f, 0), kAStarNoPath);  // the caller seeds again
        ASSERT_NE(squares[1]->LinkTo(squares[2], 0), nullptr);
        manager.NumberEdges();
    }
    // Deleting an edge the search does not hold leaves it alone.
    Seed(0, 1);
    ASSERT_EQ(s.Run(0, 0.5f, 0), kAStarFound);
    squares[3]->DeleteEdgeTo(squares[2]);
    EXPECT_NE(s.FirstPathNode(), nullptr);
}

}  // namespace
