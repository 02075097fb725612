#include "physics/collision/compoundgeom.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/splinegeom.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/collision/tilemapgeom.h"
#include "physics/dynamics/entity.h"

#include <cmath>
#include <cstring>

namespace {

PholmMassProps MassRecord(float mass, const PholmVec& centre) {
    PholmMassProps r;
    r.mass = mass;
    r.inertia = {};
    r.centre = centre;
    return r;
}

// ---- Mass records --------------------------------------------------------------------

TEST_F(Collision, MassRecordsMoveAddAndTurn) {
    // A box of 12 kg, 2 x 4 x 6: diagonal m/12 (b^2 + c^2) and so on.
    PholmMassProps a = MassRecord(0.0f, P(1, 2, 3));
    a.SetSolidBox(12.0f, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(a.inertia.m[0][0], 16.0f + 36.0f);
    EXPECT_EQ(a.inertia.m[1][1], 4.0f + 36.0f);
    EXPECT_EQ(a.inertia.m[2][2], 4.0f + 16.0f);
    EXPECT_VEC3_NEAR(a.centre, 1, 2, 3, 0);

    // Moved by (1, 2, 0): the diagonal grows by m (dy^2 + dz^2) ..., the
    // products by m dx dy ..., mirrored.
    a.MoveTo(P(2, 4, 3));
    EXPECT_EQ(a.inertia.m[0][0], 52.0f + 48.0f);
    EXPECT_EQ(a.inertia.m[1][1], 40.0f + 12.0f);
    EXPECT_EQ(a.inertia.m[2][2], 20.0f + 60.0f);
    EXPECT_EQ(a.inertia.m[0][1], 24.0f);
    EXPECT_EQ(a.inertia.m[1][0], 24.0f);
    EXPECT_EQ(a.inertia.m[0][2], 0.0f);
    EXPECT_VEC3_NEAR(a.centre, 2, 4, 3, 0);

    // Two point masses: 1 kg at x = 0 and 3 kg at x = 4 meet at x = 3; both
    // records are moved there.
    PholmMassProps p = MassRecord(1.0f, P(0, 0, 0)), q = MassRecord(3.0f, P(4, 0, 0));
    p.Add(&q);
    EXPECT_EQ(p.mass, 4.0f);
    EXPECT_VEC3_NEAR(p.centre, 3, 0, 0, 0);
    EXPECT_VEC3_NEAR(q.centre, 3, 0, 0, 0);
    EXPECT_EQ(p.inertia.m[1][1], 9.0f + 3.0f);  // 1 x 3^2 + 3 x 1^2
    EXPECT_EQ(p.inertia.m[2][2], 12.0f);
    // A record of 0.00001 kg adds nothing, and is left as it was.
    PholmMassProps tiny = MassRecord(0.00001f, P(9, 9, 9));
    const PholmMassProps before = p;
    p.Add(&tiny);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
    EXPECT_VEC3_NEAR(tiny.centre, 9, 9, 9, 0);

    // A quarter turn about y: x goes to -z and z to x, so Ixx and Izz swap.
    PholmMassProps t = MassRecord(12.0f, P(1, 0, 0));
    t.SetSolidBox(12.0f, 1.0f, 2.0f, 3.0f);
    const QoMtx turn = Pose(5, 6, 7, 0, 0x4000, 0);
    t.Rotate(turn);
    EXPECT_NEAR(t.inertia.m[0][0], 20.0f, 1e-4f);
    EXPECT_NEAR(t.inertia.m[2][2], 52.0f, 1e-4f);
    EXPECT_NEAR(t.inertia.m[1][1], 40.0f, 1e-4f);
    EXPECT_VEC3_NEAR(t.centre, 0, 0, -1, 1e-6f);
    t.Transform(&turn);  // the translation this time
    EXPECT_VEC3_NEAR(t.centre, 4, 6, 7, 1e-5f);
    t.Transform(nullptr);
    EXPECT_VEC3_NEAR(t.centre, 4, 6, 7, 1e-5f);
    t.Translate(V(1, 1, 1));
    EXPECT_VEC3_NEAR(t.centre, 5, 7, 8, 1e-5f);
}

TEST_F(Collision, MassRecordScalingAndInverse) {
    PholmMassProps r = MassRecord(2.0f, P(0, 0, 0));
    r.SetSolidBox(2.0f, 1.5f, 1.5f, 1.5f);  // diagonal 3
    r.inertia.m[0][1] = r.inertia.m[1][0] = 1.0f;
    r.SetMassScaled(4.0f);
    EXPECT_EQ(r.GetMass(), 4.0f);
    EXPECT_EQ(r.inertia.m[0][0], 6.0f);
    EXPECT_EQ(r.inertia.m[1][0], 2.0f);
    r.SetMass(8.0f);
    EXPECT_EQ(r.inertia.m[0][0], 6.0f);
    PholmMassProps none = MassRecord(0.0f, P(0, 0, 0));
    none.inertia.m[0][0] = 5.0f;
    none.SetMassScaled(3.0f);  // no old mass: the inertia stays
    EXPECT_EQ(none.inertia.m[0][0], 5.0f);

    // [[6 2 0] [2 6 0] [0 0 6]]: the inverse times the matrix is the identity.
    QoMtx inv;
    r.GetInverseInertia(&inv);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += r.inertia.m[i][k] * inv.m[k][j];
            EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-6f) << i << j;
        }
    // Singular: the cofactors unscaled.
    PholmMassProps flat = MassRecord(1.0f, P(0, 0, 0));
    flat.inertia.m[0][0] = 2.0f;
    flat.inertia.m[1][1] = 3.0f;
    flat.GetInverseInertia(&inv);
    EXPECT_EQ(inv.m[2][2], 6.0f);
    EXPECT_EQ(inv.m[0][0], 0.0f);
}

