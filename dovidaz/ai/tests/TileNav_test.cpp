// The graph made from a tile map: rectangles and their nodes, plain edges
// and jump links between them, gap jumps across pits, the classifier and the
// bounds, the rebuild around it, and tile maps whose counts cannot be
// trusted. Every map is generated here and stands as a static body in a
// small physics world of the scene's AI manager.
#include "dovidaz/ai/TileNav.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIProperties.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/tests/edkit.h"
#include "physics/collision/tilemapgeom.h"
#include "physics/dynamics/tests/world_support.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The height of the flat tile (column, row).
using TileNavTestHeights = std::function<float(int32_t, int32_t)>;

// Classifier answers by tile: the tile whose centre is (x, z) = (1.5, 1.5).
int32_t TileNavTestMiddleIsThree(float& x, float& z) {
    return (std::fabs(x - 1.5f) < 0.01f && std::fabs(z - 1.5f) < 0.01f) ? 3 : 0;
}

// Tiles beyond x = 2 have no node; those beyond x = 3 are excluded.
int32_t TileNavTestByColumn(float& x, float&) { return x > 3.0f ? 4 : (x > 2.0f ? 2 : 7); }

}  // namespace

// The AI scene with a physics world.
struct TileNavTest : NavSceneTest {
    void SetUp() override {
        NavSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        AIProperties_Init();
        AIGraph_SetJumpLinkFlags(0x1);
        AIGraph_SetHighJumpLinkFlags(0x4, 1.24f);
        world = NewWorld();
        Manager().physicsWorld = world;
    }
    void TearDown() override {
        Manager().physicsWorld = nullptr;
        NavSceneTest::TearDown();
    }
    void ForgetGlobals() override {
        AIPlugsResetForTests();
        AIProperties_Init();
        TileNavResetForTests();
    }

    // A map of flat unit tiles whose tile (c, r) spans x c..c+1 and z r..r+1
    // (lifted by y), standing in the world.
    TileMapGeom* AddMap(int32_t columns, int32_t rows, const TileNavTestHeights& height,
                        float y = 0.0f) {
        auto* map = new TileMapGeom;
        map->Init(float(columns), float(rows), columns, rows);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                const float h = height(c, r);
                map->SetTile(c, r, PholmTile{{h, h, h, h}});
            }
        map->UpdateExtents();
        mapBody = Own(new RigidBody(nullptr, map));
        mapBody->SetMatrix(Pose(0.5f * float(columns), y, 0.5f * float(rows)));
        EXPECT_TRUE(world->AddEntity(mapBody));
        return map;
    }

    // Rebuilds and returns the one graph (null when there is none).
    ConvexGraph* Rebuild() {
        EXPECT_GE(Manager().RebuildNavMesh(), 0.0f);
        EXPECT_EQ(Manager().navMeshes.Count(), 0);
        return Manager().graphs.Head();
    }

    // The node whose outline holds the point (x, z) in the horizontal plane.
    static ConvexNode* NodeAt(ConvexGraph* graph, float x, float z) {
        for (ConvexNode* n = graph->FirstNode(); n; n = n->Next()) {
            VuVec lo, hi;
            n->GetBounds(&lo, &hi);
            if (x > lo.x && x < hi.x && z > lo.z && z < hi.z)
                return n;
        }
        return nullptr;
    }
    static std::vector<ConvexEdge*> Edges(ConvexNode* from, int32_t kind,
                                          const ConvexNode* to = nullptr) {
        std::vector<ConvexEdge*> out;
        for (ConvexEdge* e = from->edges.Head(); e; e = e->Next())
            if (e->kind == kind && (!to || e->destination == to))
                out.push_back(e);
        return out;
    }
    static int32_t EdgesInto(ConvexGraph* graph, const ConvexNode* to) {
        int32_t n = 0;
        for (ConvexNode* node = graph->FirstNode(); node; node = node->Next())
            for (ConvexEdge* e = node->edges.Head(); e; e = e->Next())
                n += e->destination == to;
        return n;
    }
    // Every plain edge has its owner on its inner side.
    static void ExpectOriented(ConvexGraph* graph) {
        for (ConvexNode* node = graph->FirstNode(); node; node = node->Next())
            for (ConvexEdge* e : Edges(node, kConvexEdgePlain)) {
                const VuVec min = e->minPoint, max = e->maxPoint;
                e->OrientToOwner();
                EXPECT_TRUE(NavPointNear(e->minPoint, min));
                EXPECT_TRUE(NavPointNear(e->maxPoint, max));
            }
    }

    PholmWorld* world = nullptr;
    RigidBody* mapBody = nullptr;  // the body of the last map
};

