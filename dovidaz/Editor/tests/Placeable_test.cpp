/*
 * Checks the base object of the level editor: how it stores its name, how it is copied and
 * destroyed, how its properties reach its fields, and how a matrix write carries on to its scene
 * node. Property tests register the class first, then write through the property list and read the
 * object back. Matrix writes also depend on the editor's global load slot, which leads to a scene
 * owner and its node manager. The last test covers the managers a scene owner gives out by index.
 */
#include "dovidaz/Editor/Placeable.h"

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/PlaceableRefs.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"
#include "dovidaz/Support/Misc/ShortString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct PlaceableTest : RegistryTest {};

// Notes what SetMatrixEx is given.
struct PlaceableTestStepped : PlaceableStub {
    PlaceableTestStepped() : PlaceableStub(0) {}
    void SetMatrixEx(const VuMtx* m, float time, int32_t flag) override {
        // The matrix is still applied, so a stepped write moves the object just as a plain one
        // does.
        SetMatrix(m);
        steppedTime = time;
        steppedFlag = flag;
    }
    // The starting values of -1 differ from the 0.5 and 1 passed in the test, so a call that never
    // came is noticed.
    float steppedTime = -1.0f;
    int32_t steppedFlag = -1;
};

VuMtx PlaceableTest_translated(float x, float y, float z) {
    VuMtx m;
    // The translation sits in the fourth row, so x, y and z are read back as m[3][0] to m[3][2].
    m.Set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return m;
}

TEST_F(PlaceableTest, NamesTakeBlocksOfTheSizeRuleAndReuseThemWhenTheyFit) {
    // Length 6 gives 7, rounded down to 4, plus 4: 8 bytes, which exactly hold a size byte, six
    // characters and a terminator. Length 7 gives 8 plus 4, so 12. At the 250 cut the block is
    // 252, which still fits in the size byte.
    struct Case {
        size_t length;
        int32_t blockSize;
    };
    // ((n + 1) rounded down to 4) + 4, never below 8; texts cut at 250.
    const Case cases[] = {{0, 8},   {1, 8},   {6, 8},     {7, 12},
                          {10, 12}, {11, 16}, {250, 252}, {300, 252}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'n');
        PlaceableStub p(0);
        p.SetName(text.c_str());
        ASSERT_NE(p.name, nullptr);
        // The first byte of the block is its size. It is read as unsigned because 252 would come
        // out negative where char is signed.
        EXPECT_EQ(uint8_t(p.name[0]), c.blockSize);
        EXPECT_EQ(std::strlen(p.GetName()), c.length < 250 ? c.length : 250u);
    }

    PlaceableStub p(0);
    // Nine characters take a 12-byte block, so "Lamp", which needs 8, fits in it, while the
    // 26-character name further down needs 28.
    p.SetName("Lantern01");
    char* block = p.name;
    p.SetName("Lamp");  // fits: the same block
    EXPECT_EQ(p.name, block);
    EXPECT_STREQ(p.GetName(), "Lamp");
    // Source and destination overlap here, so the setter must neither release the block before
    // reading it nor use a copy that breaks on overlap.
    p.SetName(p.GetName() + 1);  // a text inside its own block
    EXPECT_STREQ(p.GetName(), "amp");
    p.SetName("A much longer lantern name");  // a new block
    EXPECT_STREQ(p.GetName(), "A much longer lantern name");
    // A null name gives up the block, unlike an empty text, which still takes 8 bytes. Readers
    // then get a fallback text, not a null pointer.
    p.SetName(nullptr);
    EXPECT_EQ(p.name, nullptr);
    EXPECT_STREQ(p.GetName(), "No_Name");

    // A one-character name freed beside a neighbour leaves the neighbour
    // whole when the freed block is handed out again.
    PlaceableStub a(0), neighbour(0), later(0);
    a.SetName("A");
    neighbour.SetName("Neighbour");
    a.SetName(nullptr);
    later.SetName("Seven..");
    EXPECT_STREQ(neighbour.GetName(), "Neighbour");
    EXPECT_STREQ(later.GetName(), "Seven..");
}

