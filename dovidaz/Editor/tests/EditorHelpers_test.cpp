/*
 * Checks the editor's object helpers through the interface the editor uses: counting, stepping
 * from one object to the next, creating, deleting, writing keys and enabling. Objects travel as
 * untyped pointers, so a helper has to find an object's scene from the slot stored in it and from
 * the global level editor's scene table. Recording subclasses take the place of the physics
 * manager, shape, controller and water object, and the tests read back what those noted. The last
 * tests read a level's layer files from a fixture folder into a caller's buffer whose cursor moves
 * on from call to call.
 */
#include "dovidaz/Editor/EditorHelpers.h"

#include "davade/qofile/qofiledevice.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entity.h"

#include <string>
#include <vector>
#include "tools/testsupport/qo_test_paths.h"

namespace {

using EditorHelpersTest = RegistryTest;

// A physics manager that records what it is asked to create and delete.
struct RecordingPholm : PholmManager {
    RecordingPholm() : PholmManager(kLevelMode) {}
    // Hands back the address of one member whatever is asked for, so a caller must not free the
    // result. The arguments are read without a null check.
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs* args) override {
        created.push_back(args->sceneSlot);
        return &made;
    }
    void DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) override {
        deleted.push_back(object);
        // Sampled here because the byte is back to 0 by the time the test regains control; a check
        // after the call could not show that it was ever set.
        deletingSeen.push_back(g_levelEditor.deletingObject);
    }
    std::vector<int32_t> created;
    std::vector<void*> deleted;
    std::vector<int> deletingSeen;  // the level editor's byte during each deletion
    RigidObject made;
};

// The framework's scene and the scenes of level-editor slots 2 and 5, each a
// thing manager with a physics manager, listed in that order.
struct Scenes {
    Scenes() {
        meta.globalManager = &framework;
        framework.pholmManager = &frameworkPholm;
        a.pholmManager = &pholmA;
        b.pholmManager = &pholmB;
        // An object carries a slot number and no pointer to its manager, so these two owners are
        // what leads from slot 2 to scene A and from slot 5 to scene B.
        g_levelEditor.scenes[2].owner = &a;
        g_levelEditor.scenes[5].owner = &b;
        // The order of adding sets the order of the walk: framework first, then A, then B.
        for (ThingManager* scene : {&framework, &a, &b})
            g_levelEditor.AddSceneRecord(scene);
    }
    // The objects belong to the test, not to the managers' lists.
    ~Scenes() {
        // Members are destroyed in reverse order of declaration, so meta outlives framework and
        // would be left pointing at a dead manager.
        meta.globalManager = nullptr;
        for (RecordingPholm* pholm : {&frameworkPholm, &pholmA, &pholmB})
            for (CSListHeader<SceneObject>* list :
                 {&pholm->rigidObjects, &pholm->waterObjects, &pholm->controllerObjects})
                list->UnlinkAll();
    }
    // Makes an object, gives it its slot and links it into the list passed in. Slot and list are
    // independent, so the caller must pass a pair that belongs to the same scene. The vector owns
    // the object; the returned pointer is valid as long as the fixture.
    template <class T>
    T* Placed(CSListHeader<SceneObject>& list, int32_t slot, const char* entityName = nullptr) {
        objects.push_back(std::make_unique<T>());
        T* o = static_cast<T*>(objects.back().get());
        o->SetSceneIndex(slot);
        o->entityName = entityName;
        list.InsertAfter(o, nullptr);
        return o;
    }

    // Declaration order matters: the objects come last and are destroyed first, while the managers
    // whose lists held them still exist. The destructor body has emptied those lists by then.
    ThingMetaManager meta;
    ThingManager framework{"Global", 1};
    ThingManager a{"A", 2};
    ThingManager b{"B", 3};
    RecordingPholm frameworkPholm, pholmA, pholmB;
    std::vector<std::unique_ptr<SceneObject>> objects;
};

