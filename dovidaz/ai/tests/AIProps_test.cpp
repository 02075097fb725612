// The AI properties: defaults, the angle cosines, the "AIProperties" class
// and its accessors, the surfaces table, the stream round trip, the merge
// cosine held around a rebuild and the jump height the dynamic links probe
// with.
#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Maths/vuscalar.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/ai/AIProperties.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavEdRefs.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/tests/edkit.h"
#include "physics/dynamics/tests/world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lines caught by the warning hook that AIPropsTest installs. A hook without captures can reach no
// fixture member, so the list lives at namespace scope and has to be cleared for every test.
std::vector<std::string> g_aiPropsWarnings;

// Runs a test against a freshly reset property record and surfaces table, with the class registry
// kit taken and warnings captured. TearDown undoes the steps in reverse, taking the hook off first
// so that nothing logged during the clean-up lands in the list. The class itself is not registered
// here: a test that looks properties up by name calls AIProperties_RegisterClass first.
struct AIPropsTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        AIPropertiesResetForTests();
        // A fatal failure here leaves SetUp before the hook is installed and skips the test body;
        // TearDown still runs.
        ASSERT_TRUE(classes.Take());
        g_aiPropsWarnings.clear();
        QoSetWarningHook([](const char* line) { g_aiPropsWarnings.emplace_back(line); });
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        classes.Give();
        AIPropertiesResetForTests();
        GraphTest::TearDown();
    }

    static EdRef* Ref(const char* name) { return EdKitRef("AIProperties", name); }
    static float GetFloat(const char* name) {
        // The odd start value makes a read that writes nothing visible: the caller then compares
        // against -12345 instead of a plausible zero.
        float v = -12345.0f;
        Ref(name)->GetValue(&g_AIProperties, 0, &v, 4);
        return v;
    }
    static void SetFloat(const char* name, float v) {
        Ref(name)->SetValue(&g_AIProperties, 0, &v, 4);
    }

    EdClassesKit classes;
};

TEST(AIPropsDefaults, TheRecordStartsWithItsDefaults) {
    AIPropertiesResetForTests();
    const AIProperties& p = g_AIProperties;
    EXPECT_EQ(p.vertexMergeTolerance, 0.005f);
    EXPECT_EQ(p.minFloorNormalY, 0.7f);
    EXPECT_EQ(p.further, -0.7f);
    EXPECT_EQ(p.polyMergeNormalCos, 0.98f);
    EXPECT_EQ(p.wallPolyMergeNormalCos, 0.998f);
    EXPECT_EQ(p.normalRenderLength, 0.1f);
    EXPECT_EQ(p.minPolygonSize, 0.02f);
    EXPECT_EQ(p.shortEdgeLength, 0.02f);
    EXPECT_EQ(p.cycleSpeed, 2.0f);
    EXPECT_EQ(p.maxStepUpHeight, 0.07f);
    EXPECT_EQ(p.maxJumpUpHeight, 0.4f);
    EXPECT_EQ(p.maxStepDistance, 0.75f);
    EXPECT_EQ(p.maxSteppableGap, 0.05f);
    EXPECT_EQ(p.minStepWidth, 0.1f);
    EXPECT_EQ(p.maxStepAngleDiff, 10.0f);
    EXPECT_EQ(p.maxDropAngle, 55.0f);
    EXPECT_EQ(p.mergeCustomMeshes, 1);
    EXPECT_EQ(p.currentSurface, nullptr);
    // The cosines the record starts with are those the setters compute.
    EXPECT_EQ(p.maxStepAngleCos, VuSinAng(0x471C));
    EXPECT_EQ(p.maxDropAngleCos, VuSinAng(0x671C));
    // Init has to write the defaults over a changed record, not just fill it the first time: 3.0
    // goes back to 0.4.
    g_AIProperties.maxJumpUpHeight = 3.0f;
    AIProperties_Init();
    EXPECT_EQ(g_AIProperties.maxJumpUpHeight, 0.4f);
}

