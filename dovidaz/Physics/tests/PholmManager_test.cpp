// The physics manager: its world, its events, the loading and unloading of a
// scene slot's physics into placed objects, and its per-frame passes.
#include "dovidaz/Physics/PholmManager.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Physics/PholmObjects.h"
#include "dovidaz/Physics/PholmRefs.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"
#include "physics/data/tests/pholmdata_support.h"
#include "physics/dynamics/contraption.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Tests use this slot and the next one, 5 and 6, both inside the valid range 0 to 119. TearDown
// clears exactly these two, so a test that fills another slot has to clear it itself.
constexpr int32_t kPholmManagerTestSlot = 5;

// Builds a small scene in memory. A test adds bodies, joints, controllers and specials to the
// vectors, calls Slot() to publish them in the global level editor, then loads the slot. The
// header made by Slot() keeps raw data pointers and counts, so the vectors must not grow or shrink
// between Slot() and the load; change them first and call Slot() again, as the cloth test does.
struct PholmManagerTest : RegistryTest {
    void SetUp() override {
        RegistryTest::SetUp();
        PholmPool_ResetForTests();
        PholmMaterial_SetDefaults();
    }
    // The slot records are global and point at the scene and owner members of this fixture, so
    // they are emptied before those members die. Tests destroy their manager in the test body,
    // while the slots and the physics pool still stand.
    void TearDown() override {
        g_levelEditor.scenes[kPholmManagerTestSlot] = SceneSlot{};
        g_levelEditor.scenes[kPholmManagerTestSlot + 1] = SceneSlot{};
        QoSpecialHandlesResetForTests();
        PholmManagerResetForTests();
        PholmMaterial_ResetForTests();
        PholmPool_ResetForTests();
        RegistryTest::TearDown();
    }

    // Adds a name, a matrix, an entity and a box shape, and returns the entity's index. Names,
    // matrices and entities grow together, so one index serves all three: the third call returns
    // 2, and names[2], matrices[2] and entities[2] describe that body. motion is 0 for static, 1
    // for dynamic, 2 for kinematic.
    int Body(const char* name, float y, uint8_t motion = 1) {
        names.push_back(name);
        // The fourth row carries the translation, which is why the tests read and write a height
        // as m[3][1].
        matrices.push_back({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, y, 0, 1}}});
        PholmEntityRecord e =
            PholmTestEntity(int16_t(names.size() - 1), int16_t(matrices.size() - 1));
        e.motion = motion;
        entities.push_back(e);
        // The entity is already pushed, so size() - 1 is its own index; the shape names its entity
        // by that index.
        shapes.push_back(
            PholmTestShape(kPholmShapeRecordBox, int16_t(entities.size() - 1), 0.5f, 0.5f, 0.5f));
        return int(entities.size() - 1);
    }
    PholmDataHeader* Header() {
        // There is one header member, rebuilt from nothing on each call, so a second call also
        // changes what an earlier slot's scene points at. Validating here makes bad test data fail
        // at its source and not somewhere inside a load.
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
    // The slot holds a scene with the physics data and the given specials,
    // owned by a thing manager whose physics manager is the given one.
    void Slot(int32_t slot, PholmManager* manager, uint32_t flags) {
        // The one scene member is reused. A second call with unchanged vectors writes the same
        // content again, so two slots can share it, and the manager passed last becomes the
        // owner's manager for both.
        scene = QoScene{};
        scene.specials = specials.data();
        scene.specialCount = int32_t(specials.size());
        scene.instanceInfo = &instanceInfo;
        // The instances start visible, so a body that is hidden after the load was hidden by the
        // load itself. The bit is or-ed in and leaves the other flags alone.
        for (QoSceneInstance& i : instances)
            i.flags |= kQoInstanceVisible;
        scene.physicsData = Header();
        owner.pholmManager = manager;
        SceneSlot& s = g_levelEditor.scenes[slot];
        s.kind = kSceneSlotScene;
        s.scene = &scene;
        s.owner = &owner;
        // With flags 1 the slot is active and its bodies enter the world on load; with 0 they are
        // made but stay outside it.
        s.flags = flags;
    }
    // The payload is the address of args, not a copy, so args has to outlive the OnEvent call that
    // receives this data. That is why the tests keep it in a named local.
    static FrameworkEventData Event(ObjectCreateArgs* args) {
        FrameworkEventData data{};
        data.payload = reinterpret_cast<uintptr_t>(args);
        return data;
    }
    static int Count(const CSListHeader<SceneObject>& list) { return list.GetCount(); }

    // Only the pointers are kept. The tests pass string literals, which outlive whatever the load
    // makes from them.
    std::vector<const char*> names;
    std::vector<QoMtx> matrices;
    std::vector<PholmEntityRecord> entities;
    std::vector<PholmShapeRecord> shapes;
    std::vector<PholmJointRecord> joints;
    std::vector<PholmControllerRecord> controllers;
    std::vector<QoSceneSpecialEntry> specials;
    // The specials point into this array. A test moves a kinematic body by writing its instance
    // matrix, and reads a dynamic body's drawn position from the same place after an update.
    QoSceneInstance instances[4] = {};
    PholmDataHeader header;
    QoScene scene = {};
    QoSceneInstanceInfo instanceInfo = {};
    ThingManager owner{"level", 3};
};

TEST_F(PholmManagerTest, ModesWorldAndEvents) {
    PholmManager level(PholmManager::kLevelMode);
    PholmManager global(PholmManager::kGlobalMode);
    EXPECT_STREQ(level.GetName(), "PholmManager");
    EXPECT_EQ(level.updateMask, 1u);
    EXPECT_EQ(level.renderMask, 0x41u);
    ASSERT_NE(level.world, nullptr);
    EXPECT_EQ(global.world, nullptr);

    // OnEvent returns 1 for each event in this test, also for the unknown id 0x1234, for bad slots
    // and for null data. The return value therefore does not tell whether anything was loaded, and
    // the object count has to be checked as well.
    EXPECT_EQ(level.OnEvent(kPholmManagerEventFreeze, nullptr), 1);
    EXPECT_EQ(level.frozen, 1);
    EXPECT_EQ(level.OnEvent(kPholmManagerEventThaw, nullptr), 1);
    EXPECT_EQ(level.frozen, 0);
    EXPECT_EQ(level.OnEvent(0x1234, nullptr), 1);
    // Slots outside 0 to 119 (and -1 for loading) and missing records are
    // ignored.
    for (int32_t slot : {-2, -1, 120, 1000}) {
        ObjectCreateArgs args{1, slot};
        FrameworkEventData data = Event(&args);
        EXPECT_EQ(level.OnEvent(kPholmManagerEventLoadSlot, &data), 1);
    }
    EXPECT_EQ(level.OnEvent(kPholmManagerEventLoadSlot, nullptr), 1);
    EXPECT_EQ(level.CountObjects(nullptr), 0);

    // A manager without a world ignores its update.
    ThingUpdateData frame{};
    frame.frameTime = 0.2f;
    // No expectation follows: the test passes if the call returns, since there is no world to
    // step.
    global.Update(0, &frame);
}