// ---- CompoundGeom ---------------------------------------------------------------------

TEST_F(Collision, CompoundChildrenIdsCategoriesAndCapacity) {
    CompoundGeom c(2);
    EXPECT_EQ(c.kind, kPholmGeomCompound);
    EXPECT_EQ(c.flags, kPholmGeomQueryable);
    EXPECT_EQ(c.childCapacity, 2);
    auto* a = new SphereGeom(1.0f);
    a->SetCategory(0x10);
    auto* b = new BoxGeom(V(1, 1, 1));
    b->SetCategory(0x4);
    EXPECT_TRUE(c.AddChild(a));
    EXPECT_TRUE(c.AddChild(b));
    SphereGeom extra(1.0f);
    EXPECT_FALSE(c.AddChild(&extra));  // full: refused
    EXPECT_FALSE(c.AddChild(nullptr));
    EXPECT_EQ(c.childCount, 2);
    EXPECT_EQ(a->userId, 0);
    EXPECT_EQ(b->userId, 1);
    EXPECT_EQ(c.category, 0x14);
    EXPECT_EQ(c.GetChildAt(1), b);
    EXPECT_EQ(c.GetChild(1), b);
    EXPECT_EQ(c.GetChildAt(2), nullptr);
    EXPECT_EQ(c.GetChildAt(-1), nullptr);
    CompoundGeom empty(0);
    EXPECT_EQ(empty.children, nullptr);
    EXPECT_FALSE(empty.AddChild(&extra));

    // Setters that reach the children, and those that do not.
    Entity owner;
    c.SetBody(&owner);
    EXPECT_EQ(b->body, &owner);
    const QoMtx at = Pose(1, 2, 3);
    c.SetMatrix(&at);
    EXPECT_EQ(a->matrix, &at);
    c.SetAuxMask(0x7);
    EXPECT_EQ(b->auxMask, 0x7);
    c.SetMaterial(3);
    EXPECT_EQ(a->material, 0);
    c.AddFlags(kPholmGeomZeroDensity);  // the children get the compound's flags
    EXPECT_EQ(a->flags, kPholmGeomQueryable | kPholmGeomZeroDensity);
    c.ClearFlags(kPholmGeomQueryable);
    EXPECT_EQ(a->flags, kPholmGeomZeroDensity);
    EXPECT_EQ(c.flags, kPholmGeomZeroDensity);
}