TEST_F(TileNavTest, FlatMapIsOneNodeOverItsOuterCorners) {
    AddMap(4, 3, [](int32_t, int32_t) { return 0.0f; });
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(Manager().graphs.Count(), 1);
    ASSERT_EQ(graph->NodeCount(), 1);
    ConvexNode* node = graph->FirstNode();
    ASSERT_EQ(node->vertexCount, 4);
    EXPECT_TRUE(NavPointNear(node->vertices[0], 0, 0, 0));
    EXPECT_TRUE(NavPointNear(node->vertices[1], 0, 0, 3));
    EXPECT_TRUE(NavPointNear(node->vertices[2], 4, 0, 3));
    EXPECT_TRUE(NavPointNear(node->vertices[3], 4, 0, 0));
    EXPECT_EQ(node->edges.Count(), 0);
    EXPECT_FALSE(node->IsRuntime());
}

TEST_F(TileNavTest, SmallStepIsWalkedBothWays) {
    g_AIProperties.maxStepUpHeight = 0.5f;
    AddMap(4, 3, [](int32_t c, int32_t) { return c < 2 ? 0.0f : 0.2f; });
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->NodeCount(), 2);
    ConvexNode* low = NodeAt(graph, 1, 1.5f);
    ConvexNode* high = NodeAt(graph, 3, 1.5f);
    ASSERT_TRUE(low && high);
    EXPECT_NEAR(low->vertices[0].y, 0.0f, 1e-6f);
    EXPECT_NEAR(high->vertices[0].y, 0.2f, 1e-6f);
    // One edge each way along the whole shared border x = 2, z 0..3.
    const std::vector<ConvexEdge*> up = Edges(low, kConvexEdgePlain, high);
    const std::vector<ConvexEdge*> down = Edges(high, kConvexEdgePlain, low);
    ASSERT_EQ(up.size(), 1u);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_TRUE(NavPointNear(up[0]->minPoint, 2, 0, 0));
    EXPECT_TRUE(NavPointNear(up[0]->maxPoint, 2, 0, 3));
    EXPECT_TRUE(NavPointNear(down[0]->minPoint, 2, 0.2f, 3));
    EXPECT_TRUE(NavPointNear(down[0]->maxPoint, 2, 0.2f, 0));
    EXPECT_EQ(low->edges.Count(), 1);
    EXPECT_EQ(high->edges.Count(), 1);
    ExpectOriented(graph);
}

TEST_F(TileNavTest, HighStepIsJumpedUpTileByTileAndWalkedDown) {
    g_AIProperties.maxStepUpHeight = 0.5f;
    g_AIProperties.maxJumpUpHeight = 1.5f;
    AddMap(4, 3, [](int32_t c, int32_t) { return c < 2 ? 0.0f : 1.0f; });
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    ConvexNode* low = NodeAt(graph, 1, 1.5f);
    ConvexNode* high = NodeAt(graph, 3, 1.5f);
    ASSERT_TRUE(low && high);
    EXPECT_TRUE(Edges(low, kConvexEdgePlain).empty());
    const std::vector<ConvexEdge*> links = Edges(low, kConvexEdgeLink, high);
    ASSERT_EQ(links.size(), 3u);
    for (int32_t row = 0; row < 3; ++row) {
        auto* link = static_cast<ConvexLink*>(links[size_t(row)]);
        SCOPED_TRACE(row);
        EXPECT_TRUE(NavPointNear(link->minPoint, 1.5f, 0.0f, float(row) + 0.5f));
        EXPECT_TRUE(NavPointNear(link->maxPoint, 2.5f, 1.0f, float(row) + 0.5f));
        EXPECT_EQ(link->flags, 0x1u);
        EXPECT_EQ(link->rootRadius, 0.1f);
        EXPECT_EQ(link->destRadius, 0.1f);
        EXPECT_EQ(link->cost, 0.0f);
        EXPECT_FALSE(link->IsRuntime());  // kept by the finalising pass
    }
    EXPECT_EQ(Edges(high, kConvexEdgePlain, low).size(), 1u);
    EXPECT_TRUE(Edges(high, kConvexEdgeLink).empty());
    ExpectOriented(graph);
}

