// Post-effect regions: the record's defaults at their file offsets, the
// blend at a point and the blend family, the region objects of a scene's
// manager, and the "PostEffect" class with its computed properties.
#include "dovidaz/Effects/PostEffects.h"

#include "davade/qo3d/qopostfilter.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdPropertyRenames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A region with default settings: enabled, its group switched on, inner radius 4 and outer radius
// 5. It has full weight at any point within 4 of its position, and tests change just the fields
// they are about. The local record starts uninitialised and depends on the defaults to fill it.
PostEffectRecord Region(int32_t type, float x, float y, float z) {
    PostEffectRecord r;
    PostEffect_SetDefaults(&r);
    r.type = type;
    r.position[0] = x;
    r.position[1] = y;
    r.position[2] = z;
    return r;
}

// A manager (no owner) whose first records are the given regions.
struct PostEffectsBlend : ::testing::Test {
    // Fills the manager's records from index 0 and marks them in use directly, without making
    // region objects. Records past the given ones are left as they were, and the list must not be
    // longer than the manager's table.
    void Use(const std::vector<PostEffectRecord>& regions) {
        for (size_t i = 0; i < regions.size(); ++i) {
            manager.records[i] = regions[i];
            manager.inUse[i] = 1;
        }
    }
    PostEffectManager manager{nullptr};
    // Starts as zeros. Tests that blend more than once reuse it, so they also see whether an
    // earlier result is cleared.
    PostEffectRecord out{};
    const float origin[3] = {0.0f, 0.0f, 0.0f};
};

// Reads by byte offset, so a test can pin the record's layout and not just its named fields.
// memcpy avoids reading the record through a pointer of another type.
float FloatAt(const PostEffectRecord& r, int32_t offset) {
    float v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, 4);
    return v;
}

int32_t IntAt(const PostEffectRecord& r, int32_t offset) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, 4);
    return v;
}

TEST(PostEffectRecordDefaults, EveryGroupStartsOnWithItsValuesAtTheirOffsets) {
    QoRingEffectParamBlock = kQoRingEffectDefaults;
    // Changed before the defaults are taken, to tell a copy of the live block from a copy of the
    // constant defaults.
    QoRingEffectParamBlock.baseSpeed = 7.5f;
    PostEffectRecord r;
    // A pattern that matches none of the expected values, so a field the defaults leave unwritten
    // fails its check.
    std::memset(static_cast<void*>(&r), 0xAB, sizeof r);
    PostEffect_SetDefaults(&r);
    // A moved or resized field shifts the ones after it and fails here. Offsets 32 and 36 hold the
    // inner and outer radius, for example, and 76 the bloom threshold.
    const struct {
        int32_t offset;
        float value;
    } floats[] = {{32, 4.0f},   {36, 5.0f},  {52, 180.0f},  {56, 1.0f},   {76, 0.9f},  {92, 1.0f},
                  {104, 45.0f}, {128, 5.3f}, {132, 35.0f},  {136, 10.0f}, {164, 1.4f}, {168, 0.6f},
                  {176, 40.0f}, {184, 2.0f}, {204, 0.5f},   {224, 1.5f},  {232, 1.0f}, {240, 0.01f},
                  {248, 1.25f}, {268, 2.0f}, {388, 100.0f}, {392, 0.05f}, {400, 1.0f}, {408, 0.0f}};
    for (const auto& f : floats)
        EXPECT_FLOAT_EQ(FloatAt(r, f.offset), f.value) << "offset " << f.offset;
    const struct {
        int32_t offset;
        int32_t value;
    } ints[] = {{0, 3},
                {4, 1},
                {40, 1},
                {124, 1},
                {140, 1},
                {144, 0},
                {160, 1},
                {272, 1},
                {276, 1},
                {376, 1},
                {380, int32_t(0xFF7F7F7Fu)},
                {412, 1},
                {420, 0}};
    for (const auto& i : ints)
        EXPECT_EQ(IntAt(r, i.offset), i.value) << "offset " << i.offset;
    // Single-byte switches, which the four-byte reads above would mix with their neighbours.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_EQ(bytes[236], 1);  // colour processing on, its switch off
    EXPECT_EQ(bytes[237], 0);
    EXPECT_EQ(bytes[416], 1);
    EXPECT_EQ(bytes[417], 1);
    // The ring group copies the ring filter's block as it is now.
    EXPECT_FLOAT_EQ(r.ring.values[10], 7.5f);
    EXPECT_EQ(r.ring.numAccumTextures, kQoRingEffectDefaults.numAccumTextures);
    // The block is global, so it is put back for the tests that follow.
    QoRingEffectParamBlock = kQoRingEffectDefaults;
}