TEST_F(PlaceableTest, ConstructionCopiesAndDestruction) {
    ObjectCreateArgs framework{1, -1};
    Placeable own(&framework, 3);
    EXPECT_EQ(own.GetSceneIndex(), -1);  // not 255
    EXPECT_EQ(own.classNumber, 3);
    EXPECT_EQ(own.layer, 0);
    EXPECT_EQ(own.platformMask, 0);

    ObjectCreateArgs slot{1, 12};
    Placeable source(&slot, 5);
    source.SetFlags(7);
    EXPECT_EQ(source.GetFlags(), 7u);
    EXPECT_EQ(source.layer, 7);
    source.platformMask = 0x81;
    source.attributes = kPlaceableAttrSceneMade;
    source.extra = 42;
    source.SetName("Crate");
    source.SetParams("mass=2");
    // The node is just a nonzero number here, enough to show that the copy does not take it over.
    source.SetNode(0x1234);
    ObjectCreateArgs other{1, 4};
    // The slot comes from the new arguments, not from the source, and layer and node start again
    // at 0. Name and params are duplicated because each object gives up its own blocks when
    // destroyed.
    Placeable copy(source, &other);
    EXPECT_EQ(copy.GetSceneIndex(), 4);
    EXPECT_EQ(copy.classNumber, 5);
    EXPECT_EQ(copy.platformMask, 0x81);
    EXPECT_EQ(copy.attributes, 0x12000000u);
    EXPECT_EQ(copy.extra, 42);
    EXPECT_EQ(copy.layer, 0);
    EXPECT_EQ(copy.GetNode(), 0);
    EXPECT_STREQ(copy.GetName(), "Crate");
    EXPECT_NE(copy.name, source.name);  // blocks of its own
    EXPECT_STREQ(copy.GetParams(), "mass=2");
    EXPECT_NE(copy.params, source.params);

    // Destroy(1) gives the named object's block back to the pool too: the
    // next object of its size gets it again.
    Placeable* made = new PlaceableStub(0);
    made->SetName("Temporary name");
    made->SetParams("p");
    made->Destroy(1);
    Placeable* again = new PlaceableStub(0);
    // This relies on no other allocation of that size happening in between; the old pointer is
    // compared only as an address.
    EXPECT_EQ(again, made);
    // Destroy(0) only runs the destructor (the name goes); the block stays
    // the caller's.
    again->SetName("Temporary name");
    again->Destroy(0);
    // A plain delete would run the destructor a second time, so only the memory is returned, with
    // the size of the class it was created as.
    Placeable::operator delete(again, sizeof(PlaceableStub));
}

TEST_F(PlaceableTest, ThePlaceableClassDescribesSixProperties) {
    EdClassInfo* c = Placeable::RegisterClass();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "Placeable");
    EXPECT_STREQ(c->categoryPath, "Level Editor.Placeable");
    EXPECT_EQ(c->flags, 0x60000000u);
    EXPECT_EQ(c->classInterface, nullptr);

    struct Expected {
        const char* name;
        const char* type;
        uint32_t flags;
    };
    const Expected expected[] = {
        {"Attributes", "Int", 1},         {"Name", "String", 2},     {"Params", "String", 0},
        {"LEDFile", "Char", 0x11000100u}, {"Platform", "Char", 512}, {"Mtx", "Mtx", 56},
    };
    const EdRef* ref = c->properties.Head();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(ref, nullptr);
        EXPECT_STREQ(ref->name, e.name);
        // The type index is looked up by name, as it is a position in the registry and not a fixed
        // number.
        EXPECT_EQ(ref->typeIndex, registry().FindTypeIndex(e.type));
        EXPECT_EQ(ref->flags & ~kEdRefClassTyped, e.flags);
        ref = ref->Next();
    }
    // Reaching the end of the list here proves there is no seventh property.
    EXPECT_EQ(ref, nullptr);

    // Objects of the class are stubs; the field properties reach the fields.
    ASSERT_NE(c->classFactory, nullptr);
    ObjectCreateArgs args{1, 9};
    void* object = c->classFactory->Create(reinterpret_cast<intptr_t>(&args));
    ASSERT_NE(object, nullptr);
    // The factory hands out an untyped address of the PlaceableBase part, so the cast goes through
    // that class first.
    auto* stub = static_cast<PlaceableStub*>(static_cast<PlaceableBase*>(object));
    EXPECT_EQ(stub->GetSceneIndex(), 9);
    int32_t word = 0x2000001;
    c->FindRef("Attributes", 0)->SetValue(object, kEdTypeInt, &word, 4);
    EXPECT_EQ(stub->attributes, 0x2000001u);
    uint8_t byte = 0x3;
    c->FindRef("Platform", 0)->SetValue(object, kEdTypeChar, &byte, 1);
    EXPECT_EQ(stub->platformMask, 3);
    // The buffer still holds 3 from the previous write, so the 9 can only come from the object's
    // scene slot.
    c->FindRef("LEDFile", 0)->GetValue(object, kEdTypeChar, &byte, 1);
    EXPECT_EQ(byte, 9);
    c->FindRef("Name", 0)->SetValue(object, kEdTypeString, "Barrel", 7);
    EXPECT_STREQ(stub->GetName(), "Barrel");
    // The object came from the factory, so it goes back through the factory.
    c->classFactory->Destroy(object);
}

