// Walkers, thrown critters, walk triangles, dome meshes and their debug lines.
#include "game/creatures/tests/critter_fixture.h"

#include "davade/qomath/qomtx.h"

#include <cmath>

namespace {

// Two triangles making the unit square on the ground, sharing the
// diagonal: triangle 0 (0,0,0) (1,0,0) (0,0,1) and triangle 1 (1,0,1)
// (0,0,1) (1,0,0), each across its edge 1 from the other. Triangle 0 is of
// kind 5, triangle 1 of kind 9.
struct WalkSquare {
    // Each row gives the corners, the neighbour across each edge (-1 for none), the edge entered
    // on that neighbour, and an index into kinds. The entry edge 0 beside a neighbour of -1 is not
    // used.
    CritterWalkTriangleDesc desc[2] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {-1, 1, -1}, {0, 1, 0}, 0},
        {{{1, 0, 1}, {0, 0, 1}, {1, 0, 0}}, {-1, 0, -1}, {0, 1, 0}, 1},
    };
    int32_t kinds[2] = {5, 9};
    CritterTriangle tris[2];
    CritterMesh mesh;

    // The build links triangles by pointers into this object's own tris, so a copied WalkSquare
    // would still point at the original. Construct a new one instead of copying.
    WalkSquare() { EXPECT_TRUE(CritterMeshBuild(&mesh, tris, desc, 2, kinds, 2)); }
};

class CritterWalk : public CritterTest {
protected:
    // WalkerMatrix and WalkerLaunch take this table, so it is filled before the body of each test
    // runs.
    void SetUp() override { BuildHeadingTable(table); }
    VuVec table[kHeadingTableSize];
    WalkSquare square;
};

// ---- Walk meshes ------------------------------------------------------------