// Converts to the base before the type is lost. Helpers exchange addresses of the PlaceableBase
// part, which may differ from the address of the whole object, so passing a derived pointer
// straight as void* could give the wrong address.
void* P(PlaceableBase* p) { return p; }

TEST_F(EditorHelpersTest, PlacedKindsAreWalkedOverEveryLoadedScene) {
    Scenes s;
    RigidObject* r1 = s.Placed<RigidObject>(s.pholmA.rigidObjects, 2);
    RigidObject* r2 = s.Placed<RigidObject>(s.pholmA.rigidObjects, 2);
    WaterObject* w = s.Placed<WaterObject>(s.pholmB.waterObjects, 5);
    RigidObject* r3 = s.Placed<RigidObject>(s.pholmB.rigidObjects, 5);
    // Slot -1 marks an object of the framework's scene. It is placed last but expected first in
    // the walk, which shows that scene order counts and not order of creation.
    RigidObject* r0 = s.Placed<RigidObject>(s.frameworkPholm.rigidObjects, -1);

    RigidObjectHelper rigid;
    // r0, r1, r2 and r3; the water object is left out.
    EXPECT_EQ(rigid.CountObjects(nullptr), 4);
    std::vector<void*> walked;
    // Null both starts the walk and ends it.
    for (void* o = rigid.NextObject(nullptr, nullptr); o; o = rigid.NextObject(o, nullptr))
        walked.push_back(o);
    EXPECT_EQ(walked, (std::vector<void*>{P(r0), P(r1), P(r2), P(r3)}));

    // The helper of every physics object walks the manager's three lists.
    EdPlaceableHelper physics(kEdPlaceableKindPhysics);
    EXPECT_EQ(physics.CountObjects(nullptr), 5);
    // Scene B: rigid r3 first, then water w.
    EXPECT_EQ(physics.NextObject(P(r1), nullptr), P(r2));
    // r2 is the last rigid object of A, and A's water and controller lists are empty, so this step
    // has to cross into scene B.
    EXPECT_EQ(physics.NextObject(P(r2), nullptr), P(r3));
    EXPECT_EQ(physics.NextObject(P(r3), nullptr), P(w));
    EXPECT_EQ(physics.NextObject(P(w), nullptr), nullptr);

    // An object of a slot beyond 119 has no scene.
    r1->SetSceneIndex(120);
    // r1 is still linked in front of r2 in A's list. The result is null all the same, because the
    // scene is looked up by slot before the list is followed.
    EXPECT_EQ(rigid.NextObject(P(r1), nullptr), nullptr);
    g_levelEditor.deletingObject = 0;
    // The result is 0 here and also for the deletion of r3 that does go through, so the return
    // value tells nothing; the manager's record does.
    EXPECT_EQ(rigid.DeleteObject(P(r1), 0, nullptr, nullptr), 0);
    EXPECT_TRUE(s.pholmA.deleted.empty());
    EXPECT_EQ(g_levelEditor.deletingObject, 0);
    EXPECT_EQ(rigid.DeleteObject(P(r3), 0, nullptr, nullptr), 0);
    EXPECT_EQ(s.pholmB.deleted, std::vector<void*>{P(r3)});
    EXPECT_EQ(s.pholmB.deletingSeen, std::vector<int>{1});  // set during the deletion
    EXPECT_EQ(g_levelEditor.deletingObject, 0);             // and cleared after it

    // Rigid objects are created by their class interface, not the manager:
    // without a creation record nothing is made in any slot.
    ObjectCreateArgs args{0, 5};
    // Covers scene B, the framework, a slot given no owner here, one past the last slot, and a
    // negative number other than -1.
    for (int32_t slot : {5, -1, 7, 120, -2}) {
        args.sceneSlot = slot;
        EXPECT_EQ(rigid.CreateObject(nullptr, 0, 0, nullptr, &args), nullptr) << slot;
    }
    EXPECT_EQ(rigid.CreateObject(nullptr, 0, 0, nullptr, nullptr), nullptr);
    // Slot 5 does have a manager, so an empty list proves that it was bypassed and not just
    // unreachable.
    EXPECT_TRUE(s.pholmB.created.empty());
}