// A link across a grouper that refuses run-time links is simply missing.
TEST_F(TileNavTest, RefusedLinkIsMissing) {
    g_AIProperties.maxStepUpHeight = 0.5f;
    g_AIProperties.maxJumpUpHeight = 1.5f;
    ObjectCreateArgs args{1, 0};
    auto* grouper = new Grouper(&args);
    grouper->matrix.Set(0.4f, 0, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0.4f, 0, 2, 0.5f, 0.5f, 1);
    grouper->rules = kGrouperRuleRefuseLinks;
    Manager().groupers.InsertAfter(grouper, nullptr);
    AddMap(4, 3, [](int32_t c, int32_t) { return c < 2 ? 0.0f : 1.0f; });
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    ConvexNode* low = NodeAt(graph, 1, 1.5f);
    ConvexNode* high = NodeAt(graph, 3, 1.5f);
    ASSERT_TRUE(low && high);
    const std::vector<ConvexEdge*> links = Edges(low, kConvexEdgeLink, high);
    ASSERT_EQ(links.size(), 2u);  // rows 1 and 2
    EXPECT_EQ(links[0]->minPoint.z, 1.5f);
    EXPECT_EQ(Edges(high, kConvexEdgePlain, low).size(), 1u);
}

// Rises between the jump height (0.4) and the high-jump height (1.24) take
// the high-jump flags; -1 there gives no link, nor does a rise above 1.24.
TEST_F(TileNavTest, HighJumpFlagsAndHeights) {
    const struct {
        float rise;
        uint32_t highFlags;
        uint32_t want;  // flags of each link; 0 none made
    } cases[] = {
        {0.3f, 0x4, 0x1},
        {1.0f, 0x4, 0x4},
        {1.0f, 0xFFFFFFFFu, 0},
        {2.0f, 0x4, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.rise);
        SCOPED_TRACE(k.highFlags);
        AIGraph_SetHighJumpLinkFlags(k.highFlags, 1.24f);
        AddMap(2, 2, [&k](int32_t c, int32_t) { return c ? k.rise : 0.0f; });
        ConvexGraph* graph = Rebuild();
        ASSERT_NE(graph, nullptr);
        ConvexNode* low = NodeAt(graph, 0.5f, 1);
        ConvexNode* high = NodeAt(graph, 1.5f, 1);
        ASSERT_TRUE(low && high);
        const std::vector<ConvexEdge*> links = Edges(low, kConvexEdgeLink);
        EXPECT_EQ(links.size(), k.want ? 2u : 0u);
        for (ConvexEdge* e : links)
            EXPECT_EQ(e->flags, k.want);
        EXPECT_TRUE(Edges(low, kConvexEdgePlain).empty());
        world->RemoveEntity(mapBody);
    }
}

TEST_F(TileNavTest, ClassThreeTileIsOnlyLedInto) {
    AIHost_SetGroundQuery(TileNavTestMiddleIsThree);
    AddMap(3, 3, [](int32_t, int32_t) { return 0.0f; });
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    // The middle tile, then the ring around it in four rectangles.
    EXPECT_EQ(graph->NodeCount(), 5);
    ConvexNode* middle = graph->FirstNode();
    ASSERT_TRUE(NodeAt(graph, 1.5f, 1.5f) == middle);
    EXPECT_TRUE(NavPointNear(middle->vertices[0], 1, 0, 1));
    EXPECT_TRUE(NavPointNear(middle->vertices[2], 2, 0, 2));
    EXPECT_EQ(middle->edges.Count(), 0);
    EXPECT_EQ(EdgesInto(graph, middle), 4);
    ExpectOriented(graph);
}

TEST_F(TileNavTest, ClassifierAndBoundsLeaveTilesOut) {
    AIHost_SetGroundQuery(TileNavTestByColumn);
    NavMesh_SetBounds(-10.0f, 1.0f, 10.0f, 10.0f);  // row 0 outside
    AddMap(5, 2, [](int32_t, int32_t) { return 0.0f; });
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    // Columns 0 and 1 of row 1 (classified 7: walkable); column 2 has no
    // node, columns 3 and 4 and row 0 are excluded.
    ASSERT_EQ(graph->NodeCount(), 1);
    EXPECT_TRUE(NavPointNear(graph->FirstNode()->vertices[0], 0, 0, 1));
    EXPECT_TRUE(NavPointNear(graph->FirstNode()->vertices[2], 2, 0, 2));
}

