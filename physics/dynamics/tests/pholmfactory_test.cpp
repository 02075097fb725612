#include "physics/dynamics/pholmfactory.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/spheregeom.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/tests/dynamics_support.h"

#include <functional>
#include <vector>

namespace {

// The three diagonal entries of a record's inverse inertia.
void FactoryTestExpectInverseInertia(const PholmDynamics* d, float x, float y, float z) {
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->inverseInertia[0], x, 1e-5f);
    EXPECT_NEAR(d->inverseInertia[1], y, 1e-5f);
    EXPECT_NEAR(d->inverseInertia[2], z, 1e-5f);
    EXPECT_EQ(d->inverseInertia[3], 0.0f);
    EXPECT_EQ(d->inverseInertia[4], 0.0f);
    EXPECT_EQ(d->inverseInertia[5], 0.0f);
}

TEST_F(Bodies, FactoryPresetsStoreInverses) {
    // A static box: no record.
    RigidBody* still = PholmMakeBoxBody(0.0f, V(1, 2, 3));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->dynamics, nullptr);
    EXPECT_EQ(still->GetMotionBits(), 1);
    EXPECT_EQ(still->geom->kind, kPholmGeomBox);
    delete still;

    // Mass 2, half sizes 1: inertia 4/3 on each axis, stored as 0.75.
    RigidBody* box = PholmMakeBoxBody(2.0f, V(1, 1, 1));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->dynamics->mass, 2.0f);
    EXPECT_EQ(box->dynamics->inverseMass, 0.5f);
    FactoryTestExpectInverseInertia(box->dynamics, 0.75f, 0.75f, 0.75f);
    PholmVec half;
    static_cast<BoxGeom*>(box->geom)->GetHalfSizes(&half);
    EXPECT_VEC3_NEAR(half, 1, 1, 1, 0);
    EXPECT_EQ(box->geom->body, box);
    delete box;

    // A sphere of mass 0 is immovable: every inverse 0.
    RigidBody* ghost = PholmMakeSphereBody(0.0f, 0.5f);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->dynamics->inverseMass, 0.0f);
    FactoryTestExpectInverseInertia(ghost->dynamics, 0, 0, 0);
    delete ghost;
    RigidBody* ball = PholmMakeSphereBody(2.0f, 0.5f);  // 0.4 x 2 x 0.25 = 0.2
    FactoryTestExpectInverseInertia(ball->dynamics, 5, 5, 5);
    EXPECT_EQ(static_cast<SphereGeom*>(ball->geom)->radius, 0.5f);
    delete ball;

    // Ellipsoid radii (1, 2, 3), mass 1: 0.2 x (4 + 9), 0.2 x (1 + 9), 0.2 x (1 + 4).
    RigidBody* egg = PholmMakeEllipsoidBody(1.0f, V(1, 2, 3));
    ASSERT_NE(egg, nullptr);
    FactoryTestExpectInverseInertia(egg->dynamics, 1.0f / 2.6f, 0.5f, 1.0f);
    EXPECT_VEC3_NEAR(static_cast<EllipsoidGeom*>(egg->geom)->radii, 1, 2, 3, 0);
    delete egg;

    // The capsule takes what its shape computes for the mass.
    RigidBody* rod = PholmMakeCapsuleBody(3.0f, 0.2f, 0.5f);
    ASSERT_NE(rod, nullptr);
    CapsuleGeom reference(0.2f, 0.5f);
    PholmMassProps props{};
    reference.ComputeMass(3.0f, &props);
    EXPECT_EQ(rod->dynamics->mass, 3.0f);
    FactoryTestExpectInverseInertia(rod->dynamics, 1.0f / props.inertia.m[0][0],
                                    1.0f / props.inertia.m[1][1], 1.0f / props.inertia.m[2][2]);
    EXPECT_VEC3_NEAR(rod->dynamics->localCentre, 0, 0, 0, 0);
    delete rod;
}

// Empties the pool's last chunk, with engine memory refusing new ones, so
// that only blocks put on the free lists can be had.
void FactoryTestStarvePool() {
    for (uint32_t c : {255u, 63u, 0u})
        while (PholmPool_Alloc(c)) {
        }
}

