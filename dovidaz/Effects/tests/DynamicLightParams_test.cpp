// The "DeferredLight" class's parameters: their file offsets in the engine
// light, the properties and views the class declares, the computed
// properties' rules and the view of a light's kind.
#include "dovidaz/Effects/DynamicLightParams.h"

#include "davade/qo3d/qolight.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/tests/dynamic_light_scene.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdPropertyRenames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each case pairs an offset with the address and byte count the lookup must give, so a field moved
// or resized in the engine light shows up here. Arrays and vectors count as one field: position at
// 48 is 12 bytes.
TEST(DynamicLightParamOffsets, EachFileOffsetNamesItsFieldOfTheEngineLight) {
    QoDynamicLight l;
    const struct {
        int32_t offset;
        int32_t bytes;
        const void* field;
    } cases[] = {{32, 1, &l.enabled},          {36, 4, &l.lightType},
                 {40, 4, &l.lightingKind},     {48, 12, &l.position},
                 {64, 12, &l.direction},       {80, 12, &l.upAxis},
                 {100, 12, l.diffuse},         {116, 4, &l.intensity},
                 {132, 4, &l.range},           {148, 4, &l.spotAspect},
                 {176, 4, &l.shadowMethod},    {184, 4, &l.shadowRanges[0]},
                 {200, 4, &l.shadowRanges[4]}, {204, 1, &l.dynamicCascades},
                 {232, 4, &l.shadowIntensity}, {256, 1, &l.createdFromGScene},
                 {258, 1, &l.flagBytes[2]},    {259, 1, &l.flagBytes[3]}};
    for (const auto& c : cases) {
        int32_t bytes = 0;
        EXPECT_EQ(DynamicLightParam_Field(&l, c.offset, &bytes), c.field) << c.offset;
        EXPECT_EQ(bytes, c.bytes) << c.offset;
    }
    int32_t bytes = 0;
    // Only the exact start of a field matches: 33 is one past the single byte of enabled, 186
    // falls inside shadowRanges[0] (184 to 187), and 260 is one past the last flag byte.
    for (int32_t none : {0, 33, 186, 204 + 1, 260, -4})
        EXPECT_EQ(DynamicLightParam_Field(&l, none, &bytes), nullptr) << none;
    EXPECT_EQ(DynamicLightParam_Field(nullptr, 36, &bytes), nullptr);
}

// Registers the class and makes one object whose engine light is the fixture's own record, so a
// test sets a property by name and reads the result straight from light.
struct DynamicLightClass : ::testing::Test {
    void SetUp() override {
        tables.assign(kTables, 0);
        // The registry is given this buffer for its tables, so the buffer has to stay allocated
        // until TearDown has reset the registry.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.data());
        ASSERT_TRUE(g_edClassRegistry.Init(&cursor, cursor + kTables, kEdClassCapacity,
                                           kEdTypeCapacity, kEdAliasCapacity, kEdSpareCapacity,
                                           kEdLayerCapacity));
        g_edClassRegistry.RegisterBuiltInTypes();
        scene = std::make_unique<DynamicLightTestScene>(3);
        ASSERT_NE(editor->Register(), nullptr);
        // The editor is a shared instance, so its class pointer is set again for each test; Ref
        // and ViewNames look everything up through it.
        editor->classInfo = g_edClassRegistry.FindClass("DeferredLight");
        // The 3 is the scene slot and must match the one given to the test scene above: a slot
        // without a manager makes no object.
        ObjectCreateArgs args{0, 3};
        object = DynamicLight_Object(
            editor->CreateObject(nullptr, 0, kDynamicLightCreateUnattached, nullptr, &args));
        ASSERT_NE(object, nullptr);
        // The object was created unattached, so it has no light from the engine's pool to give
        // back when this pointer is replaced.
        object->engineLight = &light;
    }
    void TearDown() override {
        scene.reset();
        DynamicLightEditorResetForTests();
        DynamicLightParamsResetForTests();
        EdPropertyRenamesResetForTests();
        EdClassRegistryResetForTests();
        FrameworkMemoryResetForTests();
    }
    EdRef* Ref(const char* name) { return editor->classInfo->FindRef(name, 0); }
    // The property calls take a void pointer, so the conversion to PlaceableBase has to happen
    // first; the address of that base need not be the address of the whole object.
    void* Object() const { return static_cast<PlaceableBase*>(object); }
    // Passes the first size bytes of v, by default only the low one, and returns what SetValue
    // returns, or 0 after a failed expectation if the name is unknown.
    int32_t Set(const char* name, int32_t v, int32_t size = 1) {
        EdRef* ref = Ref(name);
        EXPECT_NE(ref, nullptr) << name;
        return ref ? ref->SetValue(Object(), 0, &v, size) : 0;
    }
    // Lists the items directly under the view's root, in order. An item without a property gives
    // an empty string, an unknown view an empty list.
    std::vector<std::string> ViewNames(const char* view) {
        std::vector<std::string> names;
        EdClassView* v = editor->classInfo->FindView(view);
        if (v)
            for (EdViewItem* i = v->root.items.Head(); i; i = i->Next())
                names.push_back(i->property ? i->property->name : "");
        return names;
    }

