/*
 * Checks how the editor's placeable objects pass matrices, visibility and names on to what they
 * stand for: a scene special, a physics entity or body, or a controller. It then covers the
 * managers that list such objects, the node tree that carries children along with their parents,
 * and the property references that read and write them. Most tests bind an object to the fixture's
 * special and look for the effect in the raw instance behind it. Scene slots, layers and the load
 * slot live in the global g_levelEditor, and several tests store addresses of locals there, so
 * they clear those entries before they return.
 */
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoirradiance.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/probe_grid.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Editor/PlaceableRefs.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

struct SceneObjectsTest : RegistryTest {
    void SetUp() override {
        RegistryTest::SetUp();
        PholmPool_ResetForTests();
        instance = QoSceneInstance{};
        instance.matrix = Rows(1, 2, 3);  // its placement: the matrix it is drawn with
        instance.sphereRadius = 4.0f;
        // The three parts answer different questions: the name comes from the entry, the matrix
        // and radius from the instance, and the scene tells where the special belongs.
        handle = QoHSpecial{&scene, &entry, &instance};
    }
    void TearDown() override {
        // Bound owners, the shape setting and the refresh switch are kept outside the objects, so
        // a value set by one test would otherwise reach the next.
        QoSpecialHandlesResetForTests();
        EntityObject::SetShapeSetting(0);
        ControllerObject::SetRefreshSuppressed(0);
        PholmPool_ResetForTests();
        RegistryTest::TearDown();
    }
    // The identity with the translation (x, y, z).
    static VuMtx Rows(float x, float y, float z) {
        VuMtx m;
        // Translation is the fourth row, so the tests read x, y and z as m[3][0] to m[3][2].
        m.Set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
        return m;
    }

    QoSceneSpecialEntry entry = {nullptr, "Door"};
    QoScene scene = {};
    QoSceneInstance instance;
    QoHSpecial handle;
};

TEST_F(SceneObjectsTest, SceneObjectsFollowTheirSpecialOrReadAsNothingWithout) {
    SceneObject none;
    VuMtx m = Rows(9, 9, 9);
    none.GetMatrix(&m);
    // The matrix held 9 before the call, so the 0 shows that it was written and not just left
    // alone.
    EXPECT_EQ(m.m[3][0], 0.0f);  // the identity
    none.SetMatrix(&m);          // goes nowhere
    EXPECT_EQ(none.HasInstance(), 0);
    EXPECT_EQ(none.GetBoundRadius(), 1.0f);
    EXPECT_EQ(none.GetName(), nullptr);
    // Cleared first, so that a visible bit given at construction cannot decide the answer.
    none.sceneFlags = 0;
    EXPECT_EQ(none.IsVisible(), 0);

    SceneObject shown;
    shown.special = handle;
    shown.GetMatrix(&m);
    EXPECT_EQ(m.m[3][2], 3.0f);  // the base matrix
    EXPECT_STREQ(shown.GetName(), "Door");
    EXPECT_EQ(shown.GetBoundRadius(), 4.0f);
    EXPECT_EQ(shown.HasInstance(), 1);
    EXPECT_EQ(shown.IsVisible(), 0);  // refreshed from the special
    shown.SetVisible(1);
    EXPECT_EQ(shown.IsVisible(), 1);
    // Both bits of the mask must be set; others may be set as well.
    EXPECT_EQ(instance.flags & 0x202u, 0x202u);
    shown.SetAnimFrame(12);
    EXPECT_EQ(instance.animFrame, 12);
    const VuMtx moved = Rows(5, 6, 7);
    shown.SetMatrix(&moved);
    EXPECT_EQ(instance.matrix.m[3][1], 6.0f);
    VuVec at;
    // Writes through to the instance's translation, and the position reads back with w at 1.
    shown.SetPosition(8, 9, 10);
    shown.GetPosition(&at);
    EXPECT_EQ(at.y, 9.0f);
    EXPECT_EQ(at.w, 1.0f);
    const QoMtx animation = Rows(0, 0, 0);
    instance.anim = &animation;  // an animated special keeps its matrix
    shown.SetMatrix(&moved);
    // The y of 9 from SetPosition stays, where the refused matrix would have made it 6.
    EXPECT_EQ(instance.matrix.m[3][1], 9.0f);

    // A stand-alone object names itself and keeps its own visible bit.
    shown.sceneFlags = SceneObject::kStandAlone;
    shown.SetName("Own");
    EXPECT_STREQ(shown.GetName(), "Own");
    // The special is still visible, but the assignment above left kStandAlone as the only flag, so
    // the object's own visible bit is clear.
    EXPECT_EQ(shown.IsVisible(), 0);
    // Only the translation row of the matrix is kept; a null matrix sets the light position back
    // to zero.
    shown.SetLightPosition(&moved);
    EXPECT_EQ(shown.lightPos.z, 7.0f);
    shown.SetLightPosition(nullptr);
    EXPECT_EQ(shown.lightPos.z, 0.0f);
    shown.RenderAlpha(nullptr, 0.25f);
    // QoFadedDraws notes the number of draws and the last fade, which lets the test see a draw
    // without a renderer.
    EXPECT_EQ(QoFadedDraws.calls, 1);
    EXPECT_EQ(QoFadedDraws.fade, 0.25f);
}

TEST_F(SceneObjectsTest, SceneInstancesKeepTheirOwnMatrixAndVisibleBit) {
    SceneInstance placed;
    VuMtx m = Rows(1, 2, 3);
    // A fourth component other than 1 shows that SetPosition rewrites it along with x, y and z.
    m.m[3][3] = 0.5f;
    placed.SetMatrix(&m);
    placed.SetPosition(4, 5, 6);
    EXPECT_EQ(placed.matrix.m[3][0], 4.0f);
    EXPECT_EQ(placed.matrix.m[3][3], 1.0f);
    VuVec at;
    placed.GetPosition(&at);
    EXPECT_EQ(at.w, 1.0f);
    placed.SetVisible(0);
    EXPECT_EQ(placed.IsVisible(), 0);
    placed.SetVisible(1);
    EXPECT_EQ(placed.IsVisible(), 1);

    // A spline's matrix never changes; a stub keeps the one it is given.
    SplineObject spline;
    spline.SetMatrix(&m);
    // The same matrix goes in with x at 1 and comes back with 0, so it was the spline's identity
    // that was read.
    spline.GetMatrix(&m);
    EXPECT_EQ(m.m[3][0], 0.0f);
    EdClassFactoryT<PlaceableStub> factory;
    ObjectCreateArgs args{1, 7};
    // The arguments travel as an address in an integer, and their second value is the scene index.
    // Passing 0 means no arguments, which leaves the index at -1.
    auto* stub = static_cast<PlaceableStub*>(factory.Create(reinterpret_cast<intptr_t>(&args)));
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(stub->GetSceneIndex(), 7);
    stub->GetMatrix(&m);
    // A new stub's matrix is not the identity: its diagonal reads 0 until one is set.
    EXPECT_EQ(m.m[0][0], 0.0f);
    const VuMtx given = Rows(3, 2, 1);
    stub->SetMatrix(&given);
    stub->GetMatrix(&m);
    EXPECT_EQ(m.m[3][0], 3.0f);
    factory.Destroy(stub);
    auto* framework = static_cast<PlaceableStub*>(factory.Create(0));
    EXPECT_EQ(framework->GetSceneIndex(), -1);
    factory.Destroy(framework);
}

