/*
 * Checks the geometry behind box queries against hand-worked numbers. Convex polygons are cut by
 * planes, a box matrix is turned into six such planes, and a clip buffer uses both steps to
 * collect triangles cut to a box. Separate tests cover the closest parameters of two segments, the
 * setup of a cast query and removal by group from a shape list. Planes are (normal, d) throughout,
 * and a point is kept while normal . p <= d.
 */
#include "physics/collision/pholmclip.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/collision/trianglegeom.h"
#include "physics/dynamics/entity.h"

#include <memory>
#include <vector>

namespace {

PholmVec ClipTestPlane(float x, float y, float z, float d) { return {x, y, z, d}; }

// A point exactly on a plane counts as inside. Only the sign matters, so the planes need not have
// unit normals.
bool ClipTestInside(const PholmVec* planes, int n, const PholmVec& p) {
    for (int i = 0; i < n; ++i)
        if (planes[i].x * p.x + planes[i].y * p.y + planes[i].z * p.z - planes[i].w > 0.0f)
            return false;
    return true;
}

TEST_F(Collision, ClippingConvexPolygons) {
    const PholmVec tri[3] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)};
    const PholmVec seg[2] = {P(-1, 0, 0), P(1, 0, 0)};
    const struct {
        const char* what;
        const PholmVec* in;
        int corners;
        std::vector<PholmVec> planes;
        std::vector<PholmVec> out;
        // The top byte is the input corner an edge starts from, the low bits a mask of the planes
        // that cut it. A cut point takes the tag of the corner before it plus the bit of the
        // cutting plane. In "cut by two", (0.4, 0.6, 0) lies between (0.6, 0.4, 0), tagged (1 <<
        // 24) | 1, and corner 2; plane 1 adds bit 2, giving (1 << 24) | 3. An uncut corner has no
        // low bits, even when it lies on a plane.
        std::vector<uint32_t> tags;
    } cases[] = {
        {"outside one plane", tri, 3, {ClipTestPlane(1, 0, 0, -1)}, {}, {}},
        {"cut by one plane",
         tri,
         3,
         {ClipTestPlane(1, 0, 0, 0.5f)},
         {P(0, 0, 0), P(0.5f, 0, 0), P(0.5f, 0.5f, 0), P(0, 1, 0)},
         {0, 1, (1u << 24) | 1, 2u << 24}},
        {"cut by two",
         tri,
         3,
         {ClipTestPlane(1, 0, 0, 0.6f), ClipTestPlane(0, 1, 0, 0.6f)},
         {P(0, 0, 0), P(0.6f, 0, 0), P(0.6f, 0.4f, 0), P(0.4f, 0.6f, 0), P(0, 0.6f, 0)},
         {0, 1, (1u << 24) | 1, (1u << 24) | 3, (2u << 24) | 2}},
        {"corner on the plane",
         tri,
         3,
         {ClipTestPlane(1, 0, 0, 1)},
         {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)},
         {0, 1u << 24, 2u << 24}},
        {"segment", seg, 2, {ClipTestPlane(1, 0, 0, 0)}, {P(-1, 0, 0), P(0, 0, 0)}, {0, 1}},
        {"segment outside", seg, 2, {ClipTestPlane(0, 1, 0, -1)}, {}, {}},
    };
    for (const auto& c : cases) {
        PholmVec out[kPholmClipWorkCorners];
        uint32_t tags[kPholmClipWorkCorners];
        const int n = PholmClipPolygon(int(c.planes.size()), c.corners, c.in, c.planes.data(), out,
                                       tags, kPholmClipWorkCorners);
        // Must stop the test on a mismatch, since the loop below indexes the expected corners and
        // tags by n.
        ASSERT_EQ(n, int(c.out.size())) << c.what;
        SCOPED_TRACE(c.what);
        for (int i = 0; i < n; ++i) {
            EXPECT_VEC3_NEAR(out[i], c.out[i].x, c.out[i].y, c.out[i].z, 1e-6f);
            EXPECT_EQ(tags[i], c.tags[i]) << c.what << " " << i;
        }
    }
    // Output beyond the caller's capacity is dropped; no tags asked for.
    PholmVec two[2];
    // With no planes the triangle passes through whole, so its third corner is the one dropped and
    // the count returned is what was written, 2.
    EXPECT_EQ(PholmClipPolygon(0, 3, tri, nullptr, two, nullptr, 2), 2);
    EXPECT_VEC3_NEAR(two[1], 1, 0, 0, 0);
}

