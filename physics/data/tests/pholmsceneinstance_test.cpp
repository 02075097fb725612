/*
 * Builds scenes from small record tables and checks what an instance makes of them: shapes,
 * bodies, joints, controllers and rag dolls. Most tests fill the fixture's vectors, wrap them with
 * Header() and hand the result to an instance; the last one prepares a whole block instead. What
 * the instance makes is then inspected directly or added to a world and stepped. Made objects
 * belong to the test, which deletes them itself or through a helper.
 */
#include "physics/data/pholmsceneinstance.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/compoundgeom.h"
#include "physics/collision/pholmsettings.h"
#include "physics/data/tests/pholmdata_support.h"
#include "physics/dynamics/contraption.h"
#include "physics/dynamics/gluejoint.h"
#include "physics/dynamics/hingejoint.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/ragdoll.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include "davade/qofile/qofile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A header over records held by the test.
struct SceneInstanceTest : ::testing::Test {
    void SetUp() override {
        PholmMaterial_SetDefaults();
        QoFileResetForTests();
        PholmData_ResetForTests();
    }
    void TearDown() override {
        // Start-asleep is a global setting that one test turns on, so it is cleared here to keep
        // the bodies of later tests awake.
        PholmSceneInstance_SetStartAsleep(0);
        PholmData_ResetForTests();
        PholmMaterial_ResetForTests();
        PholmSettings_ResetForTests();
        QoFileResetForTests();
    }
    // The header points straight into the vectors and copies no records. Adding to a vector or
    // assigning it can move its storage and leaves the old count behind, so call this after the
    // last change and again after any further one. A failed validation marks the test as failed
    // but still returns the header.
    PholmDataHeader* Header() {
        header = {};
        header.version = -19;
        header.names = {names.data(), int32_t(names.size())};
        header.matrices = {matrices.data(), int32_t(matrices.size())};
        header.entities = {entities.data(), int32_t(entities.size())};
        header.shapes = {shapes.data(), int32_t(shapes.size())};
        header.joints = {joints.data(), int32_t(joints.size())};
        header.controllers = {controllers.data(), int32_t(controllers.size())};
        EXPECT_TRUE(PholmData_Validate(&header));
        return &header;
    }
    // Adds a unit box, half size 0.5, at height y, with its own name and matrix. The result is the
    // index of the entity record, which joints and controllers use to refer to the body. It is not
    // an index into the instance's list of made entities, because owned bodies are left out of
    // that list.
    int Body(const char* name, float y) {
        names.push_back(name);
        matrices.push_back({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, y, 0, 1}}});
        entities.push_back(
            PholmTestEntity(int16_t(names.size() - 1), int16_t(matrices.size() - 1)));
        shapes.push_back(
            PholmTestShape(kPholmShapeRecordBox, int16_t(entities.size() - 1), 0.5f, 0.5f, 0.5f));
        return int(entities.size() - 1);
    }
    std::vector<const char*> names;
    std::vector<QoMtx> matrices;
    std::vector<PholmEntityRecord> entities;
    std::vector<PholmShapeRecord> shapes;
    std::vector<PholmJointRecord> joints;
    std::vector<PholmControllerRecord> controllers;
    PholmDataHeader header;
};

}  // namespace