TEST_F(SceneObjectsTest, EntityObjectsSplitTheirMatrixIntoScalesAndTheEntityPose) {
    Entity entity;
    entity.SetName("Crate");
    EntityObject o;
    // Attaching ties both sides to the object: the entity's user object and the instance's owner
    // both point back at it, as a Placeable.
    o.Attach(&entity, &handle, &scene);
    EXPECT_STREQ(o.Placeable::GetName(), "Crate");
    EXPECT_EQ(o.entityName, entity.GetName());
    EXPECT_EQ(entity.GetUserObject(), static_cast<Placeable*>(&o));
    EXPECT_EQ(instance.owner, static_cast<Placeable*>(&o));
    EXPECT_EQ(o.sceneFlags & SceneObject::kStandAlone, 0);

    VuMtx m = Rows(1, 2, 3);
    // The first row has length 2, which becomes scaleX while the entity gets the unit row;
    // GetMatrix multiplies the scale back in, so the caller sees 2 again.
    m.m[0][0] = 2.0f;
    o.SetMatrix(&m);
    EXPECT_EQ(o.scaleX, 2.0f);
    EXPECT_EQ(entity.GetMatrix().m[0][0], 1.0f);
    VuMtx back;
    o.GetMatrix(&back);
    EXPECT_EQ(back.m[0][0], 2.0f);
    EXPECT_EQ(back.m[3][2], 3.0f);

    // A zero row: scale 0 and the row handed on unchanged.
    m = Rows(0, 0, 0);
    m.m[1][1] = 0.0f;
    o.SetMatrix(&m);
    EXPECT_EQ(o.scaleY, 0.0f);
    EXPECT_EQ(entity.GetMatrix().m[1][1], 0.0f);
    EXPECT_EQ(o.scaleX, 1.0f);

    // Visibility reaches the special; slot 9 is the entity's in-world
    // operation (with no physics manager here it changes nothing), not the
    // special's frame.
    o.SetVisible(0);
    EXPECT_EQ(instance.flags & kQoInstanceVisible, 0u);
    o.SetVisible(1);
    EXPECT_EQ(instance.animFrame, 0);
    o.switchWord = 1;
    o.SetVisible(0);
    EXPECT_EQ(instance.animFrame, 0);
    EXPECT_EQ(o.HasInstance(), 0);  // in no world
    EntityObject loose;
    // Attached without a special, the object counts as stand-alone even though it has an entity.
    loose.Attach(&entity, nullptr, nullptr);
    EXPECT_NE(loose.sceneFlags & SceneObject::kStandAlone, 0);

    BoxGeom* shape = new BoxGeom(PholmVec{1, 1, 1, 0});
    entity.geom = shape;
    // The setting is shared by the class and touches no shape by itself; ApplyShapeSetting copies
    // it to the shape of the object's own entity.
    EntityObject::SetShapeSetting(0x1234);
    o.ApplyShapeSetting();
    EXPECT_EQ(shape->auxMask, 0x1234);
}

TEST_F(SceneObjectsTest, RigidObjectsMoveTheirBodyKinematicallyOrPlaceIt) {
    RigidBody body(new PholmDynamics, new BoxGeom(PholmVec{1, 1, 1, 0}));
    body.dynamics->SetMass(1.0f);
    RigidObject o;
    o.Attach(&body, &handle, &scene);
    const VuMtx target = Rows(3, 0, 0);

    // The arguments are the target, the time step and a flag that asks for immediate placement.
    // The special is drawn at the target straight away, while the body only gets the velocity that
    // will take it there.
    o.SetMatrixEx(&target, 1.0f / 30.0f, 0);
    EXPECT_NEAR(body.dynamics->linearVelocity.x, 90.0f, 1e-3f);  // 3 units in 1/30 s
    EXPECT_EQ(body.GetMatrix().m[3][0], 0.0f);                   // it gets there in the step
    EXPECT_EQ(instance.matrix.m[3][0], 3.0f);

    o.SetMatrixEx(&target, 1.0f / 30.0f, 1);  // placed at once, at rest
    EXPECT_EQ(body.GetMatrix().m[3][0], 3.0f);
    EXPECT_EQ(body.dynamics->linearVelocity.x, 0.0f);
    // At rest the angular velocity has 1 in w, not 0.
    EXPECT_EQ(body.dynamics->angularVelocity.w, 1.0f);

    // Without a time step the body is placed: no endless velocity.
    const VuMtx further = Rows(4, 0, 0);
    // The velocity is distance over time, so a step of 0 would divide by zero and a negative one
    // would drive the body backwards. Both take the placing route, here from x = 3 to 4.
    for (float step : {0.0f, -1.0f}) {
        o.SetMatrixEx(&further, step, 0);
        EXPECT_EQ(body.GetMatrix().m[3][0], 4.0f);
        EXPECT_EQ(body.dynamics->linearVelocity.x, 0.0f);
    }

    // A velocity that is not zero tells a placement that keeps it from one that puts the body at
    // rest.
    body.dynamics->linearVelocity.x = 5.0f;
    g_levelEditor.editMode = 1;  // editing: placed, velocities kept
    const VuMtx elsewhere = Rows(-1, 0, 0);
    o.SetMatrixEx(&elsewhere, 1.0f / 30.0f, 0);
    // Edit mode wins over the arguments: a positive step with flag 0 would otherwise only have set
    // a velocity.
    EXPECT_EQ(body.GetMatrix().m[3][0], -1.0f);
    EXPECT_EQ(body.dynamics->linearVelocity.x, 5.0f);
    o.entity = nullptr;  // the body is not the object's to destroy here
}

// A minimal controller: it remembers the matrix it is given and hands out whatever bodies the test
// lists, without owning them.
struct Assembly : Controller {
    void GetMatrix(QoMtx* out) const override { *out = placement; }
    void SetMatrix(const QoMtx& m) override { placement = m; }
    int GetBodyCount() const override { return int(bodies.size()); }
    Entity* GetBody(int i) override { return bodies[size_t(i)]; }
    const char* GetName() const override { return nullptr; }
    QoMtx placement = {};
    std::vector<Entity*> bodies;
};

// Notes the context of each Render call in place of drawing, so a test can tell how often the
// object was refreshed and with what.
struct Recorded : SceneInstance {
    void Render(const VuMtx* context) override { renders.push_back(context); }
    std::vector<const VuMtx*> renders;
};