// A shape that counts its debug draws, a controller that counts enables and a
// water object that records its renders.
struct CountingGeom : Geom {
    CountingGeom() : Geom(0) {}
    void DebugDraw() override { ++draws; }
    Geom* Clone() const override { return nullptr; }
    void GetBounds(PholmVec*, PholmVec*) const override {}
    Geom* GetChild(int) override { return nullptr; }
    void ListChildrenInBox(const PholmVec&, const PholmVec&, PholmIndexList*, uint16_t) override {}
    int draws = 0;
};
struct CountingController : Controller {
    void DebugText() override { ++enabled; }
    const char* GetName() const override { return nullptr; }
    int enabled = 0;
};
struct ShownWater : WaterObject {
    int32_t IsVisible() override { return visible; }
    // Row 3 of a matrix holds the position, so this notes the height drawn at. The -1 for a null
    // matrix keeps that case apart from a real matrix at height 0.
    void Render(const VuMtx* m) override { renders.push_back(m ? m->m[3][1] : -1.0f); }
    int32_t visible = 1;
    std::vector<float> renders;
};

TEST_F(EditorHelpersTest, PhysicsObjectKeysAndEnabling) {
    RigidObject rigid;
    rigid.entityName = "Crate";
    uint8_t key[64];
    // The filler makes untouched bytes visible: byte 52 must still be 0x77 after a key of 52
    // bytes.
    std::memset(key, 0x77, sizeof key);
    RigidObjectHelper rigidHelper;
    // The 52 bytes are a 16-byte head starting cd ab, a 32-byte name field at 16 to 47, and four
    // zero bytes at 48 to 51.
    ASSERT_EQ(rigidHelper.WriteObjectKey(P(&rigid), key, sizeof key), 52);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 16),
              std::string("\xcd\xab", 2) + std::string(14, '\0'));
    EXPECT_STREQ(reinterpret_cast<char*>(key + 16), "Crate");
    EXPECT_EQ(key[47], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key + 48), 4), std::string(4, '\0'));
    EXPECT_EQ(key[52], 0x77);
    const std::string longName(40, 'L');
    rigid.entityName = longName.c_str();
    rigidHelper.WriteObjectKey(P(&rigid), key, sizeof key);
    // The name field has 32 bytes, so 40 letters are cut to 31 and the terminator keeps the last
    // byte.
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(key + 16)), 31u);
    EXPECT_EQ(rigidHelper.WriteObjectKey(P(&rigid), key, 51), 0);  // no room
    rigid.entityName = nullptr;
    EXPECT_EQ(rigidHelper.WriteObjectKey(P(&rigid), key, sizeof key), 0);

    WaterObject water;
    water.entityName = "Pool";
    WaterObjectHelper waterHelper;
    std::memset(key, 0x77, sizeof key);
    // Water keys have a shorter head: 8 zero bytes, then the 32-byte name, 40 in all. The
    // controller key further down is the name field alone, 32 bytes.
    ASSERT_EQ(waterHelper.WriteObjectKey(P(&water), key, sizeof key), 40);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 8), std::string(8, '\0'));
    EXPECT_STREQ(reinterpret_cast<char*>(key + 8), "Pool");
    ControllerObject lift;
    lift.sceneFlags |= SceneObject::kStandAlone;  // named by itself, not by a special
    ControllerObjectHelper controllerHelper;
    EXPECT_EQ(controllerHelper.WriteObjectKey(P(&lift), key, sizeof key), 0);
    lift.SetName("Lift");
    ASSERT_EQ(controllerHelper.WriteObjectKey(P(&lift), key, sizeof key), 32);
    EXPECT_STREQ(reinterpret_cast<char*>(key), "Lift");

    Entity entity;
    CountingGeom shape;
    entity.geom = &shape;
    rigid.entity = &entity;
    rigidHelper.SetObjectEnabled(P(&rigid), 0);
    rigidHelper.SetObjectEnabled(P(&rigid), 1);
    // Nothing but the value passed differs between the two calls, so one draw in total means that
    // value decides whether the shape is drawn.
    EXPECT_EQ(shape.draws, 1);
    entity.geom = nullptr;   // the entity would delete its shape
    rigid.entity = nullptr;  // and the object its entity

    ShownWater shown;
    waterHelper.SetObjectEnabled(P(&shown), 0);
    shown.visible = 0;
    waterHelper.SetObjectEnabled(P(&shown), 1);
    g_levelEditor.editMode = 1;
    waterHelper.SetObjectEnabled(P(&shown), 1);
    // Three calls give two renders, both with a real matrix at height 0. As with the controller
    // below, being hidden stops the effect unless the editor is editing.
    EXPECT_EQ(shown.renders, (std::vector<float>{0.0f, 0.0f}));

    CountingController controller;
    lift.controller = &controller;
    // Hidden from the start, while editMode is still 1 from the water checks. Of the three calls
    // that follow, the first counts because of editing and the third because the object is visible
    // again, which makes 2.
    lift.visibleWord = 0;
    controllerHelper.SetObjectEnabled(P(&lift), 1);  // the editor is editing
    g_levelEditor.editMode = 0;
    controllerHelper.SetObjectEnabled(P(&lift), 1);  // hidden: not applied
    lift.visibleWord = 1;
    controllerHelper.SetObjectEnabled(P(&lift), 1);
    EXPECT_EQ(controller.enabled, 2);
    lift.controller = nullptr;  // the object would destroy its controller
}

