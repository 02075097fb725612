// Custom outlines (frame, convexity, moving, rays, copies), groupers (box
// and sphere tests, bounds) and nav meshes.
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/PolyPlane.h"
#include "dovidaz/ai/tests/navkit.h"
#include "physics/collision/boxgeom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Names come from the framework pool, which the AI pool stands in for; every
// block must be back when a test ends.
struct OutlinesTest : GraphTest {
    // The pool in force is remembered so that TearDown can put it back. From here on a name set by
    // a test is allocated from the pool that TearDown checks, so it counts towards the leak check.
    void SetUp() override {
        GraphTest::SetUp();
        savedFrameworkPool = g_frameworkPool;
        g_frameworkPool = &pools.nav.pool;
    }
    // The leak check comes first, while the test pool is still in place, and the rest undoes SetUp
    // in reverse. A test that leaves a named node undeleted fails here, even if its own
    // expectations all held.
    void TearDown() override {
        EXPECT_TRUE(pools.nav.AllReturned());
        g_frameworkPool = savedFrameworkPool;
        OutlinesResetForTests();
        GraphTest::TearDown();
    }
    MemoryManager* savedFrameworkPool = nullptr;
};

// The do/while wrapper makes the three checks one statement, so the macro can be the body of a
// loop without braces. The argument v is evaluated three times, and w is not compared: tests that
// care about w check it on their own.
#define OUTLINES_EXPECT_XYZ(v, ex, ey, ez) \
    do {                                   \
        EXPECT_NEAR((v).x, (ex), 1e-4f);   \
        EXPECT_NEAR((v).y, (ey), 1e-4f);   \
        EXPECT_NEAR((v).z, (ez), 1e-4f);   \
    } while (0)

struct OutlinesXZ {
    float x, z;
};

// A custom node of scene 0 with vertices at (x, y, z) for each (x, z).
CustomConvexNode* OutlinesNode(const std::vector<OutlinesXZ>& points, float y = 0.0f) {
    // The second field is the scene index: the duplicate test passes {0, 7} and reads 7 back. The
    // caller owns the node and must delete it. Recompute is not called here, so a test that needs
    // the centre, frame or convex flag has to call it.
    const ObjectCreateArgs args = {0, 0};
    auto* node = new CustomConvexNode(&args);
    for (const OutlinesXZ& p : points)
        node->AddVertex(GraphPoint(p.x, y, p.z));
    return node;
}

// Copies the positions in list order, so index i matches the i-th point added, and the result is a
// snapshot that later moves of the node do not change.
std::vector<VuVec> OutlinesPositions(const CustomConvexNode& node) {
    std::vector<VuVec> out;
    for (CustomConvexNodeVertex* v = node.vertices.Head(); v; v = v->Next())
        out.push_back(v->position);
    return out;
}

TEST_F(OutlinesTest, VertexIsAPointWithoutSceneOrNode) {
    CustomConvexNodeVertex vertex;
    EXPECT_STREQ(vertex.GetName(), "Vertex");
    EXPECT_EQ(vertex.GetSceneIndex(), -1);
    // Both setters are accepted and ignored: the scene index stays -1 and the node stays 0
    // whatever is passed.
    vertex.SetSceneIndex(5);
    EXPECT_EQ(vertex.GetSceneIndex(), -1);
    vertex.SetNode(42);
    EXPECT_EQ(vertex.GetNode(), 0);
    VuMtx m;
    m.MakeTranslation(QoVec{1.0f, 2.0f, 3.0f});
    m.m[0][0] = 5.0f;  // only the translation is taken
    vertex.SetMatrix(&m);
    VuMtx back;
    vertex.GetMatrix(&back);
    OUTLINES_EXPECT_XYZ(*back.GetTranslation(), 1.0f, 2.0f, 3.0f);
    // The 5 written to m[0][0] must not come back: GetMatrix builds an identity frame around the
    // stored point.
    EXPECT_EQ(back.m[0][0], 1.0f);
    EXPECT_EQ(back.m[3][3], 1.0f);
}