TEST_F(SceneObjectsTest, ControllerObjectsForwardToTheirController) {
    Assembly assembly;
    ControllerObject o;
    VuMtx m;
    o.GetMatrix(&m);
    EXPECT_EQ(m.m[0][0], 1.0f);  // no controller: the identity
    o.controller = &assembly;
    const VuMtx placed = Rows(4, 5, 6);
    o.SetMatrix(&placed);
    EXPECT_EQ(assembly.placement.m[3][1], 5.0f);
    o.GetMatrix(&m);
    EXPECT_EQ(m.m[3][2], 6.0f);
    // The controller supplies no size, so the radius stays at 1.
    EXPECT_EQ(o.GetBoundRadius(), 1.0f);
    o.SetVisible(0);
    EXPECT_EQ(o.IsVisible(), 0);

    // Bodies in a world and owned by a placed object are refreshed.
    Entity inWorld, outOfWorld, unowned;
    Recorded owner;
    // Only its address is used, as a world pointer that is not null; nothing may look inside it.
    int world = 0;
    inWorld.world = reinterpret_cast<PholmWorld*>(&world);
    unowned.world = reinterpret_cast<PholmWorld*>(&world);
    inWorld.SetUserObject(static_cast<Placeable*>(&owner));
    outOfWorld.SetUserObject(static_cast<Placeable*>(&owner));
    // Each body after the first lacks one condition: the second has an owner but no world, the
    // third a world but no owner.
    assembly.bodies = {&inWorld, &outOfWorld, &unowned};
    o.RefreshBodies();
    // Exactly one render with a null context, so the owner draws itself with its own matrix.
    EXPECT_EQ(owner.renders, std::vector<const VuMtx*>{nullptr});
    ControllerObject::SetRefreshSuppressed(1);
    o.RefreshBodies();
    // While refreshes are suppressed the call adds nothing to the one render from before.
    EXPECT_EQ(owner.renders.size(), 1u);
    // Cleared before the entities are destroyed, because the pointer does not lead to a real
    // world.
    inWorld.world = unowned.world = nullptr;
    o.controller = nullptr;  // the assembly is not the object's to destroy here
}

// Takes a copy of the editor's deletingObject mark while being destroyed. The copy is static
// because the object is gone by the time the test looks, and it starts at 9, which is neither
// value of the mark, so a destructor that never ran would show.
struct Counted : SceneObject {
    ~Counted() override { deleting = g_levelEditor.deletingObject; }
    static inline uint8_t deleting = 9;
};

TEST_F(SceneObjectsTest, ManagersCountWalkAndDeleteTheirObjects) {
    SceneObjectManager objects(nullptr);
    auto* first = new Counted;
    auto* second = new SceneObject;
    // A null position appends, so the walk below meets the objects in the order they were
    // inserted.
    objects.objects.InsertAfter(first, nullptr);
    objects.objects.InsertAfter(second, nullptr);
    EXPECT_EQ(objects.CountObjects(nullptr), 2);
    void* walked = objects.NextObject(nullptr, nullptr);
    // The managers pass objects as void pointers that hold the PlaceableBase address. The object
    // has several bases, so casts to and from void must go through that one.
    EXPECT_EQ(walked, static_cast<PlaceableBase*>(first));
    EXPECT_EQ(objects.NextObject(walked, nullptr), static_cast<PlaceableBase*>(second));
    objects.DeleteObject(static_cast<PlaceableBase*>(first), 0, nullptr, nullptr);
    // The mark is 1 only while the object is being destroyed and is back at 0 after the call.
    EXPECT_EQ(Counted::deleting, 1);
    EXPECT_EQ(g_levelEditor.deletingObject, 0);
    EXPECT_EQ(objects.CountObjects(nullptr), 1);
    objects.DeleteObject(static_cast<PlaceableBase*>(second), 0, nullptr, nullptr);
}

// A scene instance that records each stepped matrix write and applies it.
struct Carried : SceneInstance {
    void SetMatrixEx(const VuMtx* m, float time, int32_t flag) override {
        // Applied at once, so that nodes further down the chain are placed from the new matrix in
        // the same update.
        matrix = *m;
        steps.push_back(time);
        flags.push_back(flag);
    }
    std::vector<float> steps;
    std::vector<int32_t> flags;
};

// The object keeps its node as an integer address; 0, for an object without a node, turns into
// null.
SceneNode* SceneObjectsTest_node(PlaceableBase* object) {
    return reinterpret_cast<SceneNode*>(object->GetNode());
}

TEST_F(SceneObjectsTest, NodesCarryChildrenWithTheirParentsAndRefuseLoops) {
    SceneNodeManager nodes(nullptr);
    ASSERT_NE(nodes.rootNode, nullptr);
    EXPECT_EQ(nodes.rootNode->platformMask, 255);
    Carried parent, child, grandchild;
    // Positions are in world space. What the links keep is the offset: the child lies 2 along x
    // from the parent, the grandchild 5 along y from the child.
    parent.matrix = Rows(10, 0, 0);
    child.matrix = Rows(12, 0, 0);
    grandchild.matrix = Rows(12, 5, 0);
    parent.SetName("Crane");
    child.SetName("Hook");
    const SceneNodeTarget p{nullptr, &parent, 0}, c{nullptr, &child, 0}, g{nullptr, &grandchild, 0};
    // The parent comes first. The object had no node yet, so linking makes one for it under the
    // root and another for the child below that.
    ASSERT_TRUE(nodes.Link(p, c));
    ASSERT_TRUE(nodes.Link(c, g));
    SceneNode* parentNode = SceneObjectsTest_node(&parent);
    SceneNode* childNode = SceneObjectsTest_node(&child);
    ASSERT_NE(parentNode, nullptr);
    ASSERT_NE(childNode, nullptr);
    EXPECT_EQ(parentNode->parent, nodes.rootNode);
    EXPECT_EQ(childNode->parent, parentNode);
    EXPECT_EQ(SceneObjectsTest_node(&grandchild)->parent, childNode);
    // The node holds the object's name itself, which lets Update look for a target again by name.
    EXPECT_STREQ(childNode->objectName, "Hook");
    EXPECT_STREQ(childNode->GetName(), "SceneNode.Hook");
    // Three nodes lie below the root, but only the parent's is directly under it, and that is what
    // the count covers.
    EXPECT_EQ(nodes.CountObjects(nullptr), 1);
    // The search goes down through the subtree of the given node; the grandchild is two levels
    // below the start.
    EXPECT_EQ(SceneNodeManager::FindByObject(nodes.rootNode->children.Head(), &grandchild),
              SceneObjectsTest_node(&grandchild));

    // A parent that lies under the child (or the object itself) is refused;
    // the tree stays as it was.
    EXPECT_FALSE(nodes.Link(g, p));
    EXPECT_FALSE(nodes.Link(c, p));
    EXPECT_FALSE(nodes.Link(p, p));
    EXPECT_EQ(parentNode->parent, nodes.rootNode);
    EXPECT_EQ(childNode->parent, parentNode);

    // The parent moves and hides: the chain follows on the next frame, one
    // step of 1/30 s, and hides with it.
    parent.matrix = Rows(20, 0, 0);
    parent.SetVisible(0);
    nodes.Update(0, nullptr);
    // The child's offset of 2 is added to the parent's new 20, and the grandchild follows from the
    // child's new place, all in one update. Parents must therefore be handled before their
    // children.
    EXPECT_EQ(child.matrix.m[3][0], 22.0f);
    EXPECT_EQ(grandchild.matrix.m[3][0], 22.0f);
    EXPECT_EQ(grandchild.matrix.m[3][1], 5.0f);
    EXPECT_EQ(child.IsVisible(), 0);
    EXPECT_EQ(grandchild.IsVisible(), 0);
    EXPECT_EQ(child.steps, std::vector<float>{1.0f / 30.0f});
    EXPECT_EQ(child.flags, std::vector<int32_t>{0});
    EXPECT_TRUE(parent.steps.empty());  // under the root: not moved

    // A node whose target is gone and whose name finds nothing is deleted.
    SceneNode* orphan = static_cast<SceneNode*>(static_cast<PlaceableBase*>(
        nodes.CreateObject(nullptr, 0, 0, static_cast<PlaceableBase*>(parentNode), nullptr)));
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(parentNode->children.GetCount(), 2);
    nodes.Update(0, nullptr);
    // Only the orphan goes; the child's node, whose target is still there, stays.
    EXPECT_EQ(parentNode->children.GetCount(), 1);

    // Unlinking a leaf deletes its node; deleting a node deletes its subtree
    // and unbinds every target.
    nodes.Unlink(g);
    EXPECT_EQ(grandchild.GetNode(), 0);
    EXPECT_EQ(childNode->children.GetCount(), 0);
    // Linked again so that the deletion below starts from a chain of three nodes.
    ASSERT_TRUE(nodes.Link(c, g));
    // Leaves parentNode and childNode pointing at deleted nodes, so from here on only the targets
    // are looked at. The targets themselves are not deleted.
    nodes.DeleteObject(static_cast<PlaceableBase*>(parentNode), 0, nullptr, nullptr);
    EXPECT_EQ(parent.GetNode(), 0);
    EXPECT_EQ(child.GetNode(), 0);
    EXPECT_EQ(grandchild.GetNode(), 0);
    EXPECT_EQ(nodes.CountObjects(nullptr), 0);
}