TEST_F(PostEffectsBlend, TheWeightFallsFromTheInnerToTheOuterRadius) {
    // One bloom region, inner 4 and outer 5, at points along x.
    const struct {
        float x;
        uint32_t present;
        float threshold;
    } cases[] = {{0.0f, 1u, 0.9f},
                 {4.0f, 1u, 0.9f},
                 {4.5f, 1u, 0.9f * 0.5f + 0.5f},
                 {5.0f, 0u, 0.0f},
                 {7.0f, 0u, 0.0f}};
    Use({Region(kPostGroupBloom, 0, 0, 0)});
    for (const auto& c : cases) {
        const float at[3] = {c.x, 0.0f, 0.0f};
        // The same output is used for every point, so the zeros expected at 5 and 7 also show that
        // the 0.95 from the point before is gone.
        EXPECT_EQ(PostEffect_BlendAtPoint(&manager, kPostGroupAll, at, &out), c.present) << c.x;
        EXPECT_NEAR(out.bloom.threshold, c.threshold, 1e-6f) << c.x;
        // Angles are divided, not filled.
        EXPECT_FLOAT_EQ(out.bloom.startAngle, 0.0f);
        // Dividing by the total weight gives 180 x 0.5 / 0.5 = 180, so a half-weight region keeps
        // its full angle.
        EXPECT_FLOAT_EQ(out.bloom.endAngle, c.present ? 180.0f : 0.0f) << c.x;
    }
}

TEST_F(PostEffectsBlend, RegionsOfAGroupCombineByItsRules) {
    // Both regions of each group are at most 1 from the origin, inside the inner radius of 4, so
    // each has weight 1 and the total is 2.
    PostEffectRecord a = Region(kPostGroupDoF, 0, 0, 0), b = Region(kPostGroupDoF, 1, 0, 0);
    a.dof.technique = 2;
    b.dof.technique = 3;
    a.dof.blurPasses = 4;
    b.dof.slowHQ = 1;
    a.dof.focalPlane = 10.0f;
    b.dof.focalPlane = 20.0f;
    PostEffectRecord red = Region(kPostGroupFog, 0, 0, 0), blue = Region(kPostGroupFog, 0, 0, 1);
    red.fog.colour = 0x000000FFu;
    blue.fog.colour = 0x00FF0000u;
    red.fog.density = 0.5f;
    blue.fog.density = 0.3f;
    Use({a, b, red, blue});
    EXPECT_EQ(PostEffect_BlendAtPoint(&manager, kPostGroupAll, origin, &out),
              (1u << kPostGroupDoF) | (1u << kPostGroupFog));
    // The output starts at technique 1 and the smallest wins; passes the
    // largest, the slow mode by OR, the plane divided.
    EXPECT_EQ(out.dof.technique, 1);
    EXPECT_EQ(out.dof.blurPasses, 4);
    EXPECT_EQ(out.dof.slowHQ, 1);
    // (10 + 20) / 2.
    EXPECT_FLOAT_EQ(out.dof.focalPlane, 15.0f);
    // Two full weights: the colour averaged and truncated, alpha full; the
    // density is kept below one (divided as the total passes 1).
    EXPECT_EQ(out.fog.colour, 0xFF7F007Fu);
    // (0.5 + 0.3) / 2, as the total weight is 2.
    EXPECT_FLOAT_EQ(out.fog.density, 0.4f);
}