TEST_F(EditorHelpersTest, KnotsAndSceneNodes) {
    SplineObject spline;
    KnotHelper knots;
    EXPECT_EQ(knots.CountObjects(nullptr), 0);
    float key[16];
    // Distinct values 1 to 16, so a word copied to the wrong place would show up.
    for (int i = 0; i < 16; ++i)
        key[i] = float(i + 1);
    void* first = knots.CreateObject(key, 0, 0, P(&spline), nullptr);
    void* second = knots.CreateObject(nullptr, 0, 0, P(&spline), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(knots.CountObjects(P(&spline)), 2);
    EXPECT_EQ(knots.NextObject(nullptr, P(&spline)), first);
    EXPECT_EQ(knots.NextObject(first, P(&spline)), second);
    // A knot's kind is no fixed number but the address of the spline that holds it.
    EXPECT_EQ(knots.GetObjectKind(first), reinterpret_cast<intptr_t>(P(&spline)));
    auto* knot = static_cast<SplineKnot*>(static_cast<PlaceableBase*>(first));
    EXPECT_STREQ(knot->GetName(), "KNOT");
    EXPECT_EQ(knot->GetSceneIndex(), -1);
    float out[16];
    std::fill(out, out + 16, -5.0f);
    // The reported size is 64 bytes, 16 floats, although 13 words are written. Room is checked
    // against the full size, so 60 bytes are refused even though 52 would hold the written part.
    ASSERT_EQ(knots.WriteObjectKey(first, out, sizeof out), 64);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(out[i], key[i]) << i;
    EXPECT_EQ(out[13], -5.0f);  // the last three words stay
    EXPECT_EQ(knots.WriteObjectKey(first, out, 60), 0);
    // No spline is passed, yet the spline's count drops to 1: the knot is taken out of the spline
    // that holds it.
    EXPECT_EQ(knots.DeleteObject(first, 0, nullptr, nullptr), 1);
    EXPECT_EQ(knots.CountObjects(P(&spline)), 1);
    knots.DeleteObject(second, 0, nullptr, nullptr);

    Scenes s;
    SceneNodeManager nodes(&s.a);
    s.a.sceneNodeManager = &nodes;
    SceneNode root, child, grandchild;
    nodes.rootNode = &root;
    root.AddChild(&child);
    child.AddChild(&grandchild);
    SceneNodeHelper helper;
    EXPECT_EQ(helper.GetObjectKind(P(&child)), reinterpret_cast<intptr_t>(P(&root)));
    // Slot 2 is scene A, whose root node is this root. Once that scene is current, a direct child
    // of the root reports kind 0, as a top-level object, in place of the root's address.
    g_levelEditor.currentSceneSlot = 2;
    EXPECT_EQ(helper.GetObjectKind(P(&child)), 0);
    EXPECT_EQ(helper.GetObjectKind(P(&grandchild)), reinterpret_cast<intptr_t>(P(&child)));
    EXPECT_EQ(helper.GetObjectKind(P(&root)), 0);
    // A null parent means the scene's root, and just direct children count: child is found,
    // grandchild is not.
    EXPECT_EQ(nodes.CountObjects(nullptr), 1);
    EXPECT_EQ(nodes.CountObjects(P(&child)), 1);
    EXPECT_EQ(nodes.NextObject(nullptr, P(&child)), P(&grandchild));
    EXPECT_EQ(nodes.NextObject(P(&grandchild), P(&child)), nullptr);
    // The nodes are locals, so the lists are emptied before the nodes go out of scope and leave
    // dead links behind.
    root.children.UnlinkAll();
    child.children.UnlinkAll();
}

struct HeardSplines : SplineHelper {
    void OnObjectCreated(void* object, EdClassInfo*, void*, void*, int32_t kind, int32_t,
                         uint32_t flags) override {
        heard.push_back({object, kind, flags});
    }
    struct Heard {
        void* object;
        int32_t kind;
        uint32_t flags;
    };
    std::vector<Heard> heard;
};

TEST_F(EditorHelpersTest, SplinesHolderEmissionAndParticleTypes) {
    HeardSplines splines;
    EXPECT_EQ(splines.eventMask, 0x8000u);
    ObjectCreateArgs args{0, 4};
    void* path = splines.CreateObject(nullptr, 0, 0, nullptr, &args);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(static_cast<PlaceableBase*>(path)->GetSceneIndex(), 4);
    EXPECT_EQ(splines.CountObjects(nullptr), 1);
    ObjectCreatedEvent record = {};
    record.object = path;
    record.kind = 3;
    record.flags = 6;
    EXPECT_EQ(splines.OnEvent(kFrameworkEventObjectCreated, &record), 1);
    // Deletion is accepted with the same result 1 but does not reach OnObjectCreated, so one entry
    // is heard and not two.
    EXPECT_EQ(splines.OnEvent(kFrameworkEventObjectDeleted, &record), 1);
    ASSERT_EQ(splines.heard.size(), 1u);
    EXPECT_EQ(splines.heard[0].object, path);
    EXPECT_EQ(splines.heard[0].kind, 3);
    EXPECT_EQ(splines.heard[0].flags, 6u);
    splines.DeleteObject(path, 0, nullptr, nullptr);
    EXPECT_EQ(splines.CountObjects(nullptr), 0);

    // The parts holders emit flying parts of their part definition (here
    // one that draws nothing and leaves straight up at 2 units a second).
    PartDefsResetForTests();
    PartDef& def = PartDefTable[2];
    std::strcpy(def.name, "Chip");
    def.instances[0] = kPartInstanceNull;
    def.launchSpeed = 2.0f;
    def.radius = 0.1f;
    PartsHelper parts;
    // Just the first holder should emit. The second is switched off by state 0, and the third is
    // on but has type -1, which names no part definition.
    const struct { int32_t state, type; } holders[] = {{1, 2}, {0, 3}, {1, -1}};
    std::vector<PlaceableHolder*> made;
    for (const auto& h : holders) {
        auto* holder = static_cast<PlaceableHolder*>(
            static_cast<PlaceableBase*>(parts.CreateObject(nullptr, 0, 0, nullptr, nullptr)));
        holder->state = h.state;
        // Differs from the starting states 0 and 1, so the reset at the end can be seen to copy it
        // into state.
        holder->stateAtInit = 7;
        holder->typeIndex = h.type;
        holder->rate = 5;
        holder->SetPosition(1, 2, 3);
        made.push_back(holder);
    }
    // At 5 a second a third part would be due at 0.6 s, past this half second, so two parts also
    // show that the other holders added none.
    parts.Update(0.5f);
    // 5 a second over half a second of the part clock: at 0.2 s and 0.4 s.
    ASSERT_EQ(Parts_CountLive(), 2);
    const FlyingPart& emitted = FlyingParts_Pool[0];
    EXPECT_EQ(emitted.matrix.m[3][1], 2.0f);
    EXPECT_EQ(emitted.matrix.m[3][2], 3.0f);
    // Launched along the holder's up axis turned a quarter about x.
    VuMtx turned = made[0]->matrix;
    QoMtxPreRotateX(&turned, 0x4000);
    EXPECT_FLOAT_EQ(emitted.velocity.x, 2.0f * turned.m[1][0]);
    EXPECT_FLOAT_EQ(emitted.velocity.y, 2.0f * turned.m[1][1]);
    EXPECT_FLOAT_EQ(emitted.velocity.z, 2.0f * turned.m[1][2]);
    // Guards the three checks above: if the turn had left the copy unchanged, they would also pass
    // for a part launched along the unturned axis.
    EXPECT_NE(std::memcmp(&turned, &made[0]->matrix, sizeof turned), 0);
    PartDefsResetForTests();
    made[1]->ResetToDefault();
    EXPECT_EQ(made[1]->state, 7);

    int typeA = 0, typeB = 0, typeZero = 0;
    // Plain ints are enough because the helper's results are compared as addresses. Entry 0 is
    // filled on purpose: of five entries two are null and index 0 does not count, which leaves
    // entries 2 and 4.
    ParticleType* entries[] = {reinterpret_cast<ParticleType*>(&typeZero), nullptr,
                               reinterpret_cast<ParticleType*>(&typeA), nullptr,
                               reinterpret_cast<ParticleType*>(&typeB)};
    g_particleTypeTable = ParticleTypeTable{entries, 5};
    PtlTypeHelper types;
    EXPECT_EQ(types.CountObjects(nullptr), 2);
    EXPECT_EQ(types.NextObject(nullptr, nullptr), entries[2]);
    EXPECT_EQ(types.NextObject(entries[2], nullptr), entries[4]);
    EXPECT_EQ(types.NextObject(entries[4], nullptr), nullptr);
    EXPECT_EQ(types.NextObject(entries[0], nullptr), nullptr);  // never a type
}

TEST_F(EditorHelpersTest, StaticHelpersAreConstantInitialised) {
    EXPECT_EQ(g_rigidObjectHelper.kind, kEdPlaceableKindPhysics);
    EXPECT_EQ(g_splineHelper.eventMask, 0x8000u);
    // Changes the helpers first, so that the values expected after StaticInit_EditorHelpers can
    // come from nothing but that call.
    registry().RegisterClass("Rigid", &g_rigidObjectHelper, 0x4000400, nullptr,
                             "Level Editor.Pholm");
    g_rigidObjectHelper.listPosition = 3;
    g_particlesHelper.CreateObject(nullptr, 0, 0, nullptr, nullptr);
    StaticInit_EditorHelpers();
    EXPECT_EQ(g_rigidObjectHelper.classInfo, nullptr);
    EXPECT_EQ(g_rigidObjectHelper.listPosition, -1);
    EXPECT_EQ(g_particlesHelper.CountObjects(nullptr), 0);
}

struct LayerFilesTest : RegistryTest {
    void SetUp() override {
        RegistryTest::SetUp();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        const std::string root = std::string(QO_TEST_FIXTURES) + "/";
        // Strictly less, so the terminator fits too when the path is copied.
        ASSERT_LT(root.size(), sizeof g_qoHostDevice.root);
        std::strcpy(g_qoHostDevice.root, root.c_str());
        // The order fixes the layer numbers the tests expect: ai 1, lighting 2, anim 3, ai_graph
        // 4. Number 0 is the level's own file.
        for (const char* layer : {"ai", "lighting", "anim", "ai_graph"})
            registry().AddLayer(layer);
    }
    // The layer files as {layer, text}.
    static std::vector<std::pair<int32_t, std::string>> Read(const LevelLayerFileList* list) {
        std::vector<std::pair<int32_t, std::string>> out;
        for (int32_t i = 0; i < list->layerCount; ++i) {
            const LevelLayerFile& f = list->files[i];
            // An empty layer keeps its entry, with size 0 and null data; one without the other
            // would be an error.
            EXPECT_EQ(f.size == 0, f.data == nullptr);
            if (f.data) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(f.data) % 16, 0u);
            }
            out.emplace_back(f.layerIndex, std::string(reinterpret_cast<char*>(f.data), f.size));
        }
        return out;
    }
    uint8_t buffer[1024];
    // Starting one byte in keeps the alignment checks on the list and the file data from passing
    // just because the buffer happened to begin on a boundary.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer) + 1;
    uintptr_t end = reinterpret_cast<uintptr_t>(buffer) + sizeof buffer;
};

