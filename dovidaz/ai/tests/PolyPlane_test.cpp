/*
 * Checks the polygon helpers that work in a 2D projection of 3D points: choosing the projection
 * plane from a normal, testing which side of a segment a point lies on, cleaning a vertex ring and
 * computing a normal. The chosen axes, sign case, handedness and callback table persist between
 * calls rather than being passed in. A plane or callback set therefore has to be selected before
 * the queries that depend on it, and a value set for one check carries over to the next.
 */
#include "dovidaz/ai/PolyPlane.h"

#include "dovidaz/ai/tests/navkit.h"

#include <vector>

namespace {

using PolyPlaneTest = GraphTest;

TEST_F(PolyPlaneTest, ChoosePicksTheDominantAxis) {
    const struct {
        QoVec normal;
        // The sign case is the dominant axis (x 0, y 1, z 2), plus 3 when that component is not
        // positive: {-2, 1, 1} has its largest magnitude in x, which is negative, so 0 + 3 = 3.
        int32_t u, v, signCase;
    } cases[] = {
        {{2, 1, -1}, 1, 2, 0}, {{-2, 1, 1}, 1, 2, 3}, {{0, 1, 0}, 2, 0, 1}, {{0, -1, 0}, 2, 0, 4},
        {{0, 0, 1}, 0, 1, 2},  {{0, 0, -1}, 0, 1, 5}, {{1, 1, 0}, 2, 0, 1},  // x and y equal: y
        {{1, 1, 1}, 0, 1, 2},                                                // all equal: z
        {{0, 0, 0}, 0, 1, 5},  // no normal: z, not positive
    };
    for (const auto& c : cases) {
        PolyPlane_Choose(c.normal);
        int32_t u = -1, v = -1;
        PolyPlane_GetAxes(&u, &v);
        EXPECT_EQ(u, c.u) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
        EXPECT_EQ(v, c.v) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
        EXPECT_EQ(PolyPlane_GetSignCase(), c.signCase);
    }
}

TEST_F(PolyPlaneTest, SideFlipsWithHandednessAndTheSignCase) {
    // In the up plane (u = z, v = x) the point lies on the positive side of
    // the segment along +z.
    const QoVec a = {0, 0, 0}, b = {0, 0, 1}, p = {1, 5, 0.5f}, on = {0, 3, 2};
    const struct {
        QoVec normal;
        int32_t handedness;
        // With a at the origin, b - a is (u 1, v 0) and p - a is (u 0.5, v 1), so the cross
        // product is 1 * 1 - 0 * 0.5 = 1. A downward normal and handedness 1 each negate it, and
        // together they cancel.
        float side;
    } cases[] = {
        {{0, 1, 0}, 0, 1.0f},
        {{0, 1, 0}, 1, -1.0f},
        {{0, -1, 0}, 0, -1.0f},
        {{0, -1, 0}, 1, 1.0f},
    };
    for (const auto& c : cases) {
        PolyPlane_Choose(c.normal);
        PolyPlane_SetHandedness(c.handedness);
        EXPECT_FLOAT_EQ(PolyPlane_Side(a, b, p), c.side) << c.normal.y << " " << c.handedness;
        EXPECT_EQ(PolyPlane_SideNonNegative(a, b, p), c.side >= 0.0f);
        // A point on the line (at any height) is collinear and counts as
        // non-negative whatever the flips.
        EXPECT_TRUE(PolyPlane_Collinear(a, b, on));
        // This point projects to u = 2, beyond b at u = 1, so the check concerns the infinite line
        // and not just the segment.
        EXPECT_TRUE(PolyPlane_SideNonNegative(a, b, on));
    }
    PolyPlane_ChooseUp();
    PolyPlane_SetHandedness(0);
    const QoVec justOut = {-1e-8f, 0, 0.5f};  // side -1e-8: inside the tolerances
    EXPECT_FALSE(PolyPlane_SideNonNegative(a, b, justOut));
    EXPECT_TRUE(PolyPlane_SideNearlyNonNegative(a, b, justOut));
    EXPECT_TRUE(PolyPlane_Collinear(a, b, justOut));
    // The side value here is exactly 1, so a limit of 1 must fail: the bound is exclusive.
    EXPECT_FALSE(PolyPlane_SideWithin(a, b, p, 1.0f));
    EXPECT_TRUE(PolyPlane_SideWithin(a, b, p, 1.5f));
}

// Runs Poly_CleanRing over the points (x, z pairs at height 0) and returns
// what is left.
std::vector<std::pair<float, float>> PolyPlaneClean(std::vector<std::pair<float, float>> xz,
                                                    bool* removed) {
    std::vector<VuVec> points;
    for (auto [x, z] : xz)
        points.push_back(GraphPoint(x, 0, z));
    CMList<VuVec*> ring;
    // Pointers are taken only once the vector is full, because a later push_back could reallocate
    // it and leave the ring dangling.
    for (VuVec& p : points)
        ring.AddTail(&p);
    *removed = Poly_CleanRing(&ring);
    std::vector<std::pair<float, float>> left;
    for (auto* l = ring.Head(); l; l = CMList<VuVec*>::NodeOf(l->next))
        left.emplace_back(l->value->x, l->value->z);
    return left;
}

TEST_F(PolyPlaneTest, CleanRingDropsRepeatsAndBacktracks) {
    using Ring = std::vector<std::pair<float, float>>;
    const Ring square = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    const struct {
        const char* what;
        Ring in;
        bool removed;
        Ring out;
    } cases[] = {
        {"a clean square", square, false, square},
        {"the other winding",
         {{2, 0}, {2, 2}, {0, 2}, {0, 0}},
         false,
         {{2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"a repeated corner", {{0, 0}, {0, 2}, {0, 2}, {2, 2}, {2, 0}}, true, square},
        {"a corner pulled in towards the centre",
         {{0, 0}, {0.5f, 1.5f}, {0, 2}, {2, 2}, {2, 0}},
         true,
         square},
        {"a step back along a side",
         {{0, 0}, {0, 2}, {0, 1}, {2, 2}, {2, 0}},
         true,
         {{0, 0}, {0, 2}, {2, 2}, {2, 0}}},
        {"three vertices are left alone",
         {{0, 0}, {0, 0}, {2, 0}},
         false,
         {{0, 0}, {0, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        bool removed = !c.removed;
        // Vector equality is ordered, so a cleaned ring must also keep its starting vertex and
        // direction.
        EXPECT_EQ(PolyPlaneClean(c.in, &removed), c.out) << c.what;
        EXPECT_EQ(removed, c.removed) << c.what;
    }
    // The walk leaves the plane and the callbacks as it found them.
    int32_t u = -1, v = -1;
    PolyPlane_GetAxes(&u, &v);
    EXPECT_EQ(u, 2);
    EXPECT_EQ(PolyPlane_GetSignCase(), 1);
    EXPECT_EQ(Poly_GetCallbacks(), &PolyCallbacks_NodeVertices);
}

TEST_F(PolyPlaneTest, NormalWalksEitherRepresentation) {
    ConvexGraph graph;
    ConvexNode* node = GraphSquare(&graph, 0, 0, 2, 1);
    ASSERT_NE(node, nullptr);
    VuVec n;
    Poly_SetCallbacks(&PolyCallbacks_NodeVertices);
    Poly_Normal(node, &n);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    EXPECT_FLOAT_EQ(n.w, 1.0f);

    CMList<VuVec*> list;
    node->GetVertexList(&list);
    // The callbacks must match the argument: Poly_Normal is given a node above and a point list
    // here, and only the table tells it how to walk them.
    Poly_SetCallbacks(&PolyCallbacks_PointList);
    PolyPlane_SetHandedness(1);  // swapped factors
    Poly_Normal(&list, &n);
    EXPECT_FLOAT_EQ(n.y, -1.0f);
}

}  // namespace