// The cosine word: a quarter turn plus the angle's magnitude in 16-bit
// units, truncated; the sign of the angle does not matter.
TEST(AIPropsDefaults, AngleSettersKeepTheCosineWord) {
    AIPropertiesResetForTests();
    struct Case {
        float degrees;
        int angle;
    };
    // One degree is 65536 / 360, about 182.04 units. 10 degrees gives 1820.4, cut to 1820 (0x71C),
    // and 0x4000 + 0x71C is 0x471C; 55 gives 10012 (0x271C), hence 0x671C. 0.004 degrees is 0.73
    // of a unit and truncates to none, so it shares the word of 0. The sine of a quarter turn plus
    // an angle is that angle's cosine.
    for (const Case c : {Case{10.0f, 0x471C}, Case{-10.0f, 0x471C}, Case{55.0f, 0x671C},
                         Case{0.0f, 0x4000}, Case{90.0f, 0x8000}, Case{0.004f, 0x4000}}) {
        AIProperties::SetMaxStepAngleDiff(c.degrees);
        // The angle is stored as given, sign included; just the cosine uses its magnitude.
        EXPECT_EQ(g_AIProperties.maxStepAngleDiff, c.degrees);
        EXPECT_EQ(g_AIProperties.maxStepAngleCos, VuSinAng(c.angle)) << c.degrees;
        AIProperties::SetMaxDropAngle(c.degrees);
        EXPECT_EQ(g_AIProperties.maxDropAngle, c.degrees);
        EXPECT_EQ(g_AIProperties.maxDropAngleCos, VuSinAng(c.angle)) << c.degrees;
    }
    // Angles from a stream beyond an int's range, or not numbers, are kept
    // and give a cosine word without overflowing the angle.
    for (const float degrees : {1e20f, -3e9f, INFINITY, NAN}) {
        AIProperties::SetMaxStepAngleDiff(degrees);
        AIProperties::SetMaxDropAngle(degrees);
        // NaN compares unequal even to itself, so it needs its own test; the other values must
        // come back exactly.
        EXPECT_TRUE(std::isnan(degrees) ? std::isnan(g_AIProperties.maxDropAngle)
                                        : g_AIProperties.maxDropAngle == degrees);
        // Besides the range, this rules out a NaN cosine, since a comparison with NaN is false and
        // would fail the check.
        EXPECT_LE(std::fabs(g_AIProperties.maxStepAngleCos), 1.0f) << degrees;
        EXPECT_LE(std::fabs(g_AIProperties.maxDropAngleCos), 1.0f) << degrees;
    }
    AIProperties::SetMaxStepAngleDiff(10.0f);
    // A check against the real cosine of 10 degrees, 0.9848, which does not lean on VuSinAng as
    // the cases above do.
    EXPECT_NEAR(g_AIProperties.maxStepAngleCos, 0.985f, 0.001f);
    AIPropertiesResetForTests();
}

TEST(AIPropsDefaults, ThePolyMergeCosineIsHeldAroundARebuild) {
    AIPropertiesResetForTests();
    // A value other than the default 0.98, so the last check can tell restoring the saved value
    // from resetting to the default.
    g_AIProperties.polyMergeNormalCos = 0.5f;
    {
        AIProperties_PolyMergeScope scope;
        // A cosine is at most 1, so no two unit normals can reach this threshold while the scope
        // lives.
        EXPECT_EQ(g_AIProperties.polyMergeNormalCos, 1.01f);
    }
    EXPECT_EQ(g_AIProperties.polyMergeNormalCos, 0.5f);
    AIPropertiesResetForTests();
}