    static constexpr uintptr_t kTables = 0x20000;
    std::vector<uint8_t> tables;
    QoDynamicLight light;
    std::unique_ptr<DynamicLightTestScene> scene;
    QoDynamicLightEditor* editor = QoDynamicLightEditor::Instance();
    DynamicLightObject* object = nullptr;
};

TEST_F(DynamicLightClass, TheClassDeclaresItsParametersViewsAndOldNames) {
    // The values with the top bit set come out negative as int32_t and are not byte offsets into
    // the light: Version, for one, is stored in the object.
    const struct {
        const char* name;
        int32_t at;
        uint32_t flags;
    } refs[] = {{"Version", int32_t(0x80000008u), 0},
                {"Type", 36, 0},
                {"Enabled", 32, 0},
                {"Render Stage", int32_t(0x80000004u), 0x10000000u},
                {"Terrain Shadows", 259, 0},
                {"Position", 48, 0x8u},
                {"Shadow Method (Point)", 176, 0},
                {"Shadow Range 4", 200, 0},
                {"createdFromGScene (Hidden)", 256, 0x20000000u}};
    for (const auto& r : refs) {
        EdRef* ref = Ref(r.name);
        ASSERT_NE(ref, nullptr) << r.name;
        EXPECT_EQ(ref->fieldOffset, r.at) << r.name;
        // The mask keeps just the three bits this table is about; other flags may be set without
        // failing the test.
        EXPECT_EQ(ref->flags & 0x30000008u, r.flags) << r.name;
    }
    // An old file's name finds the renamed property.
    EXPECT_EQ(Ref("Cast Shadows From Terrain"), Ref("Terrain Shadows"));
    // Comparing pointers shows that both names lead to the same property, not to two alike.
    EXPECT_EQ(Ref("Cast Shadows From Specials"), Ref("Specials Shadows"));
    const std::vector<std::string> spot = ViewNames("Spot");
    const std::vector<std::string> point = ViewNames("Point");
    const std::vector<std::string> split = ViewNames("Directional - Parallel Split");
    const std::vector<std::string> cascade = ViewNames("Directional - Cascade");
    auto has = [](const std::vector<std::string>& v, const char* n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    EXPECT_TRUE(has(spot, "Spot FOV") && has(spot, "Outer Radius"));
    EXPECT_FALSE(has(point, "Spot FOV"));
    EXPECT_TRUE(has(point, "Shadow Method (Point)"));
    EXPECT_TRUE(has(split, "Shadow Range 4") && !has(split, "Dynamic Cascades"));
    EXPECT_TRUE(has(cascade, "Dynamic Cascades") && !has(cascade, "Shadow Range 4"));
    // This must be an ASSERT, since front() and back() on an empty vector are undefined.
    ASSERT_FALSE(spot.empty());
    EXPECT_EQ(spot.front(), "Placeable");
    EXPECT_EQ(spot.back(), "Show Debug");
}

TEST_F(DynamicLightClass, OldSwitchesSetTheShadingModelAndPassesFollowTheSwitch) {
    // Starts from a value that none of these switches writes, so the first change is visible. The
    // steps build on each other: Cast Shadows 0 keeps the 0 that Cast Light 1 left.
    light.lightingKind = 7;
    Set("Cast Light", 0);
    EXPECT_EQ(light.lightingKind, 2);
    Set("Cast Light", 1);
    EXPECT_EQ(light.lightingKind, 0);
    Set("Cast Shadows", 0);
    EXPECT_EQ(light.lightingKind, 0) << "unchanged";
    Set("Cast Shadows", 1);
    EXPECT_EQ(light.lightingKind, 1);
    Set("Render Stage", 0);
    EXPECT_EQ(light.modeInt, 1);
    // The switch is a global, not part of the light. Before this, writing 0 to Render Stage gave
    // mode 1; with the switch at 0, writing 0 to Forward Pass gives 0.
    DynamicLight_PassSwitch = 0;
    Set("Forward Pass", 0);
    EXPECT_EQ(light.modeInt, 0);
    // Only the byte 0xFE is passed; without sign extension the mode would become 254.
    Set("Render Pass", -2);
    EXPECT_EQ(light.modeInt, -2) << "sign-extended";
    uint8_t b = 9;
    EXPECT_EQ(Ref("Render Stage")->GetValue(Object(), 0, &b, 1), 0) << "no read";
    // Reading one byte gives the low byte of the mode, so -2 comes back as 0xFE.
    EXPECT_EQ(Ref("Render Pass")->GetValue(Object(), 0, &b, 1), 1);
    EXPECT_EQ(b, 0xFE);
    Set("Show Debug", 1);
    EXPECT_EQ(DynamicLight_ShowDebug, 1);
    Set("Version", 3, 4);
    EXPECT_EQ(object->version, 3);
    light.enabled = 1;
    Set("Enabled", 0);
    EXPECT_EQ(light.enabled, 0);
    float far = 14.0f;
    ASSERT_EQ(Ref("Outer Radius")->SetValue(Object(), 0, &far, 4), 4);
    EXPECT_FLOAT_EQ(light.range, 14.0f);
    // Without an engine light the parameters are the object's own copy's.
    object->engineLight = nullptr;
    far = 3.0f;
    ASSERT_EQ(Ref("Outer Radius")->SetValue(Object(), 0, &far, 4), 4);
    EXPECT_FLOAT_EQ(object->params.range, 3.0f);
    // The attached light keeps its 14 while the copy takes 3, so the target is chosen at each
    // access, not once at creation.
    EXPECT_FLOAT_EQ(light.range, 14.0f);
    float read = 0.0f;
    EXPECT_EQ(Ref("Outer Radius")->GetValue(Object(), 0, &read, 4), 4);
    EXPECT_FLOAT_EQ(read, 3.0f);
    // The computed properties follow the same rule and write to the copy too.
    EXPECT_EQ(Set("Cast Light", 1), 1);
    EXPECT_EQ(object->params.lightingKind, 0);
}

// The shadow method matters for type 0, where 0 and 1 pick different views and 2 has none; an
// unknown type such as 5 has none either.
TEST_F(DynamicLightClass, ALightsKindChoosesItsView) {
    const struct {
        int32_t type, method;
        const char* view;
    } cases[] = {{1, 2, "Point"},
                 {2, 0, "Spot"},
                 {0, 0, "Directional - Parallel Split"},
                 {0, 1, "Directional - Cascade"},
                 {0, 2, nullptr},
                 {5, 0, nullptr}};
    for (const auto& c : cases) {
        light.lightType = c.type;
        light.shadowMethod = c.method;
        EdClassView* v = editor->GetObjectView(Object());
        EXPECT_EQ(v, c.view ? editor->classInfo->FindView(c.view) : nullptr)
            << c.type << " " << c.method;
    }
    // Without an engine light there is no view, although the object's own parameters can still be
    // read and set.
    object->engineLight = nullptr;
    EXPECT_EQ(editor->GetObjectView(Object()), nullptr);
}

}  // namespace