TEST_F(SceneObjectsTest, LoadPathLinksUseTheLoadSlotOwnersNodes) {
    SceneNodeManager nodes(nullptr);
    ThingManager owner("Level", kThingManagerLevel);
    Carried parent, child;
    const SceneNodeTarget p{nullptr, &parent, 0}, c{nullptr, &child, 0};
    // The checks supply the conditions one at a time: a load slot, an owner for that slot, and a
    // node manager for that owner. The link is made only when all three are there.
    EXPECT_FALSE(SceneNodeManager::LinkInLoadSlot(p, c));  // no file loads
    g_levelEditor.loadSlot = 5;
    EXPECT_FALSE(SceneNodeManager::LinkInLoadSlot(p, c));  // the slot has no owner
    g_levelEditor.scenes[5].owner = &owner;
    EXPECT_FALSE(SceneNodeManager::LinkInLoadSlot(p, c));  // the owner has no nodes
    owner.sceneNodeManager = &nodes;
    ASSERT_TRUE(SceneNodeManager::LinkInLoadSlot(p, c));
    EXPECT_EQ(SceneObjectsTest_node(&child)->parent, SceneObjectsTest_node(&parent));
    EXPECT_EQ(SceneObjectsTest_node(&parent)->parent, nodes.rootNode);
    // The manager and the owner are locals; the owner lets go of the manager and the editor state,
    // which points at the owner, is reset before they are destroyed.
    owner.sceneNodeManager = nullptr;
    LevelEditorResetForTests();
}

TEST_F(SceneObjectsTest, SceneArrivalMakesOneObjectPerUnboundSpecial) {
    QoSceneInstance instances[3] = {};
    QoSceneSpecialEntry entries[3] = {{nullptr, "Gate", &instances[0]},
                                      {nullptr, "Lamp", &instances[1]},
                                      {nullptr, "Crate", &instances[2]}};
    QoScene level = {};
    level.specials = entries;
    level.specialCount = 3;
    ThingManager owner("owner", 3);
    SceneObjectManager objects(&owner);
    // The event reaches the manager directly, but lookups that start from a special find it
    // through the slot's owner, so both ways have to be set up.
    owner.sceneObjectManager = &objects;
    // The slot lies past the count of slots in use (slots are not compacted).
    g_levelEditor.sceneCount = 1;
    g_levelEditor.scenes[7].scene = &level;
    g_levelEditor.scenes[7].owner = &owner;
    SceneObject bound;  // the third special is already bound elsewhere
    const QoHSpecial crate{&level, &entries[2], &instances[2]};
    // Gives the third special an owner before the scene arrives, so of three specials only two get
    // an object.
    QoSpecialSetOwner(&crate, static_cast<Placeable*>(&bound));

    ObjectCreateArgs args{1, 7, nullptr};
    FrameworkEventData added{};
    // The event carries the address of the arguments, which must stay valid for each event sent
    // with it; slot 7 is read from there.
    added.payload = reinterpret_cast<uintptr_t>(&args);
    EXPECT_EQ(objects.OnEvent(kLevelEditorEventSceneAdded, &added), 1);
    ASSERT_EQ(objects.CountObjects(nullptr), 2);
    // By now every special has an owner, so a repeated arrival makes no second set.
    objects.OnEvent(kLevelEditorEventSceneAdded, &added);  // the same scene again
    EXPECT_EQ(objects.CountObjects(nullptr), 2);

    // Lookup by name ignores case. With a scene given as well, the slot must match too: 6 finds
    // nothing, 7 finds the lamp.
    SceneObject* lamp = objects.FindByName("LAMP");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->attributes, 0x12000000u);
    EXPECT_EQ(lamp->GetSceneIndex(), 7);
    EXPECT_EQ(lamp->sceneFlags, SceneObject::kVisible | SceneObject::kDrawn | SceneObject::kCopied);
    // A new object's probe position starts at -1; a draw lit by an irradiance volume replaces it.
    EXPECT_EQ(lamp->probePos.x, -1.0f);
    EXPECT_EQ(objects.FindByNameAndScene("Lamp", 6), nullptr);
    EXPECT_EQ(objects.FindByNameAndScene("Lamp", 7), lamp);
    const QoHSpecial lampHandle{&level, &entries[1], &instances[1]};
    EXPECT_EQ(objects.FindBySpecial(&lampHandle), lamp);
    EXPECT_EQ(SceneObject_FindForSpecial(&lampHandle), lamp);
    QoScene elsewhere = {};
    // Same entry and instance but another scene. No slot holds that scene, so there is no manager
    // to ask.
    const QoHSpecial stranger{&elsewhere, &entries[1], &instances[1]};
    EXPECT_EQ(SceneObject_FindForSpecial(&stranger), nullptr);
    EXPECT_EQ(QoSpecialGetOwner(&lampHandle), static_cast<Placeable*>(lamp));

    // A copy keeps the special and alpha, is stand-alone, and destroying it
    // leaves the source bound.
    lamp->alpha = 128;
    lamp->sceneFlags = uint8_t(lamp->sceneFlags & ~SceneObject::kDrawn);
    lamp->lightPos = QoVec{1, 2, 3};
    {
        ObjectCreateArgs loose{1, -1, nullptr};
        SceneObject copy(*lamp, &loose);
        EXPECT_EQ(copy.alpha, 128);
        // The copy has kStandAlone in addition and no kDrawn, whatever special it shares with its
        // source.
        EXPECT_EQ(copy.sceneFlags,
                  SceneObject::kStandAlone | SceneObject::kVisible | SceneObject::kCopied);
        EXPECT_EQ(copy.lightPos.x, 0.0f);
        EXPECT_EQ(copy.probePos.x, -1.0f);
        EXPECT_EQ(copy.GetSceneIndex(), -1);
    }
    EXPECT_EQ(QoSpecialGetOwner(&lampHandle), static_cast<Placeable*>(lamp));

    // Scene instances made by the manager are named and appended.
    void* made = objects.CreateObject(const_cast<char*>("Extra"), 0, 0, nullptr, &args);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(objects.CountObjects(nullptr), 3);
    // The cast goes from void to PlaceableBase first and then down, mirroring how the manager
    // handed the object out.
    EXPECT_NE(static_cast<SceneObject*>(static_cast<PlaceableBase*>(made))->sceneFlags &
                  SceneObject::kStandAlone,
              0);

    // The scene leaves: its objects go and the specials are free again.
    objects.OnEvent(kLevelEditorEventSceneRemoved, &added);
    EXPECT_EQ(objects.CountObjects(nullptr), 0);
    EXPECT_EQ(QoSpecialGetOwner(&lampHandle), nullptr);
    // This special was bound by hand, so no manager frees it; it has to be released before its
    // owner goes out of scope.
    QoSpecialSetOwner(&crate, nullptr);
    // The slot points at the local scene and owner, so it is emptied before they are destroyed.
    g_levelEditor.scenes[7] = SceneSlot{};
    g_levelEditor.sceneCount = 0;
    owner.sceneObjectManager = nullptr;
}