TEST_F(PholmManagerTest, LoadKeepsOneNavMeshMakesObjectsAndUnloads) {
    Body("NavMesh", 0.0f, 0);
    const int second = Body("navmesh", 0.0f, 0);
    const int crate = Body("Crate", 5.0f);
    const int lid = Body("Lid", 6.0f);
    // The indices so far are NavMesh 0, navmesh 1, Crate 2, Lid 3 and Lift 4; Door and Frame
    // follow as 5 and 6. The joint records and matrices[5] below use these numbers directly, so
    // adding a body in front of them means renumbering.
    const int lift = Body("Lift", 2.0f, 2);
    Body("Door", 1.0f);
    Body("Frame", 0.0f, 0);
    entities[size_t(crate)].owned = entities[size_t(lid)].owned = 1;
    PholmJointRecord hinge = {};
    // Each rotation becomes (0, 0, 0, 1), the identity quaternion; the zeroed record alone would
    // not hold a rotation.
    hinge.rotationA[3] = hinge.rotationB[3] = 1.0f;
    hinge.bodyA = 5;
    hinge.bodyB = 6;
    hinge.kind = 2;
    hinge.mode1 = 3;
    // Copies the rotations and mode1 from the hinge and replaces kind and bodies. This joint holds
    // the contraption together and does not appear in the world's joint count checked below, which
    // is 1 for two records.
    PholmJointRecord glue = hinge;
    glue.kind = 5;
    glue.bodyA = int16_t(crate);
    glue.bodyB = int16_t(lid);
    joints = {hinge, glue};
    controllers = {{0, 2, 1, 1, int16_t(crate), 1, 1, 0}};  // breakable contraption
    specials = {{nullptr, "Lift", &instances[0]}, {nullptr, "Door", &instances[1]}};
    // The instances start with zeroed matrices, and the loop below writes only the height. The
    // rest of the matrix has to be valid before the load, because the kinematic body takes its
    // placement from it.
    instances[0].matrix = matrices[size_t(lift)];
    instances[1].matrix = matrices[5];

    auto* manager = new PholmManager(PholmManager::kLevelMode);
    Slot(kPholmManagerTestSlot, manager, 1);
    ObjectCreateArgs args{1, kPholmManagerTestSlot};
    FrameworkEventData data = Event(&args);
    EXPECT_EQ(manager->OnEvent(kPholmManagerEventLoadSlot, &data), 1);

    ASSERT_NE(manager->navMeshBody, nullptr);
    EXPECT_STREQ(manager->navMeshBody->GetName(), "NavMesh");
    // The first nav mesh is held by the manager alone: it is in no world and gets no placed
    // object, so seven bodies give six rigid objects.
    EXPECT_EQ(manager->navMeshBody->world, nullptr);
    // The second "NavMesh", the lift, the door, the frame, and the two
    // bodies of the contraption.
    EXPECT_EQ(Count(manager->rigidObjects), 6);
    EXPECT_EQ(Count(manager->controllerObjects), 1);
    std::vector<RigidObject*> rigid;
    // The list keeps the order of making: free bodies in record order first, then the controller's
    // bodies. Hence 0 is the second nav mesh, 1 the lift, 4 and 5 the crate and the lid. The index
    // checks below depend on it.
    for (SceneObject* o = manager->rigidObjects.Head(); o; o = o->CSListLink<SceneObject>::Next())
        rigid.push_back(static_cast<RigidObject*>(o));
    EXPECT_STREQ(rigid[0]->entity->GetName(), names[size_t(second)]);
    EXPECT_EQ(rigid[0]->attributes, PholmManager::kMadeForScene);
    EXPECT_EQ(rigid[0]->GetSceneIndex(), kPholmManagerTestSlot);
    EXPECT_TRUE(rigid[1]->SpecialExists());   // the lift has its special
    EXPECT_FALSE(rigid[0]->SpecialExists());  // the second navmesh has none
    // The user object is stored as a Placeable pointer, so the comparison converts to the same
    // base.
    EXPECT_EQ(rigid[0]->entity->GetUserObject(), static_cast<Placeable*>(rigid[0]));

    auto* controlled = static_cast<ControllerObject*>(manager->controllerObjects.Head());
    ASSERT_NE(controlled->controller, nullptr);
    // The controller object takes its base name from the first body of its contraption.
    EXPECT_STREQ(controlled->baseName, "Crate");
    EXPECT_EQ(controlled->controller->owner, static_cast<Placeable*>(controlled));
    // Only body 0 of the intact breakable contraption is shown and in the world.
    RigidObject* body0 = rigid[4];
    RigidObject* body1 = rigid[5];
    EXPECT_EQ(body0->entity, controlled->controller->GetBody(0));
    EXPECT_EQ(body1->entity, controlled->controller->GetBody(1));
    EXPECT_TRUE(body0->IsVisible());
    EXPECT_FALSE(body1->IsVisible());
    EXPECT_NE(body0->entity->world, nullptr);
    EXPECT_EQ(body1->entity->world, nullptr);
    EXPECT_EQ(manager->world->jointCount, 1);  // the door's hinge

    // Drive the lift's special for 60 frames: the kinematic body follows.
    ThingUpdateData frame{};
    // A thirtieth of a second is below the 0.05 s limit on a step, so these frames run at full
    // length.
    frame.frameTime = 1.0f / 30.0f;
    for (int i = 0; i < 60; ++i) {
        // The height rises by 0.05 a frame, from 2 to 2 + 0.05 * 60 = 5. The tolerance of 0.06
        // below is just over one frame's rise, so the body may trail its instance by one frame but
        // not by two.
        instances[0].matrix.m[3][1] = 2.0f + 0.05f * float(i + 1);
        manager->Update(0, &frame);
    }
    EXPECT_NEAR(rigid[1]->entity->GetMatrix().m[3][1], 5.0f, 0.06f);

    // Unloading another slot keeps everything; -1 removes everything.
    ObjectCreateArgs other{1, kPholmManagerTestSlot + 1};
    FrameworkEventData otherData = Event(&other);
    manager->OnEvent(kPholmManagerEventUnloadSlot, &otherData);
    // Six rigid objects and one controller object; a null filter counts them together.
    EXPECT_EQ(manager->CountObjects(nullptr), 7);
    // For unloading, -1 stands for all slots. For loading the same number is ignored, as the first
    // test shows.
    ObjectCreateArgs all{1, -1};
    FrameworkEventData allData = Event(&all);
    manager->OnEvent(kPholmManagerEventUnloadSlot, &allData);
    EXPECT_EQ(manager->CountObjects(nullptr), 0);
    EXPECT_EQ(manager->world->jointCount, 0);
    // An empty object list is not enough: bodies and joints must have left the world too,
    // including those the controller owned.
    EXPECT_EQ(manager->world->entityCount, 0);
    delete manager;
}

