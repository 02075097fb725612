/*
 * Checks a spline of linked points that acts as a tube or, with wall set, as an upright strip
 * reaching height above and below its points. SetMatrix moves the points themselves, while the
 * shape's own matrix stays the identity. Collision works on pieces: a wall gathers two triangles
 * for each segment near the query box, and rays use the same gather. The segment calls build a
 * capsule or a triangle pair on request, and these pieces take over the spline's material,
 * category and body.
 */
#include "physics/collision/splinegeom.h"

#include "physics/collision/capsulegeom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/collision/trianglegeom.h"
#include "physics/dynamics/entity.h"

#include <cmath>
#include <vector>

namespace {

std::vector<PholmVec> SplinePoints(const SplineGeom& s) {
    std::vector<PholmVec> out;
    for (const PholmSplinePoint* p = s.points; p; p = p->next)
        out.push_back(PholmSplinePointVec(*p));
    return out;
}

TEST_F(Collision, SplineConstructionAndPoints) {
    SplineGeom plain;
    EXPECT_EQ(plain.kind, kPholmGeomSpline);
    EXPECT_EQ(plain.flags, kPholmGeomQueryable);
    EXPECT_EQ(plain.height, 25.0f);
    EXPECT_EQ(plain.radius, 0.0f);
    EXPECT_EQ(plain.points, nullptr);
    EXPECT_EQ(plain.wall, 0);
    EXPECT_EQ(plain.Clone(), nullptr);

    const PholmVec array[3] = {P(0, 0, 0), P(1, 2, 0), P(3, 2, 1)};
    SplineGeom tube(3, array);
    EXPECT_EQ(tube.height, 10.0f);
    EXPECT_EQ(tube.wall, 0);
    ASSERT_EQ(SplinePoints(tube).size(), 3u);
    EXPECT_VEC3_NEAR(SplinePoints(tube)[1], 1, 2, 0, 0);
    // The local box: the points' box grown by 0.1 (tube mode).
    EXPECT_VEC3_NEAR(tube.localMin, -0.1f, -0.1f, -0.1f, 1e-6f);
    EXPECT_VEC3_NEAR(tube.localMax, 3.1f, 2.1f, 1.1f, 1e-6f);

    const float raw[6] = {0, 1, 0, 4, 1, 0};
    const PholmSplineData record = {raw, 2, 1};
    SplineGeom wall(&record);
    EXPECT_EQ(wall.wall, 1);
    EXPECT_EQ(wall.height, 10.0f);
    // The points lie at y = 1, so a height of 10 each way gives -9 to 11. Wall mode does not add
    // the tube's 0.1.
    EXPECT_VEC3_NEAR(wall.localMin, 0, -9, 0, 0);
    EXPECT_VEC3_NEAR(wall.localMax, 4, 11, 0, 0);
    const PholmSplineData none = {nullptr, 5, 0};
    EXPECT_EQ(SplineGeom(&none).points, nullptr);

    auto* front = new PholmSplinePoint{9, 9, 9, nullptr};
    tube.PushPoint(front);
    EXPECT_EQ(tube.points, front);
    EXPECT_VEC3_NEAR(SplinePoints(tube)[1], 0, 0, 0, 0);
    tube.ReversePoints();
    const std::vector<PholmVec> reversed = SplinePoints(tube);
    ASSERT_EQ(reversed.size(), 4u);
    EXPECT_VEC3_NEAR(reversed[0], 3, 2, 1, 0);
    EXPECT_VEC3_NEAR(reversed[3], 9, 9, 9, 0);
    // There is room for three of the four nodes: GetPoints stops when the array is full, and the
    // last node taken is the third in the reversed order, (0, 0, 0).
    PholmLocalArray<PholmSplinePoint*, 3> nodes;
    tube.GetPoints(&nodes);
    ASSERT_EQ(nodes.count, 3);
    EXPECT_EQ(nodes.items[2]->x, 0.0f);
}

TEST_F(Collision, SplineBoundsAndPlacement) {
    const PholmVec array[2] = {P(0, 0, 0), P(2, 1, -1)};
    SplineGeom tube(2, array);
    PholmVec min, max;
    tube.GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(min, -0.05f, -0.05f, -1.05f, 1e-6f);
    EXPECT_VEC3_NEAR(max, 2.05f, 1.05f, 0.05f, 1e-6f);
    tube.radius = 0.5f;
    tube.wall = 1;
    tube.height = 3.0f;
    // The radius and a fixed 0.05 widen every side by 0.55. The wall height counts on y only,
    // which gives 0 - 3 - 0.55 = -3.55 and 1 + 3 + 0.55 = 4.55.
    tube.GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(min, -0.55f, -3.55f, -1.55f, 1e-6f);
    EXPECT_VEC3_NEAR(max, 2.55f, 4.55f, 0.55f, 1e-6f);

    // The points move themselves: twice moved is twice moved.
    const QoMtx shift = Pose(10, 0, 0, 0, 0x4000, 0);
    // The quarter turn takes (x, y, z) to (z, y, -x), so (2, 1, -1) becomes (-1, 1, -2) and, once
    // shifted, (9, 1, -2). Setting the same pose again starts from there, so a repeated call
    // changes the shape.
    tube.SetMatrix(&shift);
    EXPECT_EQ(tube.matrix, &g_pholmSettings.identity);
    EXPECT_VEC3_NEAR(SplinePoints(tube)[1], 9, 1, -2, 1e-5f);
    tube.SetMatrix(&shift);
    EXPECT_VEC3_NEAR(SplinePoints(tube)[0], 10, 0, -10, 1e-5f);
}

TEST_F(Collision, WallSplinesGatherTheirNearSegments) {
    // Two segments along x: (0..4) and (4..8), wall height 2.
    const float raw[9] = {0, 0, 0, 4, 0, 0, 8, 0, 0};
    const PholmSplineData record = {raw, 3, 1};
    SplineGeom wall(&record);
    wall.height = 2.0f;
    wall.SetMaterial(3);
    wall.SetUserByte(7);
    wall.SetCategory(0x40);
    Entity owner;
    wall.SetBody(&owner);
    {
        // A box 0.5 wide centred 3 m off the wall: its half diagonal (0.75 in
        // y too) does not reach.
        Gathered far(&wall, P(5.75f, -0.75f, 2.75f), P(6.25f, 0.75f, 3.25f));
        EXPECT_EQ(far.list.count, 0);
    }
    {
        // Half sizes (1, 0, 2): reach sqrt(5) = the distance from (6, 0, 0)
        // to a centre at (6 + 1, 0, 2). Exactly at the reach still counts.
        Gathered edge(&wall, P(6, 0, 0), P(8, 0, 4));
        ASSERT_EQ(edge.list.count, 2);
        TriangleGeom* t = edge[0];
        // Ids count the triangles of this gather from 1 and do not name the segment. The second
        // segment's pair gets 1 and 2 because the first segment, sqrt(3 * 3 + 2 * 2) = 3.6 from
        // the box centre, is out of reach.
        EXPECT_EQ(t->userId, 1);
        EXPECT_EQ(edge[1]->userId, 2);
        EXPECT_EQ(t->owner, &wall);
        EXPECT_EQ(t->body, &owner);
        EXPECT_EQ(t->material, 3);
        EXPECT_EQ(t->userByte, 7);
        EXPECT_EQ(t->category, 0x40);
        EXPECT_EQ(t->edgeBits, 0);
        // The second segment's triangles (pl, ql, qh), (pl, qh, ph): they face +z.
        EXPECT_VEC3_NEAR(t->a, 4, -2, 0, 0);
        EXPECT_VEC3_NEAR(t->b, 8, -2, 0, 0);
        EXPECT_VEC3_NEAR(t->c, 8, 2, 0, 0);
        PholmVec n;
        t->GetFaceNormal(&n);
        EXPECT_GT(n.z, 0.0f);
    }
    {
        Gathered both(&wall, P(3, -1, -1), P(5, 1, 1));
        ASSERT_EQ(both.list.count, 4);
        EXPECT_EQ(both[3]->userId, 4);
    }
    // Rays see the wall through the base gather.
    PholmRayHit hit = FreshHit();
    // The distance is a fraction of the ray's vector: 3 of 6 gives 0.5. Running along -z, the ray
    // meets the front of the triangles.
    EXPECT_TRUE(wall.RayTest(Ray(P(2, 1, 3), V(0, 0, -6)), &hit));
    EXPECT_NEAR(hit.distance, 0.5f, 1e-6f);
    EXPECT_EQ(hit.body, &owner);

    wall.wall = 0;  // a tube gathers nothing
    Gathered tube(&wall, P(3, -1, -1), P(5, 1, 1));
    EXPECT_EQ(tube.list.count, 0);
}

TEST_F(Collision, SplineSegmentShapes) {
    SplineGeom s;
    s.radius = 0.25f;
    s.height = 1.5f;
    s.SetMaterial(2);
    s.SetCategory(0x8);
    s.AddFlags(0x20);
    Entity owner;
    s.SetBody(&owner);
    // The second segment runs straight along y, where a cross product with the y axis vanishes,
    // and the frame must still be orthonormal. The third has a length of exactly 3.
    const PholmVec ends[][2] = {
        {P(0, 0, 0), P(4, 0, 0)}, {P(1, 1, 1), P(1, 5, 1)}, {P(0, 0, 0), P(-1, 2, 2)}};
    for (const auto& e : ends) {
        CapsuleGeom capsule;
        alignas(16) QoMtx pose;
        // The capsule keeps a pointer to pose and not a copy, so pose must stay alive and in place
        // while the capsule is used. The capsule's long axis is row 1.
        s.SetSegmentCapsule(e[0], e[1], &capsule, &pose);
        const float dx = e[1].x - e[0].x, dy = e[1].y - e[0].y, dz = e[1].z - e[0].z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_EQ(capsule.matrix, &pose);
        EXPECT_EQ(capsule.radius, 0.25f);
        EXPECT_NEAR(capsule.halfLength, length / 2, 1e-6f);
        EXPECT_VEC3_NEAR(PholmVecSet(pose.m[1][0], pose.m[1][1], pose.m[1][2], 0), dx / length,
                         dy / length, dz / length, 1e-6f);
        EXPECT_VEC3_NEAR(PholmVecSet(pose.m[3][0], pose.m[3][1], pose.m[3][2], 0),
                         (e[0].x + e[1].x) / 2, (e[0].y + e[1].y) / 2, (e[0].z + e[1].z) / 2,
                         1e-6f);
        // An orthonormal frame.
        const QoSimdMtx m = PholmLoadMtx(pose);
        EXPECT_NEAR(PholmDot3(m.r0, m.r1), 0.0f, 1e-6f);
        EXPECT_NEAR(PholmLengthSq3(m.r0), 1.0f, 1e-6f);
        EXPECT_NEAR(PholmDot3(PholmCross(m.r0, m.r1), m.r2), 1.0f, 1e-6f);
        EXPECT_EQ(capsule.material, 2);
        EXPECT_EQ(capsule.category, 0x8);
        EXPECT_EQ(capsule.body, &owner);
        EXPECT_EQ(capsule.flags, 0x20);  // the spline's flags less the queryable bit
    }

    TriangleGeom t[2];
    s.SetSegmentTriangles(3, P(0, 0, 0), P(4, 0, 0), t);
    EXPECT_EQ(t[0].userId, 3);
    // Both ids carry the segment number 3 in their low 16 bits; the bit above them tells the
    // second triangle from the first.
    EXPECT_EQ(t[1].userId, 0x10003);
    EXPECT_VEC3_NEAR(t[0].a, 4, -1.5f, 0, 0);
    EXPECT_VEC3_NEAR(t[0].b, 0, -1.5f, 0, 0);
    EXPECT_VEC3_NEAR(t[0].c, 4, 1.5f, 0, 0);
    EXPECT_VEC3_NEAR(t[1].a, 4, 1.5f, 0, 0);
    EXPECT_VEC3_NEAR(t[1].c, 0, 1.5f, 0, 0);
    PholmVec n;
    t[1].GetFaceNormal(&n);
    EXPECT_LT(n.z, 0.0f);  // the other way round from the gathered walls
    EXPECT_EQ(t[0].owner, &s);
    EXPECT_EQ(t[1].body, &owner);
    EXPECT_EQ(t[1].material, 2);
    PholmVec min, max;
    // The bounds already fit the new corners, and the spline's radius of 0.25 is not added.
    t[1].GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(max, 4, 1.5f, 0, 0);
}

}  // namespace