TEST_F(AIPropsTest, TheClassRegistersOnceWithItsThirtyProperties) {
    EdClassInfo* record = AIProperties_RegisterClass();
    ASSERT_NE(record, nullptr);
    // This local hides the fixture's kit of the same name for the rest of the test. The second
    // registration must return the same record and leave the count as it is.
    const int32_t classes = g_edClassRegistry.classCount;
    EXPECT_EQ(AIProperties_RegisterClass(), record);
    EXPECT_EQ(g_edClassRegistry.classCount, classes);
    EXPECT_EQ(record->flags, 0x68000020u);
    EXPECT_EQ(record->classInterface, nullptr);
    EXPECT_EQ(record->categoryPath, nullptr);
    EXPECT_EQ(record->layerIndex, 0);
    EXPECT_EQ(AIProperties_Pair().classInfo, record);
    EXPECT_EQ(AIProperties_Pair().object, &g_AIProperties);

    // Copied out of the linked list so that the checks below can address properties by position.
    // Those positions are part of what is tested: inserting or moving a property shifts the ranges
    // below.
    std::vector<const EdRef*> refs;
    for (const EdRef* r = record->properties.Head(); r; r = r->Next())
        refs.push_back(r);
    ASSERT_EQ(refs.size(), 30u);
    for (size_t i = 0; i < refs.size(); ++i) {
        // The four properties at 23 to 26 have names that begin with three blanks. The blanks
        // belong to the name, so lookups such as "   Surface Name" must spell them out.
        const bool spaced = i >= 23 && i <= 26;
        EXPECT_EQ(std::strncmp(refs[i]->name, "   ", 3) == 0, spaced) << refs[i]->name;
        // Positions 0 to 20 and 27 make 22 streamed properties, which agrees with the 21 four-byte
        // values and one byte counted in the stream test. A change to the streamed set needs both
        // tests changed.
        const bool streamed = i <= 20 || i == 27;
        EXPECT_EQ(g_edClassRegistry.IsRefStreamed(refs[i], nullptr), streamed) << refs[i]->name;
        EXPECT_GE(refs[i]->typeIndex, 0) << refs[i]->name;
    }
    EXPECT_STREQ(refs[0]->name, "Minimum Floor Normal Y Cos Angle (0=Flat, 1=Wally)");
    EXPECT_STREQ(refs[18]->name, "Max Drop Angle (0=vert, 90=hori)");
    EXPECT_STREQ(refs[23]->name, "   Surface Name");
    EXPECT_EQ(refs[23]->flags, 0x10800000u);
    EXPECT_EQ(refs[23]->count, 32);
    EXPECT_STREQ(refs[29]->name, "Merge Custom Meshes?");
    EXPECT_EQ(refs[29]->flags, 0x10000000u);
}

TEST_F(AIPropsTest, PlainAndAngleProperties) {
    ASSERT_NE(AIProperties_RegisterClass(), nullptr);
    EXPECT_EQ(GetFloat("Max Jump Up Height"), 0.4f);
    SetFloat("Max Step Up Height", 0.2f);
    EXPECT_EQ(g_AIProperties.maxStepUpHeight, 0.2f);
    // Writing the property also refreshes the cosine, so the write goes through the same
    // conversion as the setter; the angle reads back with its sign.
    SetFloat("Max Step Angle Diff", -10.0f);
    EXPECT_EQ(g_AIProperties.maxStepAngleCos, VuSinAng(0x471C));
    EXPECT_EQ(GetFloat("Max Step Angle Diff"), -10.0f);
    SetFloat("Max Drop Angle (0=vert, 90=hori)", 30.0f);
    EXPECT_EQ(g_AIProperties.maxDropAngle, 30.0f);
    // 30 degrees is 5461.3 units, truncated to 5461.
    EXPECT_EQ(g_AIProperties.maxDropAngleCos, VuSinAng(0x4000 + 5461));
    int16_t mode = 7;
    Ref("Special Render Mode")->SetValue(&g_AIProperties, 0, &mode, 2);
    EXPECT_EQ(g_AIProperties.specialRenderMode, 7);
    // Cleared first, so the 7 read back can only have come from the record.
    mode = 0;
    Ref("Special Render Mode")->GetValue(&g_AIProperties, 0, &mode, 2);
    EXPECT_EQ(mode, 7);
    uint8_t snap = 1;
    Ref("Allow Locators to Snap to Rigids")->SetValue(&g_AIProperties, 0, &snap, 1);
    EXPECT_EQ(g_AIProperties.snapLocatorsToRigids, 1);
    // A buffer too small moves nothing.
    const uint8_t small = 3;
    SetFloat("Max Drop Angle (0=vert, 90=hori)", 30.0f);
    // One byte offered for a four-byte float: the angle must stay at 30 rather than take a partial
    // value.
    Ref("Max Drop Angle (0=vert, 90=hori)")->SetValue(&g_AIProperties, 0, &small, 1);
    EXPECT_EQ(g_AIProperties.maxDropAngle, 30.0f);
}

