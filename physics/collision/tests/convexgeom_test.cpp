/*
 * Checks the convex shapes from the inside out: the margin, the support points of the core that
 * the margin wraps, then the ray, sweep and closest-point queries built on them. SetMatrix takes
 * the address of a matrix, so the tests keep that matrix in a local beside the shape. RayTest and
 * SweepTest read the hit record's distance as a limit and write it back as a fraction of the ray,
 * which is why a record has to be renewed between queries.
 */
#include "physics/collision/convexgeom.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/collision_support.h"

#include <cmath>
#include <memory>

namespace {

TEST_F(Collision, MarginsByClass) {
    SphereGeom sphere(0.5f);
    // A box takes the default margin of 0.01 unless a side is too thin for it; the margin then
    // stops 0.0001 short of the smallest half extent. For 0.004 that gives 0.0039, which comes off
    // the other axes too, so 1 becomes 0.9961 in inner, with the margin itself in w.
    BoxGeom box(V(1, 2, 3)), thin(V(0.005f, 1, 1)), thinner(V(0.004f, 1, 1));
    EllipsoidGeom ellipsoid(V(1, 2, 3));
    CapsuleGeom capsule(0.3f, 2);
    // The skin reports the capsule's 0.3 as its margin; its own 0.1 shows up in support points
    // instead.
    GhkSkin skin(&capsule, 0.1f);
    const struct {
        const ConvexGeom* g;
        float margin;
    } cases[] = {{&sphere, 0.5f},     {&box, 0.01f},    {&thin, 0.0049f}, {&thinner, 0.0039f},
                 {&ellipsoid, 0.01f}, {&capsule, 0.3f}, {&skin, 0.3f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.g->GetMargin(), c.margin, 1e-7f);
    EXPECT_NEAR(thinner.inner.x, 0.0001f, 1e-7f);
    EXPECT_NEAR(thinner.inner.y, 0.9961f, 1e-6f);
    EXPECT_NEAR(thinner.inner.w, 0.0039f, 1e-7f);
    EXPECT_EQ(ConvexGeom::GetDefaultMargin(), 0.01f);
    g_pholmSettings.defaultMargin = 0.02f;  // a library-wide value
    // The ellipsoid was built while the default was 0.01, so it must read the setting on the call
    // and not keep a copy.
    EXPECT_EQ(ellipsoid.GetMargin(), 0.02f);
}

TEST_F(Collision, SupportPointsByClass) {
    SphereGeom sphere(0.5f);
    BoxGeom box(V(1, 2, 3));
    EllipsoidGeom ellipsoid(V(2, 1, 1));
    CapsuleGeom capsule(0.5f, 2);
    GhkSkin skin(&sphere, 0.1f);
    // Support works on the core, without the margin: a sphere shrinks to its centre, a capsule to
    // its segment, a box to its inner box. The skin adds its thickness along the unit direction,
    // so (0, 3, 4) / 5 * 0.1 gives (0, 0.06, 0.08), and a zero direction must add nothing rather
    // than divide by zero.
    const struct {
        const ConvexGeom* g;
        PholmVec dir;
        PholmVec expect;
    } cases[] = {
        {&sphere, V(3, -4, 1), V(0, 0, 0, 0)},
        {&box, V(-1, 0, 1), V(-0.99f, 1.99f, 2.99f, 0.01f)},
        {&box, V(0.0f, -0.0f, -5), V(0.99f, 1.99f, -2.99f, 0.01f)},  // -0 counts as positive
        {&capsule, V(0, 0, 1), V(0, 2, 0, 0)},
        {&capsule, V(0, -1, 0), V(0, -2, 0, 0)},
        {&capsule, V(1, -0.0f, 0), V(0, -2, 0, 0)},  // the sign bit of -0
        {&ellipsoid, V(1, 0, 0), V(2, 0, 0, 1)},
        {&ellipsoid, V(0, 0, -7), V(0, 0, -1, 1)},
        {&skin, V(0, 3, 4), V(0, 0.06f, 0.08f, 0)},
        {&skin, V(0, 0, 0), V(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        PholmVec p;
        int32_t cache = -1;
        c.g->Support(c.dir, &p, &cache);
        EXPECT_NEAR(p.x, c.expect.x, 1e-6f);
        EXPECT_NEAR(p.y, c.expect.y, 1e-6f);
        EXPECT_NEAR(p.z, c.expect.z, 1e-6f);
        EXPECT_NEAR(p.w, c.expect.w, 1e-6f);
        // These shapes have no use for a start vertex and must leave the caller's index alone.
        EXPECT_EQ(cache, -1);
    }
    // Ellipsoid support points lie on its surface, where the normal is the
    // direction.
    PholmVec p;
    int32_t cache = -1;
    ellipsoid.Support(V(1, 1, 1), &p, &cache);
    EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y + p.z * p.z, 1.0f, 1e-5f);
    // The surface normal at p is proportional to (x / 4, y, z). For the direction (1, 1, 1) its
    // parts must be equal, hence the ratio of 1.
    EXPECT_NEAR(p.x / 4 / p.y, 1.0f, 1e-5f);
}

TEST_F(Collision, SkinFollowsTheShapeMatrixOfItsConstruction) {
    SphereGeom sphere(0.5f);
    const QoMtx first = Pose(1, 2, 3), second = Pose(4, 5, 6);
    sphere.SetMatrix(&first);
    GhkSkin skin(&sphere, 0.2f);
    sphere.SetMatrix(&second);
    // The skin copies the matrix pointer when it is built, so moving the sphere afterwards does
    // not move the skin.
    EXPECT_EQ(skin.matrix, &first);
    EXPECT_EQ(skin.kind, kPholmGeomGhkSkin);
    EXPECT_EQ(skin.Clone(), nullptr);
    PholmVec min = P(9, 9, 9), max = min;
    skin.GetBounds(&min, &max);  // writes nothing
    EXPECT_EQ(min.x, 9.0f);
}

TEST_F(Collision, RayAtASphereHitsAtTheSurface) {
    SphereGeom sphere(1.0f);
    const QoMtx at = Pose(3, 1, -2);
    sphere.SetMatrix(&at);
    PholmRayQuery q = Ray(P(0, 1, -2), V(10, 0, 0));
    PholmRayHit hit = FreshHit();
    ASSERT_TRUE(sphere.RayTest(q, &hit));
    // The surface is at x = 3 - 1 = 2 and the ray is 10 long, so the fraction is 0.2.
    EXPECT_NEAR(hit.distance, 0.2f, 0.0001f / 10);
    EXPECT_EQ(hit.shape, &sphere);
    EXPECT_VEC3_NEAR(hit.normal, -1, 0, 0, 1e-5f);
    EXPECT_EQ(hit.normal.w, 1.0f);
    EXPECT_VEC3_NEAR(hit.point, 2, 1, -2, 1e-4f);
    // Nothing nearer than 0.1 there.
    PholmRayHit kept = FreshHit(0.1f);
    // The record's 0.1 is the limit going in; the hit at 0.2 lies beyond it and must leave the
    // record's distance as it was.
    EXPECT_FALSE(sphere.RayTest(q, &kept));
    EXPECT_EQ(kept.distance, 0.1f);
}

TEST_F(Collision, IgnoreInsideFlagDropsHitsNearTheStart) {
    // Spheres whose surface lies 0.005 and 0.02 along a ray of length 10:
    // fractions 0.0005 and 0.002.
    for (bool sweep : {false, true}) {
        // Moving the centre out by r as well makes the ray and the swept sphere both touch after
        // the same gap.
        const float r = sweep ? 0.25f : 0.0f;
        for (float gap : {0.005f, 0.02f}) {
            SphereGeom sphere(1.0f);
            const QoMtx at = Pose(1.0f + r + gap, 0, 0);
            sphere.SetMatrix(&at);
            PholmRayQuery q = Ray(P(0, 0, 0), V(10, 0, 0), 3 | kPholmQueryIgnoreInside);
            q.radius = r;
            PholmRayHit hit = FreshHit();
            const bool got = sweep ? sphere.SweepTest(q, &hit) : sphere.RayTest(q, &hit);
            // The two gaps only bracket the cut-off; this does not pin down where between them it
            // lies.
            EXPECT_EQ(got, gap > 0.01f) << sweep << " " << gap;
            q.flags = 3;
            // Without a new record the distance of the first query would limit the second.
            hit = FreshHit();
            EXPECT_TRUE(sweep ? sphere.SweepTest(q, &hit) : sphere.RayTest(q, &hit));
            EXPECT_NEAR(hit.distance, gap / 10.0f, 2e-5f);
        }
    }
}

TEST_F(Collision, RayCastStartsAndDirections) {
    BoxGeom box(V(1, 1, 1));
    PholmVec n;
    float t = -1.0f;
    const struct {
        PholmVec start, dir;
        bool hit;
        float t;
    } cases[] = {
        {P(0.5f, 0, 0), V(5, 0, 0), false, 0},        // inside the core
        {P(0.995f, 0, 0), V(-5, 0, 0), true, 0},      // between core and surface, inwards
        {P(0.995f, 0, 0), V(5, 0, 0), false, 0},      // the same, moving away
        {P(3, 0, 0), V(0, 0, 0), false, 0},           // no length
        {P(3, 0, 0), V(4, 0, 0), false, 0},           // away
        {P(3, 0, 0), V(-1, 0, 0), false, 0},          // stops short
        {P(3, 0.5f, 0.5f), V(-4, 0, 0), true, 0.5f},  // a face
        // An edge, rounded by the margin: first touched at 0.99 + 0.01 / sqrt(2).
        {P(3, 3, 0), V(-4, -4, 0), true, (3.0f - 0.99f - 0.0070711f) / 4.0f},
    };
    for (const auto& c : cases) {
        const bool got = PholmConvexRayCast(&box, c.start, c.dir, &n, &t, 0.0f);
        EXPECT_EQ(got, c.hit) << c.start.x << "," << c.start.y;
        if (got && c.hit) {
            EXPECT_NEAR(t, c.t, 1e-4f);
        }
    }
}

TEST_F(Collision, SphereSweepHitsAtTheTouchingPoint) {
    CapsuleGeom capsule(0.5f, 1.0f);  // upright at (0, 0, 4)
    const QoMtx at = Pose(0, 0, 4);
    capsule.SetMatrix(&at);
    // The start height of 0.5 is within the segment's -1 to 1, so the sweep meets the straight
    // side and the normal has no y part. The side is at z = 3.5 and the sphere's centre stops 1
    // before it, at 2.5 of 8.
    PholmRayQuery q = Ray(P(0, 0.5f, 0), V(0, 0, 8));
    q.radius = 1.0f;
    PholmRayHit hit = FreshHit();
    ASSERT_TRUE(capsule.SweepTest(q, &hit));
    EXPECT_NEAR(hit.distance, 2.5f / 8.0f, 2e-5f);
    EXPECT_VEC3_NEAR(hit.normal, 0, 0, -1, 1e-4f);
    EXPECT_VEC3_NEAR(hit.point, 0, 0.5f, 3.5f, 1e-4f);
}

TEST_F(Collision, ConvexClosestPointIsOnTheCore) {
    EllipsoidGeom ellipsoid(V(2, 1, 1));
    const QoMtx at = Pose(10, 0, 0);
    ellipsoid.SetMatrix(&at);
    PholmVec closest;
    // The result is a squared distance to the core, without the margin: the tip is at 10 + 2 = 12,
    // and (15 - 12) squared is 9.
    EXPECT_NEAR(ellipsoid.ClosestPoint(P(15, 0, 0), &closest, kPholmFloatMax), 9.0f, 1e-4f);
    // On a curved core the search stops once support points repeat within
    // 0.01, so the point is that close.
    EXPECT_VEC3_NEAR(closest, 12, 0, 0, 5e-3f);
    EXPECT_EQ(closest.w, 1.0f);
    EXPECT_LE(ellipsoid.ClosestPoint(P(10.5f, 0.1f, 0), &closest, kPholmFloatMax), 1e-6f);
    // Beyond the limit at the first step: no answer, nothing written.
    PholmVec untouched = P(-1, -1, -1);
    EXPECT_EQ(ellipsoid.ClosestPoint(P(10, 5, 0), &untouched, 4.0f), kPholmFloatMax);
    EXPECT_EQ(untouched.x, -1.0f);
}

}  // namespace