TEST_F(CritterWalk, MeshesFromTheLevelDataAreChecked) {
    const CritterTriangle& t0 = square.tris[0];
    EXPECT_EQ(t0.neighbours[1], &square.tris[1]);
    EXPECT_EQ(t0.neighbours[0], nullptr);
    EXPECT_EQ(t0.entryEdges[1], 1);
    // The description says 0 here, but edge 0 has no neighbour, so the build stores -1.
    EXPECT_EQ(t0.entryEdges[0], -1);
    EXPECT_EQ(TriangleKind(&square.tris[1]), 9);
    EXPECT_EQ(TriangleKind(nullptr), -1);
    EXPECT_TRUE(TriangleIsBorder(&t0));
    EXPECT_EQ(TriangleNeighbour(&t0, 1), &square.tris[1]);
    // Edge numbers outside 0 to 2 get the same answer as an edge with nothing across it: null
    // here, -1 for the entry edge below.
    EXPECT_EQ(TriangleNeighbour(&t0, 3), nullptr);
    EXPECT_EQ(TriangleEntryEdge(&t0, 1), 1);
    EXPECT_EQ(TriangleEntryEdge(&t0, -1), -1);
    // Triangle 1's frame is triangle 0's turned half about y.
    EXPECT_NEAR(square.tris[1].rot.m[0][0], -1.0f, 1e-6f);
    EXPECT_NEAR(square.tris[1].rot.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(square.tris[1].rot.m[2][2], -1.0f, 1e-6f);

    // field picks what is spoiled: 0 sets neighbours[0], 1 sets entryEdges[1] and 2 sets
    // kindIndex. Each row breaks one value of an otherwise good square.
    struct Fault {
        int triangle, field, value;
    };
    const Fault faults[] = {
        {0, 0, 2}, {0, 0, -2}, {0, 0, 0},  // neighbours: off the mesh, below -1, itself
        {1, 1, 3}, {1, 1, -1},             // entry edges of a set neighbour
        {1, 2, 2}, {1, 2, -1},             // kind indices
    };
    for (const Fault& f : faults) {
        // A new square for each row keeps faults from adding up. Its constructor has already built
        // the mesh once, so the count of 0 below has to come from the failed second build.
        WalkSquare w;
        CritterWalkTriangleDesc& d = w.desc[f.triangle];
        if (f.field == 0)
            d.neighbours[0] = f.value;
        else if (f.field == 1)
            d.entryEdges[1] = f.value;
        else
            d.kindIndex = f.value;
        EXPECT_FALSE(CritterMeshBuild(&w.mesh, w.tris, w.desc, 2, w.kinds, 2))
            << f.triangle << " " << f.field << " " << f.value;
        EXPECT_EQ(w.mesh.triangleCount, 0);
    }
    CritterMesh m;
    // No triangles, no kind table and an empty kind table are refused too.
    EXPECT_FALSE(CritterMeshBuild(&m, square.tris, square.desc, 0, square.kinds, 2));
    EXPECT_FALSE(CritterMeshBuild(&m, square.tris, square.desc, 2, nullptr, 2));
    EXPECT_FALSE(CritterMeshBuild(&m, square.tris, square.desc, 2, square.kinds, 0));
}

TEST_F(CritterWalk, EdgesMidpointsAndBarycentrics) {
    QoVec mid;
    // Edge e runs from corner e to the next one, so edge 1 joins (1,0,0) and (0,0,1), and edge 2
    // joins (0,0,1) back to (0,0,0).
    TriangleEdgeMidpoint(&square.tris[0], 1, &mid);
    EXPECT_NEAR(mid.x, 0.5f, 1e-6f);
    EXPECT_NEAR(mid.z, 0.5f, 1e-6f);
    TriangleEdgeMidpoint(&square.tris[0], 2, &mid);
    EXPECT_NEAR(mid.x, 0.0f, 1e-6f);
    EXPECT_NEAR(mid.z, 0.5f, 1e-6f);

    // u weighs corner 1 and v corner 2. A fraction t along the edge gives (t, 0) on edge 0, (1 -
    // t, t) on edge 1 and (0, 1 - t) on edge 2, so t = 0.25 on edge 1 is (0.75, 0.25). Edge 3 does
    // not exist and must leave the 9.0 already in both.
    const struct {
        int e;
        float u, v, select;
    } cases[] = {{0, 0.25f, 0.0f, 0.3f},
                 {1, 0.75f, 0.25f, 0.7f},
                 {2, 0.0f, 0.75f, 0.3f},
                 {3, 9.0f, 9.0f, 0.3f}};
    for (const auto& k : cases) {
        float u = 9.0f, v = 9.0f;
        EdgeToBarycentric(k.e, 0.25f, &u, &v);
        EXPECT_EQ(u, k.u) << k.e;
        EXPECT_EQ(v, k.v) << k.e;
        EXPECT_NEAR(EdgeSelect(k.e, 0.3f, 0.7f), k.select, 1e-6f) << k.e;
    }
}

// A strip of four triangles, each across edge 2 from the one before it;
// only the last is of kind 9.
struct WalkStrip {
    CritterWalkTriangleDesc desc[4];
    int32_t kinds[2] = {5, 9};
    CritterTriangle tris[4];
    CritterMesh mesh;
    // The links come from the table alone, not from the shapes: edge 2 leads to the next triangle
    // and edge 0 back to the previous one. Kind 9 on triangle 3 is therefore three crossings from
    // triangle 0.
    WalkStrip() {
        for (int i = 0; i < 4; ++i) {
            const float x = float(i);
            desc[i] = {{{x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1}},
                       {-1, -1, i + 1 < 4 ? i + 1 : -1},
                       {0, 0, 2},
                       i == 3 ? 1 : 0};
            if (i > 0)
                desc[i].neighbours[0] = i - 1;
        }
        EXPECT_TRUE(CritterMeshBuild(&mesh, tris, desc, 4, kinds, 2));
    }
};

TEST_F(CritterWalk, FindKindSetsTheLureEdgeOfTheNearest) {
    // best comes back as the depth left when the kind is found, so a larger number is a nearer
    // find. From triangle 0 the find costs two levels beyond the first: depth 3 leaves 1, and 100,
    // held to 16, leaves 14. The lure edge is stored as edge + 1, with 0 for none.
    const struct {
        int from, depth, best, lure;
    } cases[] = {
        {2, 1, 1, 3},     // a neighbour: lure edge 2 + 1
        {0, 3, 1, 3},     // three deep: the first edge taken from triangle 0
        {0, 1, -1, 0},    // not deep enough
        {0, 100, 14, 3},  // depths are held to 16
    };
    for (const auto& k : cases) {
        // The search writes lureEdge into the triangle it starts from, so each row needs an
        // unmarked strip.
        WalkStrip s;
        int best = -1;
        TriangleFindKind(&s.tris[k.from], &s.tris[k.from], -1, 9, k.depth, &best);
        EXPECT_EQ(best, k.best) << k.from << " " << k.depth;
        EXPECT_EQ(s.tris[k.from].lureEdge, k.lure) << k.from << " " << k.depth;
    }
    // Nothing is searched below the best depth already found.
    WalkStrip s;
    // From triangle 2 a depth of 3 could score at most 3, which does not beat 5, so the lure edge
    // stays unset.
    int best = 5;
    TriangleFindKind(&s.tris[2], &s.tris[2], -1, 9, 3, &best);
    EXPECT_EQ(s.tris[2].lureEdge, 0);
}

// ---- Walkers ----------------------------------------------------------------

CritterWalker WalkWalker(const CritterTriangle* t) {
    CritterWalker w{};
    w.tri = t;
    // Far longer than the ticks used here, so the timer runs out only in tests that shorten it.
    w.timer = 100.0f;
    return w;
}

TEST_F(CritterWalk, TicksTurnByAtMostTheStep) {
    const float dt = 30.0f / 65536.0f;  // a step of 30
    // The difference is taken in 16 bits. From 0x7FF0 to -0x7FF0 it is -65504, which wraps to +32;
    // the step holds it to 30, and 32752 + 30 = 32782 wraps to -32754, or -0x7FF2.
    const struct {
        int heading, target, after;
    } cases[] = {
        {0, 100, 30},
        {0, -100, -30},
        {0, 20, 20},
        {0x7FF0, -0x7FF0, -0x7FF2},  // the short way wraps past a half turn
        {-0x7FF0, 0x7FF0, 0x7FF2},
    };
    for (const auto& k : cases) {
        CritterWalker w = WalkWalker(&square.tris[0]);
        w.heading = int16_t(k.heading);
        w.targetHeading = int16_t(k.target);
        WalkerTick(&w, dt);
        EXPECT_EQ(w.heading, k.after) << k.heading << " " << k.target;
        EXPECT_EQ(w.turns, 0);
    }
}

TEST_F(CritterWalk, WhenTheTimerRunsOutTheModeDecides) {
    enum Outcome { kTurn, kRest };
    // turns is the count before the tick. In mode 0 a walking critter rests by chance alone. In
    // mode 1 it keeps turning at 5 even with a chance of 1, rests by chance at 40, and rests at 60
    // even with a chance of 0. The held rows turn whatever the chance.
    const struct {
        int mode, turns, state;
        float rest;
        Outcome outcome;
    } cases[] = {
        {0, 0, kWalkerWalking, 1.0f, kRest},  {0, 0, kWalkerHeld, 1.0f, kTurn},
        {0, 0, kWalkerWalking, 0.0f, kTurn},  {1, 5, kWalkerWalking, 1.0f, kTurn},
        {1, 40, kWalkerWalking, 1.0f, kRest}, {1, 40, kWalkerWalking, 0.0f, kTurn},
        {1, 59, kWalkerWalking, 0.0f, kTurn}, {1, 60, kWalkerWalking, 0.0f, kRest},
        {1, 100, kWalkerHeld, 1.0f, kTurn},   {2, 254, kWalkerWalking, 0.0f, kRest},
    };
    for (const auto& k : cases) {
        SwarmBehaviourMode = k.mode;
        SwarmWalkerRestChance = k.rest;
        CritterWalker w = WalkWalker(&square.tris[0]);
        // Shorter than the 0.02 tick below, so the timer runs out in exactly one call.
        w.timer = 0.01f;
        w.turns = uint8_t(k.turns);
        w.state = uint8_t(k.state);
        WalkerTick(&w, 0.02f);
        EXPECT_EQ(w.turns, k.turns + 1) << k.mode << " " << k.turns;
        if (k.outcome == kRest) {
            EXPECT_EQ(w.state, kWalkerResting) << k.mode << " " << k.turns;
        } else {
            EXPECT_EQ(w.state, k.state) << k.mode << " " << k.turns;
            // A turning walker gets a new timer of a random 0 to 1 times 0.5 plus 0.25, hence the
            // range from 0.25 to just under 0.75.
            EXPECT_GE(w.timer, 0.25f);
            EXPECT_LT(w.timer, 0.75f);
        }
    }
    CritterWalker w = WalkWalker(&square.tris[0]);
    w.timer = 0.0f;
    // The count is a byte: one more would wrap it to 0 and put the walker back under its turn
    // limit.
    w.turns = 255;
    WalkerTick(&w, 0.0f);
    EXPECT_EQ(w.turns, 255) << "the count stops at 255";
}

TEST_F(CritterWalk, HeadingsGoDownhillOrAnywhere) {
    // A triangle falling along x: its downhill heading from its frame.
    CritterWalkTriangleDesc d = {{{0, 0, 0}, {1, -1, 0}, {0, 0, 1}}, {-1, -1, -1}, {0, 0, 0}, 0};
    CritterTriangle slope;
    CritterMesh mesh;
    ASSERT_TRUE(CritterMeshBuild(&mesh, &slope, &d, 1, square.kinds, 2));
    // The frame's x axis falls at 45 degrees and its z axis is level, so this is the angle of
    // (0.707, 0), a quarter turn or 0x4000.
    const int downhill = QoATan2Ang(-slope.rot.m[0][1], -slope.rot.m[2][1]);
    EXPECT_NEAR(downhill, 0x4000, 2);

    SwarmDownhillChance = 1.0f;
    CritterWalker w = WalkWalker(&slope);
    WalkerChooseHeading(&w);
    EXPECT_EQ(w.targetHeading, int16_t(downhill));

    // Random instead: with a lure, at the turn limit, or when the draw fails.
    const struct {
        int lure, turns;
        float chance;
        int draws;  // before the heading's
    } cases[] = {{1, 0, 1.0f, 1}, {0, 10, 1.0f, 1}, {0, 0, 0.0f, 2}};
    for (const auto& k : cases) {
        slope.lureEdge = uint8_t(k.lure);
        SwarmDownhillChance = k.chance;
        w.turns = uint8_t(k.turns);
        // The expected values repeat the walker's draws from the same seed, so they must be taken
        // in the same order: timer, chance if drawn, heading. Adding or moving a draw in
        // WalkerChooseHeading breaks this test.
        QoRandSetSeed(99);
        const float timer = QoRandFloat() * 0.5f + 0.25f;
        if (k.draws == 2)
            QoRandFloat();
        // The top 16 bits read as signed cover the full circle of headings.
        const int16_t expected = int16_t(uint16_t(QoRand() >> 16));
        QoRandSetSeed(99);
        WalkerChooseHeading(&w);
        EXPECT_EQ(w.timer, timer);
        EXPECT_EQ(w.targetHeading, expected) << k.lure << " " << k.turns;
    }
}

TEST_F(CritterWalk, CrossingAnEdgeCarriesTheHeadingOver) {
    // Heading -0x6000 on triangle 0 runs along (1, 0, 1) / sqrt 2; on
    // triangle 1, turned half about y, the same way is heading 0x2000.
    CritterWalker w = WalkWalker(&square.tris[0]);
    w.heading = -0x6000;
    w.targetHeading = -0x6000 + 100;
    const QoVec dir = {0.70710678f, 0.0f, 0.70710678f};
    ASSERT_TRUE(WalkerCrossEdge(&w, &dir, 1, 0.25f));
    EXPECT_EQ(w.tri, &square.tris[1]);
    EXPECT_NEAR(w.heading, 0x2000, 2);
    // The target is moved by the same amount as the heading, so a turn under way goes on across
    // the edge.
    EXPECT_EQ(w.targetHeading, w.heading + 100) << "the target keeps its offset";
    // The 0.25 is measured along the edge being entered, so edge 1 gives u = 1 - 0.25 and v =
    // 0.25.
    EXPECT_EQ(w.u, 0.75f) << "entered by edge 1";
    EXPECT_EQ(w.v, 0.25f);
    EXPECT_EQ(w.timer, 100.0f);
    QoVec p;
    WalkerWorldPos(&w, &p);
    // Corner weights 0, 0.75 and 0.25 on triangle 1 give 0.75 * (0,0,1) + 0.25 * (1,0,0) = (0.25,
    // 0, 0.75), a point on the shared diagonal.
    EXPECT_NEAR(p.x, 0.25f, 1e-6f);
    EXPECT_NEAR(p.z, 0.75f, 1e-6f);

    // No neighbour across edge 0: nothing changes.
    CritterWalker edge = WalkWalker(&square.tris[0]);
    EXPECT_FALSE(WalkerCrossEdge(&edge, &dir, 0, 0.5f));
    EXPECT_FALSE(WalkerCrossEdge(&edge, &dir, 3, 0.5f));
    EXPECT_EQ(edge.tri, &square.tris[0]);

    // A lure on the new triangle takes the target (not for a held walker).
    square.tris[1].lureHeading = 1234;
    // With a chance of 1 the lure draw cannot fail, and the lure time then replaces the walker's
    // timer of 100.
    SwarmLureChance = 1.0f;
    SwarmLureTime = 0.5f;
    for (uint8_t state : {kWalkerWalking, kWalkerHeld}) {
        CritterWalker l = WalkWalker(&square.tris[0]);
        l.state = state;
        ASSERT_TRUE(WalkerCrossEdge(&l, &dir, 1, 0.5f));
        EXPECT_EQ(l.targetHeading == 1234, state == kWalkerWalking);
        EXPECT_EQ(l.timer, state == kWalkerWalking ? 0.5f : 100.0f);
    }
}

TEST_F(CritterWalk, MatricesAndLaunches) {
    CritterWalker w = WalkWalker(&square.tris[1]);
    // Corner 0 gets the remaining weight of 0.25, so the position is 0.25 * (1,0,1) + 0.5 *
    // (0,0,1) + 0.25 * (1,0,0) = (0.5, 0, 0.75).
    w.u = 0.5f;
    w.v = 0.25f;
    w.heading = 0;
    QoMtx m;
    WalkerMatrix(&w, table, &m);
    // Heading 0 faces local -z, which is world +z on triangle 1.
    EXPECT_NEAR(m.m[2][2], 1.0f, 1e-6f);
    // The triangle's half turn and the walker's facing along local -z cancel out, which leaves the
    // world's own axes.
    EXPECT_NEAR(m.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[3][0], 0.5f, 1e-6f);
    EXPECT_NEAR(m.m[3][2], 0.75f, 1e-6f);
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);

    MakeSystem({1});
    w.state = kWalkerHeld;
    EXPECT_EQ(WalkerLaunch(&w, table, system.get(), nullptr), 0) << "no node pool";
    // The held walker is let go even though nothing could be thrown.
    EXPECT_EQ(w.state, kWalkerWalking);

    CritterNode nodes[2];
    CritterNodePool thrown{};
    CritterNodePoolSetup(&thrown, nodes, 2);
    system->nodes = &thrown;
    SwarmLaunchForwardSpeed = 2.0f;
    SwarmLaunchUpSpeed = 3.0f;
    // Facing +z at 2, plus 3 upwards, plus this extra gives (0, 3 + 1, 2 + 0.5). The extra is
    // optional, as the launches with null show.
    const QoVec extra = {0.0f, 1.0f, 0.5f};
    EXPECT_EQ(WalkerLaunch(&w, table, system.get(), &extra), 1);
    ASSERT_EQ(thrown.active, &nodes[0]);
    const CritterNode& n = nodes[0];
    EXPECT_NEAR(n.velocity.x, 0.0f, 1e-6f);
    EXPECT_NEAR(n.velocity.y, 4.0f, 1e-6f);
    EXPECT_NEAR(n.velocity.z, 2.5f, 1e-6f);
    EXPECT_EQ(n.value, 0.25f);
    EXPECT_EQ(n.mtx.m[3][0], m.m[3][0]);
    EXPECT_EQ(WalkerLaunch(&w, table, system.get(), nullptr), 1);
    // The pool has two nodes and both are out, so the launch fails and the counts stay at 2 and 0.
    EXPECT_EQ(WalkerLaunch(&w, table, system.get(), nullptr), 0) << "no node free";
    EXPECT_EQ(thrown.activeCount, 2);
    EXPECT_EQ(thrown.freeCount, 0);
}