TEST_F(PholmManagerTest, ClothBelongsToItsSlotAndGoesWithIt) {
    // A cloth gets no placed object: its slot owns it. In the world while the
    // slot is loaded (when the slot is active), out of it and given back to
    // the physics pool when the slot is unloaded, and only then.
    // Two cloths joined by a joint, which goes with them; in a slot loaded
    // outside the world (not active) the slot keeps the joint too, as it
    // does the joint of two rigid bodies, whose placed objects own them.
    const int sheet = Body("Sheet", 3.0f);
    const int flag = Body("Flag", 4.0f);
    PholmJointRecord tie = {};
    tie.rotationA[3] = tie.rotationB[3] = 1.0f;
    tie.bodyA = int16_t(sheet);
    tie.bodyB = int16_t(flag);
    tie.kind = 1;
    PholmManager manager(PholmManager::kLevelMode);
    // Runs eight cases: two kinds, active or not, with and without the joint. The rigid bodies
    // serve as the comparison, since their entities belong to placed objects while the cloths
    // belong to the slot.
    for (const uint8_t kind : {uint8_t(kPholmEntityCloth), uint8_t(kPholmEntityRigidBody)}) {
        // The kind is changed in the records before Slot() rebuilds the header, so the next load
        // sees it. Both bodies change together, and the joint ties two of a kind.
        entities[size_t(sheet)].kind = entities[size_t(flag)].kind = kind;
        const int32_t objects = kind == kPholmEntityCloth ? 0 : 2;
        for (uint32_t flags : {1u, 0u}) {
            // The bytes the unload gives back to the pool, without and with
            // the joint.
            uint32_t givenBack[2] = {};
            for (const int32_t tied : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "kind " << int(kind) << " flags " << flags << " joints " << tied);
                // Has to come before Slot(), which copies the joint vector's pointer and count
                // into the header.
                joints.clear();
                if (tied)
                    joints.push_back(tie);
                Slot(kPholmManagerTestSlot, &manager, flags);
                ObjectCreateArgs args{1, kPholmManagerTestSlot};
                FrameworkEventData data = Event(&args);
                // A first load and unload carves the pool's blocks for the
                // slot, so that the second takes them from the free lists
                // and must give them all back.
                manager.OnEvent(kPholmManagerEventLoadSlot, &data);
                manager.OnEvent(kPholmManagerEventUnloadSlot, &data);
                // Taken after one full load and unload, so this is the level the second unload has
                // to return to exactly.
                const uint32_t before = PholmPool_FreeBytes();
                manager.OnEvent(kPholmManagerEventLoadSlot, &data);
                EXPECT_EQ(manager.CountObjects(nullptr), objects);
                EXPECT_EQ(manager.world->entityCount, flags ? 2 : 0);
                EXPECT_EQ(manager.world->jointCount, flags ? tied : 0);
                // Taken while the slot is loaded. Unloading the neighbouring slot must leave this
                // figure as it is, which shows that nothing of this slot was freed by mistake.
                const uint32_t free = PholmPool_FreeBytes();
                ObjectCreateArgs other{1, kPholmManagerTestSlot + 1};
                FrameworkEventData otherData = Event(&other);
                manager.OnEvent(kPholmManagerEventUnloadSlot, &otherData);
                EXPECT_EQ(manager.world->entityCount, flags ? 2 : 0);
                EXPECT_EQ(manager.world->jointCount, flags ? tied : 0);
                EXPECT_EQ(PholmPool_FreeBytes(), free);
                manager.OnEvent(kPholmManagerEventUnloadSlot, &data);
                EXPECT_EQ(manager.CountObjects(nullptr), 0);
                EXPECT_EQ(manager.world->entityCount, 0);
                EXPECT_EQ(manager.world->jointCount, 0);
                EXPECT_EQ(PholmPool_FreeBytes(), before) << "the pool comes back whole";
                // The pool is back at its earlier level, so the difference is what the load had
                // taken. With 1000 bytes free before and 400 while loaded, 600 were given back.
                givenBack[tied] = PholmPool_FreeBytes() - free;
            }
            // In an inactive slot the world's joint count is 0 with and without the joint, so it
            // cannot show whether a joint was made. The pool can: the load with the joint must
            // take, and give back, more bytes than the load without.
            EXPECT_GT(givenBack[1], givenBack[0])
                << "kind " << int(kind) << " flags " << flags << ": the joint goes with its slot";
        }
    }
}