TEST_F(Collision, BoxPlanesKeepTheHalfInFrontOfTheCentre) {
    QoMtx box = Pose(1, 2, 3, 0, 0x2000, 0);
    // Each row is a box axis, so scaling row r by r + 1 stores the half extent as the row's
    // length.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            box.m[r][c] *= float(r + 1);  // half extents 1, 2, 3
    PholmVec planes[6];
    PholmBoxClipPlanes(box, planes);
    // Maps box coordinates to the world: -1 to 1 spans the full box on each axis, and w = 0 is the
    // plane through the centre.
    const auto at = [&box](float u, float v, float w) {
        return P(box.m[3][0] + u * box.m[0][0] + v * box.m[1][0] + w * box.m[2][0],
                 box.m[3][1] + u * box.m[0][1] + v * box.m[1][1] + w * box.m[2][1],
                 box.m[3][2] + u * box.m[0][2] + v * box.m[1][2] + w * box.m[2][2]);
    };
    EXPECT_TRUE(ClipTestInside(planes, 6, at(0.9f, -0.9f, 0.5f)));
    EXPECT_TRUE(ClipTestInside(planes, 6, at(-0.9f, 0.9f, 0.99f)));
    EXPECT_FALSE(ClipTestInside(planes, 6, at(0, 0, -0.05f)));  // behind the centre
    EXPECT_FALSE(ClipTestInside(planes, 6, at(0, 0, 1.05f)));
    EXPECT_FALSE(ClipTestInside(planes, 6, at(1.05f, 0, 0.5f)));
    EXPECT_FALSE(ClipTestInside(planes, 6, at(0, -1.05f, 0.5f)));
    // Plane 0 is (a0, a0 . c + |a0|^2).
    EXPECT_VEC3_NEAR(planes[0], box.m[0][0], box.m[0][1], box.m[0][2], 0);
    // |a0|^2 is 1 since row 0 keeps unit length. The centre's y = 2 adds nothing because a turn
    // about y leaves row 0 without a y part.
    EXPECT_NEAR(planes[0].w, box.m[0][0] * 1 + box.m[0][2] * 3 + 1.0f, 1e-5f);
}

// Records the triangle offered and answers 1, which drops it. The data pointer must be a vector of
// shapes, so filterData has to be set before a triangle is added.
uint8_t ClipTestDropAll(const Geom* triangle, const PholmVec&, const PholmVec&, const PholmVec&,
                        void* data) {
    static_cast<std::vector<const Geom*>*>(data)->push_back(triangle);
    return 1;
}

TEST_F(Collision, ClipBufferTakesTrianglesCutToTheBox) {
    auto buffer = std::make_unique<PholmClipBuffer>();
    buffer->filter = ClipTestDropAll;
    buffer->vertexCount = 5;
    buffer->Reset();
    EXPECT_EQ(buffer->filter, nullptr);
    EXPECT_EQ(buffer->vertexCount, 0);
    QoMtx box = Pose(0, 0, 0);
    box.m[2][2] = 2.0f;  // from z = 0 to z = 2, one unit either side in x, y
    PholmVec planes[6];
    PholmBoxClipPlanes(box, planes);
    TriangleGeom tri;
    tri.SetMaterial(5);
    tri.SetCategory(0x30);
    // One shape is reused for every triangle, with its vertices overwritten each time, which is
    // why the filter later reports &tri.
    const auto add = [&](const PholmVec& a, const PholmVec& b, const PholmVec& c) {
        tri.SetVertices(a, b, c);
        buffer->AddTriangle(&tri, planes);
    };

    // Entirely outside: no polygon slot is used.
    add(P(5, 0, 1), P(6, 0, 1), P(5, 1, 1));
    EXPECT_EQ(buffer->polygonCount, 0);
    EXPECT_EQ(buffer->vertexCount, 0);
    // Cut by the +x side: a quad in the plane z = 1.
    add(P(0, 0, 1), P(2, 0, 1), P(0, 2, 1));
    // The +y side cuts as well: (2, 0) becomes (1, 0) and (0, 2) becomes (0, 1). The long edge x +
    // y = 2 only touches the box at (1, 1), so there are four corners and not five.
    ASSERT_EQ(buffer->polygonCount, 1);
    EXPECT_EQ(buffer->cornerCounts[0], 4);
    EXPECT_EQ(buffer->vertexCount, 4);
    EXPECT_EQ(buffer->materials[0], 5);
    EXPECT_EQ(buffer->categories[0], 0x30);
    buffer->ComputeNormals();
    EXPECT_VEC3_NEAR(buffer->normals[0], 0, 0, 1, 1e-6f);
    EXPECT_EQ(buffer->normals[0].w, 1.0f);

    // A filter answering true keeps the counts.
    std::vector<const Geom*> seen;
    buffer->filter = ClipTestDropAll;
    buffer->filterData = &seen;
    add(P(0, 0, 1), P(0.5f, 0, 1), P(0, 0.5f, 1));
    EXPECT_EQ(seen, std::vector<const Geom*>{&tri});
    EXPECT_EQ(buffer->polygonCount, 1);
    EXPECT_EQ(buffer->vertexCount, 4);
    buffer->filter = nullptr;

    // New polygons start only below 780 corners and 512 polygons.
    buffer->vertexCount = kPholmClipStartLimit - 1;
    add(P(0, 0, 1), P(0.5f, 0, 1), P(0, 0.5f, 1));
    // The limit is tested before a polygon starts, not while it is written: 779 passes and three
    // corners take the count to 782. The next triangle is then refused.
    EXPECT_EQ(buffer->vertexCount, kPholmClipStartLimit + 2);
    add(P(0, 0, 1), P(0.5f, 0, 1), P(0, 0.5f, 1));
    EXPECT_EQ(buffer->polygonCount, 2);
    buffer->vertexCount = 0;
    buffer->polygonCount = kPholmClipMaxPolygons;
    add(P(0, 0, 1), P(0.5f, 0, 1), P(0, 0.5f, 1));
    EXPECT_EQ(buffer->vertexCount, 0);
}