TEST_F(OutlinesTest, RecomputeSetsCentreAndFrameFromTheOutline) {
    // A square at height 2 whose first side runs along +z.
    CustomConvexNode* node = OutlinesNode({{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 2.0f);
    EXPECT_TRUE(node->Recompute());
    EXPECT_EQ(node->convex, 1);
    const VuMtx& m = node->matrix;
    // Row 0 is the unit direction of the first side, (0, 0) to (0, 2), hence +z. Row 1 is the
    // outline's normal, row 2 lies across the side in the plane, and row 3 is the centre, halfway
    // along both sides at height 2.
    OUTLINES_EXPECT_XYZ(*m.GetRow(0), 0.0f, 0.0f, 1.0f);
    OUTLINES_EXPECT_XYZ(*m.GetRow(1), 0.0f, 1.0f, 0.0f);
    OUTLINES_EXPECT_XYZ(*m.GetRow(2), 1.0f, 0.0f, 0.0f);
    OUTLINES_EXPECT_XYZ(*m.GetRow(3), 1.0f, 2.0f, 1.0f);
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    VuVec position;
    node->GetPosition(&position);
    OUTLINES_EXPECT_XYZ(position, 1.0f, 2.0f, 1.0f);

    // Two vertices: the centre follows, the frame stays, not convex.
    CustomConvexNode* pair = OutlinesNode({{0, 0}, {4, 0}}, 1.0f);
    EXPECT_FALSE(pair->Recompute());
    OUTLINES_EXPECT_XYZ(*pair->matrix.GetRow(3), 2.0f, 1.0f, 0.0f);
    OUTLINES_EXPECT_XYZ(*pair->matrix.GetRow(0), 1.0f, 0.0f, 0.0f);
    // No vertices: the centre is kept.
    CustomConvexNode* empty = OutlinesNode({});
    // A position is set first so that a kept centre can be told from one reset to the origin. With
    // no vertices there is nothing to average, and Recompute must leave row 3 alone.
    empty->SetPosition(3.0f, 4.0f, 5.0f);
    EXPECT_FALSE(empty->Recompute());
    OUTLINES_EXPECT_XYZ(*empty->matrix.GetRow(3), 3.0f, 4.0f, 5.0f);
    delete node;
    delete pair;
    delete empty;
}

TEST_F(OutlinesTest, ConvexFlagTable) {
    // In numbers this is the cosine of 90.25 degrees. The notch tips of 90.2 and 90.3 degrees in
    // the table lie on either side of it, and both must be refused, because the inward turn counts
    // and not the size of the angle.
    EXPECT_NEAR(CustomConvexNode::ConvexThreshold(), -0.0043633f, 1e-7f);
    // A notch in the side from (2, 0) to (0, 0) reaching in to (1, h): the
    // angle at its tip is 2·atan(1/h).
    const auto notch = [](double degrees) {
        // The tip sits midway between (0, 0) and (2, 0), so half the notch is a right triangle of
        // width 1 and depth h, which gives h = 1 / tan(half). For 90.3 degrees the half is 45.15
        // and h is about 0.9948.
        const double half = degrees * 0.5 * M_PI / 180.0;
        return float(1.0 / std::tan(half));
    };
    // Either winding passes, and so does a corner that lies straight on a side, such as (2, 1).
    // Corner angles alone do not settle it: the crossed outline has sides that meet at (1, 1), and
    // in the touching one the first side, (0, 0) to (0, 2), runs through the last vertex (0, 1).
    const struct {
        const char* what;
        std::vector<OutlinesXZ> points;
        bool convex;
    } cases[] = {
        {"square", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, true},
        {"square wound the other way", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true},
        {"hexagon", {{0, 0}, {-1, 1}, {0, 2}, {2, 2}, {3, 1}, {2, 0}}, true},
        {"triangle", {{0, 0}, {0, 2}, {2, 0}}, true},
        {"shallow notch", {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, 0.5f}}, false},
        {"notch tip of 90.3°", {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, notch(90.3)}}, false},
        // However sharp the inward corner, it fails.
        {"notch tip of 90.2°", {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, notch(90.2)}}, false},
        {"notch tip of 10°", {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {1, notch(10)}}, false},
        {"straight corner", {{0, 0}, {0, 2}, {2, 2}, {2, 1}, {2, 0}}, true},
        {"crossed sides", {{0, 0}, {2, 2}, {0, 2}, {2, 0}}, false},
        {"side touching a vertex", {{0, 0}, {0, 2}, {1, 1}, {2, 2}, {2, 0}, {0, 1}}, false},
        {"two vertices", {{0, 0}, {0, 2}}, false},
    };
    // Whichever vertex is listed first, the answer is the same.
    for (const auto& c : cases) {
        for (size_t start = 0; start < c.points.size(); ++start) {
            std::vector<OutlinesXZ> points = c.points;
            // Each round lists the same outline from another vertex. Start 1 turns the square into
            // (0, 2), (2, 2), (2, 0), (0, 0). The frame is taken from the first side and changes
            // with it, but the convex flag must not.
            std::rotate(points.begin(), points.begin() + start, points.end());
            CustomConvexNode* node = OutlinesNode(points);
            EXPECT_EQ(node->Recompute(), c.convex) << c.what << " from vertex " << start;
            // The returned value and the stored 0 or 1 must agree, as other code may read either.
            EXPECT_EQ(node->convex, c.convex ? 1 : 0) << c.what << " from vertex " << start;
            delete node;
        }
    }
}