TEST_F(PostEffectsBlend, ARegionCountsOnlyWhenInUseEnabledAskedForAndSwitchedOn) {
    // Each of the five regions sits at the query point and fails exactly one condition, so a
    // condition that is not checked adds its group's bit to the result.
    PostEffectRecord off = Region(kPostGroupExposure, 0, 0, 0);
    off.exposure.flag = 0;
    PostEffectRecord disabled = Region(kPostGroupSSAO, 0, 0, 0);
    disabled.enabled = 0;
    PostEffectRecord notAsked = Region(kPostGroupLens, 0, 0, 0);
    notAsked.lens.barrelDistortion = 0.25f;
    PostEffectRecord freed = Region(kPostGroupRing, 0, 0, 0);
    PostEffectRecord badType = Region(kPostGroupColour, 0, 0, 0);
    // No group has this number, so the region has to be skipped before its type is used to pick
    // one.
    badType.type = 12;
    Use({off, disabled, notAsked, freed, badType});
    // Index 3 is the freed region's place in the list. Use has just marked it as taken, so the
    // flag is cleared afterwards.
    manager.inUse[3] = 0;
    const uint32_t mask = kPostGroupAll & ~(1u << kPostGroupLens);
    EXPECT_EQ(PostEffect_BlendAtPoint(&manager, mask, origin, &out), 0u);
    // A group that nothing contributes to comes out switched off, with its values at zero.
    EXPECT_EQ(out.exposure.flag, 0);
    EXPECT_EQ(out.lens.flag, 0);
    EXPECT_FLOAT_EQ(out.lens.barrelDistortion, 0.0f);
    // With the lens bit asked for, the lens region alone counts.
    EXPECT_EQ(PostEffect_BlendAtPoint(&manager, kPostGroupAll, origin, &out), 1u << kPostGroupLens);
    EXPECT_FLOAT_EQ(out.lens.barrelDistortion, 0.25f);
    // No manager blends nothing.
    EXPECT_EQ(PostEffect_BlendAtPoint(nullptr, kPostGroupAll, origin, &out), 0u);
}

TEST(PostEffectLerp, TheGroupLiesBetweenItsEndsAndAMissingEndFallsBack) {
    PostEffectRecord a = Region(kPostGroupFog, 0, 0, 0), b = a, out{};
    a.fog.fogFar = 100.0f;
    b.fog.fogFar = 20.0f;
    a.fog.colour = 0xFF000000u;
    b.fog.colour = 0xFFFFFFFFu;
    // t is held to 0 to 1, so -1 gives a's value and 3 gives b's. At 0.25 the distance is 100 +
    // 0.25 x (20 - 100) = 80.
    const struct {
        float t;
        float far;
    } cases[] = {{-1.0f, 100.0f}, {0.0f, 100.0f}, {0.25f, 80.0f}, {1.0f, 20.0f}, {3.0f, 20.0f}};
    for (const auto& c : cases) {
        PostEffect_Lerp(kPostGroupFog, &out, &a, &b, c.t);
        EXPECT_FLOAT_EQ(out.fog.fogFar, c.far) << c.t;
        EXPECT_EQ(out.fog.flag, 1);
    }
    PostEffect_Lerp(kPostGroupFog, &out, &a, &b, 0.5f);
    // Each colour byte is halfway between 0 and 255, 127.5, cut to 0x7F. Both alphas are 0xFF, so
    // that byte stays.
    EXPECT_EQ(out.fog.colour, 0xFF7F7F7Fu);
    // A switched-off b leaves a's values, not a half of them.
    b.fog.flag = 0;
    PostEffect_Lerp(kPostGroupFog, &out, &a, &b, 0.5f);
    EXPECT_FLOAT_EQ(out.fog.fogFar, 100.0f);
    // Both off: the ring group falls back to its neutral values.
    PostEffectRecord r1 = Region(kPostGroupRing, 0, 0, 0), r2 = r1;
    // Unlike the fog case, neither end can supply values here.
    r1.ring.flag = r2.ring.flag = 0;
    PostEffect_Lerp(kPostGroupRing, &out, &r1, &r2, 0.5f);
    EXPECT_EQ(out.ring.flag, 0);
    // Neutral differs by value: some are 1 and others 0, so clearing the group to zeros would not
    // pass.
    EXPECT_FLOAT_EQ(out.ring.values[2], 1.0f);
    EXPECT_FLOAT_EQ(out.ring.values[1], 0.0f);
}

TEST(PostEffectRing, TheRingValuesAfterTheScrollSpeedReachTheFilter) {
    QoRingEffectParamBlock = kQoRingEffectDefaults;
    PostRingState ring{};
    // Each value is its index plus 100, so a number found in the filter tells which entry it came
    // from: 101 is entry 1 and 121 is entry 21.
    for (int k = 0; k < kPostRingValues; ++k)
        ring.values[k] = float(k + 100);
    ring.numAccumTextures = 2;
    ring.ringSwitch = 1;
    // Read before the call, because entry 0 is the scroll speed and must not reach the filter.
    const float scroll = QoRingEffectParamBlock.glassScrollSpeed;
    PostEffect_ApplyRingSettings(&ring);
    EXPECT_FLOAT_EQ(QoRingEffectParamBlock.glassScrollSpeed, scroll);
    EXPECT_FLOAT_EQ(QoRingEffectParamBlock.glassMapScale, 101.0f);
    EXPECT_FLOAT_EQ(QoRingEffectParamBlock.colourScaleMax, 121.0f);
    EXPECT_EQ(QoRingEffectParamBlock.numAccumTextures, 2);
    EXPECT_EQ(QoRingEffectParamBlock.rotate, 1);
    QoRingEffectParamBlock = kQoRingEffectDefaults;
}