TEST_F(PholmManagerTest, StepClampAndFrozenPasses) {
    const int lift = Body("Lift", 2.0f, 2);
    const int ball = Body("Ball", 10.0f);
    specials = {{nullptr, "Lift", &instances[0]}, {nullptr, "Ball", &instances[1]}};
    instances[0].matrix = matrices[size_t(lift)];
    instances[1].matrix = matrices[size_t(ball)];
    auto* manager = new PholmManager(PholmManager::kLevelMode);
    Slot(kPholmManagerTestSlot, manager, 1);
    // Calls the loader directly; the event in the other tests leads to the same work.
    manager->LoadSlot(kPholmManagerTestSlot);
    ASSERT_EQ(Count(manager->rigidObjects), 2);
    auto* liftObject = static_cast<RigidObject*>(manager->rigidObjects.Head());
    auto* ballObject = static_cast<RigidObject*>(liftObject->CSListLink<SceneObject>::Next());
    EXPECT_EQ(PholmManager_MotionClass(liftObject->entity), kPholmMotionKinematic);
    EXPECT_EQ(PholmManager_MotionClass(ballObject->entity), kPholmMotionDynamic);

    // A frame of 0.2 s falls as far as one of 0.05 s.
    ThingUpdateData frame{};
    frame.frameTime = 0.2f;
    manager->Update(0, &frame);
    // The copy-back gives the instance the body's matrix to draw with.
    const float fell = 10.0f - instances[1].matrix.m[3][1];
    // Proves that the update stepped the world and copied the result back to the instance.
    EXPECT_GT(fell, 0.0f);
    // The limit is 9.8 * 0.05 * 0.05 * 1.5, about 0.037. One step of 0.05 s falls about 0.025 and
    // passes; a full 0.2 s of free fall would be about 0.2 and fail.
    EXPECT_LT(fell, 9.8f * 0.05f * 0.05f * 1.5f);

    // Paused: the kinematic body is placed exactly, the ball not copied back.
    const float ballShown = instances[1].matrix.m[3][1];
    // A jump far larger than a frame's usual movement. The exact comparison below holds only if
    // the paused pass sets the matrix outright and does not drive the body there by velocity.
    instances[0].matrix.m[3][1] = 7.0f;
    frame.pause = 1;
    manager->Update(0, &frame);
    EXPECT_EQ(liftObject->entity->GetMatrix().m[3][1], 7.0f);
    // The height must be identical to the bit, so no step and no copy-back may have touched the
    // ball.
    EXPECT_EQ(instances[1].matrix.m[3][1], ballShown);

    // Hidden: out of the world, still placed; shown: back in.
    liftObject->SetKeepOutOfWorld(1);
    liftObject->SetVisible(0);
    EXPECT_NE(liftObject->entity->world, nullptr);  // kept where it was
    liftObject->SetKeepOutOfWorld(0);
    EXPECT_EQ(liftObject->entity->world, nullptr);
    instances[0].matrix.m[3][1] = 8.0f;
    // The frame is still paused from above, so this is again the exact placement, now of a body
    // that is in no world.
    manager->Update(0, &frame);
    EXPECT_EQ(liftObject->entity->world, nullptr);
    EXPECT_EQ(liftObject->entity->GetMatrix().m[3][1], 8.0f);
    liftObject->SetVisible(1);
    EXPECT_EQ(liftObject->entity->world, manager->world);
    delete manager;
}

// The slot is active, yet the body has no world to enter. Objects are made all the same, so code
// that walks the list has to expect an entity whose world is null.
TEST_F(PholmManagerTest, ManagerWithoutWorldStillMakesObjects) {
    Body("Crate", 1.0f);
    auto* manager = new PholmManager(PholmManager::kGlobalMode);
    Slot(kPholmManagerTestSlot, manager, 1);
    manager->LoadSlot(kPholmManagerTestSlot);
    EXPECT_EQ(Count(manager->rigidObjects), 1);
    auto* crate = static_cast<RigidObject*>(manager->rigidObjects.Head());
    EXPECT_EQ(crate->entity->world, nullptr);
    delete manager;
}

TEST_F(PholmManagerTest, ClassInterfacesCreateByNameAndDelete) {
    Body("Crate", 1.0f);
    auto* manager = new PholmManager(PholmManager::kLevelMode);
    // The slot is filled but not loaded. The helper makes the object straight from the slot's
    // physics data, so the list counts below start from 0.
    Slot(kPholmManagerTestSlot, manager, 0);
    ObjectCreateArgs args{1, kPholmManagerTestSlot};
    RigidObjectKey key = {};
    key.magic = kRigidObjectKeyMagic;
    // A name that fills the whole field has no terminator, and reading it as a string would run on
    // past the field. The helper has to refuse it before any lookup.
    std::memset(key.entityName, 'x', sizeof key.entityName);  // 32 characters, no zero
    EXPECT_EQ(g_rigidObjectHelper.CreateObject(&key, 0, 0, nullptr, &args), nullptr);
    std::memset(key.entityName, 0, sizeof key.entityName);
    std::strcpy(key.entityName, "crate");
    // 120 is the first number past the last slot, 119.
    ObjectCreateArgs high{1, 120};
    EXPECT_EQ(g_rigidObjectHelper.CreateObject(&key, 0, 0, nullptr, &high), nullptr);
    EXPECT_EQ(g_rigidObjectHelper.CreateObject(&key, 0, 0, nullptr, nullptr), nullptr);
    // Without the magic the template is taken for the address of a listed rigid object to copy.
    // This key is in no list, so nothing is made although its name is right.
    key.magic = 0;
    EXPECT_EQ(g_rigidObjectHelper.CreateObject(&key, 0, 0, nullptr, &args), nullptr);
    key.magic = kRigidObjectKeyMagic;
    // The key says "crate" and the body is called "Crate": the lookup by name ignores case.
    void* made = g_rigidObjectHelper.CreateObject(&key, 0, 0, nullptr, &args);
    ASSERT_NE(made, nullptr);
    // The helpers hand objects over as the void address of their PlaceableBase part. With several
    // bases that address may differ from the object's own, so the way back has to go through
    // PlaceableBase too; a direct cast from void to RigidObject could be off by an offset.
    auto* rigid = static_cast<RigidObject*>(static_cast<PlaceableBase*>(made));
    EXPECT_STREQ(rigid->entity->GetName(), "Crate");
    EXPECT_TRUE(rigid->sceneFlags & SceneObject::kStandAlone);
    EXPECT_EQ(Count(manager->rigidObjects), 1);
    g_rigidObjectHelper.DeleteObject(made, 0, nullptr, nullptr);
    EXPECT_EQ(Count(manager->rigidObjects), 0);

    ControllerObjectKey none = {};
    std::strcpy(none.entityName, "Nobody");
    EXPECT_EQ(g_controllerObjectHelper.CreateObject(&none, 0, 0, nullptr, &args), nullptr);
    // The name exists, but its body is rigid. The lookup has to match the kind as well as the
    // name.
    WaterObjectKey water = {};
    std::strcpy(water.entityName, "Crate");  // not water
    EXPECT_EQ(g_waterObjectHelper.CreateObject(&water, 0, 0, nullptr, &args), nullptr);
    delete manager;
}