TEST_F(SceneObjectsTest, RenderDrawsByAlphaAndRecordsWhereItWasDrawn) {
    SceneObject shown;
    shown.special = handle;
    const VuMtx at = Rows(4, 5, 6);
    struct Case {
        uint8_t alpha;
        float fade;
    };
    // Alpha 128 already means a fade of 1, and 255 gives no more than that. At alpha 0 the draw is
    // still handed on, with fade 0.
    for (const Case& c : {Case{0, 0.0f}, Case{128, 1.0f}, Case{255, 1.0f}}) {
        shown.alpha = c.alpha;
        // The counter runs on from draw to draw, so each case compares with the value just before
        // it.
        const int32_t before = QoFadedDraws.calls;
        shown.Render(&at);
        EXPECT_EQ(QoFadedDraws.calls, before + 1) << int(c.alpha);
        EXPECT_EQ(QoFadedDraws.fade, c.fade) << int(c.alpha);
        EXPECT_EQ(QoFadedDraws.handle.instance, &instance);
        // The light position follows the matrix passed to Render, not the instance's own place at
        // (1, 2, 3).
        EXPECT_EQ(shown.lightPos.x, 4.0f);
        EXPECT_EQ(shown.lightPos.z, 6.0f);
    }
    EXPECT_EQ(QoRndrForcedVisibility, -1);  // the hint is cleared after the draw

    // Without a context the object's own matrix places it.
    shown.Render(nullptr);
    EXPECT_EQ(shown.lightPos.x, 1.0f);
    EXPECT_EQ(shown.lightPos.z, 3.0f);
}

// A visible object inside an irradiance volume draws lit by the volume and
// leaves the level's lights on the renderer afterwards.
TEST_F(SceneObjectsTest, AProbeLitDrawGivesTheLevelLightsBack) {
    const qo_test::ProbeGrid probes({3.0f, 4.0f, 5.0f});  // (3, 4, 5) to (5, 6, 7)
    ASSERT_EQ(QoIrradianceVolumeAdd(&probes.set), 0);

    // The ambient components all differ, as do the colour's, so channels put back in the wrong
    // order would show.
    const float ambient[3] = {0.125f, 0.25f, 0.5f}, colour[3] = {1.0f, 0.5f, 0.0f};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    QoRndrSetAmbientTracked(ambient);
    // The tracked setters also keep the values in QoRndrStateRec, which is where the test reads
    // them back after the draw.
    QoRndrSetDirLightsTracked(down, colour, down, colour, down, colour);
    const uint16_t before = QoRndrStateRec.lightingChangeCount;

    QoViewResetForTests();  // an identity view: the box in front of it is seen
    // The fixture leaves the box empty; it needs a real extent in view for the object to count as
    // visible.
    instance.boundsMin = {-0.5f, -0.5f, 2.0f};
    instance.boundsMax = {0.5f, 0.5f, 3.0f};
    SceneObject shown;
    shown.special = handle;
    shown.alpha = 255;
    // The middle of the probe grid, one unit from each of its faces.
    const VuMtx at = Rows(4, 5, 6);
    shown.Render(&at);
    EXPECT_EQ(shown.probePos.x, 4.0f) << "the volume lit the draw";
    // The counter has 16 bits and may wrap, so the difference is cut back to 16 bits: from 65535
    // to 2 still counts as 3. More than 2 changes means that the lights were both replaced and
    // given back.
    EXPECT_GT(uint16_t(QoRndrStateRec.lightingChangeCount - before), 2);
    // Each saved set of lights was taken off the stack again.
    EXPECT_EQ(QoRndrLightingStackDepth(), 0);
    const QoRndrStateRecord& r = QoRndrStateRec;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.ambient[i], ambient[i]);
        // k is the light and i the component; all three lights were given the same direction and
        // colour.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(r.lightColours[k][i], colour[i]);
            EXPECT_EQ(r.lightDirections[k][i], down[i]);
        }
    }
    EXPECT_EQ(QoRndrProbeLighting, 1);

    // The volume list refers to the local probe grid, so it is cleared here, and the renderer's
    // records are reset because the fixture's TearDown does not do it.
    QoIrradianceVolumesClear();
    QoRndrLightingStackResetForTests();
    QoRndrStateRecordResetForTests();
}