// ---- Thrown critters and walker lists ---------------------------------------

TEST_F(CritterWalk, NodesAreOrthonormalisedWhenThrown) {
    CritterNode nodes[3];
    CritterNodePool thrown;
    CritterNodePoolSetup(&thrown, nodes, 3);
    EXPECT_EQ(thrown.free, &nodes[0]);
    EXPECT_EQ(thrown.freeCount, 3);
    VuMtx tumble;
    // Set on the node the first launch will take, to show that a launch fills in the node without
    // touching this pointer.
    nodes[0].tumble = &tumble;

    CritterLaunch l;
    // The rows are neither unit length nor square to each other, and w is 7 throughout. Row 0 is
    // only scaled; row 1 loses its part along row 0, (1,2,0) to (0,2,0), and is then scaled to
    // (0,1,0). The w column must come out as 0, 0, 0, 1.
    l.mtx.Set(3, 0, 0, 7,  //
              1, 2, 0, 7,  //
              0, 0, 9, 7,  //
              4, 5, 6, 7);
    l.velocity.Set(1, 2, 3, 9);
    l.value = 0.6f;
    ASSERT_TRUE(NodePoolLaunch(&thrown, &l));
    const CritterNode& n = nodes[0];
    EXPECT_EQ(thrown.active, &n);
    EXPECT_EQ(thrown.free, &nodes[1]);
    EXPECT_EQ(thrown.freeCount, 2);
    EXPECT_EQ(thrown.activeCount, 1);
    const float expect[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(n.mtx.m[r][c], expect[r][c], 1e-6f) << r << " " << c;
    EXPECT_EQ(n.velocity.w, 0.0f);
    EXPECT_EQ(n.velocity.z, 3.0f);
    EXPECT_EQ(n.life, 4.0f);
    EXPECT_EQ(n.value, 0.6f);
    EXPECT_EQ(n.tumble, &tumble) << "kept";

    ASSERT_TRUE(NodePoolLaunch(&thrown, &l));
    EXPECT_EQ(thrown.active, &nodes[1]);
    // Launched nodes go on the front of the active list, so the newest comes first.
    EXPECT_EQ(nodes[1].next, &nodes[0]);
    ASSERT_TRUE(NodePoolLaunch(&thrown, &l));
    EXPECT_FALSE(NodePoolLaunch(&thrown, &l));
    EXPECT_EQ(thrown.activeCount, 3);
}

TEST_F(CritterWalk, WalkerListsEmptyIntoTheFreeListAndCountKinds) {
    CritterWalker walkers[5];
    CritterWalkerLists l;
    CritterWalkerListsSetup(&l, walkers, 5);
    EXPECT_EQ(l.free, &walkers[0]);
    // Four walkers out: two in list 0, one each in lists 3 and 7.
    const int lists[4] = {0, 0, 3, 7};
    for (int i = 0; i < 4; ++i) {
        // Taken off the free list and pushed on an active list by hand. The free list must move on
        // before w->next is overwritten, or the rest of it is lost.
        CritterWalker* w = l.free;
        l.free = w->next;
        // Walkers alternate between the two triangles, so two stand on kind 5 and two on kind 9.
        w->tri = &square.tris[i & 1];
        w->next = l.active[lists[i]];
        l.active[lists[i]] = w;
        ++l.activeCount;
    }
    const int32_t nine[1] = {9};
    const int32_t both[2] = {9, 5};
    EXPECT_EQ(CountCrittersOfKinds(&l, nine, 1), 2);
    EXPECT_EQ(CountCrittersOfKinds(&l, both, 2), 4);
    EXPECT_EQ(CountCrittersOfKinds(&l, both, 0), 0);

    NodeListsFreeAll(&l);
    EXPECT_EQ(l.activeCount, 0);
    for (CritterWalker* a : l.active)
        EXPECT_EQ(a, nullptr);
    int free = 0;
    for (CritterWalker* w = l.free; w; w = w->next)
        ++free;
    // The four that were out, plus the one that never left the free list.
    EXPECT_EQ(free, 5);
}

// ---- Domes ------------------------------------------------------------------

TEST_F(CritterWalk, RingsOfVertices) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][1] = 2.0f;
    VuVec v[8];
    // The count is the circumference over the spacing, rounded to the nearest but at least one:
    // 6.283 / 10 gives 1, and 6.283 / 3.142 = 1.9997 gives 2.
    EXPECT_EQ(DomeRing(v, 8, &m, 1.0f, 10.0f), 1) << "radius 1, spacing 10: one vertex";
    EXPECT_EQ(v[0].x, 1.0f);
    EXPECT_EQ(v[0].y, 2.0f);
    EXPECT_EQ(v[0].w, 65536.0f);

    EXPECT_EQ(DomeRing(v, 8, &m, 1.0f, 3.142f), 2);
    EXPECT_EQ(v[1].w, -32768.0f) << "half a turn read as a signed step";
    EXPECT_NEAR(v[1].x, -1.0f, 1e-6f);

    EXPECT_EQ(DomeRing(v, 5, &m, 10.0f, 0.1f), 5) << "at most max";
    // A turn is 65536 units, and 65536 / 5 = 13107.2 loses its fraction. The next check turns the
    // same step into radians.
    EXPECT_EQ(v[1].w, 13107.0f);
    EXPECT_NEAR(v[1].z, 10.0f * std::sin(13107.0f * 6.2831853f / 65536.0f), 1e-4f);
    EXPECT_EQ(DomeRing(v, 8, &m, 1.0f, 0.0f), 8) << "no spacing: as many as allowed";
    EXPECT_EQ(DomeRing(v, 0, &m, 1.0f, 0.1f), 0);
}