// The game's 32 terrain surface types with "kill" second: every type is
// used but "kill" (any case); names that merely contain it are used.
TEST_F(AIPropsTest, TerrainSurfacesFillTheTableAndTheMask) {
    ASSERT_NE(AIProperties_RegisterClass(), nullptr);
    // Junk to begin with, so the zero below shows that the read really wrote an empty mask.
    uint64_t mask = 0xDEAD;
    Ref("Surfaces to use:")->GetValue(&g_AIProperties, 0, &mask, 8);
    EXPECT_EQ(mask, 0u);  // no surface: no current one
    char name[40] = "x";
    // With no current surface the name still reads successfully, as an empty string, while the
    // usage read below reports 0 and leaves the caller's value alone.
    EXPECT_EQ(Ref("   Surface Name")->GetValue(&g_AIProperties, 0, name, 40), 1);
    EXPECT_STREQ(name, "");
    int32_t usage = -5;
    EXPECT_EQ(Ref("   Surface Usage")->GetValue(&g_AIProperties, 0, &usage, 4), 0);
    EXPECT_EQ(usage, -5);

    AISurfaceTable::Clear();
    for (int32_t i = 0; i < 32; ++i) {
        char type[16];
        std::snprintf(type, sizeof type, "type%d", i);
        // Entry 1 is "kill" in mixed case and must end up unused; "killzone" and "skill" contain
        // the word and must keep the usage of 3 they register with.
        const char* n = i == 1 ? "KiLL" : i == 5 ? "killzone" : i == 6 ? "skill" : type;
        ASSERT_TRUE(AISurfaceTable::Register(i, n, 3, 0.0f));
    }
    EXPECT_EQ(AISurfaceTable::Count(), 32);
    // The first surface registered into an empty table becomes the current one.
    EXPECT_EQ(g_AIProperties.currentSurface, AISurfaceTable::Get(0));
    Ref("Surfaces to use:")->GetValue(&g_AIProperties, 0, &mask, 8);
    // 32 low bits with bit 1, the "kill" entry, left out.
    EXPECT_EQ(mask, 0xFFFFFFFDull);
    EXPECT_EQ(AISurfaceTable::Get(1)->usage, 0);
    EXPECT_EQ(AISurfaceTable::Get(5)->usage, 3);
    EXPECT_EQ(AISurfaceTable::Bit(7)->mask, 1ull << 7);
    EXPECT_STREQ(AISurfaceTable::Bit(7)->name, "type7");
    // Position 32 is the first one past the registered entries and answers null, although the
    // table has room for more.
    EXPECT_EQ(AISurfaceTable::Get(32), nullptr);
    for (int32_t i = 0; i < 32; ++i) {
        const uint32_t c = AISurfaceTable::Get(i)->colour;
        // The top byte of a generated colour is always full; the three channels sit below it.
        EXPECT_EQ(c >> 24, 0xFFu);
        // One channel full, one empty.
        const uint32_t ch[3] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
        EXPECT_TRUE(ch[0] == 255 || ch[1] == 255 || ch[2] == 255) << std::hex << c;
        EXPECT_TRUE(ch[0] == 0 || ch[1] == 0 || ch[2] == 0) << std::hex << c;
    }

    // The mask writes every entry's usage.
    const uint64_t some = 0x5ull | (1ull << 40);
    Ref("Surfaces to use:")->SetValue(&g_AIProperties, 0, &some, 8);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(AISurfaceTable::Get(i)->usage, i == 0 || i == 2 ? 3 : 0) << i;

    // Choosing a surface; a position outside the table chooses nothing.
    int32_t at = 2;
    Ref("Edit Surface:")->SetValue(&g_AIProperties, 0, &at, 4);
    EXPECT_EQ(g_AIProperties.currentSurface, AISurfaceTable::Get(2));
    // The list covers a negative position, the first unregistered one, both sides of the 64 mark
    // and a huge one. The earlier choice of entry 2 must survive them all.
    for (int32_t bad : {-1, 32, 63, 64, 1 << 30}) {
        Ref("Edit Surface:")->SetValue(&g_AIProperties, 0, &bad, 4);
        EXPECT_EQ(g_AIProperties.currentSurface, AISurfaceTable::Get(2));
    }
    at = -1;
    Ref("Edit Surface:")->GetValue(&g_AIProperties, 0, &at, 4);
    EXPECT_EQ(at, 2);
    Ref("   Surface Name")->GetValue(&g_AIProperties, 0, name, 40);
    EXPECT_STREQ(name, "type2");
    // The name is read-only through the property: the write reports 0 and the table keeps "type2".
    EXPECT_EQ(Ref("   Surface Name")->SetValue(&g_AIProperties, 0, "other", 6), 0);
    EXPECT_STREQ(AISurfaceTable::Name(2), "type2");
    usage = 1;
    // The usage, weighting and colour properties act on the entry chosen through "Edit Surface:",
    // so these writes land in entry 2.
    Ref("   Surface Usage")->SetValue(&g_AIProperties, 0, &usage, 4);
    EXPECT_EQ(AISurfaceTable::Get(2)->usage, 1);
    SetFloat("   Surface Weighting", 2.5f);
    EXPECT_EQ(AISurfaceTable::Get(2)->weighting, 2.5f);
    EXPECT_EQ(GetFloat("   Surface Weighting"), 2.5f);

    // The colour: clamped, scaled by 255 and truncated; read back per byte.
    const float rgb[3] = {1.5f, 0.5f, -1.0f};
    Ref("   Surface Colour")->SetValue(&g_AIProperties, 0, rgb, 12);
    // 1.5 clamps to 1 and fills the low byte with 0xFF; 0.5 * 255 is 127.5, cut to 0x7F in the
    // second byte; -1 clamps to 0 in the third. The top byte stays 0xFF.
    EXPECT_EQ(AISurfaceTable::Get(2)->colour, 0xFF007FFFu);
    float back[3] = {};
    Ref("   Surface Colour")->GetValue(&g_AIProperties, 0, back, 12);
    EXPECT_EQ(back[0], 1.0f);
    // The truncation shows in the round trip: 0.5 went in, 127 / 255 (about 0.498) comes out.
    EXPECT_EQ(back[1], 127.0f / 255.0f);
    EXPECT_EQ(back[2], 0.0f);
}