TEST_F(PholmManagerTest, ControllerEntitiesStayWithTheController) {
    const int crate = Body("Crate", 5.0f);
    const int lid = Body("Lid", 6.0f);
    entities[size_t(crate)].owned = entities[size_t(lid)].owned = 1;
    PholmJointRecord glue = {};
    glue.rotationA[3] = glue.rotationB[3] = 1.0f;
    glue.kind = 5;
    glue.bodyA = int16_t(crate);
    glue.bodyB = int16_t(lid);
    joints = {glue};
    controllers = {{0, 2, 1, 0, int16_t(crate), 0, 1, 0}};
    auto* manager = new PholmManager(PholmManager::kLevelMode);
    Slot(kPholmManagerTestSlot, manager, 1);
    manager->LoadSlot(kPholmManagerTestSlot);
    ASSERT_EQ(Count(manager->rigidObjects), 2);
    auto* body0 = static_cast<RigidObject*>(manager->rigidObjects.Head());
    // Saved first, because the next line deletes the object that holds this pointer.
    Entity* entity = body0->entity;
    g_rigidObjectHelper.DeleteObject(static_cast<PlaceableBase*>(body0), 0, nullptr, nullptr);
    // The entity belongs to the controller: still in the world.
    EXPECT_EQ(entity->world, manager->world);
    auto* controlled = static_cast<ControllerObject*>(manager->controllerObjects.Head());
    // Deleting the controller object takes both bodies with it, also the one whose placed object
    // is still listed. That object lives on with a null entity, so code that uses a rigid object's
    // entity has to check it.
    g_controllerObjectHelper.DeleteObject(static_cast<PlaceableBase*>(controlled), 0, nullptr,
                                          nullptr);
    EXPECT_EQ(Count(manager->controllerObjects), 0);
    // The other body's object forgot its entity.
    auto* body1 = static_cast<RigidObject*>(manager->rigidObjects.Head());
    EXPECT_EQ(body1->entity, nullptr);
    EXPECT_EQ(manager->world->entityCount, 0);
    delete manager;
}