TEST_F(SceneObjectsTest, SceneSlotQueries) {
    LevelEditor& e = g_levelEditor;
    // Slot 0 has a scene and is visible, slot 1 has a name and key but no scene, and slot 5 is
    // filled in although it lies past the count of 2.
    std::snprintf(e.scenes[0].name, sizeof e.scenes[0].name, "Level");
    e.scenes[0].nameHash = 11;
    e.scenes[0].flags = kLevelEditorSceneAnimated;
    e.scenes[0].scene = &scene;
    e.scenes[0].visible = 1;
    std::snprintf(e.scenes[1].name, sizeof e.scenes[1].name, "Camera");
    e.scenes[1].nameHash = 22;
    e.scenes[1].flags = kLevelEditorSceneFromFile;
    std::snprintf(e.scenes[5].name, sizeof e.scenes[5].name, "Spare");  // beyond the count
    e.scenes[5].nameHash = 55;
    e.sceneCount = 2;

    EXPECT_EQ(e.FindSceneSlotByName("LEVEL"), 0);
    EXPECT_EQ(e.FindSceneSlotByName("spare"), 5);  // over all 120 slots
    EXPECT_EQ(e.FindSceneSlotByName("Nowhere"), -1);
    // The record lookup stops at the scene count, unlike the index lookup above, so slot 5 is not
    // found.
    EXPECT_EQ(e.FindSceneSlotRecordByName("spare"), nullptr);
    EXPECT_EQ(e.FindSceneSlotRecordByName("camera"), &e.scenes[1]);
    EXPECT_EQ(e.FindSceneSlotByKey(22), 1);
    // Lookup by key stops at the count as well, yet GetSceneKey(5) below still reads the key,
    // because it goes by index alone.
    EXPECT_EQ(e.FindSceneSlotByKey(55), -1);
    // 0 stands for no key, as the answer for index 120 shows, so it never matches a slot.
    EXPECT_EQ(e.FindSceneSlotByKey(0), -1);
    EXPECT_EQ(e.GetSceneKeyByName("camera"), 22);
    EXPECT_EQ(e.GetSceneKey(5), 55);
    // Valid indices run from 0 to 119.
    EXPECT_EQ(e.GetSceneKey(120), 0);
    EXPECT_EQ(e.GetSceneDisplayByName("Level"), 1);
    EXPECT_EQ(e.GetSceneDisplay(1), 0);  // no scene
    // -1 means that no slot has the key; 0 for key 11 is the slot's own null owner.
    EXPECT_EQ(e.GetSceneOwnerByKey(0), -1);
    EXPECT_EQ(e.GetSceneOwnerByKey(11), 0);
    // Null is compared like any other owner, and slot 0 is the first without one.
    EXPECT_EQ(e.GetSceneKeyByOwner(nullptr), 11);
    EXPECT_EQ(e.IsSceneShownByKey(11), 1);
    EXPECT_EQ(e.IsSceneShownByKey(22), 0);

    struct Row {
        int32_t index;
        int32_t shown, active, flag8;
        float value;
    };
    e.SetSceneValue(1, 2.5f);
    // Past the last slot the write is dropped, and reading the same index gives 0.
    e.SetSceneValue(120, 9.0f);
    // Index -1 answers 1 to all three questions, and other negative indices only to IsSceneFlag8.
    // Slot 0 is animated and so not active until flag 8 is set, while slot 1 is active without it.
    for (const Row& r : {Row{-1, 1, 1, 1, 0.0f}, Row{0, 1, 0, 0, 0.0f}, Row{1, 0, 1, 0, 2.5f},
                         Row{120, 0, 0, 0, 0.0f}, Row{-5, 0, 0, 1, 0.0f}}) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(e.IsSceneShown(r.index), r.shown);
        EXPECT_EQ(e.IsSceneActive(r.index), r.active);
        EXPECT_EQ(e.IsSceneFlag8(r.index), r.flag8);
        EXPECT_EQ(e.GetSceneValue(r.index), r.value);
    }
    e.SetSceneFlag8(0, 1);
    EXPECT_EQ(e.IsSceneFlag8(0), 1);
    EXPECT_EQ(e.IsSceneActive(0), 1);
    e.SetSceneFlag8(0, 0);
    // Clearing the flag leaves the slot's other flags as they were.
    EXPECT_EQ(e.scenes[0].flags, kLevelEditorSceneAnimated);
    e.ResetSceneCount();
    // The slot's data may still be there, but with a count of 0 the search by key has nothing to
    // go through.
    EXPECT_EQ(e.FindSceneSlotByKey(11), -1);

    SceneObject listed;
    e.AddListedObject(static_cast<CSListLink<SceneObject>*>(&listed));
    EXPECT_EQ(e.listedObjects.GetCount(), 1);
    // The list belongs to the global editor, so the local object has to leave it before it is
    // destroyed.
    e.listedObjects.UnlinkAll();
}

TEST_F(SceneObjectsTest, InstanceLayersDriveTheLayerEnableBytes) {
    LevelEditor& e = g_levelEditor;
    // The index returned is also the number of the scene layer whose enable byte the entry drives.
    EXPECT_EQ(e.AddInstanceLayer("Props", 1), 0);
    EXPECT_EQ(QoSceneIsLayerVisible(0), 1);
    EXPECT_EQ(e.AddInstanceLayer("Hidden", 0), 1);
    EXPECT_EQ(QoSceneIsLayerVisible(1), 0);
    // Takes the entries up to 15, which fills the table of 16; one more name gets -1 and is not
    // stored.
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(e.AddInstanceLayer(("Layer" + std::to_string(i)).c_str(), 1), i);
    EXPECT_EQ(e.AddInstanceLayer("Seventeenth", 1), -1);
    EXPECT_EQ(e.FindInstanceLayer("seventeenth"), nullptr);
    EXPECT_EQ(e.AddInstanceLayer("", 1), -1);

    // Removing a layer also switches its byte off. The other layers keep their indices, and the
    // gap is the first to be filled again.
    e.RemoveInstanceLayer(0);
    EXPECT_EQ(QoSceneIsLayerVisible(0), 0);
    EXPECT_EQ(e.FindInstanceLayer("Props"), nullptr);
    EXPECT_EQ(e.AddInstanceLayer(std::string(70, 'x').c_str(), 1), 0);  // the freed entry
    // A longer name is not refused but cut to 63 characters.
    EXPECT_EQ(std::strlen(e.layers[0].name), 63u);

    ASSERT_EQ(e.FindInstanceLayer("HIDDEN"), &e.layers[1]);
    e.EnableInstanceLayer("hidden");
    // Enabling by name stores 255, not 1, so the field should be tested for zero or not zero.
    EXPECT_EQ(e.layers[1].enabled, 255);
    EXPECT_EQ(QoSceneIsLayerVisible(1), 1);
    e.DisableInstanceLayer("Hidden");
    EXPECT_EQ(e.layers[1].enabled, 0);
    EXPECT_EQ(QoSceneIsLayerVisible(1), 0);
    e.EnableInstanceLayer("Nowhere");  // changes nothing
    EXPECT_EQ(QoSceneIsLayerVisible(1), 0);
}