TEST_F(AIPropsTest, UpdateRegisterAndClear) {
    // The first argument is the surface's own index, not its place in the table: 4 and 9 land at
    // positions 0 and 1.
    ASSERT_TRUE(AISurfaceTable::Register(4, "mud", 3, 0.0f));
    ASSERT_TRUE(AISurfaceTable::Register(9, "ice", 3, 0.0f));
    AISurface* current = g_AIProperties.currentSurface;
    ASSERT_EQ(current, AISurfaceTable::Get(0));
    // Case-sensitive; an unknown name does nothing.
    AISurfaceTable::Update("MUD", 0, 1.0f, 0x11223344u);
    AISurfaceTable::Update("sand", 0, 1.0f, 0x11223344u);
    EXPECT_EQ(AISurfaceTable::Get(0)->usage, 3);
    // A match by name replaces usage, weighting and colour, while the index 4 and the name stay.
    AISurfaceTable::Update("mud", 1, 0.5f, 0xFF010203u);
    const AISurface* mud = AISurfaceTable::Get(0);
    EXPECT_EQ(mud->index, 4);
    EXPECT_EQ(mud->usage, 1);
    EXPECT_EQ(mud->weighting, 0.5f);
    EXPECT_EQ(mud->colour, 0xFF010203u);
    EXPECT_STREQ(mud->name, "mud");
    // The current surface still reads the (replaced) record.
    EXPECT_EQ(g_AIProperties.currentSurface->usage, 1);

    // A name longer than the field is cut; no name is refused.
    const std::string longName(80, 'n');
    ASSERT_TRUE(AISurfaceTable::Register(10, longName.c_str(), 3, 0.0f));
    // The third entry sits at position 2, and its 80 characters are cut to leave room for the
    // terminator.
    EXPECT_EQ(std::strlen(AISurfaceTable::Name(2)), size_t(kAISurfaceNameSize - 1));
    EXPECT_FALSE(AISurfaceTable::Register(11, nullptr, 3, 0.0f));
    EXPECT_FALSE(AISurfaceTable::Register(11, "", 3, 0.0f));
    EXPECT_EQ(AISurfaceTable::Count(), 3);

    AISurfaceTable::Clear();
    EXPECT_EQ(AISurfaceTable::Count(), 0);
    // Clearing also forgets the current surface, so the record keeps no pointer to an emptied
    // entry.
    EXPECT_EQ(g_AIProperties.currentSurface, nullptr);
    EXPECT_EQ(AISurfaceTable::Name(0), nullptr);
}