TEST_F(PholmManagerTest, RigidAndControllerPropertiesAreComputed) {
    Body("Wall", 1.0f, 1);
    Body("Ball", 3.0f, 2);
    auto* manager = new PholmManager(PholmManager::kLevelMode);
    Slot(kPholmManagerTestSlot, manager, 1);
    manager->LoadSlot(kPholmManagerTestSlot);
    ASSERT_EQ(Count(manager->rigidObjects), 2);
    auto* wall = static_cast<RigidObject*>(manager->rigidObjects.Head());
    auto* ball = static_cast<RigidObject*>(wall->next);
    // Property references take the address of the PlaceableBase part, as the helpers do.
    void* wallRef = static_cast<PlaceableBase*>(wall);
    void* ballRef = static_cast<PlaceableBase*>(ball);

    // A reference holds the property's id and no object. The object comes with each call, so one
    // reference serves both the wall and the ball.
    EdRefRigidObject mass("Float", "Mass", kPholmRefMass, 0, 0);
    EdRefRigidObject motion("Char", "MotionType", kPholmRefMotionType, 0, 0);
    EdRefRigidObject linVel("VuVec", "LinVel", kPholmRefLinVel, 0, 0);
    EdRefRigidObject layer("Int", "Layer", kPholmRefLayer, 0, 0);
    EdRefRigidObject baseName("String", "BaseName", kPholmRefBaseName, 250, 0);
    EdRefRigidObject alpha("Float", "mAlpha", kPholmRefAlpha, 0, 0);

    // A body of mass 0 keeps it: setting the mass changes nothing.
    float m = -1.0f;
    const float zero = 0.0f;
    mass.SetValue(wallRef, 0, &zero, sizeof zero);
    ASSERT_EQ(mass.GetValue(wallRef, 0, &m, sizeof m), 4);
    EXPECT_EQ(m, 0.0f);
    const float five = 5.0f;
    // Setting a mass scales the inverse inertia by old / new. From 0 that would be 0 / 5 = 0 and
    // wipe it out, hence the rule that a body of mass 0 is left alone.
    mass.SetValue(wallRef, 0, &five, sizeof five);
    mass.GetValue(wallRef, 0, &m, sizeof m);
    EXPECT_EQ(m, 0.0f);
    // Without dynamics: mass 0, velocity (0, 0, 0, 1).
    auto* wallBody = static_cast<RigidBody*>(wall->entity);
    // Taken out for the read and put back right after it. The body still needs its record when it
    // is moved between motion types and deleted later in this test.
    PholmDynamics* kept = wallBody->dynamics;
    wallBody->dynamics = nullptr;
    float v[4] = {9, 9, 9, 9};
    // Four floats of four bytes each: the velocity is read as a whole vector, with 1 in the fourth
    // place.
    ASSERT_EQ(linVel.GetValue(wallRef, 0, v, sizeof v), 16);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[3], 1.0f);
    wallBody->dynamics = kept;
    int32_t group = 99;
    layer.GetValue(wallRef, 0, &group, sizeof group);
    EXPECT_EQ(group, wall->entity->GetGroup());
    // Without a shape the layer reads -1.
    Geom* shape = wall->entity->geom;
    wall->entity->geom = nullptr;
    layer.GetValue(wallRef, 0, &group, sizeof group);
    EXPECT_EQ(group, -1);
    wall->entity->geom = shape;

    // Static -> kinematic: dynamic motion bits, the kinematic flag, read
    // back as 2; then back to static.
    int8_t type = -1;
    const int8_t stat = kPholmMotionStatic;
    motion.SetValue(wallRef, 0, &stat, 1);
    ASSERT_EQ(motion.GetValue(wallRef, 0, &type, 1), 1);
    EXPECT_EQ(type, kPholmMotionStatic);
    EXPECT_EQ(wall->entity->GetMotionBits(), 1);
    const int8_t kinematic = kPholmMotionKinematic;
    EXPECT_EQ(motion.SetValue(wallRef, 0, &kinematic, 1), 1);
    // Static reads as bits 1. Kinematic shares bits 2 with dynamic, so only the kinematic flag
    // tells these two apart, and a motion type read from the bits alone would come back as 1.
    EXPECT_EQ(wall->entity->GetMotionBits(), 2);
    EXPECT_TRUE(static_cast<RigidBody*>(wall->entity)->IsKinematic());
    motion.GetValue(wallRef, 0, &type, 1);
    EXPECT_EQ(type, kPholmMotionKinematic);
    // Outside the three motion types 0 to 2, so the call returns 0.
    const int8_t bad = 7;
    EXPECT_EQ(motion.SetValue(wallRef, 0, &bad, 1), 0);
    motion.SetValue(wallRef, 0, &stat, 1);
    motion.GetValue(wallRef, 0, &type, 1);
    EXPECT_EQ(type, kPholmMotionStatic);

    // A dynamic body's mass: the inverse mass follows.
    PholmDynamics* dynamics = PholmEntity_GetDynamics(ball->entity);
    ASSERT_NE(dynamics, nullptr);
    ASSERT_NE(dynamics->GetMass(), 0.0f);
    {
        // Doubling a float is exact, so the value read back can be compared without a tolerance.
        // By the old / new rule this halves the inverse inertia.
        const float doubled = dynamics->GetMass() * 2.0f;
        mass.SetValue(ballRef, 0, &doubled, sizeof doubled);
        mass.GetValue(ballRef, 0, &m, sizeof m);
        EXPECT_EQ(m, doubled);
        // A damaged value from a saved level is refused.
        for (float bad : {std::nanf(""), INFINITY}) {
            EXPECT_EQ(mass.SetValue(ballRef, 0, &bad, sizeof bad), 0);
            mass.GetValue(ballRef, 0, &m, sizeof m);
            EXPECT_EQ(m, doubled);
        }
    }

    // Without a scene instance the base name is empty; alpha is the byte
    // over 255.
    char text[3] = {'x', 'x', 'x'};
    // A buffer of 0 bytes has no room even for the terminator, so nothing is written and 0 is
    // returned.
    EXPECT_EQ(baseName.GetValue(wallRef, 0, text, 0), 0);
    baseName.GetValue(wallRef, 0, text, sizeof text);
    EXPECT_EQ(text[0], '\0');
    // 51 / 255 = 0.2.
    wall->alpha = 51;
    float a = 0.0f;
    alpha.GetValue(wallRef, 0, &a, sizeof a);
    EXPECT_FLOAT_EQ(a, 0.2f);
    EXPECT_EQ(mass.GetValue(nullptr, 0, &m, sizeof m), 0);

    ControllerObject controller;
    // This object is in no manager's list. The reference reads only its base name and needs
    // neither a slot nor a controller.
    controller.baseName = "Contraption";
    EdRefControllerObject controllerName("String", "BaseName", kPholmRefControllerBaseName, 250, 0);
    // Room for seven characters and the terminator: "Contraption" is cut to "Contrap", and the
    // result is 8, the bytes written and not the length of the full name.
    char name[8];
    EXPECT_EQ(
        controllerName.GetValue(static_cast<PlaceableBase*>(&controller), 0, name, sizeof name), 8);
    EXPECT_STREQ(name, "Contrap");
    EXPECT_EQ(controllerName.SetValue(static_cast<PlaceableBase*>(&controller), 0, "x", 2), 0);
    delete manager;
}

TEST_F(PholmManagerTest, ClassesRegisterUnderThePholmCategory) {
    EdClassInterfaceList list;
    EdClassInfo* rigid = PholmObjects_RegisterClasses(&list);
    ASSERT_NE(rigid, nullptr);
    EXPECT_EQ(rigid, g_edClassRegistry.FindClass("Rigid"));
    EXPECT_STREQ(g_edClassRegistry.ResolveAlias("EdRigidBody"), "Rigid");
    EXPECT_EQ(rigid->paramsClass, g_edClassRegistry.FindClass("RigidParams"));
    EXPECT_NE(g_edClassRegistry.FindClass("WaterParams"), nullptr);
    EXPECT_NE(g_edClassRegistry.FindClass("ControllerParams"), nullptr);
    EXPECT_EQ(g_edClassRegistry.FindClass("Controller")->classInterface, &g_controllerObjectHelper);
    EXPECT_EQ(rigid->flags & kEdClassPlaceableListed, kEdClassPlaceableListed);
    // One entry each for the rigid, water and controller helpers.
    EXPECT_EQ(list.count, 3);
    // The helpers are editor subsystems, listed once however often the
    // classes register.
    PholmObjects_RegisterClasses(nullptr);
    EXPECT_EQ(g_edSubSystems.GetCount(), 3);
    EXPECT_TRUE(g_edSubSystems.Contains(&g_waterObjectHelper));
    // Each test here that registers the classes ends with this call, as the subsystem list is
    // global and the registration has added to it.
    StaticInit_EditorHelpers();
}

TEST_F(PholmManagerTest, DuplicateClonesTheBodyAndOnRemovedDeletes) {
    Body("Crate", 2.0f);
    auto* manager = new PholmManager(PholmManager::kLevelMode);
    Slot(kPholmManagerTestSlot, manager, 1);
    manager->LoadSlot(kPholmManagerTestSlot);
    ASSERT_EQ(Count(manager->rigidObjects), 1);
    auto* crate = static_cast<RigidObject*>(manager->rigidObjects.Head());
    ObjectCreateArgs args{1, kPholmManagerTestSlot};
    Placeable* copy = crate->Duplicate(&args, 0x4u);
    ASSERT_NE(copy, nullptr);
    auto* rigid = static_cast<RigidObject*>(copy);
    ASSERT_NE(rigid->entity, nullptr);
    EXPECT_NE(rigid->entity, crate->entity);
    EXPECT_STREQ(rigid->entity->GetName(), "Crate");
    EXPECT_EQ(rigid->entity->GetMatrix().m[3][1], 2.0f);
    // The 4 passed to Duplicate plus the bit 0x2000000, which the duplication sets itself.
    EXPECT_EQ(rigid->attributes, 0x2000004u);
    EXPECT_EQ(Count(manager->rigidObjects), 2);
    ObjectCreateArgs high{1, 120};
    EXPECT_EQ(crate->Duplicate(&high, 0), nullptr);
    // Deletes the copy, so neither copy nor rigid may be used after this line. The original stays
    // listed.
    copy->OnRemoved();
    EXPECT_EQ(Count(manager->rigidObjects), 1);
    // Back at 0 once the removal is done, so later code does not believe a deletion is still under
    // way.
    EXPECT_EQ(g_levelEditor.deletingObject, 0);
    delete manager;
}