TEST_F(TileNavTest, PitOneTileWideIsJumpedBothWays) {
    AddMap(5, 2, [](int32_t c, int32_t) { return c == 2 ? 0.0f : 1.0f; });
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->NodeCount(), 3);
    ConvexNode* left = NodeAt(graph, 1, 1);
    ConvexNode* pit = NodeAt(graph, 2.5f, 1);
    ConvexNode* right = NodeAt(graph, 4, 1);
    ASSERT_TRUE(left && pit && right);
    const std::vector<ConvexEdge*> across = Edges(left, kConvexEdgeLink, right);
    const std::vector<ConvexEdge*> back = Edges(right, kConvexEdgeLink, left);
    ASSERT_EQ(across.size(), 2u);
    ASSERT_EQ(back.size(), 2u);
    for (int32_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const float z = float(row) + 0.5f;
        EXPECT_TRUE(NavPointNear(across[size_t(row)]->minPoint, 1.5f, 1, z));
        EXPECT_TRUE(NavPointNear(across[size_t(row)]->maxPoint, 3.5f, 1, z));
        EXPECT_TRUE(NavPointNear(back[size_t(row)]->minPoint, 3.5f, 1, z));
        EXPECT_TRUE(NavPointNear(back[size_t(row)]->maxPoint, 1.5f, 1, z));
        EXPECT_EQ(across[size_t(row)]->flags, 0x1u);
    }
    // Down into the pit is a walk; up out of it (1.0) neither a step, a jump
    // (0.4) nor a high jump (1.24 with flags 0x4): that is a link of 0x4.
    EXPECT_EQ(Edges(left, kConvexEdgePlain, pit).size(), 1u);
    EXPECT_EQ(Edges(pit, kConvexEdgeLink, left).size(), 2u);
    EXPECT_EQ(Edges(pit, kConvexEdgePlain).size(), 0u);
}

// Jump flags of -1 mean no jump links, across a pit as along a side.
TEST_F(TileNavTest, JumpFlagsOfMinusOneGiveNoGapJump) {
    AIGraph_SetJumpLinkFlags(0xFFFFFFFFu);
    AddMap(5, 2, [](int32_t c, int32_t) { return c == 2 ? 0.0f : 1.0f; });
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    ConvexNode* left = NodeAt(graph, 1, 1);
    ConvexNode* right = NodeAt(graph, 4, 1);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(Edges(left, kConvexEdgeLink).empty());
    EXPECT_TRUE(Edges(right, kConvexEdgeLink).empty());
}

// A tile whose heights are not numbers does not join its neighbours'
// rectangle and gets no node; nothing leads into it.
TEST_F(TileNavTest, TileWithoutNumbersStaysApart) {
    AddMap(3, 1, [](int32_t c, int32_t) { return c == 1 ? std::nanf("") : 0.0f; });
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    ConvexNode* left = NodeAt(graph, 0.5f, 0.5f);
    ConvexNode* right = NodeAt(graph, 2.5f, 0.5f);
    ASSERT_TRUE(left && right);
    EXPECT_NE(left, right);
    EXPECT_EQ(graph->NodeCount(), 2);
    EXPECT_TRUE(left->edges.Count() == 0 && right->edges.Count() == 0);
}

// A pit wider than a jump, and one whose far side is too high, get no gap
// jump; a far side one tile further out (inside the second window) does.
TEST_F(TileNavTest, GapJumpWindows) {
    const struct {
        const char* what;
        std::vector<float> columns;  // heights along x
        size_t links;                // from the first ledge to the last
    } cases[] = {
        {"pit of two, landing level", {1, 0, 0, 1}, 2},
        {"pit of two, landing 0.4 up (above 0.362)", {1, 0, 0, 1.4f}, 0},
        {"pit of four", {1, 0, 0, 0, 0, 1}, 0},
        {"landing 0.5 up", {1, 0, 1.5f}, 0},
        {"landing 0.15 down", {1, 0, 0.85f}, 2},
        {"landing 0.25 down, then the map ends", {1, 0, 0.75f}, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const int32_t n = int32_t(k.columns.size());
        AddMap(n, 2, [&k](int32_t c, int32_t) { return k.columns[size_t(c)]; });
        ConvexGraph* graph = Rebuild();
        ASSERT_NE(graph, nullptr);
        ConvexNode* first = NodeAt(graph, 0.5f, 1);
        ConvexNode* last = NodeAt(graph, float(n) - 0.5f, 1);
        ASSERT_TRUE(first && last);
        EXPECT_EQ(Edges(first, kConvexEdgeLink, last).size(), k.links);
        world->RemoveEntity(mapBody);
    }
}

TEST_F(TileNavTest, NodesSitOnTheWorldGroundOfALiftedMap) {
    AddMap(
        2, 2, [](int32_t, int32_t) { return 0.5f; }, 3.0f);
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->NodeCount(), 1);
    EXPECT_NEAR(graph->FirstNode()->vertices[0].y, 3.5f, 1e-5f);
    VuVec at = GraphPoint(1, 4, 1);
    EXPECT_EQ(Manager().FindNodeBelowDefault(at), graph->FirstNode());
}