TEST_F(SceneInstanceTest, ShapesFromRecords) {
    entities = {PholmTestEntity(-1, -1), PholmTestEntity(-1, -1), PholmTestEntity(-1, -1)};
    // The x axis has length 2, so this matrix is not a pure rotation and translation.
    matrices = {{{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 3, 0, 1}}}};
    shapes = {PholmTestShape(kPholmShapeRecordCapsule, 0, 0.5f, 2.0f),
              PholmTestShape(kPholmShapeRecordSphere, 1, 1.0f),
              PholmTestShape(kPholmShapeRecordBox, 1, -1.0f, 2.0f, 3.0f),
              PholmTestShape(kPholmShapeRecordCapsule, 1, -0.5f, 1.0f),
              PholmTestShape(42, 2, 1.0f)};
    shapes[1].category = 0x0001;
    shapes[2].category = 0x0100;
    // Only this record is pointed at the matrix, which is why the box alone comes back wrapped in
    // a transform geom while the sphere and the capsule are direct children.
    shapes[2].matrix = 0;
    shapes[2].material = 3;
    shapes[2].flags = 0x02;
    PholmSceneInstance instance(Header());
    // One record: the shape itself.
    Geom* capsule = instance.MakeEntityShape(0);
    ASSERT_NE(capsule, nullptr);
    ASSERT_EQ(capsule->kind, kPholmGeomCapsule);
    EXPECT_EQ(static_cast<CapsuleGeom*>(capsule)->radius, 0.5f);
    // The record's second size is 2.0; less the radius of 0.5 that leaves 1.5.
    EXPECT_EQ(static_cast<CapsuleGeom*>(capsule)->halfLength, 1.5f);
    delete capsule;
    // Three records: a compound of three in record order, categories joined.
    Geom* g = instance.MakeEntityShape(1);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->kind, kPholmGeomCompound);
    auto* compound = static_cast<CompoundGeom*>(g);
    ASSERT_EQ(compound->childCount, 3);
    EXPECT_EQ(compound->GetChildAt(0)->kind, kPholmGeomSphere);
    EXPECT_EQ(compound->GetChildAt(1)->kind, kPholmGeomTransform);
    EXPECT_EQ(compound->GetChildAt(2)->kind, kPholmGeomCapsule);
    // The sphere's 0x0001 and the box's 0x0100 give 0x0101 on the compound itself.
    EXPECT_EQ(g->category, 0x0101);
    Geom* placed = compound->GetChildAt(1);
    // Material and flags are expected on the outer transform geom, not only on the box inside it.
    // Flag 0x02 of the record shows up as zero density.
    EXPECT_EQ(placed->material, 3);
    EXPECT_TRUE(placed->flags & kPholmGeomZeroDensity);
    // A negative dimension becomes 0; the matrix is re-orthonormalised.
    auto* box = static_cast<BoxGeom*>(static_cast<TransformGeom*>(placed)->child);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->halfSizes[0], 0.0f);
    EXPECT_EQ(box->halfSizes[2], 3.0f);
    EXPECT_EQ(static_cast<CapsuleGeom*>(compound->GetChildAt(2))->radius, 0.0f);
    delete g;
    // An unknown kind makes nothing; an entity without shape records none.
    EXPECT_EQ(instance.MakeEntityShape(2), nullptr);
    EXPECT_EQ(instance.MakeEntityShape(7), nullptr);
}

// Each case builds one body from a 2 x 2 x 2 box and varies how the record's mass and inertia
// numbers are read. The mass is checked in every case, the inertia only in modes 0 and 3.
TEST_F(SceneInstanceTest, MassAndInertiaModes) {
    struct Case {
        float mass;
        uint8_t massMode, inertiaMode;
        float expectedMass;
    } cases[] = {
        {-1.0f, 0, 2, 1.0f},           // -1 means 1
        {2.0f, 1, 2, 2.0f * 8.0f},     // a density: times the 2 x 2 x 2 box's volume
        {5.0f, 2, 2, -1.0f},           // from the material (checked below)
        {3.0f, 0, 0, 3.0f},
        {3.0f, 0, 3, 3.0f},
    };
    for (const Case& c : cases) {
        entities = {PholmTestEntity(-1, -1, c.mass)};
        entities[0].massMode = c.massMode;
        entities[0].inertiaMode = c.inertiaMode;
        // The same three numbers mean different things by mode: full box sizes in mode 0, divisors
        // of the inverse inertia in mode 3.
        entities[0].inertia[0] = 2.0f;
        entities[0].inertia[1] = 4.0f;
        entities[0].inertia[2] = 0.0f;
        shapes = {PholmTestShape(kPholmShapeRecordBox, 0, 1.0f, 1.0f, 1.0f)};
        // The vectors were just reassigned, so each case needs a fresh header and instance.
        PholmSceneInstance instance(Header());
        auto* body = static_cast<RigidBody*>(instance.MakeEntity(0));
        ASSERT_NE(body, nullptr);
        const PholmDynamics* d = body->dynamics;
        // A negative expected mass marks the case whose value has to be worked out from the made
        // geom: its density times the volume of 8.
        const float expected = c.expectedMass > 0.0f ? c.expectedMass : body->geom->GetDensity() * 8.0f;
        EXPECT_NEAR(d->GetMass(), expected, 1e-3f) << int(c.massMode);
        if (c.inertiaMode == 0) {  // a solid box of half extents (1, 2, 0)
            // Sizes (2, 4, 0) halve to (1, 2, 0). Inertia about x is mass / 3 times (2 squared + 0
            // squared), so 3 / 3 * 4 = 4, and its inverse is 0.25.
            EXPECT_NEAR(d->inverseInertia[0], 1.0f / (3.0f / 3.0f * 4.0f), 1e-5f);
        }
        if (c.inertiaMode == 3) {  // the shape's inverse diagonal over (2, 4, 0)
            // The box itself has half sizes of 1, so its inertia about x is 3 / 3 * (1 + 1) = 2
            // and the inverse 0.5; divided by the record's 2 this gives 0.25. A divisor of 0 must
            // yield 0, which locks the axis, and not infinity.
            EXPECT_NEAR(d->inverseInertia[0], 1.0f / (3.0f / 3.0f * 2.0f) / 2.0f, 1e-5f);
            EXPECT_EQ(d->inverseInertia[2], 0.0f);
        }
        delete body;
    }
}