TEST_F(SceneObjectsTest, PlaceableReferencesServeNamesParametersMatricesAndSpecials) {
    // The class is put together by hand here, so each kind of reference is tried without the
    // registration of the real class.
    EdClassInfo* c = Class("SceneObject");
    auto* nameRef = Prop<EdRefPlaceable>(c, "String", "Name", -1, 250, kEdRoleName);
    auto* paramsRef = Prop<EdRefPlaceable>(c, "String", "Params", -1, 250);
    auto* matrixRef = Prop<EdRefPlaceable>(c, "VuMtx", "Pos", -1, 0, kEdRefNotStreamed);
    auto* ledRef = Prop<EdRefPlaceable>(c, "Short", "LEDFile", -1);
    auto* objectRef = Prop<EdRefSceneObject>(c, "QoHSpecial", "Object", -1);
    auto* visibleRef = Prop<EdRefSceneObject>(c, "Int", "Visible", -1);
    auto* radiusRef = Prop<EdRefSceneObject>(c, "Float", "Radius", -1);
    auto* collisionRef = Prop<EdRefSceneObject>(c, "Int", "Collision", -1);

    SceneInstance o;
    // References take the object as a void pointer to its PlaceableBase part.
    void* object = static_cast<PlaceableBase*>(&o);
    char text[8];
    // "No_Name" and its terminator fill the 8 bytes exactly, and the result counts both.
    EXPECT_EQ(nameRef->GetValue(object, kEdTypeString, text, sizeof text), 8);
    EXPECT_STREQ(text, "No_Name");  // what an unnamed placeable answers
    nameRef->SetValue(object, kEdTypeString, "Gate", 5);
    EXPECT_STREQ(o.GetName(), "Gate");
    nameRef->SetValue(object, kEdTypeString, "", 1);
    EXPECT_EQ(o.name, nullptr);  // unnamed again
    EXPECT_STREQ(o.GetName(), "No_Name");
    // The length of 13 counts the terminator. Reading into 8 bytes keeps seven characters and a
    // terminator, "speed=2".
    paramsRef->SetValue(object, kEdTypeString, "speed=2 long", 13);
    EXPECT_EQ(paramsRef->GetValue(object, kEdTypeString, text, sizeof text), 8);
    EXPECT_STREQ(text, "speed=2");  // cut to the caller's buffer
    paramsRef->SetValue(object, kEdTypeString, "", 1);
    EXPECT_EQ(o.GetParams(), nullptr);
    EXPECT_EQ(ledRef->GetValue(object, kEdTypeShort, text, sizeof text), 0);

    // A matrix whose first row has no length becomes the unit axes.
    VuMtx m = Rows(1, 2, 3);
    m.m[0][0] = 0.0f;
    // The length of 4 in the second row is lost too: one bad row replaces all the axes, and only
    // the translation is kept.
    m.m[1][1] = 4.0f;
    EXPECT_EQ(matrixRef->SetValue(object, kEdTypeMtx, &m, 64), 64);
    EXPECT_EQ(o.matrix.m[1][1], 1.0f);
    // In the replacement axes the fourth column of the first row is 1, not the 0 that was passed
    // in.
    EXPECT_EQ(o.matrix.m[0][3], 1.0f);
    EXPECT_EQ(o.matrix.m[3][2], 3.0f);
    VuMtx read;
    EXPECT_EQ(matrixRef->GetValue(object, kEdTypeMtx, &read, 64), 64);
    EXPECT_EQ(read.m[0][0], 1.0f);
    EXPECT_EQ(matrixRef->GetValue(object, kEdTypeMtx, &read, 32), 0);  // no room

    SceneObject shown;
    void* shownObject = static_cast<PlaceableBase*>(&shown);
    // Binds the special through the reference; those below then act on its instance.
    EXPECT_EQ(objectRef->SetValue(shownObject, kEdTypeQoHSpecial, &handle, sizeof handle),
              int32_t(sizeof handle));
    EXPECT_EQ(shown.special.instance, &instance);
    int32_t word = 1;
    visibleRef->SetValue(shownObject, kEdTypeInt, &word, 4);
    EXPECT_EQ(QoSpecialIsVisible(&handle), 1);
    // Reset so that the 1 checked next must come from the call.
    word = 0;
    EXPECT_EQ(visibleRef->GetValue(shownObject, kEdTypeInt, &word, 4), 4);
    EXPECT_EQ(word, 1);
    float radius = 0.0f;
    radiusRef->GetValue(shownObject, kEdTypeFloat, &radius, 4);
    EXPECT_EQ(radius, 4.0f);
    // The radius comes from the special's sphere and cannot be written; the result of 0 says that
    // nothing was taken.
    EXPECT_EQ(radiusRef->SetValue(shownObject, kEdTypeFloat, &radius, 4), 0);
    collisionRef->GetValue(shownObject, kEdTypeInt, &word, 4);
    EXPECT_EQ(word, 1);
    word = 3;
    collisionRef->SetValue(shownObject, kEdTypeInt, &word, 4);
    // A write to "Collision" ends up in the special's animation frame.
    EXPECT_EQ(instance.animFrame, 3);
}

// Each class property in order: name, type, flags (without the class-typed
// bit) and whether the reference kind is the one expected.
struct SceneObjectsTest_Prop {
    const char* name;
    const char* type;
    uint32_t flags;
    // A function, because some entries accept a derived reference while others need the exact
    // type.
    bool (*kind)(const EdRef*);
};

template <class Ref>
bool SceneObjectsTest_is(const EdRef* ref) {
    // Also accepts types derived from Ref, and must be given a polymorphic object.
    return dynamic_cast<const Ref*>(ref) != nullptr;
}

// Compares the exact type: a dynamic_cast to EdRef would accept every kind of reference.
bool SceneObjectsTest_plain(const EdRef* ref) { return typeid(*ref) == typeid(EdRef); }

// Walks the class's list and the expected table in step. A list that is too short stops at the
// null check, and one that is too long fails at the end.
void SceneObjectsTest_expectProps(const EdClassInfo* c,
                                  std::initializer_list<SceneObjectsTest_Prop> expected) {
    const EdRef* ref = c->properties.Head();
    for (const SceneObjectsTest_Prop& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(ref, nullptr);
        EXPECT_STREQ(ref->name, e.name);
        // The type name is resolved through its alias to a built-in type; if that gives a negative
        // index, the name must be a class, and the reference must then be class-typed.
        const int32_t builtIn =
            g_edClassRegistry.FindTypeIndex(g_edClassRegistry.ResolveAlias(e.type));
        EXPECT_EQ(ref->typeIndex,
                  builtIn >= 0 ? builtIn : g_edClassRegistry.FindClassIndex(e.type));
        EXPECT_EQ(ref->IsClassTyped(), builtIn < 0);
        // The class-typed bit is masked out because the line above has already checked it, so the
        // tables need not carry it.
        EXPECT_EQ(ref->flags & ~kEdRefClassTyped, e.flags);
        EXPECT_TRUE(e.kind(ref));
        ref = ref->Next();
    }
    EXPECT_EQ(ref, nullptr);
}

TEST_F(SceneObjectsTest, TheSceneObjectClassDescribesEightPropertiesAfterPlaceable) {
    // Must come first, since the scene object's first property has the class Placeable as its
    // type.
    ASSERT_NE(Placeable::RegisterClass(), nullptr);
    EdClassInterfaceList placeables;
    EdClassInfo* c = SceneObject::RegisterClass(&placeables);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "SceneObject");
    EXPECT_STREQ(c->categoryPath, "Level Editor.Placeable");
    EXPECT_EQ(c->classInterface, &g_sceneObjectHelper);
    EXPECT_EQ(g_sceneObjectHelper.classInfo, c);
    EXPECT_EQ(g_sceneObjectHelper.kind, kEdPlaceableKindSceneObject);
    EXPECT_EQ(c->flags & kEdClassPlaceableListed, kEdClassPlaceableListed);
    EXPECT_EQ(placeables.count, 1);
    // Positions in the list count from 1; a class registered without a list has -1.
    EXPECT_EQ(g_sceneObjectHelper.listPosition, 1);
    SceneObjectsTest_expectProps(
        c, {{"Placeable", "Placeable", 0, SceneObjectsTest_plain},
            {"Object", "QoHSpecial", 0, SceneObjectsTest_is<EdRefSceneObject>},
            {"Visible", "Int", 0, SceneObjectsTest_is<EdRefSceneObject>},
            {"Collision", "Int", 0, SceneObjectsTest_is<EdRefSceneObject>},
            {"Radius", "Float", 0x20000040u, SceneObjectsTest_is<EdRefSceneObject>},
            {"Attributes", "Int", 0x10000000u, SceneObjectsTest_is<EdRefPlaceable>},
            {"LEDFile", "Short", 0x10000000u, SceneObjectsTest_is<EdRefPlaceable>},
            {"Name", "String", 0x10000000u, SceneObjectsTest_is<EdRefPlaceable>},
            {"Pos", "VuMtx", 0x10000000u, SceneObjectsTest_is<EdRefPlaceable>}});
    EXPECT_EQ(c->FindRef("Name", 0)->count, 250);
    EXPECT_EQ(c->FindRef("Placeable", 0)->typeIndex, g_edClassRegistry.FindClassIndex("Placeable"));

    // Through the class: the special's radius and the placeable's name;
    // "Attributes" and "LEDFile" read and write nothing.
    SceneObject shown;
    shown.special = handle;
    shown.attributes = 0x12000000u;
    void* object = static_cast<PlaceableBase*>(&shown);
    float radius = 0.0f;
    EXPECT_EQ(c->FindRef("Radius", 0)->GetValue(object, kEdTypeFloat, &radius, 4), 4);
    EXPECT_EQ(radius, 4.0f);
    SceneInstance placed;
    EXPECT_EQ(c->FindRef("Name", 0)->SetValue(static_cast<PlaceableBase*>(&placed), kEdTypeString,
                                              "Gate", 5),
              1);
    EXPECT_STREQ(placed.GetName(), "Gate");
    int32_t word = 7;
    EdRef* attributes = c->FindRef("Attributes", 0);
    // Nothing is read, and after the write of 7 the attributes still hold their old value.
    EXPECT_EQ(attributes->GetValue(object, kEdTypeInt, &word, 4), 0);
    EXPECT_EQ(attributes->SetValue(object, kEdTypeInt, &word, 4), 0);
    EXPECT_EQ(shown.attributes, 0x12000000u);
}