// The scene's manager and the class, over a pool of their own.
struct PostEffectsEditor : ::testing::Test {
    void SetUp() override {
        // The registry places its tables in this buffer, so the vector must not be resized while
        // the registry is in use.
        tables.assign(kTables, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.data());
        // Takes the start through a cursor and the end as a limit. All the capacities have to fit
        // between them, or Init fails and the test stops here.
        ASSERT_TRUE(g_edClassRegistry.Init(&cursor, cursor + kTables, kEdClassCapacity,
                                           kEdTypeCapacity, kEdAliasCapacity, kEdSpareCapacity,
                                           kEdLayerCapacity));
        g_edClassRegistry.RegisterBuiltInTypes();
        // Set before the manager is made, so that what the manager and its objects allocate comes
        // from this fixture's pool.
        g_frameworkPool = &arena.pool;
        manager = new PostEffectManager(nullptr);
    }
    void TearDown() override {
        // The manager goes first, while the pool and the registry it may use are still in place.
        delete manager;
        PostEffectsResetForTests();
        EdPropertyRenamesResetForTests();
        EdClassRegistryResetForTests();
        FrameworkMemoryResetForTests();
    }
    // Makes a region in the given scene, by default without a source. Returns null when the
    // manager has no free record.
    PostEffectObject* Make(int32_t slot, void* source = nullptr, int32_t size = 0) {
        ObjectCreateArgs args{0, slot};
        // The result is taken as a PlaceableBase and cast down one class at a time, which lets the
        // compiler adjust the address between the bases.
        return static_cast<PostEffectObject*>(static_cast<Placeable*>(
            static_cast<PlaceableBase*>(manager->CreateObject(source, size, 0, nullptr, &args))));
    }
    // Null until the class is registered, so a test has to call RegisterClass before it uses the
    // property helpers.
    EdRef* Ref(const char* name) {
        EdClassInfo* c = PostEffectHelper::Instance()->classInfo;
        return c ? c->FindRef(name, 0) : nullptr;
    }
    // Goes through the property as the editor does. GetValue returns the number of bytes written,
    // so 4 means a float was read; a missing property gives -1.
    float GetFloat(const char* name, PostEffectObject* o) {
        float v = -1.0f;
        EdRef* ref = Ref(name);
        EXPECT_NE(ref, nullptr) << name;
        if (ref) {
            EXPECT_EQ(ref->GetValue(static_cast<PlaceableBase*>(o), 0, &v, 4), 4) << name;
        }
        return v;
    }
    void SetFloat(const char* name, PostEffectObject* o, float v) {
        EdRef* ref = Ref(name);
        // An assertion in a helper leaves the helper and not the test, so the test goes on after a
        // missing property.
        ASSERT_NE(ref, nullptr) << name;
        EXPECT_EQ(ref->SetValue(static_cast<PlaceableBase*>(o), 0, &v, 4), 4) << name;
    }

    static constexpr uintptr_t kTables = 0x20000;
    std::vector<uint8_t> tables;
    TestArenaPool arena{"post effects", 1 << 20};
    PostEffectManager* manager = nullptr;
};

