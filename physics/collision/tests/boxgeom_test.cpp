#include "physics/collision/boxgeom.h"

#include "physics/collision/tests/collision_support.h"

namespace {

TEST_F(Collision, BoxSizesVolumeAndInertia) {
    BoxGeom box(V(1, 1, 1));
    EXPECT_VEC3_NEAR(box.inner, 0.99f, 0.99f, 0.99f, 0);
    EXPECT_EQ(box.inner.w, 0.01f);
    EXPECT_EQ(box.GetVolume(), 8.0f);
    PholmMassProps m{};
    box.ComputeMass(6.0f, &m);
    const float expect[4][4] = {{4, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(m.inertia.m[r][c], expect[r][c]);
    box.SetHalfSizes(V(0.5f, 2, 3));
    PholmVec h;
    box.GetHalfSizes(&h);
    EXPECT_VEC3_NEAR(h, 0.5f, 2, 3, 0);
    EXPECT_EQ(box.GetVolume(), 24.0f);
}

TEST_F(Collision, BoxRaySlabs) {
    BoxGeom box(V(1, 1, 1));
    const struct {
        PholmVec start, dir;
        int flags;
        bool hit;
        float t;
        PholmVec normal;
    } cases[] = {
        // Parallel to the x slab, outside it: a miss whatever the other axes.
        {P(1.5f, -5, 0), V(0, 10, 0), 3, false, 0, V(0, 0, 0)},
        // Parallel inside the slab: the y slab decides.
        {P(0.5f, -5, 0), V(0, 10, 0), 3, true, 0.4f, V(0, -1, 0)},
        {P(0.5f, -5, 0), V(0.005f, 10, 0), 3, true, 0.4f, V(0, -1, 0)},
        // From inside: distance 0 with the largest entry axis, unless the
        // flag drops starts inside.
        {P(0.2f, 0.5f, 0), V(-10, 0, 0), 3, true, 0, V(1, 0, 0)},
        {P(0.2f, 0.5f, 0), V(-10, 0, 0), 3 | kPholmQueryIgnoreInside, false, 0, V(0, 0, 0)},
        // Behind the start, beyond the end.
        {P(3, 0, 0), V(10, 0, 0), 3, false, 0, V(0, 0, 0)},
        {P(-5, 0, 0), V(3, 0, 0), 3, false, 0, V(0, 0, 0)},
        {P(0, 0, 5), V(0, 0, -8), 3, true, 0.5f, V(0, 0, 1)},
    };
    for (const auto& c : cases) {
        PholmRayHit hit = FreshHit();
        const bool got = box.RayTest(Ray(c.start, c.dir, c.flags), &hit);
        EXPECT_EQ(got, c.hit) << c.start.x << " " << c.start.y;
        if (!got)
            continue;
        EXPECT_NEAR(hit.distance, c.t, 1e-6f);
        EXPECT_VEC3_NEAR(hit.normal, c.normal.x, c.normal.y, c.normal.z, 1e-6f);
    }
    // The normal and point only on request; the rotated box uses its own axes.
    const QoMtx turned = Pose(10, 0, 0, 0, 0x2000, 0);  // 45 degrees about y
    box.SetMatrix(&turned);
    PholmRayHit hit = FreshHit();
    hit.normal = V(7, 7, 7);
    hit.point = V(7, 7, 7);
    ASSERT_TRUE(box.RayTest(Ray(P(0, 0, 0), V(20, 0, 0), 0), &hit));
    EXPECT_NEAR(hit.distance, (10.0f - 1.4142135f) / 20.0f, 1e-5f);
    EXPECT_EQ(hit.normal.x, 7.0f);
    EXPECT_EQ(hit.point.x, 7.0f);
    hit = FreshHit();
    ASSERT_TRUE(box.RayTest(Ray(P(0, 0, 0), V(20, 0, 0), 2), &hit));
    EXPECT_VEC3_NEAR(hit.point, 10.0f - 1.4142135f, 0, 0, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -0.7071068f, 1e-6f);
    EXPECT_EQ(hit.normal.w, 1.0f);
}

TEST_F(Collision, BoxBoundsAndClosestPoint) {
    BoxGeom box(V(1, 2, 3));
    const QoMtx turned = Pose(1, 2, 3, 0, 0, 0x4000);  // x axis to y
    box.SetMatrix(&turned);
    PholmVec min, max;
    box.GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(min, -1, 1, 0, 1e-6f);
    EXPECT_VEC3_NEAR(max, 3, 3, 6, 1e-6f);
    EXPECT_EQ(min.w, 1.0f);
    PholmVec closest;
    EXPECT_NEAR(box.ClosestPoint(P(1, 10, 3), &closest, 0), 49.0f, 1e-4f);
    EXPECT_VEC3_NEAR(closest, 1, 2 + 1, 3, 1e-5f);
    EXPECT_EQ(box.ClosestPoint(P(1.5f, 2.5f, 4), &closest, 0), 0.0f);
    EXPECT_VEC3_NEAR(closest, 1.5f, 2.5f, 4, 1e-5f);
}

TEST_F(Collision, BoxContainsPoint) {
    BoxGeom cube(V(1, 1, 1));
    const QoMtx at = Pose(5, 0, 0);
    cube.SetMatrix(&at);
    const struct {
        PholmVec point;
        bool inside;
        PholmVec normal;
        float depth;
    } cases[] = {
        {P(5, 0, 0), true, V(0, 0, 1), 1},  // equal penetrations: z
        {P(5.9f, 0.1f, 0), true, V(1, 0, 0), 0.1f}, {P(5, -0.7f, 0.5f), true, V(0, -1, 0), 0.3f},
        {P(5.5f, 0, -1), true, V(0, 0, -1), 0},  // on the surface
        {P(6.01f, 0, 0), false, V(0, 0, 0), 0},
    };
    for (const auto& c : cases) {
        PholmVec n;
        float depth = -1;
        EXPECT_EQ(cube.ContainsPoint(c.point, &n, &depth), c.inside);
        if (!c.inside)
            continue;
        EXPECT_VEC3_NEAR(n, c.normal.x, c.normal.y, c.normal.z, 0);
        EXPECT_NEAR(depth, c.depth, 1e-6f);
    }
}

TEST_F(Collision, BoxOverlapsSegment) {
    BoxGeom cube(V(1, 1, 1));
    const struct {
        PholmVec a, b;
        bool overlaps;
    } cases[] = {
        {P(-5, 0, 0), P(5, 0, 0), true},
        {P(-5, 2, 0), P(5, 2, 0), false},
        {P(0.5f, 0.5f, 0.5f), P(0.6f, 0.6f, 0.6f), true},  // wholly inside
        {P(3, 0, 0), P(5, 0, 0), false},
        // Passing 0.005 outside the edge at x = y = 1 (diagonally in x-y):
        // the widening of the cross axes still reports an overlap.
        {P(2.0071f, 0, -5), P(0, 2.0071f, 5), true},
        {P(2.3f, 0, -5), P(0, 2.3f, 5), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cube.OverlapsSegment(c.a, c.b), c.overlaps) << c.a.x << " " << c.a.y;
}

TEST_F(Collision, BoxFeatureIsTheFaceFacingTheDirection) {
    BoxGeom box(V(1, 2, 3));
    const QoMtx at = Pose(10, 0, 0);
    box.SetMatrix(&at);
    PholmContactFeature f{};
    int32_t cache = -1;
    box.FillShapeRecord(V(0, 0, 0), &cache, &f);  // negative x face
    EXPECT_EQ(f.vertexCount, 4);
    EXPECT_EQ(f.flip, 1);
    EXPECT_EQ(f.shape, &box);
    EXPECT_EQ(f.margin, 0.01f);
    EXPECT_VEC3_NEAR(f.faceNormal, -1, 0, 0, 0);
    EXPECT_EQ(f.featureId, 1 << 1);  // one bit per face, bit 2 x axis + flip
    const PholmVec corners[4] = {V(9.01f, 1.99f, 2.99f), V(9.01f, 1.99f, -2.99f),
                                 V(9.01f, -1.99f, -2.99f), V(9.01f, -1.99f, 2.99f)};
    for (int i = 0; i < 4; ++i)
        EXPECT_VEC3_NEAR(f.vertices[i], corners[i].x, corners[i].y, corners[i].z, 1e-5f);
    // Ties go to the lower axis; a positive component gives the positive face.
    box.FillShapeRecord(V(0, 1, 1), &cache, &f);
    EXPECT_EQ(f.flip, 0);
    EXPECT_EQ(f.featureId, 1 << 2);
    EXPECT_VEC3_NEAR(f.faceNormal, 0, 1, 0, 0);
    EXPECT_VEC3_NEAR(f.vertices[0], 10 + 0.99f, 1.99f, 2.99f, 1e-5f);  // (+z, +x) on y = 1.99
}

}  // namespace