TEST_F(PlaceableTest, MatrixWritesStepInModeThreeAndReplaceTheNodeAgainstItsParent) {
    EdClassInfo* c = Placeable::RegisterClass();
    ASSERT_NE(c, nullptr);
    auto* mtx = static_cast<EdRefPlaceable*>(c->FindRef("Mtx", 0));

    PlaceableTestStepped moved;
    void* object = static_cast<PlaceableBase*>(&moved);
    VuMtx m = PlaceableTest_translated(1, 2, 3);
    // A successful write returns the bytes taken: 16 floats of 4 bytes make 64.
    EXPECT_EQ(
        mtx->SetValueWithMode(object, kEdTypeMtx, &m, 64, EdRefPlaceable::kModeStepped, 0.5f, 1),
        64);
    EXPECT_EQ(moved.steppedTime, 0.5f);
    EXPECT_EQ(moved.steppedFlag, 1);
    // Back to the marker value, so that the next write shows whether SetMatrixEx was called again.
    moved.steppedFlag = -1;
    mtx->SetValueWithMode(object, kEdTypeMtx, &m, 64, 2, 0.5f, 1);
    EXPECT_EQ(moved.steppedFlag, -1);  // other modes set the matrix plainly
    EXPECT_EQ(moved.matrix.m[3][1], 2.0f);

    // An object on a node: the node's local matrix is derived again from its
    // parent when the slot being loaded has an owner with a node manager.
    ThingManager owner("owner", 3);
    SceneNodeManager nodes(&owner);
    owner.sceneNodeManager = &nodes;
    PlaceableStub parentObject(0);
    const VuMtx parentAt = PlaceableTest_translated(10, 0, 0);
    parentObject.SetMatrix(&parentAt);
    SceneNode parent, child;
    parent.target.object = &parentObject;
    parent.AddChild(&child);
    child.target.object = &moved;
    // Object and node refer to each other, the object holding its node as an integer.
    moved.SetNode(reinterpret_cast<intptr_t>(&child));

    g_levelEditor.loadSlot = 255;  // no slot: nothing re-derived
    mtx->SetValue(object, kEdTypeMtx, &m, 64);
    EXPECT_EQ(child.local.m[3][0], 0.0f);
    g_levelEditor.scenes[2].owner = &owner;
    g_levelEditor.loadSlot = 2;
    mtx->SetValue(object, kEdTypeMtx, &m, 64);
    // parent world x inverse(child world): (10, 0, 0) - (1, 2, 3).
    EXPECT_EQ(child.local.m[3][0], 9.0f);
    EXPECT_EQ(child.local.m[3][1], -2.0f);
    EXPECT_EQ(child.local.m[3][2], -3.0f);
    // These links are cut before the locals go out of scope. The nodes and the node manager are
    // destroyed before the object and the owner that point to them, which would otherwise be left
    // with dangling pointers.
    moved.SetNode(0);
    parent.children.UnlinkAll();
    owner.sceneNodeManager = nullptr;
}

TEST_F(PlaceableTest, EachThingManagerListsItsPlaceableManagersByIndex) {
    ThingMetaManager meta;
    ThingManager scene("scene", 4);
    meta.CreateSceneManagers(&scene);
    ASSERT_NE(scene.sceneObjectManager, nullptr);
    ASSERT_NE(scene.sceneNodeManager, nullptr);
    EXPECT_EQ(scene.GetObjectManager(0), scene.sceneObjectManager);
    EXPECT_EQ(scene.GetObjectManager(4), scene.sceneNodeManager);
    // An index without a manager, even a negative one, has to give null.
    for (int32_t none : {-1, 2, 5, 7})
        EXPECT_EQ(scene.GetObjectManager(none), nullptr) << none;
    scene.ClearThings();  // the managers stay in the fixture's pool
}

}  // namespace