TEST_F(Collision, CompoundClonesSkipUncloneableChildren) {
    auto* c = new CompoundGeom(3);
    c->AddChild(new SphereGeom(1.0f));
    c->AddChild(new TileMapGeom);  // cannot be cloned
    c->AddChild(new BoxGeom(V(1, 2, 3)));
    const uint32_t freeBefore = PholmPool_FreeBytes();
    auto* copy = static_cast<CompoundGeom*>(c->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->childCapacity, 3);
    ASSERT_EQ(copy->childCount, 2);
    EXPECT_EQ(copy->children[0]->kind, kPholmGeomSphere);
    EXPECT_EQ(copy->children[1]->kind, kPholmGeomBox);
    EXPECT_EQ(copy->children[1]->userId, 1);
    EXPECT_NE(copy->children[1], c->children[2]);
    delete copy;  // its children and array go back too
    delete c;
    EXPECT_GT(PholmPool_FreeBytes(), freeBefore);
}

TEST_F(Collision, CompoundQueriesAskEveryChild) {
    CompoundGeom c(3);
    auto* left = new SphereGeom(1.0f);
    auto* right = new BoxGeom(V(1, 1, 1));
    c.AddChild(left);
    c.AddChild(right);
    const QoMtx at = Pose(0, 0, 0);
    c.SetMatrix(&at);
    // The children sit where their own matrices put them.
    const QoMtx leftAt = Pose(-3, 0, 0), rightAt = Pose(3, 0, 0);
    left->SetMatrix(&leftAt);
    right->SetMatrix(&rightAt);

    PholmVec min, max;
    c.GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(min, -4, -1, -1, 1e-6f);
    EXPECT_VEC3_NEAR(max, 4, 1, 1, 1e-6f);
    EXPECT_EQ(min.w, 1.0f);
    CompoundGeom none(1);
    none.GetBounds(&min, &max);
    EXPECT_EQ(min.x, kPholmFloatMax);
    EXPECT_EQ(max.x, -kPholmFloatMax);

    // The nearer child answers; a ray meets the nearer one first.
    PholmVec closest;
    EXPECT_NEAR(c.ClosestPoint(P(6, 0, 0), &closest, 100.0f), 4.0f, 1e-5f);
    EXPECT_VEC3_NEAR(closest, 4, 0, 0, 1e-5f);
    PholmRayHit hit = FreshHit();
    EXPECT_TRUE(c.RayTest(Ray(P(-10, 0, 0), V(20, 0, 0)), &hit));
    EXPECT_EQ(hit.shape, left);
    EXPECT_NEAR(hit.distance, 0.3f, 1e-5f);
    hit = FreshHit(0.1f);
    EXPECT_FALSE(c.RayTest(Ray(P(-10, 0, 0), V(20, 0, 0)), &hit));
    // A child that does not answer closest points spoils the whole answer.
    StubGeom mute(kPholmGeomSphere);
    ASSERT_TRUE(c.AddChild(&mute));
    EXPECT_EQ(c.ClosestPoint(P(-3, 0, 0), &closest, 100.0f), kPholmFloatMax);

    // Parts in a box far away: every child all the same.
    PholmLocalArray<int32_t, 2> indices;
    c.ListChildrenInBox(P(100, 100, 100), P(101, 101, 101), &indices, 0);
    ASSERT_EQ(indices.count, 2);  // the list is full
    EXPECT_EQ(indices.items[1], 1);
    c.childCount = 2;  // the stub is the test's
}