// The entry after a new one ends the table, so 63 surfaces fit and a 64th
// is refused with a warning instead of writing past the table.
TEST_F(AIPropsTest, ASixtyFourthSurfaceIsRefused) {
    for (int32_t i = 0; i < 63; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "s%d", i);
        ASSERT_TRUE(AISurfaceTable::Register(i, n, 3, 0.0f)) << i;
    }
    EXPECT_TRUE(g_aiPropsWarnings.empty());
    // The refusal adds exactly one warning and leaves the count and the last entry, "s62",
    // untouched.
    EXPECT_FALSE(AISurfaceTable::Register(63, "last", 3, 0.0f));
    EXPECT_EQ(g_aiPropsWarnings.size(), 1u);
    EXPECT_EQ(AISurfaceTable::Count(), 63);
    EXPECT_STREQ(AISurfaceTable::Name(62), "s62");
    ASSERT_NE(AIProperties_RegisterClass(), nullptr);
    uint64_t mask = 0;
    Ref("Surfaces to use:")->GetValue(&g_AIProperties, 0, &mask, 8);
    // Bits 0 to 62 set: none of the 63 names is "kill", so every entry is in use.
    EXPECT_EQ(mask, (1ull << 63) - 1);
}

// A level stream carries the streamed properties: read back they restore
// "Cycle Speed" and the angles (with their cosines); the editor-only
// "Special Render Mode" keeps its current value.
TEST_F(AIPropsTest, TheStreamCarriesTheStreamedProperties) {
    EdClassInfo* record = AIProperties_RegisterClass();
    ASSERT_NE(record, nullptr);
    // None of the values written is the one expected after the overwrite further down, so a read
    // that did nothing would be noticed.
    g_AIProperties.cycleSpeed = 3.5f;
    AIProperties::SetMaxDropAngle(40.0f);
    g_AIProperties.specialRenderMode = 4;
    g_AIProperties.renderZones = 9;

    std::string space(4096, '\0');
    const int32_t out = QoMemFileOpen(space.data(), int32_t(space.size()), 1);
    ASSERT_GE(out, 0);
    {
        EdFileOutputStream stream;
        stream.mode = kEdStreamModeOutput;
        stream.file = out;
        stream.version = 18;
        EXPECT_EQ(record->StreamProperties(&stream, &g_AIProperties, nullptr, 0, 0), 1);
        // Closed before the file position is taken, because that position serves as the size of
        // the written data.
        stream.Close();
    }
    const int64_t size = QoFileTell(out);
    QoFileClose(out);
    // 21 four-byte values and one byte, none of the editor-only ones.
    EXPECT_EQ(size, 21 * 4 + 1);

    // Everything is changed between writing and reading. "Special Render Mode" goes from 4 to 6,
    // so keeping 6 shows that it was neither written nor read.
    g_AIProperties.cycleSpeed = 1.0f;
    AIProperties::SetMaxDropAngle(10.0f);
    g_AIProperties.specialRenderMode = 6;
    g_AIProperties.renderZones = 0;
    // Opened with the written size rather than the whole buffer, so the read has exactly the 85
    // bytes to work with.
    const int32_t in = QoMemFileOpen(space.data(), int32_t(size), 0);
    ASSERT_GE(in, 0);
    {
        EdFileInputStream stream;
        stream.mode = kEdStreamModeInput;
        stream.file = in;
        stream.version = 18;
        EXPECT_EQ(record->StreamProperties(&stream, &g_AIProperties, nullptr, 0, 0), 1);
    }
    QoFileClose(in);
    EXPECT_EQ(g_AIProperties.cycleSpeed, 3.5f);
    EXPECT_EQ(g_AIProperties.maxDropAngle, 40.0f);
    // 40 degrees is 7281.8 units, truncated to 7281. The cosine had been set for 10 degrees just
    // before, so reading the angle must have recomputed it.
    EXPECT_EQ(g_AIProperties.maxDropAngleCos, VuSinAng(0x4000 + 7281));
    EXPECT_EQ(g_AIProperties.renderZones, 9);
    EXPECT_EQ(g_AIProperties.specialRenderMode, 6);
}