// Five bodies cover the cases MakeAll tells apart: a moving door, a static frame, a kinematic
// loose body, and two bodies owned by a controller. The three joints likewise link free to free,
// owned to owned, and free to owned.
TEST_F(SceneInstanceTest, EntitiesJointsAndControllersIntoAWorld) {
    const int door = Body("Door", 1.0f), frame = Body("Frame", 0.0f);
    const int crate = Body("Crate", 5.0f), lid = Body("Lid", 6.0f), loose = Body("Loose", 9.0f);
    entities[size_t(frame)].motion = 0;
    // Owned bodies are skipped by MakeAll and made by their controller, so the loose body, record
    // 4, ends up at index 2 of the made entities.
    entities[size_t(crate)].owned = entities[size_t(lid)].owned = 1;
    entities[size_t(loose)].motion = 2;
    entities[size_t(loose)].positionOnly = 1;
    PholmJointRecord hinge = {};
    // With the other components zero, a last component of 1 makes an identity quaternion; an
    // all-zero one would be no rotation at all.
    hinge.rotationA[3] = hinge.rotationB[3] = 1.0f;
    hinge.bodyA = int16_t(door);
    hinge.bodyB = int16_t(frame);
    hinge.kind = 2;
    hinge.mode1 = 3;
    hinge.limits[1] = 90.0f;
    // Copies the hinge to inherit its rotations, then changes the kind, the bodies and the
    // collision setting.
    PholmJointRecord glue = hinge;
    glue.kind = 5;
    glue.bodyA = int16_t(crate);
    glue.bodyB = int16_t(lid);
    glue.bodiesCollide = 1;
    PholmJointRecord toOwned = hinge;  // a free joint to a controller's body: not made
    toOwned.bodyB = int16_t(crate);
    joints = {hinge, glue, toOwned};
    // All three records start at the crate. The first takes two bodies, crate and lid, and one
    // joint, index 1, which is the glue. The third differs from a loadable record by the 0 in its
    // seventh value.
    controllers = {{0, 2, 1, 1, int16_t(crate), 1, 1, 0}, {1, 1, 0, 0, int16_t(crate), -1, 1, 0},
                   {3, 1, 0, 0, int16_t(crate), -1, 0, 0}};
    PholmSceneInstance instance(Header());
    instance.MakeAll();
    instance.LoadControllers();
    ASSERT_EQ(instance.entityCount, 3);  // door, frame, loose
    // Of three joint records only the hinge is free. The glue links two owned bodies and is
    // counted by the contraption below.
    ASSERT_EQ(instance.jointCount, 1);
    ASSERT_EQ(instance.controllerCount, 1);  // the rag doll and the unmarked vehicle skipped
    auto* loosened = static_cast<RigidBody*>(instance.entities[2]);
    EXPECT_TRUE(loosened->IsKinematic());
    EXPECT_TRUE(loosened->stateFlags & kPholmBodyPositionOnly);
    EXPECT_EQ(static_cast<RigidBody*>(instance.entities[1])->dynamics, nullptr);  // static
    auto* hingeJoint = static_cast<LimitedHinge*>(instance.joints[0]);
    EXPECT_EQ(hingeJoint->limitMode, 3);
    EXPECT_EQ(hingeJoint->bodiesCollide, 0);
    auto* contraption = static_cast<Contraption*>(instance.controllers[0]);
    EXPECT_EQ(contraption->GetKind(), kPholmControllerContraption);
    EXPECT_TRUE(contraption->IsArmed());
    EXPECT_EQ(contraption->GetBodyCount(), 2);
    EXPECT_EQ(contraption->GetJointCount(), 1);
    EXPECT_STREQ(instance.GetControllerName(0), "Crate");
    // The search ignores case and returns the record index. It finds the lid although that body is
    // not among the instance's own entities.
    EXPECT_EQ(instance.FindEntityByName("LID"), lid);
    EXPECT_EQ(instance.FindEntityByName("Nobody"), -1);
    EXPECT_STREQ(instance.GetEntityName(door), "Door");

    PholmWorld* world = new PholmWorld(64);
    // The setting is read while bodies are added, so it has to be in place before AddToWorld.
    PholmSceneInstance_SetStartAsleep(1);
    instance.AddToWorld(world);
    EXPECT_EQ(world->entityCount, 4);  // three, and the contraption's body 0
    EXPECT_EQ(world->jointCount, 1);
    // The hinge has bodiesCollide 0, so adding it must register door and frame as a pair the
    // collision step ignores.
    EXPECT_GE(world->FindIgnoredPair(instance.entities[0], instance.entities[1]), 0);
    EXPECT_TRUE(static_cast<RigidBody*>(instance.entities[0])->IsAsleep());
    EXPECT_EQ(world->controllers, contraption);
    world->Step(1.0f / 30.0f);

    // The by-name makers.
    Controller* doll = instance.MakeControllerByName("crate");
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->GetKind(), kPholmControllerContraption);  // the first whose body matches
    delete doll;
    // This too is a second door, held by neither the instance nor the world.
    Entity* made = instance.MakeEntityByName("door");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "Door");
    delete made;
    EXPECT_EQ(instance.MakeEntityByName("nobody"), nullptr);

    // The helper takes the world as well, so the world must still exist here and is deleted
    // afterwards. It also sets the instance's counts back to zero.
    PholmTestDeleteMade(&instance, world);
    EXPECT_EQ(instance.entityCount + instance.jointCount + instance.controllerCount, 0);
    delete world;
}