TEST_F(PostEffectsEditor, AManagerMakesThirtyTwoRegionsAndFreesThemAgain) {
    std::vector<PostEffectObject*> made;
    // The scene is i % 4, which puts eight regions in each of scenes 0 to 3.
    for (int i = 0; i < kPostEffectRecords; ++i) {
        made.push_back(Make(i % 4));
        ASSERT_NE(made.back(), nullptr) << i;
        // Records are handed out in order from index 0.
        EXPECT_EQ(made.back()->record, &manager->records[i]);
        EXPECT_EQ(made.back()->record->type, kPostGroupColour);
        EXPECT_STREQ(made.back()->GetName(), "PostEffect");
    }
    EXPECT_EQ(Make(0), nullptr) << "a 33rd region";
    EXPECT_EQ(manager->CountObjects(nullptr), kPostEffectRecords);
    // Deleting frees the record for the next region.
    manager->DeleteObject(static_cast<PlaceableBase*>(made[5]), 0, nullptr, nullptr);
    EXPECT_EQ(manager->inUse[5], 0);
    // Record 5 is the one free record, so the new region has to get it. It moves from scene 1 to
    // scene 2, which leaves scene 3 with its eight.
    PostEffectObject* again = Make(2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->record, &manager->records[5]);
    // Removing scene 3 deletes exactly its regions.
    manager->RemoveLayer(3);
    // 32 - 8 = 24, for the regions at 3, 7 and so on up to 31.
    EXPECT_EQ(manager->CountObjects(nullptr), kPostEffectRecords - 8);
    for (void* o = manager->NextObject(nullptr, nullptr); o; o = manager->NextObject(o, nullptr))
        EXPECT_NE(static_cast<PlaceableBase*>(o)->GetSceneIndex(), 3);
    // The flags are counted apart from the objects, to show that removing a scene frees the
    // records as well.
    int32_t used = 0;
    for (uint8_t u : manager->inUse)
        used += u;
    EXPECT_EQ(used, kPostEffectRecords - 8);
}

TEST_F(PostEffectsEditor, ASourceOfEightBytesNamesTheRegionAndBringsItsRecord) {
    // Taken from the manager itself, which is what lets the region use it in place.
    PostEffectRecord* own = manager->AllocRecord();
    ASSERT_NE(own, nullptr);
    own->type = kPostGroupFog;
    // The source is a pair of pointers, the name first and the record second, passed with size 8.
    const void* adopt[2] = {"pit fog", own};
    PostEffectObject* a = Make(0, adopt, 8);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->record, own);
    EXPECT_STREQ(a->GetName(), "pit fog");
    // A record from elsewhere is copied into one of the manager's.
    PostEffectRecord outside = Region(kPostGroupBloom, 1, 2, 3);
    const void* copy[2] = {nullptr, &outside};
    PostEffectObject* b = Make(0, copy, 8);
    ASSERT_NE(b, nullptr);
    // The region must not keep a pointer to the caller's local record, which it could outlive.
    EXPECT_NE(b->record, &outside);
    EXPECT_EQ(b->record->type, kPostGroupBloom);
    EXPECT_FLOAT_EQ(b->record->position[2], 3.0f);
    // The placement is the record's position.
    b->SetPosition(4, 5, 6);
    VuMtx m;
    b->GetMatrix(&m);
    // Copied to plain floats to read the matrix by position: 12 to 14 hold the translation and 15
    // the final 1.
    float rows[16];
    std::memcpy(rows, &m, sizeof rows);
    EXPECT_FLOAT_EQ(rows[12], 4.0f);
    EXPECT_FLOAT_EQ(rows[14], 6.0f);
    EXPECT_FLOAT_EQ(rows[15], 1.0f);
    // Visibility is stored as the record's enabled field, the same one that takes a region out of
    // the blend.
    b->SetVisible(0);
    EXPECT_EQ(b->record->enabled, 0);
}

TEST_F(PostEffectsEditor, TheClassDeclaresItsPropertiesViewsAndOldNames) {
    EdClassInfo* c = PostEffectHelper::Instance()->RegisterClass();
    ASSERT_NE(c, nullptr);
    // Every record property at its offset; the computed ones by id.
    const struct {
        const char* name;
        int32_t at;
    } refs[] = {{"Type", 0},
                {"Position", 16},
                {"Bloom Threshold", 76},
                {"DOF FStop", 128},
                {"Process Colour Gain", 232},
                {"SSAO Contrast", 248},
                {"Ring Glass Scroll Speed", 280},
                {"Ring Colour Scale Max", 364},
                {"Ring Num Accum Textures", 368},
                {"Fog Near", 384},
                {"Barrel Distortion", 408},
                {"Jitter Samples", 432},
                {"DOF Aperture", int32_t(0x80000002u)},
                {"Fog Colour", int32_t(0x80000004u)}};
    for (const auto& r : refs) {
        EdRef* ref = c->FindRef(r.name, 0);
        ASSERT_NE(ref, nullptr) << r.name;
        EXPECT_EQ(ref->fieldOffset, r.at) << r.name;
    }
    EXPECT_EQ(c->FindRef("Type", 0)->flags, 0x8000u);
    // Files written before the exposure names changed still find them.
    EXPECT_EQ(c->FindRef("Exposure Max Luminance", 0), c->FindRef("Exposure Max Exposure", 0));
    // The pointers are compared, so the old name has to lead to the very same property and not to
    // a second one.
    EXPECT_EQ(c->FindRef("Exposure Min Luminance", 0), c->FindRef("Exposure Min Exposure", 0));
    // Nine views by group; the aperture and focal length in none.
    int32_t views = 0;
    for (EdClassView* v = c->views.Head(); v; v = v->Next())
        EXPECT_STREQ(v->GetName(), kPostEffectViewNames[views++]);
    // One view for each group, in the order of the name table.
    EXPECT_EQ(views, kPostGroups);
    PostEffectObject* o = Make(0);
    ASSERT_NE(o, nullptr);
    // The view follows the record's type at the time of the call, so changing the type changes
    // which properties are shown.
    o->record->type = kPostGroupFog;
    EXPECT_EQ(PostEffectHelper::Instance()->GetObjectView(static_cast<PlaceableBase*>(o)),
              c->FindView("Fog"));
    // One past the last of the nine groups, so no view belongs to it.
    o->record->type = 9;
    EXPECT_EQ(PostEffectHelper::Instance()->GetObjectView(static_cast<PlaceableBase*>(o)), nullptr);
}