TEST_F(OutlinesTest, SetMatrixCarriesTheVerticesWithTheFrame) {
    CustomConvexNode* node = OutlinesNode({{3, 0}, {2, 1}});
    VuMtx old;
    old.MakeTranslation(QoVec{2.0f, 0.0f, 0.0f});
    // The field is written directly because SetMatrix would carry the vertices along. This gives
    // the node a known old frame with the vertices still at the points listed above.
    node->matrix = old;
    // A quarter turn about y (x goes to -z) about the same centre, lifted 1.
    VuMtx turned;
    turned.Set(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 1, 0, 1);
    node->SetMatrix(&turned);
    std::vector<VuVec> p = OutlinesPositions(*node);
    // Each vertex is taken into the old frame and out through the new one. (3, 0, 0) is (1, 0, 0)
    // relative to the old centre at x 2. Row 0 of the new frame turns that into (0, 0, -1), and
    // adding the new centre (2, 1, 0) gives (2, 1, -1).
    OUTLINES_EXPECT_XYZ(p[0], 2.0f, 1.0f, -1.0f);
    OUTLINES_EXPECT_XYZ(p[1], 3.0f, 1.0f, 0.0f);
    EXPECT_EQ(p[0].w, 1.0f);
    VuMtx now;
    node->GetMatrix(&now);
    // The matrix is stored bit for bit as given. It is not rebuilt from the moved vertices, so a
    // caller reads back exactly what it set.
    EXPECT_EQ(memcmp(&now, &turned, sizeof now), 0);
    // And back again.
    node->SetMatrix(&old);
    p = OutlinesPositions(*node);
    OUTLINES_EXPECT_XYZ(p[0], 3.0f, 0.0f, 0.0f);
    OUTLINES_EXPECT_XYZ(p[1], 2.0f, 0.0f, 1.0f);
    // Setting the position moves the frame alone.
    node->SetPosition(9.0f, 9.0f, 9.0f);
    OUTLINES_EXPECT_XYZ(OutlinesPositions(*node)[0], 3.0f, 0.0f, 0.0f);
    delete node;
}