// Every triangle of the dome names vertices it has.
void WalkExpectTrianglesInside(const CritterDome& d) {
    for (int i = 0; i < d.triCount; ++i) {
        const CritterDomeTri& t = d.tris[i];
        EXPECT_EQ(t.index, i);
        // An index outside the dome's vertices would read past the ring data when the triangle is
        // used.
        for (int k : {t.a, t.b, t.c}) {
            EXPECT_GE(k, 0) << i;
            EXPECT_LT(k, d.vertCount) << i;
        }
    }
}

TEST_F(CritterWalk, StitchingTwoRings) {
    // Kept on the heap because a dome holds its full vertex and triangle arrays inside itself.
    auto dome = std::make_unique<CritterDome>();
    CritterDome& d = *dome;
    DomeClear(&d);
    QoMtx m;
    QoMtxSetIdentity(&m);
    d.vertCount = DomeRing(d.verts, 8, &m, 1.0f, 1.571f);
    ASSERT_EQ(d.vertCount, 4);
    d.vertCount += DomeRing(d.verts + 4, 4, &m, 1.0f, 1.571f);
    // The arguments are the first vertex and the count of ring a, then of ring b. Each step moves
    // on by one vertex in one ring, so 4 + 4 vertices give 8 triangles, the last two closing back
    // to vertices 4 and 0.
    DomeStitch(&d, 0, 4, 4, 4);
    const int16_t expected[8][3] = {{0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2},
                                    {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}};
    ASSERT_EQ(d.triCount, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(d.tris[i].a == expected[i][0] && d.tris[i].b == expected[i][1] &&
                    d.tris[i].c == expected[i][2])
            << i;

    // With ring b the larger, the triangles turn the other way.
    d.triCount = 0;
    DomeStitch(&d, 0, 1, 4, 4);
    ASSERT_GT(d.triCount, 0);
    EXPECT_EQ(d.tris[0].c, 4) << "P[i] of ring b last";
    EXPECT_EQ(d.tris[0].b, 0);
    WalkExpectTrianglesInside(d);

    // Nothing for two vertices in all, an empty ring or rings off the dome.
    d.triCount = 0;
    // In the third row ring b would end at 6 + 4 = 10, past the dome's 8 vertices.
    const int bad[][4] = {{0, 1, 4, 1}, {0, 0, 4, 4}, {0, 4, 6, 4}, {-1, 4, 4, 4}};
    for (const auto& b : bad)
        DomeStitch(&d, b[0], b[1], b[2], b[3]);
    EXPECT_EQ(d.triCount, 0);

    // One triangle is added per step, so a limit of 3 leaves the ring open after 3.
    SwarmStitchStepLimit = 3;
    DomeStitch(&d, 0, 4, 4, 4);
    EXPECT_EQ(d.triCount, 3);

    DomeClear(&d);
    EXPECT_EQ(d.vertCount, 0);
    // The last five are dropped without harm to the count. The vertex numbers are taken as given:
    // the dome has no vertices at this point.
    for (int i = 0; i < kDomeMaxTris + 5; ++i)
        DomeAddTriangle(&d, 1, 2, 3);
    EXPECT_EQ(d.triCount, kDomeMaxTris);
    EXPECT_EQ(d.tris[kDomeMaxTris - 1].index, kDomeMaxTris - 1);
}

TEST_F(CritterWalk, DomesRiseInRingsAndStopAtTheirRoom) {
    auto dome = std::make_unique<CritterDome>();
    CritterDome& d = *dome;
    QoMtx base;
    QoMtxSetIdentity(&base);
    base.m[3][1] = 1.0f;
    DomeBuild(&d, &base, 2.0f, 1.0f, 0.5f, 0.5f);
    // Five rings at y 1 to 3: a point at each end, 12 vertices at the
    // widest.
    EXPECT_EQ(d.verts[0].y, 1.0f);
    EXPECT_EQ(d.verts[d.vertCount - 1].y, 3.0f);
    int widest = 0;
    // Comparing exactly works because heights in steps of 0.5 have no rounding error. The middle
    // ring has radius 1, and 6.283 / 0.5 = 12.57 rounds to 12.
    for (int i = 0; i < d.vertCount; ++i)
        widest += d.verts[i].y == 2.0f;
    EXPECT_EQ(widest, 12);
    EXPECT_GT(d.triCount, 24);
    WalkExpectTrianglesInside(d);

    // Only the pair of rings 1 and 2 stitched.
    SwarmDomeDebugRing = 1;
    SwarmDomeDebugCount = 1;
    DomeBuild(&d, &base, 2.0f, 1.0f, 0.5f, 0.5f);
    ASSERT_GT(d.triCount, 0);
    for (int i = 0; i < d.triCount; ++i)
        for (int k : {d.tris[i].a, d.tris[i].b, d.tris[i].c})
            EXPECT_TRUE(d.verts[k].y == 1.5f || d.verts[k].y == 2.0f) << i;
    // With -1 the ring filter is off again, so the builds below stitch every pair.
    SwarmDomeDebugRing = -1;

    // A dome far too fine for its room: 1,024 vertices and triangles at most.
    DomeBuild(&d, &base, 100.0f, 100.0f, 0.5f, 0.05f);
    EXPECT_EQ(d.vertCount, kDomeMaxVerts);
    EXPECT_LE(d.triCount, kDomeMaxTris);
    WalkExpectTrianglesInside(d);
    DomeBuild(&d, &base, 0.0f, 1.0f, 0.5f, 0.5f);
    EXPECT_EQ(d.vertCount, 2) << "no height: two rings of one vertex";
}

// ---- Debug lines ------------------------------------------------------------

class CritterWalkDraw : public CritterDrawTest {
protected:
    WalkSquare square;
};

TEST_F(CritterWalkDraw, TrianglesWithTheirLinksAndLures) {
    // Differs from the colour passed to DrawTriangle, so the checks can tell which of the two was
    // used.
    SwarmDebugColour = 0xFF112233u;
    DrawTriangle(&square.tris[0], 0xFF445566u, false);
    EXPECT_EQ(Lines(), 3u);
    EXPECT_EQ(Rgb(0), Converted(0xFF445566u));
    DrawTriangle(&square.tris[0], 0xFF445566u, true);
    // Three edges again and one line for the normal: 3 + 4 = 7. The mesh call below adds 2 * 3
    // edges without normals, making 13.
    EXPECT_EQ(Lines(), 7u);
    EXPECT_NEAR(Vertex(1).y, 0.02f, 1e-6f) << "the normal, 0.02 long";
    DrawMeshTriangles(&square.mesh);
    EXPECT_EQ(Lines(), 13u);
    EXPECT_EQ(Rgb(0), Converted(0xFF112233u));

    // Stored as edge + 1, so 2 means edge 1, the shared diagonal.
    square.tris[1].lureEdge = 2;
    square.tris[1].lureHeading = 100;
    const struct {
        int triangle;
        // Four lines for the edges and normal, one for the single link and one uphill. Triangle 1
        // adds one for its lure edge and one for its lure heading.
        uint32_t lines;
    } per[] = {{0, 4 + 1 + 1}, {1, 4 + 1 + 1 + 1 + 1}};
    uint32_t before = Lines();
    for (const auto& p : per) {
        // Only the pointer and count are copied, so the narrowed mesh still uses the square's own
        // triangles and their links stay valid.
        CritterMesh one = square.mesh;
        one.triangles = &square.tris[p.triangle];
        one.triangleCount = 1;
        DrawTriangleDebug(&one);
        EXPECT_EQ(Lines() - before, p.lines) << p.triangle;
        before = Lines();
        EXPECT_EQ(Rgb(0), Converted(0xFFDCF8FFu)) << "the uphill line last";
    }
}

}  // namespace