// Loading 130 valid records must stop at the 128 slots of the controller array. The second half
// checks that a null header behaves like empty data and that bad indices give null.
TEST_F(SceneInstanceTest, ControllerCapacityAndMissingData) {
    Body("Crate", 0.0f);
    entities[0].owned = 1;
    for (int i = 0; i < 130; ++i)
        controllers.push_back({3, 1, 0, 0, 0, -1, 1, 0});
    PholmSceneInstance instance(Header());
    instance.LoadControllers();
    EXPECT_EQ(instance.controllerCount, 128);
    for (int i = 0; i < instance.controllerCount; ++i)
        delete instance.controllers[i];

    PholmSceneInstance none(nullptr);
    none.MakeAll();
    none.LoadControllers();
    EXPECT_EQ(none.entityCount + none.controllerCount, 0);
    EXPECT_EQ(none.MakeEntity(0), nullptr);
    EXPECT_EQ(none.MakeController(0), nullptr);
    EXPECT_EQ(none.FindEntityByName("Crate"), -1);
    EXPECT_EQ(none.GetEntityName(0), nullptr);
    EXPECT_EQ(none.GetControllerName(0), nullptr);
    // Record indices run from 0 to 129, so 130 is the first one out of range. The controllers
    // deleted above are not touched, as this call looks up a record.
    EXPECT_EQ(instance.MakeController(130), nullptr);
    EXPECT_EQ(instance.MakeEntity(-1), nullptr);
}