TEST_F(PholmManagerTest, HelpersCopyListedObjectsOnlyAndPick) {
    const int crate = Body("Crate", 5.0f);
    const int pond = Body("Pond", 0.0f);
    // Only the kind changes. The pond keeps the box shape that Body() gave it, and the load puts
    // it in the water list, which leaves three rigid objects out of four bodies.
    entities[size_t(pond)].kind = kPholmEntityWater;
    Body("Wall", 0.0f, 0);  // static: no dynamics record
    Body("Ghost", 3.0f);
    // Works only directly after the ghost was added, while its shape is still the last one.
    shapes.pop_back();  // the ghost has no shape
    auto* manager = new PholmManager(PholmManager::kLevelMode);
    Slot(kPholmManagerTestSlot, manager, 1);
    manager->LoadSlot(kPholmManagerTestSlot);
    ASSERT_EQ(Count(manager->rigidObjects), 3);
    ASSERT_EQ(Count(manager->waterObjects), 1);
    auto* crateObject = static_cast<RigidObject*>(manager->rigidObjects.Head());
    auto* wall = static_cast<RigidObject*>(crateObject->CSListLink<SceneObject>::Next());
    auto* ghost = static_cast<RigidObject*>(wall->CSListLink<SceneObject>::Next());
    auto* pondObject = static_cast<WaterObject*>(manager->waterObjects.Head());
    ASSERT_STREQ(crateObject->entity->GetName(), names[size_t(crate)]);
    ObjectCreateArgs args{1, kPholmManagerTestSlot};

    // A rigid template without the magic is a listed rigid object to copy.
    void* made = g_rigidObjectHelper.CreateObject(static_cast<PlaceableBase*>(crateObject), 4, 0,
                                                  nullptr, &args);
    ASSERT_NE(made, nullptr);
    auto* rigidCopy = static_cast<RigidObject*>(static_cast<PlaceableBase*>(made));
    EXPECT_NE(rigidCopy->entity, crateObject->entity);
    // Compares pointers, not characters: the copy shares the original's name string.
    EXPECT_EQ(rigidCopy->entityName, crateObject->entityName);
    EXPECT_EQ(rigidCopy->entity->GetMatrix().m[3][1], 5.0f);
    // Water copies only when the flag says so, and only listed water objects.
    made = g_waterObjectHelper.CreateObject(static_cast<PlaceableBase*>(pondObject), 4, 0, nullptr,
                                            &args);
    ASSERT_NE(made, nullptr);
    auto* waterCopy = static_cast<WaterObject*>(static_cast<PlaceableBase*>(made));
    ASSERT_NE(waterCopy->entity, nullptr);
    EXPECT_NE(waterCopy->entity, pondObject->entity);
    EXPECT_EQ(waterCopy->entity->GetKind(), kPholmEntityWater);
    EXPECT_NE(waterCopy->entity->GetGeom(), nullptr);
    EXPECT_EQ(Count(manager->waterObjects), 2);
    // Unlisted addresses and objects of the other kind make nothing.
    WaterObjectKey key = {};
    // The name is valid, but the flag 4 makes the helper take the template for an object's
    // address. A key is not a listed water object, so nothing is made.
    std::strcpy(key.entityName, "Pond");
    EXPECT_EQ(g_waterObjectHelper.CreateObject(&key, 4, 0, nullptr, &args), nullptr);
    EXPECT_EQ(g_waterObjectHelper.CreateObject(static_cast<PlaceableBase*>(crateObject), 4, 0,
                                               nullptr, &args),
              nullptr);
    EXPECT_EQ(g_rigidObjectHelper.CreateObject(static_cast<PlaceableBase*>(pondObject), 0, 0,
                                               nullptr, &args),
              nullptr);
    // A real rigid object, but in no manager's list. The helper goes by the lists and not by what
    // it finds at the address.
    RigidObject loose;
    EXPECT_EQ(
        g_rigidObjectHelper.CreateObject(static_cast<PlaceableBase*>(&loose), 0, 0, nullptr, &args),
        nullptr);
    // Three loaded objects and one copy; the refused calls have left nothing behind.
    EXPECT_EQ(Count(manager->rigidObjects), 4);

    // Picking: a hit is 0, a miss the distance from the object's position.
    const VuVec above(QoVec{0.0f, 10.0f, 0.0f});
    const VuVec below(QoVec{0.0f, 0.0f, 0.0f});
    const VuVec besideAbove(QoVec{4.0f, 10.0f, 0.0f});
    const VuVec besideBelow(QoVec{4.0f, 0.0f, 0.0f});
    void* crateAddress = static_cast<PlaceableBase*>(crateObject);
    EXPECT_EQ(g_rigidObjectHelper.PickObject(&above, &below, crateAddress), 0.0f);
    EXPECT_NEAR(g_rigidObjectHelper.PickObject(&besideAbove, &besideBelow, crateAddress), 4.0f,
                1e-4f);
    // The largest float stands for "cannot be picked". The static wall lies on the line and still
    // gets it, since it has no dynamics record.
    EXPECT_EQ(g_rigidObjectHelper.PickObject(&above, &below, static_cast<PlaceableBase*>(wall)),
              3.4028235e38f);
    // The line passes through the ghost's position, so a measured miss would give 0. The 1 is a
    // fixed answer for a body without a shape.
    EXPECT_EQ(g_rigidObjectHelper.PickObject(&above, &below, static_cast<PlaceableBase*>(ghost)),
              1.0f);
    EXPECT_EQ(
        g_waterObjectHelper.PickObject(&above, &below, static_cast<PlaceableBase*>(pondObject)),
        3.4028235e38f);
    delete manager;
}