// A dynamic link's free end is probed from "Max Jump Up Height" above the
// moving end: a ledge between the default height and a raised one is found
// only with the raised one.
struct AIPropsProbeTest : WorldTest {
    // The pools are taken before a test builds its graph, and TearDown gives them back before the
    // world goes.
    void SetUp() override {
        WorldTest::SetUp();
        pools.Take();
        AIPropertiesResetForTests();
    }
    void TearDown() override {
        AIPropertiesResetForTests();
        pools.Give();
        WorldTest::TearDown();
    }
    GraphPools pools;
};

// Stands in for a moving object: a box centred at (1, 0.5, 1) whose top is at y = 1, the height
// from which the probe is raised.
struct AIPropsLift : ConvexNodeOwner {
    AIPropsLift() : pose(Pose(1, 0.5f, 1)), box(V(0.5f, 0.5f, 0.5f)) {
        at = GraphPoint(1, 0.5f, 1);
        box.SetMatrix(&pose);
    }
    void GetPosition(VuVec* out) override { *out = at; }
    Geom* GetShape() override { return &box; }
    VuVec at;
    QoMtx pose;
    BoxGeom box;
};

TEST_F(AIPropsProbeTest, TheFreeEndIsProbedFromTheJumpHeight) {
    NavScene scene;
    ConvexGraph* graph = new ConvexGraph;
    scene.manager.AddGraph(graph);
    // Two level squares overlap at the probe point: the ground at y = 0 and the ledge at y = 1.6.
    // Which of them is found depends only on the start height.
    ConvexNode* ground = GraphSquare(graph, 0, 0, 6);
    ConvexNode* ledge = GraphSquare(graph, 2, 0, 2, 1.6f);  // over x 2..4
    AIPropsLift lift;
    ConvexDynamicNode* liftNode = new ConvexDynamicNode(graph, &lift);
    ConvexDynamicLink* link = new ConvexDynamicLink(liftNode);
    // The offset is taken from the lift at x = 1, so the probe stands at x = 3, inside the ledge's
    // 2 to 4.
    link->offset = GraphPoint(2, 0, 0);  // the probe at x = 3, z = 1

    link->ProbeFreeEnd();  // from y = 1 + 0.4: under the ledge
    EXPECT_EQ(link->destination, ground);
    EXPECT_NEAR(link->maxPoint.y, 0.0f, 1e-5f);

    // The default started at 1.4, below the ledge's 1.6; now 1 + 1 = 2 is above it. The same link
    // is probed again, so the second result has to replace the first.
    g_AIProperties.maxJumpUpHeight = 1.0f;  // from y = 2: over it
    link->ProbeFreeEnd();
    EXPECT_EQ(link->destination, ledge);
    EXPECT_NEAR(link->maxPoint.y, 1.6f, 1e-5f);
    EXPECT_EQ(link->flags & 0x40000000u, 0u);
    delete link;
}

}  // namespace