TEST_F(TileNavTest, RebuildReplacesGraphsAndRestoresTheMergeCosine) {
    AddMap(2, 2, [](int32_t, int32_t) { return 0.0f; });
    g_AIProperties.polyMergeNormalCos = 0.5f;
    ConvexGraph* old = Manager().NewGraph();
    ASSERT_NE(old, nullptr);
    ASSERT_NE(Manager().NewNavMesh(), nullptr);
    recorder.heard.clear();
    ConvexGraph* graph = Rebuild();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(Manager().graphs.Count(), 1);
    EXPECT_EQ(graph->NodeCount(), 1);
    EXPECT_EQ(NavMesh::GetCurrent(), nullptr);
    EXPECT_EQ(g_AIProperties.polyMergeNormalCos, 0.5f);
    // Old graph and nav mesh deleted, the new nav mesh made and deleted, the
    // new graph made.
    EXPECT_EQ(recorder.Count(kFrameworkEventObjectDeleted), 3);
    EXPECT_EQ(recorder.Count(kFrameworkEventObjectCreated), 2);
}

TEST_F(TileNavTest, NothingIsBuiltWithoutAUsableTileMap) {
    const struct {
        const char* what;
        int32_t columns;  // written over the map's count; 0 keeps it
        bool world;
        bool map;
    } cases[] = {
        {"no world", 0, false, false},
        {"no tile map", 0, true, false},
        {"more columns than tiles", 40, true, true},
        {"no columns", -1, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Manager().physicsWorld = k.world ? NewWorld() : nullptr;
        world = Manager().physicsWorld;
        if (k.world) {
            ASSERT_TRUE(world->AddEntity(StaticBox({1, 1, 1, 0}, Pose(0, -1, 0))));
        }
        TileMapGeom* map = k.map ? AddMap(3, 3, [](int32_t, int32_t) { return 0.0f; }) : nullptr;
        if (map && k.columns)
            map->columns = int16_t(k.columns > 0 ? k.columns : 0);
        ASSERT_NE(Manager().NewGraph(), nullptr);
        EXPECT_EQ(Rebuild(), nullptr);  // the old graph went all the same
        if (map)
            map->columns = 3;  // the shape frees its own tiles
    }
}

// The build record keeps two tiles in a byte apart, whatever the order in
// which their masks are written, and gives all its blocks back.
TEST(TileNavRecord, EdgeMasksShareBytesByHalves) {
    TestArenaPool pool{"tile record", 1 << 16};
    MemoryManager* saved = g_aiNavPool;
    g_aiNavPool = &pool.pool;
    {
        NavMeshBuilder b;
        ASSERT_TRUE(b.Init(3, 3));  // 9 tiles in 5 bytes
        EXPECT_EQ(b.maskBytes, 5);
        const uint8_t masks[9] = {0x1, 0x2, 0x4, 0x8, 0xF, 0x3, 0xC, 0x5, 0xA};
        // Column by column, as the build writes them, then over again in
        // reverse index order with other masks.
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t r = 0; r < 3; ++r)
                b.SetEdgeMask(c + r * 3, masks[c + r * 3]);
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_EQ(b.GetEdgeMask(i), masks[i]) << i;
        EXPECT_EQ(b.grid.sides[0], 0x21);
        EXPECT_EQ(b.grid.sides[4], 0x0A);  // the last tile alone, in the low half
        for (int32_t i = 8; i >= 0; --i)
            b.SetEdgeMask(i, uint8_t(masks[8 - i] | 0xF0));  // high bits ignored
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_EQ(b.GetEdgeMask(i), masks[8 - i]) << i;
        b.SetEdgeMask(9, 0xF);  // outside: nothing
        b.SetEdgeMask(-1, 0xF);
        EXPECT_EQ(b.GetEdgeMask(9), 0);
        EXPECT_EQ(b.grid.sides[4] >> 4, 0);
        for (int32_t i = 0; i < 200; ++i)  // grows its rectangle list
            ASSERT_TRUE(b.AddRect({nullptr, int16_t(i % 3), 0, 1, 1}));
        EXPECT_EQ(b.FindRect(2, 0), &b.rects[197]);
        EXPECT_EQ(b.FindRect(0, 1), nullptr);
        EXPECT_EQ(b.FindRect(3, 0), nullptr);
        b.Free();
        EXPECT_TRUE(pool.AllReturned());
        EXPECT_FALSE(b.Init(0, 3));
        EXPECT_FALSE(b.Init(32767, 32767));  // 4 GB of classes: refused, not cut
    }
    g_aiNavPool = saved;
}