// An outline whose vertices were moved out of one plane still gets an
// orthonormal frame: setting the same frame again moves nothing.
TEST_F(OutlinesTest, SameMatrixLeavesANonFlatOutlineInPlace) {
    const ObjectCreateArgs args = {0, 0};
    auto* node = new CustomConvexNode(&args);
    const VuVec points[] = {GraphPoint(0, 0, 0), GraphPoint(2, 1, 0), GraphPoint(2, 0, 2),
                            GraphPoint(0, 0, 2)};
    for (const VuVec& p : points)
        node->AddVertex(p);
    node->Recompute();
    const VuMtx& m = node->matrix;
    // Old frame inverse times the same frame must come out as identity. Rows that were skewed or
    // not of unit length could shift or stretch the outline on every set, depending on how the
    // inverse is taken.
    EXPECT_NEAR(m.GetRow(0)->Dot(*m.GetRow(1)), 0.0f, 1e-5f);
    EXPECT_NEAR(m.GetRow(0)->Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(m.GetRow(2)->Length(), 1.0f, 1e-5f);
    // A copy is passed, not the node's own matrix, so the argument does not alias the member that
    // SetMatrix overwrites. Three rounds let a small drift add up until the tolerance catches it.
    const VuMtx same = node->matrix;
    for (int32_t round = 0; round < 3; ++round)
        node->SetMatrix(&same);
    const std::vector<VuVec> p = OutlinesPositions(*node);
    for (size_t i = 0; i < p.size(); ++i)
        OUTLINES_EXPECT_XYZ(p[i], points[i].x, points[i].y, points[i].z);
    delete node;
}

TEST_F(OutlinesTest, DegenerateFirstCornerKeepsAFrameTheVerticesSurvive) {
    // In both cases the corner at the first vertex spans no area. (1, 0) lies on the line from (0,
    // 0) to (2, 0), and in the second case the first side has no length, so a cross product or a
    // normalised side taken there would be zero.
    const struct {
        const char* what;
        std::vector<OutlinesXZ> points;
    } cases[] = {
        {"first vertex mid-side", {{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"first vertex repeated", {{0, 0}, {0, 0}, {0, 2}, {2, 2}, {2, 0}}},
    };
    for (const auto& c : cases) {
        CustomConvexNode* node = OutlinesNode(c.points);
        node->Recompute();
        const VuMtx& m = node->matrix;
        // Only the size of y is checked, since the normal may point up or down depending on the
        // winding.
        EXPECT_NEAR(QoFabs(m.GetRow(1)->y), 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(m.GetRow(0)->Length(), 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(m.GetRow(2)->Length(), 1.0f, 1e-5f) << c.what;
        // Moving the frame 5 along x carries the outline whole.
        VuMtx moved = m;
        moved.m[3][0] += 5.0f;
        node->SetMatrix(&moved);
        const std::vector<VuVec> p = OutlinesPositions(*node);
        for (size_t i = 0; i < p.size(); ++i)
            OUTLINES_EXPECT_XYZ(p[i], c.points[i].x + 5.0f, 0.0f, c.points[i].z);
        delete node;
    }
    // A frame that has no inverse leaves the vertices where they are.
    CustomConvexNode* node = OutlinesNode({{0, 0}, {0, 2}, {2, 2}});
    // A zero row makes the matrix singular, so there is no way into the old frame. SetMatrix must
    // still store the new matrix, while the vertices show no trace of the shift by 5.
    node->matrix.GetRow(2)->Set(0.0f, 0.0f, 0.0f, 0.0f);
    VuMtx moved;
    moved.MakeTranslation(QoVec{5.0f, 0.0f, 0.0f});
    node->SetMatrix(&moved);
    const std::vector<VuVec> p = OutlinesPositions(*node);
    OUTLINES_EXPECT_XYZ(p[1], 0.0f, 0.0f, 2.0f);
    OUTLINES_EXPECT_XYZ(p[2], 2.0f, 0.0f, 2.0f);
    EXPECT_EQ(memcmp(&node->matrix, &moved, sizeof moved), 0);
    delete node;
}

TEST_F(OutlinesTest, PlaneFlattenAndRay) {
    // The third vertex stands 0.4 above the others.
    CustomConvexNode* node = OutlinesNode({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    // Only the third vertex is raised, so the mean height is 0.4 / 4 = 0.1. The normal is still
    // expected to point straight up.
    node->vertices.Head()->Next()->Next()->position.y = 0.4f;
    VuVec centroid;
    VuVec normal;
    ASSERT_TRUE(node->GetPlane(&centroid, &normal, nullptr));
    OUTLINES_EXPECT_XYZ(centroid, 1.0f, 0.1f, 1.0f);
    OUTLINES_EXPECT_XYZ(normal, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(normal.w, 1.0f);
    // Skipping the raised vertex.
    const CustomConvexNodeVertex* raised = node->vertices.GetNth(2);
    ASSERT_TRUE(node->GetPlane(&centroid, &normal, raised));
    OUTLINES_EXPECT_XYZ(centroid, 2.0f / 3.0f, 0.0f, 2.0f / 3.0f);
    node->Flatten();
    for (const VuVec& p : OutlinesPositions(*node))
        EXPECT_NEAR(p.y, 0.1f, 1e-5f);

    // The directions need not be of unit length, as the lengths 2 and 3 show. From height 150 the
    // plane is 149.9 away, past the reach of 100. The last row hits at x 50, far outside the
    // square, because the outline's edges are not tested.
    const struct {
        const char* what;
        VuVec origin, direction;
        bool hit;
        float y;
    } rays[] = {
        {"down onto it", GraphPoint(1, 5, 1), GraphPoint(0, -1, 0, 0), true, 0.1f},
        {"away from it", GraphPoint(1, 5, 1), GraphPoint(0, 2, 0, 0), false, 0.1f},
        {"beyond 100", GraphPoint(1, 150, 1), GraphPoint(0, -1, 0, 0), false, 0.1f},
        {"the plane is unbounded", GraphPoint(50, 5, 1), GraphPoint(0, -3, 0, 0), true, 0.1f},
    };
    for (const auto& r : rays) {
        VuVec out;
        EXPECT_EQ(node->IntersectRay(r.origin, r.direction, &out), r.hit) << r.what;
        // The point is filled in even for these misses, so a caller must go by the return value
        // and not by whether out has changed.
        EXPECT_NEAR(out.y, r.y, 1e-4f) << r.what;
    }
    VuVec out;
    // A ray parallel to the plane has no crossing point, so only the return value is checked.
    EXPECT_FALSE(node->IntersectRay(GraphPoint(1, 5, 1), GraphPoint(1, 0, 0, 0), &out));
    CustomConvexNode* pair = OutlinesNode({{0, 0}, {0, 2}});
    EXPECT_FALSE(pair->GetPlane(&centroid, &normal, nullptr));
    EXPECT_FALSE(pair->IntersectRay(GraphPoint(0, 5, 0), GraphPoint(0, -1, 0, 0), &out));
    delete pair;
    delete node;
}

TEST_F(OutlinesTest, DuplicateCopiesNameSceneAndVertices) {
    const ObjectCreateArgs args = {0, 7};
    auto* node = new CustomConvexNode(&args);
    node->SetName("Ledge");
    node->AddVertex(GraphPoint(1, 0, 0));
    node->AddVertex(GraphPoint(0, 0, 1));
    node->AddVertex(GraphPoint(1, 0, 1));
    node->Recompute();
    CustomConvexNode* copy = node->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Ledge");
    EXPECT_EQ(copy->GetSceneIndex(), 7);
    // This has to stop the test on failure, because the loop below indexes both lists with the
    // count of the first.
    ASSERT_EQ(copy->VertexCount(), 3);
    std::vector<VuVec> a = OutlinesPositions(*node);
    std::vector<VuVec> b = OutlinesPositions(*copy);
    for (size_t i = 0; i < a.size(); ++i)
        OUTLINES_EXPECT_XYZ(b[i], a[i].x, a[i].y, a[i].z);
    // Each copied vertex must name the copy as its owner. A pointer carried over from the source
    // would tie it to a node that can be deleted separately.
    for (CustomConvexNodeVertex* v = copy->vertices.Head(); v; v = v->Next())
        EXPECT_EQ(v->owner, copy);
    EXPECT_NE(copy->vertices.Head(), node->vertices.Head());
    EXPECT_EQ(copy->Next(), nullptr);  // listed nowhere
    // Moving the copy leaves the source where it is.
    VuMtx moved = copy->matrix;
    moved.m[3][1] += 2.0f;
    copy->SetMatrix(&moved);
    EXPECT_NEAR(copy->vertices.Head()->position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(node->vertices.Head()->position.y, 0.0f, 1e-5f);
    delete copy;
    // An unnamed node gives an unnamed copy.
    node->SetName(nullptr);
    copy = node->Duplicate();
    EXPECT_EQ(copy->name, nullptr);
    delete copy;
    delete node;
}

// A grouper box 4 wide on x, 2 high and 6 deep, centred on (10, 0, 0).
Grouper* OutlinesBox(int32_t shape = kGrouperBox) {
    const ObjectCreateArgs args = {0, 0};
    auto* grouper = new Grouper(&args);
    // The lengths of the first three rows are the half sizes 2, 1 and 3, and the last row is the
    // centre, so the box spans x 8 to 12, y -1 to 1 and z -3 to 3. The radius keeps its starting
    // value of 1, which the sphere cases rely on.
    grouper->matrix.Set(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 10, 0, 0, 1);
    grouper->shape = shape;
    return grouper;
}

TEST_F(OutlinesTest, GrouperStartsAsAUnitBox) {
    const ObjectCreateArgs args = {0, 3};
    Grouper grouper(&args);
    EXPECT_EQ(grouper.radius, 1.0f);
    EXPECT_EQ(grouper.shape, kGrouperBox);
    EXPECT_EQ(grouper.rules, 0u);
    EXPECT_EQ(grouper.GetSceneIndex(), 3);
    EXPECT_TRUE(grouper.Contains(GraphPoint(0.9f, -0.9f, 0.9f)));
    grouper.SetPosition(5.0f, 0.0f, 0.0f);
    VuVec position;
    grouper.GetPosition(&position);
    OUTLINES_EXPECT_XYZ(position, 5.0f, 0.0f, 0.0f);
    EXPECT_EQ(position.w, 1.0f);
}

TEST_F(OutlinesTest, GrouperContainsByShape) {
    // The box includes its faces, so x 12 is inside, while the sphere excludes its surface, so a
    // distance of exactly 1 is outside. The sphere uses the radius alone: (10, 0, 2) is within the
    // box but 2 from the centre. An unknown shape contains nothing, not even its centre.
    const struct {
        const char* what;
        int32_t shape;
        VuVec point;
        bool inside;
    } cases[] = {
        {"box centre", kGrouperBox, GraphPoint(10, 0, 0), true},
        {"box near corner", kGrouperBox, GraphPoint(11.9f, 0.9f, -2.9f), true},
        {"box face", kGrouperBox, GraphPoint(12, 0, 0), true},
        {"beyond the x half size", kGrouperBox, GraphPoint(12.1f, 0, 0), false},
        {"beyond the z half size", kGrouperBox, GraphPoint(10, 0, 3.1f), false},
        {"sphere, 0.99 away", kGrouperSphere, GraphPoint(10.99f, 0, 0), true},
        {"sphere, 1.0 away", kGrouperSphere, GraphPoint(11, 0, 0), false},
        {"sphere ignores the box", kGrouperSphere, GraphPoint(10, 0, 2), false},
        {"other shape", 2, GraphPoint(10, 0, 0), false},
    };
    for (const auto& c : cases) {
        Grouper* grouper = OutlinesBox(c.shape);
        EXPECT_EQ(grouper->Contains(c.point), c.inside) << c.what;
        delete grouper;
    }
}

TEST_F(OutlinesTest, GrouperSegmentAndTriangleTests) {
    // The result is 0 for a miss, 1 when both ends are inside and 2 when the segment is only
    // partly inside, including one that passes through with both ends out.
    const struct {
        const char* what;
        VuVec a, b;
        int32_t result;
    } segments[] = {
        {"both ends inside", GraphPoint(9, 0, 0), GraphPoint(11, 0, 1), 1},
        {"one end inside", GraphPoint(10, 0, 0), GraphPoint(20, 0, 0), 2},
        {"through it", GraphPoint(0, 0, 0), GraphPoint(20, 0, 0), 2},
        {"past it", GraphPoint(0, 0, 5), GraphPoint(20, 0, 5), 0},
        {"above it", GraphPoint(10, 2, -5), GraphPoint(10, 2, 5), 0},
    };
    // Both shapes must give the same answers, because the segment test goes by the box extents
    // even for a sphere. The end (11, 0, 1) is about 1.41 from the centre, beyond the radius of 1,
    // yet the first segment counts as fully inside.
    for (int32_t shape : {kGrouperBox, kGrouperSphere}) {
        Grouper* grouper = OutlinesBox(shape);
        for (const auto& s : segments)
            EXPECT_EQ(grouper->SegmentTest(s.a, s.b), s.result) << s.what << " shape " << shape;
        delete grouper;
    }

    // The triangle around the box has no corner inside and no edge that touches it: at z 3 its
    // sides are still at x 4.33 and 15.67. Only a test of its area finds the overlap. For a sphere
    // the centroid alone decides: (10, 0, 0.5) is within 1 and gives 1, while (10, 0, 1.1) gives 0
    // although two corners are 0.1 from the centre.
    const struct {
        const char* what;
        int32_t shape;
        VuVec a, b, c;
        int32_t result;
    } triangles[] = {
        {"all corners in", kGrouperBox, GraphPoint(9, 0, 0), GraphPoint(11, 0, 0),
         GraphPoint(10, 0, 1), 1},
        {"one corner in", kGrouperBox, GraphPoint(10, 0, 0), GraphPoint(30, 0, 0),
         GraphPoint(30, 0, 10), 2},
        {"around the box", kGrouperBox, GraphPoint(0, 0, -10), GraphPoint(20, 0, -10),
         GraphPoint(10, 0, 20), 2},
        {"beside it", kGrouperBox, GraphPoint(20, 0, 0), GraphPoint(30, 0, 0),
         GraphPoint(30, 0, 10), 0},
        {"sphere holds the centroid", kGrouperSphere, GraphPoint(8, 0, 0), GraphPoint(12, 0, 0),
         GraphPoint(10, 0, 1.5f), 1},
        {"sphere misses the centroid", kGrouperSphere, GraphPoint(9.9f, 0, 0),
         GraphPoint(10.1f, 0, 0), GraphPoint(10, 0, 3.3f), 0},
        {"other shape", 3, GraphPoint(9, 0, 0), GraphPoint(11, 0, 0), GraphPoint(10, 0, 1), 0},
    };
    for (const auto& t : triangles) {
        Grouper* grouper = OutlinesBox(t.shape);
        EXPECT_EQ(grouper->TriangleTest(t.a, t.b, t.c), t.result) << t.what;
        delete grouper;
    }
}

// A row of no length makes the box flat along that axis, not endless.
TEST_F(OutlinesTest, GrouperWithAZeroAxisIsFlat) {
    // Projecting a point onto a zero row gives 0 at any distance, so a plain comparison with the
    // half size would accept (0, 50, 0). A zero axis has to be handled apart, so that only points
    // with no offset along it pass.
    const struct {
        const char* what;
        QoVec rows[3];
        VuVec point;
        bool inside;
    } cases[] = {
        {"y zero: far above", {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}, GraphPoint(0, 50, 0), false},
        {"y zero: far below", {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}, GraphPoint(0, -1000, 0.5f), false},
        {"y zero: on the plane",
         {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}},
         GraphPoint(0.5f, 0, 0.5f),
         true},
        {"x and y zero: along z", {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}, GraphPoint(0, 0, 1.5f), true},
        {"x and y zero: off to x", {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}, GraphPoint(1, 0, 0), false},
        {"x and y zero: off to y", {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}, GraphPoint(0, 1, 0), false},
        {"all zero: the centre", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, GraphPoint(0, 0, 0), true},
        {"all zero: away", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, GraphPoint(5, 5, 5), false},
    };
    const ObjectCreateArgs args = {0, 0};
    for (const auto& c : cases) {
        Grouper grouper(&args);
        for (int32_t i = 0; i < 3; ++i)
            grouper.matrix.GetRow(i)->Set(c.rows[i].x, c.rows[i].y, c.rows[i].z, 0.0f);
        EXPECT_EQ(grouper.Contains(c.point), c.inside) << c.what;
        if (!c.inside) {
            // The segment and triangle keep the point's y and only grow towards +x and +z, which
            // keeps them clear of the flat box. From (1, 0, 0) the triangle covers x 1 to 2, while
            // the box is a line at x 0.
            const VuVec beside = GraphPoint(c.point.x + 1, c.point.y, c.point.z + 1);
            EXPECT_EQ(grouper.SegmentTest(c.point, beside), 0) << c.what;
            EXPECT_EQ(grouper.TriangleTest(c.point, beside,
                                           GraphPoint(c.point.x, c.point.y, c.point.z + 2)),
                      0)
                << c.what;
        }
    }
}

TEST_F(OutlinesTest, GrouperBoundsBoxAndOverlap) {
    Grouper* grouper = OutlinesBox();
    // A quarter turn about y swaps the x and z extents.
    grouper->matrix.Set(0, 0, -2, 0, 0, 1, 0, 0, 3, 0, 0, 0, 10, 0, 0, 1);
    VuVec min;
    VuVec max;
    grouper->GetBounds(&min, &max);
    // The extent on a world axis is the sum of the absolute values in that column of the three
    // rows. For x that is 0 + 0 + 3, giving 7 to 13 about the centre 10, and for z it is 2.
    OUTLINES_EXPECT_XYZ(min, 7.0f, -1.0f, -2.0f);
    OUTLINES_EXPECT_XYZ(max, 13.0f, 1.0f, 2.0f);

    // The sizes of 1 are placeholders that MakeBox must overwrite. It splits the scaled matrix in
    // two: row lengths 2, 1 and 3 become the half sizes, and the rows divided by them become a
    // pure rotation, so -2 / 2 gives the -1 at m[0][2].
    BoxGeom box(PholmVec{1.0f, 1.0f, 1.0f, 0.0f});
    alignas(16) QoMtx frame;
    grouper->MakeBox(&box, &frame);
    PholmVec half;
    box.GetHalfSizes(&half);
    EXPECT_NEAR(half.x, 2.0f, 1e-6f);
    EXPECT_NEAR(half.y, 1.0f, 1e-6f);
    EXPECT_NEAR(half.z, 3.0f, 1e-6f);
    EXPECT_NEAR(frame.m[0][2], -1.0f, 1e-6f);
    EXPECT_NEAR(frame.m[2][0], 1.0f, 1e-6f);
    EXPECT_EQ(frame.m[3][0], 10.0f);
    EXPECT_EQ(frame.m[0][3], 0.0f);
    EXPECT_EQ(frame.m[3][3], 1.0f);

    // The overlap must use the turned box. At z 3.0 the small box starts at 2.5, which misses the
    // extent of 2 but would touch the unturned extent of 3. A box wholly inside counts as
    // overlapping.
    const struct {
        VuVec centre, half;
        bool overlaps;
    } boxes[] = {
        {GraphPoint(14, 0, 0), GraphPoint(1.5f, 1, 1), true},  // reaches x 12.5 < 13
        {GraphPoint(14, 0, 0), GraphPoint(0.5f, 1, 1), false},
        {GraphPoint(10, 0, 2.3f), GraphPoint(0.5f, 0.5f, 0.5f), true},
        {GraphPoint(10, 0, 3.0f), GraphPoint(0.5f, 0.5f, 0.5f), false},  // z extent is 2
        {GraphPoint(10, 0, 0), GraphPoint(0.1f, 0.1f, 0.1f), true},      // inside
    };
    for (const auto& b : boxes)
        EXPECT_EQ(grouper->OverlapsBox(b.centre, b.half), b.overlaps)
            << b.centre.x << " " << b.centre.z << " " << b.half.x;

    // A sphere's bounds are its centre.
    grouper->shape = kGrouperSphere;
    // The radius is made large so that bounds which included it would show as x 5 to 15. Code that
    // needs the reach of a sphere cannot take it from GetBounds.
    grouper->radius = 5.0f;
    grouper->GetBounds(&min, &max);
    OUTLINES_EXPECT_XYZ(min, 10.0f, 0.0f, 0.0f);
    OUTLINES_EXPECT_XYZ(max, 10.0f, 0.0f, 0.0f);
    delete grouper;
}

TEST_F(OutlinesTest, GrouperTestsASceneNodesReferencePoint) {
    Grouper* grouper = OutlinesBox();
    // The target is declared before the node that points to it, so it is destroyed after the node.
    PlaceableStub target(0);
    SceneNode node;
    EXPECT_FALSE(grouper->SceneNodeTest(&node, nullptr));  // no target, no point
    EXPECT_FALSE(grouper->SceneNodeTest(nullptr, nullptr));
    node.target = {nullptr, &target, 0};
    VuMtx at;
    at.MakeTranslation(QoVec{11.0f, 0.0f, 1.0f});
    target.SetMatrix(&at);
    EXPECT_TRUE(grouper->SceneNodeTest(&node, nullptr));
    // Only the target moves between the two calls, from x 11 inside the box to x 15 outside it.
    // The test therefore has to read the target's position each time and not keep an earlier one.
    at.MakeTranslation(QoVec{15.0f, 0.0f, 1.0f});
    target.SetMatrix(&at);
    EXPECT_FALSE(grouper->SceneNodeTest(&node, nullptr));
    delete grouper;
}

TEST_F(OutlinesTest, NavMeshesChooseTheCurrentOne) {
    // The current mesh is static state shared by all tests, so each mesh made here must be deleted
    // before the end. The manager outlives its meshes, which take themselves off its list when
    // deleted.
    AIManager manager;
    const ObjectCreateArgs args = {0, 0};
    auto* first = new NavMesh(&args, &manager);
    EXPECT_EQ(NavMesh::GetCurrent(), first);
    auto* second = new NavMesh(&args, &manager);
    auto* third = new NavMesh(&args, &manager);
    // The newest mesh becomes current, but new meshes join the end of the list, so the head is
    // still the first one. That is why deleting the current mesh below falls back to the oldest
    // and not to the one made just before.
    EXPECT_EQ(NavMesh::GetCurrent(), third);
    EXPECT_EQ(manager.navMeshes.Count(), 3);
    EXPECT_EQ(manager.navMeshes.Head(), first);
    EXPECT_EQ(third->manager, &manager);
    // Deleting one that is not current leaves the current one.
    delete second;
    EXPECT_EQ(NavMesh::GetCurrent(), third);
    EXPECT_EQ(manager.navMeshes.Count(), 2);
    // Deleting the current one falls back to the head of the list.
    delete third;
    EXPECT_EQ(NavMesh::GetCurrent(), first);
    delete first;
    EXPECT_EQ(NavMesh::GetCurrent(), nullptr);
    EXPECT_EQ(manager.navMeshes.Count(), 0);

    // Without a manager it is current but listed nowhere.
    auto* loose = new NavMesh(&args, nullptr);
    EXPECT_EQ(NavMesh::GetCurrent(), loose);
    delete loose;
    EXPECT_EQ(NavMesh::GetCurrent(), nullptr);
}

}  // namespace