TEST_F(Collision, CompoundVolumeAndMass) {
    CompoundGeom spheres(2);
    spheres.AddChild(new SphereGeom(1.0f));
    spheres.AddChild(new SphereGeom(2.0f));
    EXPECT_EQ(spheres.GetVolume(), 0.0f);

    // Two 1 m cubes of stone (2515 kg/m^3) side by side, one a sphere: the
    // volume counts the cube only, the mass both.
    CompoundGeom c(2);
    auto* cube = new BoxGeom(V(0.5f, 0.5f, 0.5f));
    auto* ball = new SphereGeom(0.5f);
    cube->SetMaterial(5);
    ball->SetMaterial(5);
    c.AddChild(cube);
    c.AddChild(ball);
    const QoMtx cubeAt = Pose(-0.5f, 0, 0), ballAt = Pose(0.5f, 0, 0);
    cube->SetMatrix(&cubeAt);
    ball->SetMatrix(&ballAt);
    PholmMaterial_SetDefaults();
    EXPECT_NEAR(c.GetVolume(), 1.0f, 1e-6f);
    PholmMassProps r = MassRecord(0.0f, P(0, 0, 0));
    c.ComputeMass(-1.0f, &r);
    EXPECT_NEAR(r.mass, 2515.0f * (1.0f + ball->GetVolume()), 0.5f);
    // A solid box over the union, 2 x 1 x 1, about its centre (0, 0, 0).
    EXPECT_NEAR(r.inertia.m[0][0], r.mass / 12.0f * 2.0f, 1e-2f);
    EXPECT_NEAR(r.inertia.m[1][1], r.mass / 12.0f * 5.0f, 1e-2f);
    EXPECT_VEC3_NEAR(r.centre, 0, 0, 0, 1e-6f);

    // The zero-density children are left out of the box; with none left the
    // record stays as it was.
    ball->AddFlags(kPholmGeomZeroDensity);
    r = MassRecord(0.0f, P(0, 0, 0));
    c.ComputeMass(10.0f, &r);
    EXPECT_EQ(r.mass, 10.0f);
    EXPECT_VEC3_NEAR(r.centre, -0.5f, 0, 0, 1e-6f);
    c.AddFlags(kPholmGeomZeroDensity);
    r = MassRecord(7.0f, P(1, 2, 3));
    c.ComputeMass(10.0f, &r);
    EXPECT_EQ(r.mass, 7.0f);
    EXPECT_VEC3_NEAR(r.centre, 1, 2, 3, 0);
}

// ---- TransformGeom --------------------------------------------------------------------