// Rag dolls are made for a model by matching body names to bone names. The test covers data
// without a rag doll, a full match, and a body that no bone matches.
TEST_F(SceneInstanceTest, RagDollOfAModel) {
    const int pelvis = Body("Pelvis", 1.0f), spine = Body("Spine", 2.0f);
    entities[size_t(pelvis)].owned = entities[size_t(spine)].owned = 1;
    PholmJointRecord limb = {};
    limb.rotationA[3] = limb.rotationB[3] = 1.0f;
    limb.bodyA = int16_t(pelvis);
    limb.bodyB = int16_t(spine);
    limb.kind = 4;
    limb.mode1 = limb.mode2 = 2;
    joints = {limb};
    const char* const boneNames[] = {"Pelvis", "Spine"};
    // Spine hangs from bone 0, Pelvis. The root has 255, which is no index in this two-bone model.
    const uint8_t parents[] = {255, 0};
    const PholmRagDollModel model = {2, boneNames, parents, nullptr};
    QoMtx scratch[kPholmRagDollBoneSlots];
    EXPECT_EQ(PholmRagDoll_MakeForModel(Header(), &model, scratch), nullptr);  // none in the data

    controllers = {{1, 2, 1, 0, int16_t(pelvis), 0, 1, 0}};
    // Header() runs again because the controller list was assigned after the first call; the
    // earlier header still says there are none.
    PholmRagDoll* doll = PholmRagDoll_MakeForModel(Header(), &model, scratch);
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->bodies.count, 2);
    EXPECT_EQ(doll->joints.count, 1);
    auto* joint = static_cast<RagDollJoint*>(doll->joints.items[0]);
    EXPECT_EQ(joint->coneMode, kPholmRagDollLimitOn);
    EXPECT_EQ(joint->twistMode, kPholmRagDollLimitOn);
    EXPECT_EQ(doll->boneMap[1], 1);
    // An instance never adds a rag doll to a world itself.
    PholmSceneInstance instance(&header);
    // LoadControllers skips rag dolls, so the doll is put into the list by hand to see what
    // AddToWorld does with it.
    instance.controllers[instance.controllerCount++] = doll;
    PholmWorld* world = new PholmWorld(16);
    instance.AddToWorld(world);
    EXPECT_EQ(world->entityCount, 0);
    EXPECT_EQ(doll->world, nullptr);
    // The doll never joined this world, so the two can be deleted in either order.
    delete world;
    delete doll;

    // A body no bone matches: no rag doll.
    const char* const otherNames[] = {"Pelvis", "Chest"};
    const PholmRagDollModel other = {2, otherNames, parents, nullptr};
    EXPECT_EQ(PholmRagDoll_MakeForModel(Header(), &other, scratch), nullptr);
}

TEST_F(SceneInstanceTest, PreparedBlockIntoAWorldAndBack) {
    // A whole block, hull and terrain included, made and stepped.
    HullBuilder hull;
    hull.Cube(0.5f);
    KdTerrainBuilder terrain;
    // A flat grid at height 0 that starts at -2 on both axes, so the rock comes down well inside
    // it.
    terrain.AddGrid(4, 4, 1.0f, -2.0f, -2.0f, [](float, float) { return 0.0f; });
    PholmTestScene s;
    s.names = {"Rock", "Ground"};
    s.matrices = {{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 2, 0, 1}}}};
    s.AddEntity(PholmTestEntity(0, 0));
    PholmEntityRecord ground = PholmTestEntity(1, -1);
    ground.motion = 0;
    s.AddEntity(ground);
    s.shapes = {PholmTestShape(kPholmShapeRecordHull, 0, 1.0f, 1.0f, 1.0f),
                PholmTestShape(kPholmShapeRecordTerrain, 1, 1.0f, 1.0f, 1.0f)};
    // Each index counts within the table of its own shape kind, so both records can use 0: one
    // names the first hull, the other the first terrain.
    s.shapes[0].data = s.shapes[1].data = 0;
    s.hulls = {hull.Build()};
    s.terrains = {terrain.Build()};
    PholmTestBlock block, arena;
    PholmTestWriteBlock(s, 19, false, &block);
    arena.Resize(1 << 16);
    uint8_t* cursor = arena.bytes;
    const PholmDataHeader* h = PholmData_Prepare(block.bytes, block.size, &cursor, arena.bytes + arena.size);
    ASSERT_NE(h, nullptr);
    PholmSceneInstance instance(h);
    instance.MakeAll();
    ASSERT_EQ(instance.entityCount, 2);
    EXPECT_EQ(instance.entities[0]->GetGeom()->kind, kPholmGeomConvexMesh);
    EXPECT_EQ(instance.entities[1]->GetGeom()->kind, kPholmGeomKdTerrain);
    PholmWorld* world = new PholmWorld(16);
    instance.AddToWorld(world);
    // Sixty steps of 1/30 make two seconds, enough for the drop and for the rock to settle.
    for (int i = 0; i < 60; ++i)
        world->Step(1.0f / 30.0f);
    // The rock has fallen onto the ground and rests there.
    EXPECT_NEAR(instance.entities[0]->GetMatrix().m[3][1], 0.5f, 0.1f);
    PholmTestDeleteMade(&instance, world);
    delete world;
}