TEST_F(PholmManagerTest, SavedKeysGoThroughTheClassParameterRecords) {
    Body("Crate", 5.0f);
    auto* manager = new PholmManager(PholmManager::kLevelMode);
    Slot(kPholmManagerTestSlot, manager, 1);
    manager->LoadSlot(kPholmManagerTestSlot);
    ASSERT_NE(PholmObjects_RegisterClasses(nullptr), nullptr);
    EdClassInfo* rigid = g_edClassRegistry.FindClass("Rigid");
    ASSERT_NE(rigid->paramsRecord, nullptr);
    ASSERT_EQ(rigid->paramsRecordSize, 52);
    EXPECT_EQ(g_edClassRegistry.FindClass("Water")->paramsRecord, nullptr);
    EXPECT_EQ(g_edClassRegistry.FindClass("Controller")->paramsRecordSize, 32);
    auto* crate = static_cast<RigidObject*>(manager->rigidObjects.Head());
    void* crateAddress = static_cast<PlaceableBase*>(crate);
    // Writes into the class's own parameter record and returns the bytes written. The key pointer
    // below looks at that same memory, so it shows each later write, too.
    ASSERT_EQ(g_rigidObjectHelper.WriteObjectKey(crateAddress, rigid->paramsRecord, 52), 52);
    const auto* key = static_cast<const RigidObjectKey*>(rigid->paramsRecord);
    EXPECT_EQ(key->magic, kRigidObjectKeyMagic);
    EXPECT_STREQ(key->entityName, "Crate");
    // The record re-creates the object by name.
    ObjectCreateArgs args{1, kPholmManagerTestSlot};
    void* made = g_rigidObjectHelper.CreateObject(rigid->paramsRecord, 0, 0, nullptr, &args);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(static_cast<RigidObject*>(static_cast<PlaceableBase*>(made))->entity->GetName(),
                 "Crate");
    // A refused write leaves an empty key (still with the magic), not the
    // last object's name.
    crate->entityName = nullptr;
    EXPECT_EQ(g_rigidObjectHelper.WriteObjectKey(crateAddress, rigid->paramsRecord, 52), 0);
    EXPECT_EQ(key->magic, kRigidObjectKeyMagic);
    EXPECT_STREQ(key->entityName, "");
    EXPECT_EQ(g_rigidObjectHelper.CreateObject(rigid->paramsRecord, 0, 0, nullptr, &args), nullptr);
    StaticInit_EditorHelpers();
    delete manager;
}

TEST_F(PholmManagerTest, ALaterSlotsNavMeshIsAnOrdinaryBody) {
    Body("NavMesh", 0.0f, 0);
    Body("Crate", 1.0f);
    auto* manager = new PholmManager(PholmManager::kLevelMode);
    Slot(kPholmManagerTestSlot, manager, 1);
    // Both slots share one scene, so the second load finds the same two bodies again and makes its
    // own from them.
    Slot(kPholmManagerTestSlot + 1, manager, 1);
    manager->LoadSlot(kPholmManagerTestSlot);
    Entity* kept = manager->navMeshBody;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Count(manager->rigidObjects), 1);
    manager->LoadSlot(kPholmManagerTestSlot + 1);
    EXPECT_EQ(manager->navMeshBody, kept);
    // One object from the first slot, two from the second. New ones go to the end of the list,
    // which gives Crate, NavMesh, Crate, so the second entry is the later slot's nav mesh.
    ASSERT_EQ(Count(manager->rigidObjects), 3);
    auto* later =
        static_cast<RigidObject*>(manager->rigidObjects.Head()->CSListLink<SceneObject>::Next());
    EXPECT_STREQ(later->entity->GetName(), "NavMesh");
    EXPECT_EQ(later->GetSceneIndex(), kPholmManagerTestSlot + 1);
    // Unlike the body held by the manager, the later nav mesh is in the world like any other body.
    EXPECT_EQ(later->entity->world, manager->world);
    // Unloading the first slot leaves the later slot's objects.
    manager->UnloadSlot(kPholmManagerTestSlot);
    EXPECT_EQ(Count(manager->rigidObjects), 2);
    delete manager;
}

TEST_F(PholmManagerTest, ASavedRigidCopyIsMadeAgainByName) {
    Body("Crate", 5.0f);
    auto* manager = new PholmManager(PholmManager::kLevelMode);
    Slot(kPholmManagerTestSlot, manager, 1);
    manager->LoadSlot(kPholmManagerTestSlot);
    EdClassInfo* rigid = PholmObjects_RegisterClasses(nullptr);
    ASSERT_NE(rigid, nullptr);
    ObjectCreateArgs args{1, kPholmManagerTestSlot};
    auto* crate = static_cast<RigidObject*>(manager->rigidObjects.Head());
    Placeable* copy = crate->Duplicate(&args, 0);
    ASSERT_NE(copy, nullptr);
    // Saves the copy, not the loaded original, so the key has to carry the name that the copy took
    // over from the crate.
    const std::string bytes = StreamOut([&](EdStream& s) {
        registry().WriteObject(&s, rigid, static_cast<PlaceableBase*>(copy), &args);
    });
    // The written key is forgotten before the read: the name comes from the
    // file.
    std::memset(static_cast<RigidObjectKey*>(rigid->paramsRecord)->entityName, 0, 32);
    StreamIn in(bytes);
    void* made = nullptr;
    // The arguments name the slot whose physics data the saved name is looked up in; the file
    // supplies only the name.
    ASSERT_EQ(registry().ReadObject(&in.in, nullptr, nullptr, rigid, &made, nullptr, &args, 0), 1);
    ASSERT_NE(made, nullptr);
    auto* again = static_cast<RigidObject*>(static_cast<PlaceableBase*>(made));
    ASSERT_NE(again->entity, nullptr);
    EXPECT_STREQ(again->entity->GetName(), "Crate");
    EXPECT_NE(again->entity, crate->entity);
    // The loaded crate, its copy and the object read back, each with an entity of its own.
    EXPECT_EQ(Count(manager->rigidObjects), 3);
    StaticInit_EditorHelpers();
    delete manager;
}

}  // namespace