TEST_F(Bodies, FactoryGivesBackWhatItTookWhenAPartIsMissing) {
    struct Case {
        const char* name;
        std::function<RigidBody*()> make;
        uint32_t shapeClass;
        bool record;
    };
    const uint32_t record = PholmPoolClassOf(sizeof(PholmDynamics));
    const Case cases[] = {
        {"sphere", [] { return PholmMakeSphereBody(1.0f, 0.5f); },
         PholmPoolClassOf(sizeof(SphereGeom)), true},
        {"capsule", [] { return PholmMakeCapsuleBody(1.0f, 0.2f, 0.5f); },
         PholmPoolClassOf(sizeof(CapsuleGeom)), true},
        {"ellipsoid", [] { return PholmMakeEllipsoidBody(1.0f, V(1, 1, 1)); },
         PholmPoolClassOf(sizeof(EllipsoidGeom)), true},
        {"box", [] { return PholmMakeBoxBody(1.0f, V(1, 1, 1)); },
         PholmPoolClassOf(sizeof(BoxGeom)), true},
        {"static box", [] { return PholmMakeBoxBody(0.0f, V(1, 1, 1)); },
         PholmPoolClassOf(sizeof(BoxGeom)), false},
    };
    uintptr_t cursor = 0, end = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PholmPool_ResetForTests();
        // Blocks for every part but the body, taken while memory is there.
        void* shapeBlock = PholmPool_Alloc(c.shapeClass);
        void* recordBlock = c.record ? PholmPool_Alloc(record) : nullptr;
        ASSERT_NE(shapeBlock, nullptr);
        QoMemSetStackArena(&cursor, &end);
        FactoryTestStarvePool();
        EXPECT_EQ(c.make(), nullptr);  // not even a shape
        EXPECT_EQ(PholmPool_FreeBytes(), 0u);

        PholmPool_Free(shapeBlock, c.shapeClass);
        PholmPool_Free(recordBlock, record);
        const uint32_t seeded = PholmPool_FreeBytes();
        const uint32_t taken = PholmPool_AllocCount();
        EXPECT_EQ(c.make(), nullptr);  // the shape (and record), but no body
        EXPECT_EQ(PholmPool_AllocCount(), taken + (c.record ? 2u : 1u));
        EXPECT_EQ(PholmPool_FreeBytes(), seeded);
        QoMemSetStackArena(nullptr, nullptr);
    }
}

TEST_F(Bodies, CharacterShapesSizesAndFlags) {
    auto* c = new Character;
    ASSERT_NE(c, nullptr);
    c->SetPosition(P(1, 2, 3));

    c->SetEllipsoidShape(0.5f, 2.0f);
    ASSERT_EQ(c->geom->kind, kPholmGeomEllipsoid);
    EXPECT_VEC3_NEAR(static_cast<EllipsoidGeom*>(c->geom)->radii, 0.49f, 0.99f, 0.49f, 1e-6f);
    EXPECT_FLOAT_EQ(c->GetStandingOffset(), -1.0f);
    EXPECT_EQ(c->geom->flags, kPholmGeomConvex | kPholmGeomCharacter);
    EXPECT_EQ(c->geom->body, c);
    EXPECT_EQ(c->geom->matrix, &c->matrix);

    // Replacing the shape gives the old one back to the pool.
    const uint32_t before = PholmPool_FreeBytes();
    c->SetCapsuleShape(0.5f, 0.5f);
    EXPECT_GT(PholmPool_FreeBytes(), before);
    ASSERT_EQ(c->geom->kind, kPholmGeomCapsule);
    EXPECT_FLOAT_EQ(c->GetStandingOffset(), -1.0f);
    EXPECT_EQ(c->geom->flags, 0x05);

    c->SetShapeSize(0.3f, 0.5f);
    auto* capsule = static_cast<CapsuleGeom*>(c->geom);
    EXPECT_EQ(capsule->radius, 0.3f);
    EXPECT_EQ(capsule->halfLength, 0.5f);
    EXPECT_FLOAT_EQ(c->GetStandingOffset(), -0.8f);
    EXPECT_VEC3_NEAR(P(c->matrix.m[3][0], c->matrix.m[3][1], c->matrix.m[3][2]), 1, 2, 3, 0);
    PholmVec standing;
    c->GetStandingPoint(&standing);
    EXPECT_VEC3_NEAR(standing, 1, 1.2f, 3, 1e-6f);

    // A box is neither flagged as a character's shape nor moves the
    // standing point; SetShapeSize leaves a shape that is no capsule alone.
    c->SetBoxShape(V(0.3f, 0.9f, 0.3f));
    EXPECT_EQ(c->geom->flags, kPholmGeomConvex);
    EXPECT_FLOAT_EQ(c->GetStandingOffset(), -0.8f);
    c->SetShapeSize(0.4f, 0.4f);
    PholmVec half;
    static_cast<BoxGeom*>(c->geom)->GetHalfSizes(&half);
    EXPECT_VEC3_NEAR(half, 0.3f, 0.9f, 0.3f, 0);
    EXPECT_FLOAT_EQ(c->GetStandingOffset(), -0.8f);
    delete c;
}

TEST_F(Bodies, CharacterUsesAnotherEntitysShapeWithoutTakingIt) {
    RigidBody* donor = PholmMakeBoxBody(1.0f, V(0.5f, 0.5f, 0.5f));
    auto* c = new Character;
    c->SetCapsuleShape(0.3f, 0.4f);
    c->UseShapeOf(donor);
    EXPECT_EQ(c->geom, donor->geom);
    EXPECT_EQ(c->geom->body, donor);  // not made the shape's owner
    EXPECT_EQ(c->geom->flags, kPholmGeomConvex);
    delete c;  // leaves the donor's shape alone
    EXPECT_EQ(donor->geom->kind, kPholmGeomBox);
    delete donor;
}

}  // namespace