TEST_F(Collision, ClosestSegmentParameters) {
    const struct {
        const char* what;
        PholmVec p1, d1, p2, d2;
        float s, t;
    } cases[] = {
        {"two points", P(0, 0, 0), V(0.001f, 0, 0), P(1, 1, 0), V(0, 0.001f, 0), 0, 0},
        {"first a point", P(0.5f, 1, 0), V(0, 0, 0), P(0, 0, 0), V(1, 0, 0), 0, 0.5f},
        {"second a point", P(0, 0, 0), V(2, 0, 0), P(1, 1, 0), V(0, 0, 0), 0.5f, 0},
        {"parallel", P(0, 0, 0), V(1, 0, 0), P(0.5f, 1, 0), V(1, 0, 0), 0.5f, 0},
        {"crossing", P(-1, 0, 0), V(2, 0, 0), P(0, 1, -1), V(0, 0, 2), 0.5f, 0.5f},
        {"t past the end", P(0, 0, 0), V(1, 0, 0), P(0.5f, 1, -3), V(0, 0, 1), 0.5f, 1},
        {"t before the start", P(0, 0, 0), V(1, 0, 0), P(2, 1, 0.5f), V(0, 0, 1), 1, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1, outside the valid range, shows that both results are written even when
        // they are 0.
        float s = -1, t = -1;
        PholmClosestSegmentParams(c.p1, c.d1, c.p2, c.d2, &s, &t);
        EXPECT_NEAR(s, c.s, 1e-6f) << c.what;
        EXPECT_NEAR(t, c.t, 1e-6f) << c.what;
    }
}

TEST_F(Collision, CastQueriesAndShapeListOperations) {
    SphereGeom mover(0.5f);
    const QoMtx at = Pose(1, 2, 3);
    mover.SetMatrix(&at);
    PholmRayQuery q;
    q.start = P(9, 9, 9);
    q.InitCast(&mover, V(0, -1, 0), 0x08);
    EXPECT_VEC3_NEAR(q.start, 9, 9, 9, 0);  // left to the caller
    EXPECT_EQ(q.flags, 0x08);
    EXPECT_EQ(q.groupMask, 0xFFFFu);
    EXPECT_EQ(q.ignoreMask, 0);
    EXPECT_EQ(q.secondMask, 0xFFFFu);
    EXPECT_EQ(q.motionMask, 3);
    EXPECT_EQ(q.shape, &mover);
    EXPECT_VEC3_NEAR(q.direction, 0, -1, 0, 0);
    // With the default flags the start is taken from the mover's matrix, replacing the 9, 9, 9
    // kept above.
    q.InitCast(&mover, V(0, -2, 0));
    EXPECT_EQ(q.flags, 3);
    EXPECT_VEC3_NEAR(q.start, 1, 2, 3, 0);
    EXPECT_EQ(q.start.w, 1.0f);

    // The low bits of the layer hold the group number that RemoveGroups matches against its mask,
    // one bit per group.
    Entity groups[4];
    for (int g = 0; g < 4; ++g)
        groups[g].layer = uint8_t(kPholmLayerDynamic | g);
    StubGeom b1(kPholmGeomBox), s2(kPholmGeomBox), b3(kPholmGeomBox), loose(kPholmGeomBox);
    b1.SetBody(&groups[1]);
    s2.SetBody(&groups[2]);
    b3.SetBody(&groups[3]);
    auto* made =
        new StubGeom(kPholmGeomTriangle);  // a triangle made on demand: deleted when removed
    ASSERT_NE(made, nullptr);
    made->SetBody(&groups[2]);
    PholmGeomList list;
    list.Init();
    for (Geom* g : {static_cast<Geom*>(&b1), static_cast<Geom*>(&s2), static_cast<Geom*>(&b3),
                    static_cast<Geom*>(&loose), static_cast<Geom*>(made)})
        list.Add(g);
    // Read after the adds, so that memory taken by the list itself does not disturb the
    // comparison.
    const uint32_t freeBefore = PholmPool_FreeBytes();
    // Returns the number left, not removed. Group 2 holds s2 and made; loose has no body and
    // stays. Only made goes back to the pool, while s2 is merely taken off the list, so made must
    // not be used from here on.
    EXPECT_EQ(list.RemoveGroups(1u << 2), 3);
    EXPECT_EQ(PholmPool_FreeBytes(),
              freeBefore + PholmPoolClassBytes(PholmPoolClassOf(sizeof(StubGeom))));
    EXPECT_EQ(list.items[0], &b1);
    EXPECT_EQ(list.items[1], &loose);  // the last item took the removed one's place
    EXPECT_EQ(list.items[2], &b3);

    list.DebugDrawVisible();
    EXPECT_EQ(b1.draws + loose.draws + b3.draws, 3);
    EXPECT_EQ(s2.draws, 0);
    list.Free();
}

}  // namespace