TEST_F(Collision, TransformPlacesItsChild) {
    auto* box = new BoxGeom(V(1, 0.5f, 0.25f));
    box->SetMaterial(4);
    box->SetUserByte(9);
    box->SetCategory(0x20);
    box->SetAuxMask(0x3);
    TransformGeom t(box);
    EXPECT_EQ(t.kind, kPholmGeomTransform);
    EXPECT_EQ(t.material, 4);
    EXPECT_EQ(t.userByte, 9);
    EXPECT_EQ(t.category, 0x20);
    EXPECT_EQ(t.auxMask, 0x3);
    EXPECT_EQ(t.GetChild(0), nullptr);
    EXPECT_EQ(t.localMatrix.m[0][0], 1.0f);

    // A scaled and skewed rotation is orthonormalised.
    QoMtx local = Pose(2, 0, 0, 0, 0x4000, 0);
    for (int c = 0; c < 3; ++c) {
        local.m[0][c] *= 3.0f;
        local.m[1][c] = local.m[1][c] * 2.0f + local.m[0][c];
    }
    local.m[3][3] = 5.0f;
    t.SetLocalMatrix(local);
    const QoMtx expected = Pose(2, 0, 0, 0, 0x4000, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(t.localMatrix.m[r][c], expected.m[r][c], 1e-6f) << r << c;

    // World = local x parent: the box, turned a quarter about y, 2 m along the
    // parent's x, which is itself turned a quarter about z at (0, 10, 0).
    const QoMtx parent = Pose(0, 10, 0, 0, 0, 0x4000);
    t.SetMatrix(&parent);
    EXPECT_EQ(box->matrix, &t.worldMatrix);
    EXPECT_EQ(t.matrix, &parent);
    PholmVec min, max;
    t.GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(PholmVecSet((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2, 0),
                     0, 12, 0, 1e-5f);
    EXPECT_VEC3_NEAR(PholmVecSet(max.x - min.x, max.y - min.y, max.z - min.z, 0), 1, 0.5f, 2,
                     1e-5f);
    PholmRayHit hit = FreshHit();
    EXPECT_TRUE(t.RayTest(Ray(P(0, 20, 0), V(0, -10, 0)), &hit));
    EXPECT_NEAR(hit.distance, 0.775f, 1e-5f);
    EXPECT_EQ(hit.shape, box);

    t.SetUserByte(2);
    EXPECT_EQ(box->userByte, 2);
    t.AddFlags(kPholmGeomZeroDensity);
    EXPECT_EQ(box->flags, kPholmGeomQueryable | kPholmGeomZeroDensity);

    TransformGeom empty(nullptr);
    empty.SetMatrix(&parent);
    empty.GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(min, 0, 10, 0, 0);
    EXPECT_EQ(empty.GetVolume(), 0.0f);
    EXPECT_FALSE(empty.RayTest(Ray(P(0, 20, 0), V(0, -20, 0)), &hit));
}

TEST_F(Collision, TransformMassAndClones) {
    // A 2 kg sphere of radius 1 placed 3 m along x: its inertia moves there.
    auto* ball = new SphereGeom(1.0f);
    auto* t = new TransformGeom(ball);
    t->SetLocalMatrix(Pose(3, 0, 0));
    PholmMassProps r = MassRecord(0.0f, P(0, 0, 0));
    t->ComputeMass(2.0f, &r);
    EXPECT_EQ(r.mass, 2.0f);
    EXPECT_VEC3_NEAR(r.centre, 3, 0, 0, 1e-6f);
    EXPECT_NEAR(r.inertia.m[1][1], 0.8f, 1e-6f);

    const QoMtx parent = Pose(0, 1, 0);
    t->SetMatrix(&parent);
    auto* copy = static_cast<TransformGeom*>(t->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->child, nullptr);
    EXPECT_NE(copy->child, ball);
    EXPECT_EQ(copy->child->matrix, &copy->worldMatrix);
    delete t;  // the copy does not lean on the original
    PholmVec min, max;
    copy->GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(min, 2, 0, -1, 1e-6f);
    delete copy;

    TransformGeom wall(new SplineGeom);
    EXPECT_EQ(wall.Clone(), nullptr);
}

TEST_F(Collision, CompositeShapesCastOntoPlacedTerrain) {
    // Flat ground of 1 m quads, one per leaf, placed at x = 10: it covers x
    // from 6 to 14. A ball wrapped 3 m to the side of its parent's origin
    // drops 4 m from 2 m up: it meets the ground under x = 11, not under the
    // parent, after 1.5 m.
    KdTerrainBuilder builder;
    builder.AddGrid(8, 8, 1.0f, -4.0f, -4.0f, [](float, float) { return 0.0f; });
    KdTerrain ground(builder.Build(1));
    const QoMtx placed = Pose(10, 0, 0);
    ground.SetMatrix(&placed);
    const QoMtx parent = Pose(8, 2, 0);
    for (bool inCompound : {false, true}) {
        SCOPED_TRACE(inCompound);
        auto* wrapper = new TransformGeom(new SphereGeom(0.5f));
        wrapper->SetLocalMatrix(Pose(3, 0, 0));
        CompoundGeom compound(1);
        Geom* moving = wrapper;
        if (inCompound) {
            compound.AddChild(wrapper);
            moving = &compound;
        }
        moving->SetMatrix(&parent);
        PholmRayQuery q;
        q.InitCast(moving, V(0, -4, 0));
        PholmRayHit hit = FreshHit();
        EXPECT_TRUE(ground.CastTest(q, &hit));
        EXPECT_NEAR(hit.distance, 0.375f, 1e-3f);
        EXPECT_NEAR(hit.point.x, 11.0f, 1e-3f);
        EXPECT_EQ(moving->matrix, &parent);  // put back
        EXPECT_EQ(wrapper->child->matrix, &wrapper->worldMatrix);
        EXPECT_NEAR(wrapper->worldMatrix.m[3][0], 11.0f, 1e-6f);
        if (!inCompound)
            delete wrapper;
    }
}

}  // namespace