TEST_F(SceneObjectsTest, TheSceneNodeClassNamesItsObjectAndListsItsOwnChildren) {
    ASSERT_NE(Placeable::RegisterClass(), nullptr);
    // No list is passed here, so the class is registered without a place among the placeables.
    EdClassInfo* c = SceneNode::RegisterClass(nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "SceneNode");
    EXPECT_STREQ(c->categoryPath, "Level Editor");
    EXPECT_EQ(c->classInterface, &g_sceneNodeHelper);
    EXPECT_EQ(g_sceneNodeHelper.classInfo, c);
    EXPECT_EQ(g_sceneNodeHelper.listPosition, -1);  // no list given
    SceneObjectsTest_expectProps(
        c, {{"Placeable", "Placeable", 0, SceneObjectsTest_plain},
            {"ObjectName", "String", 0x40000000u, SceneObjectsTest_is<SceneNodeEdStringRef>}});
    // The one component has the node class itself as its type, which is how the class describes a
    // tree of any depth.
    const EdComponentNode* children = c->components.Head();
    ASSERT_NE(children, nullptr);
    EXPECT_STREQ(children->name, "SceneNode");
    EXPECT_EQ(children->componentClass, c);
    EXPECT_EQ(children->Next(), nullptr);

    // "ObjectName" is the node's own 128-byte buffer (never read as a pointer,
    // whatever its flags); a longer text is refused.
    SceneNode node;
    void* object = static_cast<PlaceableBase*>(&node);
    EdRef* objectName = c->FindRef("ObjectName", 0);
    EXPECT_EQ(objectName->count, 128);
    // The 10 counts nine characters and the terminator.
    EXPECT_EQ(objectName->SetValue(object, kEdTypeString, "Lift#Cage", 10), 1);
    EXPECT_STREQ(node.objectName, "Lift#Cage");
    // 128 characters need 129 bytes with the terminator, one more than the buffer holds. The text
    // is refused whole, not cut, and the old name stays.
    const std::string longName(128, 'x');
    EXPECT_EQ(objectName->SetValue(object, kEdTypeString, longName.c_str(), 129), 0);
    EXPECT_STREQ(node.objectName, "Lift#Cage");
    char text[128] = {};
    EXPECT_EQ(objectName->GetValue(object, kEdTypeString, text, sizeof text), 10);
    EXPECT_STREQ(text, "Lift#Cage");
}

// Notes the objects announced as created: object, class record, flags.
struct SceneObjectsTest_Created : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        if (eventId == kFrameworkEventObjectCreated) {
            // The cast down is valid only for this event, whose data is an ObjectCreatedEvent; the
            // id must be tested before it.
            const auto* record = static_cast<ObjectCreatedEvent*>(data);
            objects.push_back(record->object);
            classes.push_back(record->classInfo);
            flags.push_back(record->flags);
        }
        return 1;
    }
    std::vector<void*> objects;
    std::vector<EdClassInfo*> classes;
    std::vector<uint32_t> flags;
};

TEST_F(SceneObjectsTest, LinksMakeTheirNodesWithFlags36AndAnnounceThem) {
    ASSERT_NE(Placeable::RegisterClass(), nullptr);
    EdClassInfo* nodeClass = SceneNode::RegisterClass(nullptr);
    ASSERT_NE(nodeClass, nullptr);
    GameFramework framework;
    SceneObjectsTest_Created created;
    framework.AddEventListener(&created);
    ThingManager owner("owner", 3);
    SceneNodeManager nodes(&owner);
    owner.sceneNodeManager = &nodes;
    // The class's interface finds the manager through the load slot's owner, so slot 4 has to lead
    // to this manager.
    g_levelEditor.scenes[4].owner = &owner;

    struct Case {
        const char* what;
        uint8_t loadSlot;
    };
    // Through the node class's interface (the slot's owner has this
    // manager), and by this manager itself (no such slot).
    for (const Case& k : {Case{"through the class", 4}, Case{"by the manager", 255}}) {
        SCOPED_TRACE(k.what);
        // The listener stays attached through both rounds, so its lists are emptied to count each
        // round alone.
        created.objects.clear();
        created.classes.clear();
        created.flags.clear();
        g_levelEditor.loadSlot = k.loadSlot;
        Carried parent, child;
        const SceneNodeTarget p{nullptr, &parent, 0}, c{nullptr, &child, 0};
        ASSERT_TRUE(nodes.Link(p, c));
        SceneNode* parentNode = SceneObjectsTest_node(&parent);
        SceneNode* childNode = SceneObjectsTest_node(&child);
        ASSERT_NE(parentNode, nullptr);
        ASSERT_NE(childNode, nullptr);
        EXPECT_EQ(parentNode->parent, nodes.rootNode);
        EXPECT_EQ(childNode->parent, parentNode);
        // The parent's node is announced first, as it must exist before the child's can be put
        // under it.
        EXPECT_EQ(created.objects, (std::vector<void*>{static_cast<PlaceableBase*>(parentNode),
                                                       static_cast<PlaceableBase*>(childNode)}));
        EXPECT_EQ(created.classes, (std::vector<EdClassInfo*>{nodeClass, nodeClass}));
        EXPECT_EQ(created.flags, (std::vector<uint32_t>{36u, 36u}));
        // A second link of the same pair makes nothing new.
        ASSERT_TRUE(nodes.Link(p, c));
        EXPECT_EQ(created.objects.size(), 2u);
        // Takes the child's node along and unbinds both targets before these locals go out of
        // scope, and leaves the tree empty for the next round.
        nodes.DeleteObject(static_cast<PlaceableBase*>(parentNode), 0, nullptr, nullptr);
        EXPECT_EQ(nodes.CountObjects(nullptr), 0);
    }
    // The listener is a local known to the framework, so it is taken off before it is destroyed;
    // slot 4 is emptied for the same reason, as it points at the local owner.
    framework.RemoveEventListener(&created);
    g_levelEditor.scenes[4] = SceneSlot{};
    owner.sceneNodeManager = nullptr;
}

}  // namespace
