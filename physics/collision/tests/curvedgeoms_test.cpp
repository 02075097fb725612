/*
 * Checks the sphere, capsule and ellipsoid against closed formulas for volume, mass, submerged
 * part, closest point, bounds and contact features, then checks their clones. Mass comes from the
 * volume and the density of material 0 when the mass passed in is negative, so the tests set that
 * density before they ask. World-space results follow the matrix given to SetMatrix, and a case
 * table often runs several shapes through the same pose.
 */
#include "physics/collision/capsulegeom.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/spheregeom.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/tests/collision_support.h"

#include <memory>

namespace {

TEST_F(Collision, SphereVolumeMassAndSubmergedPart) {
    PholmMaterial_Get(0)->density = 1.0f;
    SphereGeom sphere(1.0f);
    // The expected volumes here are built on 3.1415789 for pi, and EXPECT_FLOAT_EQ is tight enough
    // to notice another value.
    EXPECT_FLOAT_EQ(sphere.GetVolume(), 4.188772f);
    PholmMassProps m{};
    // A negative mass asks for density times volume, here 1 * 4.188772; the inertia is then the
    // solid sphere's 0.4 * m * r * r.
    sphere.ComputeMass(-1.0f, &m);
    EXPECT_FLOAT_EQ(m.mass, 4.188772f);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(m.inertia.m[i][i], 0.4f * 4.188772f);
    EXPECT_EQ(m.inertia.m[3][3], 0.0f);
    EXPECT_EQ(m.inertia.m[0][1], 0.0f);

    const QoMtx at = Pose(3, 0, -1);
    sphere.SetMatrix(&at);
    const struct {
        float water, volume, centroidY;
    } cases[] = {
        {0.0f, 2.0922916f, -0.7853947f / 2.0922916f},  // cut at the centre
        {1.5f, 4.188772f, 0.0f},                       // wholly under
        {-1.0f, 0.0f, 0.0f},                           // just touching: nothing
    };
    for (const auto& c : cases) {
        PholmVec centroid = V(0, 0, 0);
        float volume = 0.0f;
        sphere.AccumulateSubmerged(c.water, &centroid, &volume);
        EXPECT_FLOAT_EQ(volume, c.volume) << c.water;
        // The call yields the centroid multiplied by the volume, so it has to be divided out,
        // which is impossible when nothing is under water.
        if (volume > 0.0f) {
            EXPECT_NEAR(centroid.y / volume, c.centroidY, 1e-6f);
            EXPECT_NEAR(centroid.x / volume, 3.0f, 1e-6f);
            EXPECT_NEAR(centroid.z / volume, -1.0f, 1e-6f);
        }
    }
}

TEST_F(Collision, SphereAndCapsuleClosestPoints) {
    SphereGeom sphere(1.0f);
    CapsuleGeom capsule(0.5f, 1.0f), flat(0.5f, 0.0f);
    const QoMtx at = Pose(0, 2, 0);
    sphere.SetMatrix(&at);
    capsule.SetMatrix(&at);
    flat.SetMatrix(&at);
    // Distances are squared and measured to the surface, radius included. For (3, 2.5, 0) the
    // nearest segment point is (0, 2.5, 0), so the gap is 3 - 0.5 = 2.5 and its square 6.25.
    const struct {
        const Geom* g;
        PholmVec point;
        float d2;
        PholmVec closest;
    } cases[] = {
        {&sphere, P(0, 5, 0), 4.0f, V(0, 3, 0)},
        {&sphere, P(1, 2, 0), 0.0f, V(1, 2, 0)},              // on the surface: itself, 0
        {&sphere, P(0.2f, 2, 0.1f), 0.0f, V(0.2f, 2, 0.1f)},  // inside
        {&capsule, P(3, 2.5f, 0), 6.25f, V(0.5f, 2.5f, 0)},   // beside the segment
        {&capsule, P(0, 6, 0), 6.25f, V(0, 3.5f, 0)},         // beyond its upper end
        {&flat, P(0, 0, 0), 2.25f, V(0, 1.5f, 0)},            // half length 0: the centre
    };
    for (const auto& c : cases) {
        PholmVec closest;
        // The limit of 0 does not stop the sphere or the capsule from answering, even for points
        // well outside.
        EXPECT_NEAR(c.g->ClosestPoint(c.point, &closest, 0), c.d2, 1e-5f);
        EXPECT_VEC3_NEAR(closest, c.closest.x, c.closest.y, c.closest.z, 1e-6f);
    }
}

TEST_F(Collision, BoundsOfTheCurvedShapes) {
    const QoMtx at = Pose(1, 2, 3, 0, 0, 0x4000);  // y axis along -x
    SphereGeom sphere(0.5f);
    EllipsoidGeom ellipsoid(V(1, 2, 3));
    CapsuleGeom capsule(0.5f, 2.0f);
    // The quarter turn swaps the x and y extents. The ellipsoid's 1, 2, 3 becomes 2, 1, 3 and
    // grows by its margin of 0.01; the capsule reaches 2 + 0.5 = 2.5 along x, from -1.5 to 3.5.
    // The sphere gets nothing extra, since its radius is its margin.
    const struct {
        Geom* g;
        PholmVec min, max;
    } cases[] = {
        {&sphere, V(0.5f, 1.5f, 2.5f), V(1.5f, 2.5f, 3.5f)},
        {&ellipsoid, V(1 - 2.01f, 2 - 1.01f, 3 - 3.01f), V(1 + 2.01f, 2 + 1.01f, 3 + 3.01f)},
        {&capsule, V(-1.5f, 1.5f, 2.5f), V(3.5f, 2.5f, 3.5f)},
    };
    for (const auto& c : cases) {
        c.g->SetMatrix(&at);
        PholmVec min, max;
        c.g->GetBounds(&min, &max);
        EXPECT_VEC3_NEAR(min, c.min.x, c.min.y, c.min.z, 1e-5f);
        EXPECT_VEC3_NEAR(max, c.max.x, c.max.y, c.max.z, 1e-5f);
    }
}

TEST_F(Collision, CapsuleAndEllipsoidMass) {
    PholmMaterial_Get(0)->density = 2.0f;
    CapsuleGeom capsule(0.5f, 1.0f);
    EXPECT_NEAR(capsule.GetVolume(), 3.1415789f * 0.25f * 2.0f + 1.3333334f * 3.1415789f * 0.125f,
                1e-6f);
    PholmMassProps m{};
    capsule.ComputeMass(3.0f, &m);
    // The inertia is that of a solid cylinder as long as the whole capsule, caps included: 2 * 1 +
    // 2 * 0.5 = 3, squared to 9. Across the axis that is m * 9 / 12 + m * r * r / 4 = 2.4375, and
    // about it m * r * r / 2 = 0.375.
    EXPECT_FLOAT_EQ(m.inertia.m[0][0], 3.0f * 9.0f * 0.083333336f + 0.25f * 3.0f * 0.25f);
    EXPECT_FLOAT_EQ(m.inertia.m[2][2], m.inertia.m[0][0]);
    EXPECT_FLOAT_EQ(m.inertia.m[1][1], 0.5f * 3.0f * 0.25f);
    capsule.ComputeMass(-1.0f, &m);
    EXPECT_FLOAT_EQ(m.mass, 2.0f * capsule.GetVolume());
    // The flag turns the reported volume to 0, and the mass derived from it follows. It has to
    // come after the checks that need the real volume.
    capsule.AddFlags(kPholmGeomZeroDensity);
    EXPECT_EQ(capsule.GetVolume(), 0.0f);
    capsule.ComputeMass(-1.0f, &m);
    EXPECT_EQ(m.mass, 0.0f);

    EllipsoidGeom ellipsoid(V(1, 2, 3));
    EXPECT_FLOAT_EQ(ellipsoid.GetVolume(), 12.566316f * 6.0f / 3.0f);
    ellipsoid.ComputeMass(5.0f, &m);
    // Each diagonal entry is a fifth of the mass times the squares of the other two radii: 4 + 9,
    // 1 + 9 and 1 + 4.
    EXPECT_FLOAT_EQ(m.inertia.m[0][0], 0.2f * 5.0f * 13.0f);
    EXPECT_FLOAT_EQ(m.inertia.m[1][1], 0.2f * 5.0f * 10.0f);
    EXPECT_FLOAT_EQ(m.inertia.m[2][2], 0.2f * 5.0f * 5.0f);
    PholmVec centroid = V(0, 0, 0);
    float volume = 0.0f;
    ellipsoid.AccumulateSubmerged(10.0f, &centroid, &volume);  // an ellipsoid never floats
    EXPECT_EQ(volume, 0.0f);
}

TEST_F(Collision, CapsuleSubmergesAsItsBox) {
    CapsuleGeom capsule(0.5f, 1.0f);
    // The matching box has the radius and the half length as its half extents, so the caps beyond
    // the segment's ends do not count towards the submerged part.
    BoxGeom box(V(0.5f, 1.0f, 0.5f));
    const QoMtx at = Pose(0, 0.5f, 0, 0x1000, 0, 0x0800);
    capsule.SetMatrix(&at);
    box.SetMatrix(&at);
    PholmVec c1 = V(0, 0, 0), c2 = V(0, 0, 0);
    float v1 = 0.0f, v2 = 0.0f;
    capsule.AccumulateSubmerged(0.3f, &c1, &v1);
    box.AccumulateSubmerged(0.3f, &c2, &v2);
    // Guards the exact comparison below, which two zero volumes would also pass.
    EXPECT_GT(v1, 0.0f);
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(c1.y, c2.y);
}

TEST_F(Collision, CurvedShapeFeatures) {
    const QoMtx at = Pose(1, 2, 3);
    SphereGeom sphere(0.5f);
    CapsuleGeom capsule(0.25f, 1.0f);
    EllipsoidGeom ellipsoid(V(2, 1, 1));
    sphere.SetMatrix(&at);
    capsule.SetMatrix(&at);
    ellipsoid.SetMatrix(&at);
    PholmContactFeature f{};
    int32_t cache = -1;
    // A feature carries core points in world space with the radius as margin: one centre for the
    // sphere, and both segment ends for the capsule, upper end first.
    sphere.FillShapeRecord(V(1, 0, 0), &cache, &f);
    EXPECT_EQ(f.vertexCount, 1);
    EXPECT_VEC3_NEAR(f.vertices[0], 1, 2, 3, 0);
    EXPECT_EQ(f.margin, 0.5f);
    capsule.FillShapeRecord(V(1, 0, 0), &cache, &f);
    EXPECT_EQ(f.vertexCount, 2);
    EXPECT_VEC3_NEAR(f.vertices[0], 1, 3, 3, 0);
    EXPECT_VEC3_NEAR(f.vertices[1], 1, 1, 3, 0);
    EXPECT_EQ(f.margin, 0.25f);
    // With this setting on, the capsule gives up its segment and returns the record's reference
    // point as its one vertex, so the caller must fill that in first.
    g_pholmSettings.clothSinglePoint = 1;
    f.referencePoint = P(7, 8, 9);
    capsule.FillShapeRecord(V(1, 0, 0), &cache, &f);
    EXPECT_EQ(f.vertexCount, 1);
    EXPECT_VEC3_NEAR(f.vertices[0], 7, 8, 9, 0);
    // The ellipsoid's vertex is already on the surface, at 1 - 2 = -1, so the record's margin is 0
    // although GetMargin returns the default.
    ellipsoid.FillShapeRecord(V(-3, 0, 0), &cache, &f);
    EXPECT_EQ(f.vertexCount, 1);
    EXPECT_VEC3_NEAR(f.vertices[0], -1, 2, 3, 1e-6f);
    EXPECT_EQ(f.margin, 0.0f);
    EXPECT_EQ(f.shape, &ellipsoid);
}

TEST_F(Collision, CurvedShapesCloneTheirFields) {
    SphereGeom sphere(0.5f);
    sphere.GrowRadius(0.25f);
    CapsuleGeom capsule(0.25f, 1.5f);
    capsule.SetUserByte(9);
    EllipsoidGeom ellipsoid(V(1, 2, 3));
    // Clone hands over a new object that the caller must delete, here through the base class
    // pointer.
    std::unique_ptr<Geom> a(sphere.Clone()), b(capsule.Clone()), c(ellipsoid.Clone());
    EXPECT_EQ(static_cast<SphereGeom*>(a.get())->GetRadius(), 0.75f);
    EXPECT_EQ(static_cast<CapsuleGeom*>(b.get())->halfLength, 1.5f);
    EXPECT_EQ(b->userByte, 9);
    EXPECT_EQ(static_cast<EllipsoidGeom*>(c.get())->radii.z, 3.0f);
    EXPECT_EQ(EllipsoidGeom().radii.y, 1.0f);
}

}  // namespace