TEST_F(PostEffectsEditor, ComputedPropertiesReadAndWriteTheirRecordValues) {
    ASSERT_NE(PostEffectHelper::Instance()->RegisterClass(), nullptr);
    PostEffectObject* o = Make(0);
    ASSERT_NE(o, nullptr);
    // Set to a value of its own, so the copy made by writing 0 below can be recognised.
    o->record->fog.density = 0.07f;
    SetFloat("Fog Density Wii", o, 0.0f);
    EXPECT_FLOAT_EQ(o->record->fog.densityWii, 0.07f) << "0 copies the density";
    // Any value other than 0 is stored as given.
    SetFloat("Fog Density Wii", o, 0.2f);
    EXPECT_FLOAT_EQ(GetFloat("Fog Density Wii", o), 0.2f);
    SetFloat("DOF Aperture", o, 2.0f);
    SetFloat("DOF Focal Length", o, 7.0f);
    EXPECT_FLOAT_EQ(o->record->dof.fStop, 2.5f);
    float none;
    // The focal length can be written but not read: 0 bytes come back and the effect is visible in
    // the f-stop alone.
    EXPECT_EQ(Ref("DOF Focal Length")->GetValue(static_cast<PlaceableBase*>(o), 0, &none, 4), 0);
    // A zero length leaves the f-stop alone.
    SetFloat("DOF Focal Length", o, 0.0f);
    EXPECT_FLOAT_EQ(o->record->dof.fStop, 2.5f);
    // 1 becomes 0xFF, 0.5 becomes 127.5 and is cut to 0x7F, and 2 is held to 0xFF. Red is in the
    // low byte and the alpha is full, which gives 0xFFFF7FFF.
    const float colour[3] = {1.0f, 0.5f, 2.0f};
    ASSERT_EQ(Ref("Fog Colour")->SetValue(static_cast<PlaceableBase*>(o), 0, colour, 12), 12);
    EXPECT_EQ(o->record->fog.colour, 0xFFFF7FFFu);
    float back[3];
    ASSERT_EQ(Ref("Fog Colour")->GetValue(static_cast<PlaceableBase*>(o), 0, back, 12), 12);
    // The colour is kept in bytes, so the 0.5 written comes back as about 0.498.
    EXPECT_FLOAT_EQ(back[1], 127.0f / 255.0f);
    // One property writes three floats of the record; the middle one is checked, which would catch
    // a swapped order.
    const float balance[3] = {0.1f, 0.2f, 0.3f};
    ASSERT_EQ(Ref("Process Colour")->SetValue(static_cast<PlaceableBase*>(o), 0, balance, 12), 12);
    EXPECT_FLOAT_EQ(o->record->colour.magentaGreen, 0.2f);
    // A plain property, written straight to its offset, for comparison with the computed ones.
    SetFloat("Fog Near", o, 3.0f);
    EXPECT_FLOAT_EQ(o->record->fog.fogNear, 3.0f);
    int32_t type = kPostGroupSSAO;
    ASSERT_EQ(Ref("Type")->SetValue(static_cast<PlaceableBase*>(o), 0, &type, 4), 4);
    EXPECT_EQ(o->record->type, kPostGroupSSAO);
}

}  // namespace
