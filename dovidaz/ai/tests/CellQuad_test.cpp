// Node and edge geometry: containment and surface hits, projection, areas,
// normals, random points, passage, crossings and edge points.
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/PolyPlane.h"
#include "dovidaz/ai/tests/navkit.h"

namespace {

using CellQuadTest = GraphTest;

// Compares x, y and z to within 1e-5 and leaves w out, so tests that care about w check it on
// their own. The do/while wrapper makes the three checks one statement, usable under an unbraced
// if. The argument v is expanded three times, so a call passed as v runs three times.
#define CELLQUAD_EXPECT_XYZ(v, ex, ey, ez) \
    do {                                   \
        EXPECT_NEAR((v).x, (ex), 1e-5f);   \
        EXPECT_NEAR((v).y, (ey), 1e-5f);   \
        EXPECT_NEAR((v).z, (ez), 1e-5f);   \
    } while (0)

// The hit is measured as a fraction of delta, not as a distance. Falling from height 3 by 4 onto
// the square at height 1 gives (3 - 1) / 4 = 0.5; rising from 0 by 4 gives 0.25, so both faces of
// the surface count.
TEST_F(CellQuadTest, IntersectSegmentNeedsTheStartInsideAndANearerHit) {
    ConvexGraph graph;
    ConvexNode* square = GraphSquare(&graph, 0, 0, 2, 1);
    // Not flat: the far corner (2, 0) is raised to 2, so the two fan
    // triangles from the first vertex lie in different planes.
    VuVec bent[4] = {GraphPoint(0, 0, 0), GraphPoint(0, 0, 2), GraphPoint(2, 0, 2),
                     GraphPoint(2, 2, 0)};
    // The fan splits along x = z. The half with x < z is flat at y = 0, and the half with x > z
    // lies in the plane y = x - z.
    ConvexNode fan(&graph);
    ASSERT_TRUE(fan.SetVerticesFromArray(bent, 4));
    // Takes just the first two vertices of the array, which span no triangle, so nothing can be
    // hit.
    ConvexNode line(&graph);
    ASSERT_TRUE(line.SetVerticesFromArray(bent, 2));
    ASSERT_NE(square, nullptr);

    // In the fan rows, (1.5, 0.5) meets the plane y = x - z at height 1, so a fall from 5 by 10
    // gives 0.4, while (0.5, 1.5) meets the flat half at 0 and gives 0.5. Testing against one
    // plane for the whole node would get one of them wrong. A delta with no component across the
    // surface reports a hit at 0, even from 2 above it.
    const struct {
        const char* what;
        ConvexNode* node;
        VuVec start, delta;
        float best;
        bool hit;
        float t;
    } cases[] = {
        {"inside", square, GraphPoint(1, 3, 1), GraphPoint(0, -4, 0), 1.0f, true, 0.5f},
        {"on a side", square, GraphPoint(0, 3, 1), GraphPoint(0, -4, 0), 1.0f, true, 0.5f},
        {"on a corner", square, GraphPoint(2, 3, 2), GraphPoint(0, -4, 0), 1.0f, true, 0.5f},
        {"from below", square, GraphPoint(1, 0, 1), GraphPoint(0, 4, 0), 1.0f, true, 0.25f},
        {"outside", square, GraphPoint(-0.01f, 3, 1), GraphPoint(0, -4, 0), 1.0f, false, 0},
        {"not below the best", square, GraphPoint(1, 3, 1), GraphPoint(0, -4, 0), 0.5f, false, 0},
        {"short of the surface", square, GraphPoint(1, 3, 1), GraphPoint(0, -1, 0), 1.0f, false, 0},
        {"along the surface: t = 0", square, GraphPoint(1, 3, 1), GraphPoint(1, 0, 0), 1.0f, true,
         0.0f},
        {"fan triangle over x > z", &fan, GraphPoint(1.5f, 5, 0.5f), GraphPoint(0, -10, 0), 1.0f,
         true, 0.4f},
        {"fan triangle over x < z", &fan, GraphPoint(0.5f, 5, 1.5f), GraphPoint(0, -10, 0), 1.0f,
         true, 0.5f},
        {"two vertices", &line, GraphPoint(0, 5, 0), GraphPoint(0, -10, 0), 1.0f, false, 0},
    };
    for (const auto& c : cases) {
        // IntersectSegment both reads and writes this value: on entry it is the limit the hit must
        // stay strictly below, on a hit it becomes the new limit. A caller can therefore pass one
        // variable through many nodes and end with the nearest hit. The copy is needed because the
        // table is const.
        float best = c.best;
        EXPECT_EQ(c.node->IntersectSegment(c.start, c.delta, &best), c.hit) << c.what;
        // On a miss the limit must come back untouched, or a failed node would spoil the search
        // over the nodes after it.
        EXPECT_NEAR(best, c.hit ? c.t : c.best, 1e-6f) << c.what;
    }
    // The other handedness turns the outline inside out.
    PolyPlane_SetHandedness(1);
    // Same segment as the "inside" row, which hits at 0.5, so the handedness alone accounts for
    // the miss.
    float best = 1.0f;
    EXPECT_FALSE(square->IntersectSegment(GraphPoint(1, 3, 1), GraphPoint(0, -4, 0), &best));
}

// The projection is vertical: x and z are kept and y is solved from the plane. On y = x, the point
// (1.5, 9, 0.3) lands at (1.5, 1.5, 0.3); a perpendicular drop would have moved x to 5.25 as well.
TEST_F(CellQuadTest, ProjectOntoTheNodePlane) {
    ConvexGraph graph;
    VuVec tilted[4] = {GraphPoint(0, 0, 0), GraphPoint(0, 0, 2), GraphPoint(2, 2, 2),
                       GraphPoint(2, 2, 0)};  // y = x
    ConvexNode node(&graph);
    ASSERT_TRUE(node.SetVerticesFromArray(tilted, 4));
    VuVec p = GraphPoint(1.5f, 9, 0.3f);
    ASSERT_TRUE(node.ProjectOnto(&p));
    CELLQUAD_EXPECT_XYZ(p, 1.5f, 1.5f, 0.3f);
    p = GraphPoint(7, -3, 9);  // outside the outline: the plane goes on
    ASSERT_TRUE(node.ProjectOnto(&p));
    EXPECT_NEAR(p.y, 7.0f, 1e-5f);
    // Neither the handedness nor the current callbacks change the answer,
    // and the callbacks stay as they were.
    PolyPlane_SetHandedness(1);
    Poly_SetCallbacks(&PolyCallbacks_PointList);
    p = GraphPoint(1.5f, 9, 0.3f);
    ASSERT_TRUE(node.ProjectOnto(&p));
    CELLQUAD_EXPECT_XYZ(p, 1.5f, 1.5f, 0.3f);
    EXPECT_EQ(Poly_GetCallbacks(), &PolyCallbacks_PointList);

    // Without vertices there is no plane to project onto, and the call reports that by returning
    // false, so callers have to look at the result.
    ConvexNode empty(&graph);
    EXPECT_FALSE(empty.ProjectOnto(&p));
}

TEST_F(CellQuadTest, CentreOfANodeWithoutVerticesIsTheOriginUncached) {
    ConvexGraph graph;
    ConvexNode empty(&graph);
    // Filled with fives so that the zeros and the w of 1 checked below can only have been written
    // by GetCentre.
    VuVec c = GraphPoint(5, 5, 5, 5);
    empty.GetCentre(&c);
    CELLQUAD_EXPECT_XYZ(c, 0, 0, 0);
    EXPECT_EQ(c.w, 1.0f);
    // The fallback origin must not be kept as a cached centre, or a node that gets its vertices
    // later could go on answering with it.
    EXPECT_EQ(empty.centreCached, 0);

    ConvexNode* square = GraphSquare(&graph, 0, 0, 2, 1);
    EXPECT_EQ(square->centreCached, 1);
    CELLQUAD_EXPECT_XYZ(square->centre, 1, 1, 1);
    EXPECT_EQ(square->centre.w, 1.0f);
    // The new centre is the mean of the corners: (0 + 3 + 0) / 3 = 1 in x and in z. It replaces
    // the cached (1, 1, 1) without a call to GetCentre in between, so setting vertices refreshes
    // the cache.
    VuVec corners[3] = {GraphPoint(0, 0, 0), GraphPoint(3, 0, 0), GraphPoint(0, 0, 3)};
    ASSERT_TRUE(square->SetVerticesFromArray(corners, 3));
    CELLQUAD_EXPECT_XYZ(square->centre, 1, 0, 1);
    EXPECT_EQ(square->centre.w, 0.0f);
    // CalcCentre returns the pointer it was given, which lets the call be used inside an
    // expression. Since c still holds w = 1 from the empty node, the 0 found next shows that all
    // of the cached vector, w included, was copied.
    EXPECT_EQ(square->CalcCentre(&c), &c);
    EXPECT_EQ(c.w, 0.0f);  // the cached one
}

TEST_F(CellQuadTest, AreaAndNormal) {
    ConvexGraph graph;
    ConvexNode* square = GraphSquare(&graph, 0, 0, 2, 1);
    // Both settings are put to values GetArea does not use, to show that it installs its own and
    // leaves them in place. Code that calls GetArea must set its callbacks and handedness again
    // afterwards, whereas ProjectOnto leaves the callbacks alone.
    Poly_SetCallbacks(&PolyCallbacks_PointList);
    PolyPlane_SetHandedness(1);
    EXPECT_FLOAT_EQ(square->GetArea(), 4.0f);
    EXPECT_EQ(Poly_GetCallbacks(), &PolyCallbacks_NodeVertices);
    EXPECT_EQ(PolyPlane_GetHandedness(), 0);

    VuVec tilted[4] = {GraphPoint(0, 0, 0), GraphPoint(0, 0, 2), GraphPoint(2, 2, 2),
                       GraphPoint(2, 2, 0)};
    ConvexNode node(&graph);
    ASSERT_TRUE(node.SetVerticesFromArray(tilted, 4));
    // The true surface is measured, not its footprint: the sides are 2 along z and 2√2 up the
    // slope, giving 4√2, or about 5.657, over a footprint of 4.
    EXPECT_NEAR(node.GetArea(), 4.0f * 1.4142135f, 1e-5f);
    VuVec n;
    // Unlike GetArea, GetNormal goes by the handedness in force. Here it is 0, left so by the
    // GetArea call above, and the normal points up; with 1 the same outline yields the opposite
    // vector.
    node.GetNormal(&n);
    CELLQUAD_EXPECT_XYZ(n, -0.70710678f, 0.70710678f, 0);
    EXPECT_EQ(n.w, 1.0f);
    PolyPlane_SetHandedness(1);
    node.GetNormal(&n);
    CELLQUAD_EXPECT_XYZ(n, 0.70710678f, -0.70710678f, 0);
}

TEST_F(CellQuadTest, RandomPointsLieInsideAndFillBothFanTriangles) {
    ConvexGraph graph;
    ConvexNode* square = GraphSquare(&graph, 0, 0, 2, 1);
    // The diagonal x = z parts the two fan triangles, which have equal areas of 2. An even spread
    // puts about 100 of the 200 points on either side, so the limit of 50 leaves ample room for
    // chance, while picking from a single triangle would leave one count near 0.
    int32_t below = 0, above = 0;
    for (int32_t i = 0; i < 200; ++i) {
        VuVec p;
        square->RandomPoint(&p);
        EXPECT_EQ(p.w, 0.0f);
        EXPECT_FLOAT_EQ(p.y, 1.0f);
        // Starts 1 above the point and falls by 2, so the surface is met at 0.5, well below the
        // limit of 1. The containment check thus rests on IntersectSegment, which needs the start
        // inside the outline.
        VuVec start = GraphPoint(p.x, p.y + 1, p.z);
        float best = 1.0f;
        ASSERT_TRUE(square->IntersectSegment(start, GraphPoint(0, -2, 0), &best))
            << p.x << " " << p.z;
        (p.x > p.z ? above : below) += 1;
    }
    EXPECT_GT(above, 50);
    EXPECT_GT(below, 50);

    VuVec two[2] = {GraphPoint(0, 0, 0), GraphPoint(2, 4, 0)};
    ConvexNode line(&graph);
    ASSERT_TRUE(line.SetVerticesFromArray(two, 2));
    // With two vertices there is no triangle to pick from, and RandomPoint falls back to the
    // centre. Clearing the flag makes it work the centre out afresh: (0 + 2) / 2 = 1 and (0 + 4) /
    // 2 = 2.
    line.centreCached = 0;
    VuVec c;
    line.RandomPoint(&c);
    CELLQUAD_EXPECT_XYZ(c, 1, 2, 0);
}

// The static form needs no node: it takes a bare vertex array with its count and returns the point
// of the hit instead of a fraction. The length of the direction still limits the reach: from
// height 1, a direction of -0.5 stops halfway to the surface and misses.
TEST_F(CellQuadTest, IntersectSegmentFan) {
    const VuVec square[4] = {GraphPoint(0, 0, 0), GraphPoint(0, 0, 2), GraphPoint(2, 0, 2),
                             GraphPoint(2, 0, 0)};
    const struct {
        const char* what;
        int32_t count;
        VuVec origin, direction;
        bool hit;
        float x, z;
    } cases[] = {
        {"inside", 4, GraphPoint(1.5f, 1, 0.5f), GraphPoint(0, -2, 0), true, 1.5f, 0.5f},
        {"on the fan diagonal", 4, GraphPoint(1, 1, 1), GraphPoint(0, -2, 0), true, 1, 1},
        {"on a corner", 4, GraphPoint(0, 1, 0), GraphPoint(0, -2, 0), true, 0, 0},
        {"outside", 4, GraphPoint(3, 1, 1), GraphPoint(0, -2, 0), false, 0, 0},
        {"short", 4, GraphPoint(1, 1, 1), GraphPoint(0, -0.5f, 0), false, 0, 0},
        {"two vertices", 2, GraphPoint(0, 1, 0), GraphPoint(0, -2, 0), false, 0, 0},
    };
    for (const auto& c : cases) {
        VuVec out = GraphPoint(-9, -9, -9);
        EXPECT_EQ(ConvexNode::IntersectSegmentFan(square, c.count, c.origin, c.direction, &out),
                  c.hit)
            << c.what;
        if (c.hit) {
            CELLQUAD_EXPECT_XYZ(out, c.x, 0, c.z);
        }
    }
}

// Zone bit 0x100 excludes a node whatever the mask. Otherwise a node is excluded when it has
// zones, the mask has low bits and the two share none: 0x2 against 0x4 is out, 0x6 against 0x4
// stays in. A node with no zones, or an empty mask, excludes nothing.
TEST_F(CellQuadTest, IsExcludedByClosedZoneOrForeignZones) {
    const struct {
        uint32_t zones, mask;
        bool excluded;
    } cases[] = {
        {0x100, 0, true},  {0x100, 0x100, true}, {0, 0xFFFF, false},    {0x2, 0x4, true},
        {0x6, 0x4, false}, {0x2, 0, false},      {0x2, 0x10000, false},  // low 16 bits only
    };
    for (const auto& c : cases) {
        ConvexNode node;
        node.zones = c.zones;
        EXPECT_EQ(node.IsExcluded(c.mask), c.excluded) << c.zones << " " << c.mask;
    }
}

// An edge 2.0 long along x from O into D.
struct CellQuadPassage {
    // The edge is handed the address of its owner node, so the nodes are declared ahead of it:
    // they are built first and destroyed last.
    CellQuadPassage() : edge(&from) {
        edge.destination = &into;
        edge.minPoint = GraphPoint(0, 0, 0);
        edge.maxPoint = GraphPoint(2, 0, 0);
    }
    ConvexNode from;
    ConvexNode into;
    ConvexEdge edge;
};

// Width is held against the edge length plus the clearance at both ends, and must be strictly
// less: 2 + 100 + 100 = 202 lets 201.9 through and stops 202. That row is where the plain edge and
// the two link kinds part; the links let the same width pass.
TEST_F(CellQuadTest, CanPassTable) {
    const struct {
        const char* what;
        uint32_t fromZones, intoZones, flags, mask0, mask1;
        float extent;
        uint32_t capabilities;
        float width;
        uint32_t zoneMask;
        bool plain, link;
        // The default lets most rows leave out the third mask; the two rows that need it give it
        // last.
        uint32_t mask2 = 0;
    } cases[] = {
        {"open, below 202", 0, 0, 0, 0, 0, 100, 0, 201.9f, 0, true, true},
        {"open, 202 wide", 0, 0, 0, 0, 0, 100, 0, 202.0f, 0, false, true},
        {"no clearance, below the length", 0, 0, 0, 0, 0, 0, 0, 1.99f, 0, true, true},
        {"into a closed zone", 0, 0x100, 0, 0, 0, 100, 0, 1, 0, false, false},
        {"within a closed zone", 0x100, 0x100, 0, 0, 0, 100, 0, 1, 0, true, true},
        {"out of the creature's zone", 0x2, 0x4, 0, 0, 0, 100, 0, 1, 0x2, false, false},
        {"no zone mask", 0x2, 0x4, 0, 0, 0, 100, 0, 1, 0, true, true},
        {"not in the zone to begin with", 0x4, 0x8, 0, 0, 0, 100, 0, 1, 0x2, true, true},
        {"zone bit 31 is no positive word", 0x80000000, 0, 0, 0, 0, 100, 0, 1, 0x80000000, true,
         true},
        {"exclusive mask unmet", 0, 0, 0x1001, 0x1000, 0x2000, 100, 0x1, 1, 0, false, false},
        {"no exclusive mask", 0, 0, 0x1001, 0, 0, 100, 0x1, 1, 0, true, true},
        {"exclusive mask met", 0, 0, 0x1001, 0x2000, 0x1000, 100, 0x1000, 1, 0, true, true},
        {"third exclusive mask unmet", 0, 0, 0x4001, 0, 0, 100, 0x1, 1, 0, false, false, 0x4000},
        {"third exclusive mask met", 0, 0, 0x4001, 0, 0, 100, 0x4000, 1, 0, true, true, 0x4000},
        {"capability missing", 0, 0, 0x2, 0, 0, 100, 0x1, 1, 0, false, false},
        {"capability shared", 0, 0, 0x6, 0, 0, 100, 0x2, 1, 0, true, true},
        {"PermBlock", 0, 0, 0x40000000, 0, 0, 100, 0xFFFFFFFF, 1, 0, false, false},
        {"Block alone is ignored", 0, 0, 0x80000000, 0, 0, 100, 0, 1, 0, true, true},
        {"Block beside a capability", 0, 0, 0x80000001, 0, 0, 100, 0, 1, 0, false, false},
    };
    // Zone rules look at both sides. A closed destination is refused unless the start is closed
    // too, and leaving the masked zone is refused only if the start was in it. For flags, one bit
    // shared with the capabilities is enough (0x6 with 0x2), but a flag bit that is also in an
    // exclusive mask must itself be among the capabilities: 0x1001 with 0x1 fails once 0x1000 is
    // exclusive.
    for (const auto& c : cases) {
        // These masks are global, so every row sets all three; otherwise a mask from the row
        // before would still take part.
        AIGraph_SetExclusiveLinkMaskA(c.mask0);
        AIGraph_SetExclusiveLinkMaskB(c.mask1);
        AIGraph_SetExclusiveLinkMaskC(c.mask2);
        CellQuadPassage p;
        ConvexLink link(&p.from);
        ConvexDynamicLink dynamic(&p.from);
        // The casts give the braced list a single element type, which the loop needs to deduce it.
        // All three kinds get identical data, so a differing answer comes from their own CanPass.
        for (ConvexEdge* e :
             {&p.edge, static_cast<ConvexEdge*>(&link), static_cast<ConvexEdge*>(&dynamic)}) {
            e->destination = &p.into;
            e->flags = c.flags;
            e->minExtent = e->maxExtent = c.extent;
            e->minPoint = p.edge.minPoint;
            e->maxPoint = p.edge.maxPoint;
        }
        p.from.zones = c.fromZones;
        p.into.zones = c.intoZones;
        EXPECT_EQ(p.edge.CanPass(c.capabilities, c.width, c.zoneMask), c.plain) << c.what;
        EXPECT_EQ(link.CanPass(c.capabilities, c.width, c.zoneMask), c.link) << c.what;
        EXPECT_EQ(dynamic.CanPass(c.capabilities, c.width, c.zoneMask), c.link) << c.what;
    }
    // Coincident ends measure no clearance: nothing of width 0.00001 passes.
    CellQuadPassage p;
    p.edge.maxPoint = p.edge.minPoint;
    p.edge.minExtent = p.edge.maxExtent = 0.0f;
    EXPECT_FALSE(p.edge.CanPass(0, 0.00001f, 0));
}

// The end margin is half the width less the clearance there, not below 0 and at most 1, plus 0.05.
// With width 1, a walled end gives 0.5 + 0.05 = 0.55, a clearance of 0.2 gives 0.35 and so 4 -
// 0.35 = 3.65, and ample clearance leaves 0.05. Width 6 would ask for 3 but is held to 1, giving
// 1.05.
TEST_F(CellQuadTest, ComputeCrossingPullsTheEndsIn) {
    const struct {
        const char* what;
        float extent, width;
        VuVec from, to;
        float x;
    } cases[] = {
        {"straight across", 100, 1, GraphPoint(3, 0, -1), GraphPoint(3, 0, 1), 3.0f},
        {"past Min, clear", 100, 1, GraphPoint(-5, 0, -1), GraphPoint(-5, 0, 1), 0.05f},
        {"past Min, walled", 0, 1, GraphPoint(-5, 0, -1), GraphPoint(-5, 0, 1), 0.55f},
        {"past Min, at most 1 in", 0, 6, GraphPoint(-5, 0, -1), GraphPoint(-5, 0, 1), 1.05f},
        {"past Max, part clear", 0.2f, 1, GraphPoint(9, 0, -1), GraphPoint(9, 0, 1), 3.65f},
        {"a still creature", 100, 1, GraphPoint(2.5f, 0, 3), GraphPoint(2.5f, 0, 3), 2.5f},
        {"parallel to the edge", 100, 1, GraphPoint(-1, 0, 1), GraphPoint(5, 0, 1), 0.05f},
    };
    for (const auto& c : cases) {
        // No owner node is needed: the crossing is worked out from the end points, the extents and
        // the path alone. A path of no length still gets an answer, the spot beside the creature
        // at x = 2.5.
        ConvexEdge edge(nullptr);
        edge.minPoint = GraphPoint(0, 0, 0);
        edge.maxPoint = GraphPoint(4, 0, 0);
        edge.minExtent = edge.maxExtent = c.extent;
        VuVec out;
        edge.ComputeCrossing(&out, c.from, c.to, c.width);
        EXPECT_NEAR(out.x, c.x, 1e-5f) << c.what;
        EXPECT_NEAR(out.z, 0.0f, 1e-5f) << c.what;
        // The search's form writes the item's position.
        edge.ComputeCrossing(c.from, c.to, c.width);
        EXPECT_NEAR(edge.position.x, c.x, 1e-5f) << c.what;
    }
}

TEST_F(CellQuadTest, ClosestPointKeepsTheMarginFromTheEnds) {
    const struct {
        const char* what;
        float originX;
        bool withMargin;
        float margin, x;
    } cases[] = {
        {"no margin", 1, false, 0, 1.0f},
        {"small margin: at least a tenth in", 0, true, 0.1f, 0.4f},
        {"small margin, well inside", 1, true, 0.1f, 1.0f},
        {"margin of half the edge", 1, true, 2.0f, 2.0f},
        {"margin beyond half", 3.5f, true, 9.0f, 2.0f},
        {"past Max", 7, true, 1.0f, 3.0f},
    };
    ConvexEdge edge(nullptr);
    edge.minPoint = GraphPoint(0, 0, 0);
    edge.maxPoint = GraphPoint(4, 0, 0);
    for (const auto& c : cases) {
        VuVec out;
        edge.ClosestPoint(&out, GraphPoint(c.originX, 0, -2), GraphPoint(0, 0, 4, 0),
                          c.withMargin ? &c.margin : nullptr);
        CELLQUAD_EXPECT_XYZ(out, c.x, 0, 0);
    }
    edge.maxPoint = edge.minPoint;  // no length: the margin is not used
    const float margin = 1.0f;
    VuVec out;
    edge.ClosestPoint(&out, GraphPoint(3, 0, -2), GraphPoint(0, 0, 4, 0), &margin);
    CELLQUAD_EXPECT_XYZ(out, 0, 0, 0);
}

TEST_F(CellQuadTest, GetPointModes) {
    ConvexEdge edge(nullptr);
    edge.minPoint = GraphPoint(0, 0, 0, 1);
    edge.maxPoint = GraphPoint(4, 0, 0, 1);
    // Modes 1 and 2 give the two ends and ignore the reference, and an unlisted mode such as 7
    // acts like 0, the midpoint. For mode 3, the reference 0.01 gives a dot product of 0.01 * 4 =
    // 0.04, its root 0.2, and 0.2 * 4 = 0.8; a negative product stays at Min.
    const struct {
        int32_t mode;
        VuVec reference;
        float x;
    } cases[] = {
        {0, GraphPoint(9, 9, 9), 2.0f},     {1, GraphPoint(9, 9, 9), 0.0f},
        {2, GraphPoint(9, 9, 9), 4.0f},     {7, GraphPoint(9, 9, 9), 2.0f},
        {3, GraphPoint(0.01f, 0, 0), 0.8f},  // sqrt of the undivided dot product
        {3, GraphPoint(0.25f, 0, 0), 4.0f}, {3, GraphPoint(-3, 0, 0), 0.0f},
    };
    for (const auto& c : cases) {
        VuVec out;
        edge.GetPoint(&out, c.reference, c.mode);
        CELLQUAD_EXPECT_XYZ(out, c.x, 0, 0);
        // The ends are copied with their own w of 1, while the midpoint below has w = 0 although
        // both ends carry 1.
        if (c.mode == 1 || c.mode == 2) {
            EXPECT_EQ(out.w, 1.0f);
        }
    }
    VuVec mid;
    edge.GetMidpoint(&mid);
    EXPECT_EQ(mid.w, 0.0f);
}

// A link is treated as a disc around minPoint rather than as a segment, so mode 0 and GetMidpoint
// give the root, not a point halfway to maxPoint. In mode 3 a reference 0.3 away is kept, and one
// 2 away is pulled back to the radius: 1 + 0.5 = 1.5.
TEST_F(CellQuadTest, LinkPointsCentreOnTheRootEnd) {
    ConvexLink link(nullptr);
    link.minPoint = GraphPoint(1, 0, 1);
    link.maxPoint = GraphPoint(5, 2, 5);
    link.rootRadius = 0.5f;
    const struct {
        int32_t mode;
        VuVec reference;
        VuVec out;
    } cases[] = {
        {0, GraphPoint(9, 9, 9), GraphPoint(1, 0, 1)},
        {1, GraphPoint(9, 9, 9), GraphPoint(1, 0, 1)},
        {2, GraphPoint(9, 9, 9), GraphPoint(5, 2, 5)},
        {3, GraphPoint(1.3f, 0, 1), GraphPoint(1.3f, 0, 1)},  // within the radius
        {3, GraphPoint(3, 0, 1), GraphPoint(1.5f, 0, 1)},
    };
    for (const auto& c : cases) {
        VuVec out;
        link.GetPoint(&out, c.reference, c.mode);
        CELLQUAD_EXPECT_XYZ(out, c.out.x, c.out.y, c.out.z);
    }
    VuVec mid;
    link.GetMidpoint(&mid);
    CELLQUAD_EXPECT_XYZ(mid, 1, 0, 1);

    // The margin is taken off the radius: 0.5 - 0.2 leaves 0.3, hence x = 1.3. A margin larger
    // than the radius leaves nothing and gives the root itself.
    const struct {
        bool withMargin;
        float margin, x;
    } closest[] = {{false, 0, 1.5f}, {true, 0.2f, 1.3f}, {true, 1.0f, 1.0f}};
    for (const auto& c : closest) {
        VuVec out;
        link.ClosestPoint(&out, GraphPoint(3, 4, -5), GraphPoint(0, 0, 10, 0),
                          c.withMargin ? &c.margin : nullptr);
        CELLQUAD_EXPECT_XYZ(out, c.x, 0, 1);  // the root's height
    }
    // Set away from 100 first, so that the reset is seen to write both extents.
    link.minExtent = link.maxExtent = 0.5f;
    link.ResetClearance(nullptr);
    EXPECT_EQ(link.minExtent, 100.0f);
    EXPECT_EQ(link.maxExtent, 100.0f);
}

TEST_F(CellQuadTest, SideNormalAndOrientation) {
    ConvexGraph graph;
    ConvexNode* south = GraphSquare(&graph, 0, -2, 2);  // centre (1, 0, -1)
    ConvexNode* north = GraphSquare(&graph, 0, 0, 2);   // centre (1, 0, 1)
    ConvexEdge edge(north);
    edge.minPoint = GraphPoint(0, 0, 0);
    edge.maxPoint = GraphPoint(2, 0, 0);
    // The side is decided by the destination's centre, not by the owner, which is north in all
    // four rows. The normal is not unit length: it keeps the edge's length of 2, so callers that
    // need a direction must normalise it.
    const struct {
        ConvexNode* destination;
        bool towards;
        float z;
    } cases[] = {{south, true, -2}, {south, false, 2}, {north, true, 2}, {north, false, -2}};
    for (const auto& c : cases) {
        edge.destination = c.destination;
        VuVec n;
        edge.GetSideNormal(&n, c.towards);
        CELLQUAD_EXPECT_XYZ(n, 0, 0, c.z);
    }

    // (Max - Min) × up = (0, 0, 2) points at the owner: unchanged.
    edge.minExtent = 0.25f;
    edge.maxExtent = 0.75f;
    edge.OrientToOwner();
    EXPECT_EQ(edge.minPoint.x, 0.0f);
    EXPECT_EQ(edge.minExtent, 0.25f);
    // Each extent belongs to its end, so both pairs have to swap together; otherwise the clearance
    // of 0.25 would move to the wrong end of the edge.
    edge.SetOwner(south);  // now away from the owner: ends and extents swap
    edge.OrientToOwner();
    EXPECT_EQ(edge.minPoint.x, 2.0f);
    EXPECT_EQ(edge.maxPoint.x, 0.0f);
    EXPECT_EQ(edge.minExtent, 0.75f);
    EXPECT_EQ(edge.maxExtent, 0.25f);
    edge.SetOwner(nullptr);
}

TEST_F(CellQuadTest, NeighboursSkipTheWayBack) {
    ConvexGraph graph;
    ConvexNode* a = GraphSquare(&graph, 0, 0, 1);
    ConvexNode* b = GraphSquare(&graph, 1, 0, 1);
    ConvexNode* c = GraphSquare(&graph, 2, 0, 1);
    ConvexEdge* ab = a->LinkTo(b, 0);
    ConvexEdge* ba = b->LinkTo(a, 0);
    ConvexEdge* bc = b->LinkTo(c, 0);
    // Constructing a link with b as owner is enough to put it among b's edges, after bc, as the
    // walk below shows. Although it leads to the same node as bc, it counts as a neighbour of its
    // own.
    ConvexLink* bc2 = new ConvexLink(b);
    bc2->destination = c;
    ASSERT_TRUE(ab && ba && bc && bc2);
    // The neighbours of ab are the edges leaving its destination b, without those that lead back
    // to its owner a. That drops ba although it was created first.
    EXPECT_EQ(ab->FirstNeighbour(), bc);
    EXPECT_EQ(ab->NextNeighbour(bc), bc2);
    EXPECT_EQ(ab->NextNeighbour(bc2), nullptr);
    EXPECT_EQ(ba->FirstNeighbour(), nullptr);  // a has only the edge back to b

    TempAStarItem goal;
    // The area is compared with the edge's destination, not its owner: ab ends in b and matches,
    // while bc starts in b and does not.
    goal.area = b;
    EXPECT_TRUE(ab->SharesArea(&goal));
    EXPECT_FALSE(bc->SharesArea(&goal));
    // An edge without a destination shares no area, not even none; a
    // sentinel before it ends the walk and blocks no turn.
    ConvexEdge loose(nullptr);
    TempAStarItem nowhere;
    EXPECT_FALSE(loose.SharesArea(&nowhere));
    EXPECT_EQ(ab->NextNeighbour(&goal), nullptr);
    bc->minExtent = bc->maxExtent = 0.0f;
    EXPECT_TRUE(bc->CanTurn(0, 5.0f, &goal));
    ab->cost = 2.5f;
    ab->index = 7;
    EXPECT_EQ(ab->GetCost(), 2.5f);
    EXPECT_EQ(ab->GetIndex(), 7);
    VuVec mid;
    // The squares meet along x = 1 for z from 0 to 1, so the position of ab is the middle of that
    // side.
    CELLQUAD_EXPECT_XYZ(*ab->GetPosition(&mid), 1, 0, 0.5f);
}

#undef CELLQUAD_EXPECT_XYZ

}  // namespace