TEST_F(LayerFilesTest, LayerFilesAreReadLightingFirst) {
    const LevelLayerFileList* list =
        g_levelEditor.ListLayerFiles("LEVELS\\castle.txt", &cursor, end);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->zero, 0);
    EXPECT_STREQ(list->levelPath, "LEVELS\\castle.txt");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list) % 4, 0u);
    using Files = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(Read(list),
              (Files{{2, "light!"}, {1, "ai data"}, {0, "main"}, {3, ""}, {4, "graph"}}));
    EXPECT_GT(cursor, reinterpret_cast<uintptr_t>(list->files[4].data));

    // Both AI layers, 1 and 4, must come back empty but keep their places. The cursor is not
    // rewound, so this list lies behind the first. The path now has lower case, a forward slash
    // and no extension, and still finds the same files.
    g_levelEditor.skipAIData = 1;
    list = g_levelEditor.ListLayerFiles("levels/castle", &cursor, end);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Read(list), (Files{{2, "light!"}, {1, ""}, {0, "main"}, {3, ""}, {4, ""}}));
}

TEST_F(LayerFilesTest, LongPathsAndFullBuffersAreRefused) {
    const std::string longPath = "LEVELS\\" + std::string(125, 'c');
    EXPECT_EQ(g_levelEditor.ListLayerFiles(longPath.c_str(), &cursor, end), nullptr);
    EXPECT_EQ(g_levelEditor.ListLayerFiles("LEVELS\\castle", &cursor, cursor + 16), nullptr);
    // A buffer that holds the list and the lighting file only.
    const uintptr_t start = cursor;
    const LevelLayerFileList* list = g_levelEditor.ListLayerFiles("LEVELS\\castle", &cursor, end);
    ASSERT_NE(list, nullptr);
    // This first run has ample room and serves to measure. Lighting is read first, so it is entry
    // 0, and its 6 bytes "light!" end at the limit used for the second run.
    const uintptr_t lightingEnd = reinterpret_cast<uintptr_t>(list->files[0].data) + 6;
    // Rewinding makes the second run lay out the list and the lighting file at the same addresses,
    // so the measured limit fits exactly.
    cursor = start;
    g_serialiseWarnings.clear();
    list = g_levelEditor.ListLayerFiles("LEVELS\\castle", &cursor, lightingEnd);
    ASSERT_NE(list, nullptr);
    using Files = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(Read(list), (Files{{2, "light!"}, {1, ""}, {0, ""}, {3, ""}, {4, ""}}));
    // Files that do not fit leave the cursor where it was, right at the limit.
    EXPECT_EQ(cursor, lightingEnd);
    // One warning for each file that had content but no room: ai, main and ai_graph. The anim
    // layer is empty even with ample room, so it adds none.
    EXPECT_EQ(g_serialiseWarnings.size(), 3u);
}

}  // namespace
