// Beam definitions read from BEAM blocks of an effects script.
#include "dovidaz/Effects/BeamDefs.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs short effects scripts through the beam keywords and checks the definitions they leave in
// the global list VfxBeamDefs. The fixture gives each test its own 64 KB pool as g_frameworkPool,
// where the definitions' names are copied, and Read feeds a script to the keywords line by line.
// BEAM_BEGIN makes or finds a definition and makes it current, the field keywords write to the
// current one, and BEAM_END leaves none current. The definitions must be cleared while their pool
// is still in place.
std::vector<std::string> g_beamDefsWarnings;

struct BeamDefsTest : ::testing::Test {
    static constexpr uint32_t kRegion = 0x10000;

    void SetUp() override {
        g_beamDefsWarnings.clear();
        // The lambda captures nothing, so warnings go to a namespace-scope vector, which has to be
        // emptied for each test.
        QoSetWarningHook([](const char* line) { g_beamDefsWarnings.emplace_back(line); });
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t end = cursor + kRegion;
        ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
        pool.Init();
        g_frameworkPool = &pool;
    }
    void TearDown() override {
        // Comes first, since the definitions hold names copied into the pool that the later resets
        // take out of use.
        VfxBeamDefs_Clear();
        QoSetWarningHook(nullptr);
        QoFParResetForTests();
        QoFileResetForTests();
        FrameworkMemoryResetForTests();
    }
    // Reads the script through the BEAM keywords.
    void Read(std::string text) {
        // The memory file reads straight from text, which Read owns as a by-value copy, so the
        // buffer lasts until the reader is closed.
        QoFPar* r = QoFParOpenHandle("fx.txt", QoMemFileOpen(text.data(), int32_t(text.size()), 0));
        ASSERT_NE(r, nullptr);
        QoFParPushCommands(r, VfxBeamKeywords);
        // A line without a word is passed over; otherwise its first word is looked up among the
        // pushed keywords.
        while (QoFParGetLine(r))
            if (QoFParGetWord(r))
                QoFParInterpretWord(r);
        QoFParClose(r);
    }

    // Members are destroyed in reverse order, so this must stay declared above pool.
    std::unique_ptr<uint8_t[]> block{new uint8_t[kRegion]};  // outlives the pool
    MemoryManager pool{"beam definitions"};
};

// Leaves the name and the list links unchecked, so it serves a fresh definition, a named one in
// the list and one put back by VfxBeamDef_Init.
void BeamDefsExpectDefaults(const BeamDef& d) {
    EXPECT_EQ(d.type, 1);
    EXPECT_EQ(d.fadeOut, 0.01f);
    EXPECT_EQ(d.maxSectionLength, 0.8f);
    EXPECT_EQ(d.minSectionLength, 0.5f);
    EXPECT_EQ(d.deviation, 0.0f);
    EXPECT_EQ(d.deviationCap, 0.0f);
    EXPECT_EQ(d.startWidth, 0.2f);
    EXPECT_EQ(d.endWidth, 0.2f);
    EXPECT_EQ(d.driftTimeMin, 0.0f);
    EXPECT_EQ(d.driftTimeMax, 0.0f);
    EXPECT_EQ(d.materialSpecial, nullptr);
    EXPECT_EQ(d.material, nullptr);
    EXPECT_EQ(d.unitsPerRepeatU, 1.0f);
    EXPECT_EQ(d.minAlpha, 0.5f);
    EXPECT_EQ(d.maxAlpha, 1.0f);
    EXPECT_EQ(d.alphaSeekSpeed, 0.0f);
}

TEST_F(BeamDefsTest, ADefinitionOpenedAndClosedKeepsEveryDefault) {
    BeamDef fresh;
    EXPECT_EQ(fresh.next, nullptr);
    EXPECT_EQ(fresh.prev, nullptr);
    EXPECT_EQ(fresh.name, nullptr);
    EXPECT_STREQ(fresh.DisplayName(), "None");
    BeamDefsExpectDefaults(fresh);

    Read("BEAM_BEGIN Zap\nBEAM_END\n");
    ASSERT_EQ(VfxBeamDefs.GetCount(), 1);
    EXPECT_STREQ(VfxBeamDefs.Head()->name, "Zap");
    BeamDefsExpectDefaults(*VfxBeamDefs.Head());
    EXPECT_EQ(VfxBeamCurrent, nullptr);
}

TEST_F(BeamDefsTest, KeywordsSetTheCurrentDefinitionAndANameFindsItAgain) {
    Read(
        "BEAM_BEGIN Zap\n"
        "\tBEAM_TYPE 0\n\tBEAM_FADEOUT 0.25\n\tBEAM_MAXSECTIONLENGTH 2\n"
        "\tBEAM_MINSECTIONLENGTH 1\n\tBEAM_DEVIATION 0.3\n\tBEAM_DEVIATIONCAP 0.4\n"
        "\tBEAM_STARTWIDTH 0.5\n\tBEAM_ENDWIDTH 0.6\n\tBEAM_DRIFTTIMEMIN 0.1\n"
        "\tBEAM_DRIFTTIMEMAX 0.2\n\tBEAM_MATERIALSPECIAL beam_tex\n"
        "\tBEAM_UNITSPERREPEATU 3\n\tBEAM_MINALPHA 0.7\n\tBEAM_MAXALPHA 0.9\n"
        "\tBEAM_ALPHASEEKSPEED 4\n"
        "BEAM_END\n"
        "BEAM_BEGIN Ray\nBEAM_END\n"
        "BEAM_BEGIN zAP\n\tBEAM_MATERIALSPECIAL other\n\tBEAM_ENDWIDTH 1.5\nBEAM_END\n");
    // Case is ignored and the first spelling stays. The zAP block sets two fields again, so
    // endWidth goes from 0.6 to 1.5 while fadeOut keeps the 0.25 of the first block.
    ASSERT_EQ(VfxBeamDefs.GetCount(), 2);  // the same name continues the first
    const BeamDef& zap = *VfxBeamDefs.Head();
    EXPECT_STREQ(zap.name, "Zap");
    EXPECT_EQ(zap.type, 0);
    EXPECT_EQ(zap.fadeOut, 0.25f);
    EXPECT_EQ(zap.maxSectionLength, 2.0f);
    EXPECT_EQ(zap.minSectionLength, 1.0f);
    EXPECT_EQ(zap.deviation, 0.3f);
    EXPECT_EQ(zap.deviationCap, 0.4f);
    EXPECT_EQ(zap.startWidth, 0.5f);
    EXPECT_EQ(zap.endWidth, 1.5f);
    EXPECT_EQ(zap.driftTimeMin, 0.1f);
    EXPECT_EQ(zap.driftTimeMax, 0.2f);
    EXPECT_STREQ(zap.materialSpecial, "other");
    EXPECT_EQ(zap.unitsPerRepeatU, 3.0f);
    EXPECT_EQ(zap.minAlpha, 0.7f);
    EXPECT_EQ(zap.maxAlpha, 0.9f);
    EXPECT_EQ(zap.alphaSeekSpeed, 4.0f);
    EXPECT_STREQ(VfxBeamDefs.Tail()->name, "Ray");
}

TEST_F(BeamDefsTest, FieldsOutsideABlockAreIgnored) {
    Read(
        "BEAM_FADEOUT 9\nBEAM_MATERIALSPECIAL x\n"
        "BEAM_BEGIN Zap\nBEAM_END\n"
        "BEAM_STARTWIDTH 7\nBEAM_TYPE 5\n");
    ASSERT_EQ(VfxBeamDefs.GetCount(), 1);
    BeamDefsExpectDefaults(*VfxBeamDefs.Head());
    // No name: nothing is made and nothing is current.
    Read("BEAM_BEGIN\nBEAM_FADEOUT 3\n");
    EXPECT_EQ(VfxBeamDefs.GetCount(), 1);
    EXPECT_EQ(VfxBeamDefs.Head()->fadeOut, 0.01f);
    // The stray fields give no warning of their own: the nameless BEAM_BEGIN accounts for the only
    // one.
    ASSERT_EQ(g_beamDefsWarnings.size(), 1u);
    EXPECT_NE(g_beamDefsWarnings[0].find("BEAM_BEGIN without a name"), std::string::npos);
}

TEST_F(BeamDefsTest, NamesArePooledCopiesCutAt255Characters) {
    const std::string longName(400, 'q');
    Read("BEAM_BEGIN " + longName + "\nBEAM_MATERIALSPECIAL " + longName + "\nBEAM_END\n");
    ASSERT_EQ(VfxBeamDefs.GetCount(), 1);
    BeamDef& d = *VfxBeamDefs.Head();
    EXPECT_EQ(std::string(d.name), longName.substr(0, kBeamDefNameMax));
    EXPECT_EQ(std::string(d.materialSpecial), longName.substr(0, kBeamDefNameMax));
    // Naming it again with the long name finds the same definition.
    Read("BEAM_BEGIN " + longName + "\nBEAM_END\n");
    // The look-up has to allow for the cut: 400 characters compared in full would never equal the
    // 255 stored, and a second definition would appear.
    EXPECT_EQ(VfxBeamDefs.GetCount(), 1);

    // Short names take blocks of 8 bytes; a new name frees the old copy, and
    // the freed block serves the next name of that size.
    ASSERT_TRUE(d.SetName("ab"));
    char* first = d.name;
    // The pointer can only come out equal if the old block is given up before the new copy is
    // taken. After this call, first is good for comparing addresses and nothing else.
    ASSERT_TRUE(d.SetName("cd"));
    EXPECT_EQ(d.name, first);
    EXPECT_STREQ(d.name, "cd");
    ASSERT_TRUE(d.SetName(nullptr));
    EXPECT_STREQ(d.DisplayName(), "None");
    // A nameless definition answers to "None".
    Read("BEAM_BEGIN none\nBEAM_STARTWIDTH 4\nBEAM_END\n");
    // The match is made on the display name, again ignoring case; otherwise "none" would have made
    // a second definition and left this one's startWidth alone.
    EXPECT_EQ(VfxBeamDefs.GetCount(), 1);
    EXPECT_EQ(d.startWidth, 4.0f);

    // Without a pool nothing is made.
    VfxBeamDefs_Clear();
    g_frameworkPool = nullptr;
    Read("BEAM_BEGIN Zap\nBEAM_FADEOUT 2\n");
    EXPECT_EQ(VfxBeamDefs.GetCount(), 0);
    EXPECT_EQ(VfxBeamCurrent, nullptr);
}

TEST_F(BeamDefsTest, InitRestoresTheDefaultsAndNamesAreFoundExactlyOrNot) {
    Read(
        "BEAM_BEGIN Zap\nBEAM_FADEOUT 3\nBEAM_MATERIALSPECIAL tex\nBEAM_END\n"
        "BEAM_BEGIN Ray\nBEAM_END\n");
    ASSERT_EQ(VfxBeamDefs.GetCount(), 2);
    VfxBeamDef* zap = VfxBeamDefs.Head();
    VfxBeamDef* ray = VfxBeamDefs.Tail();
    // A name that matches is found in either mode. Without a match, or with a null name, an exact
    // look-up gives null and the other gives the head of the list, here zap.
    struct Case {
        const char* name;
        bool exact;
        VfxBeamDef* found;
    } const cases[] = {
        {"zap", true, zap},   {"RAY", false, ray},      {"Bolt", true, nullptr},
        {"Bolt", false, zap}, {nullptr, true, nullptr}, {nullptr, false, zap},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VfxBeamDef_FindByName(c.name, c.exact), c.found)
            << (c.name ? c.name : "null") << " " << c.exact;

    // Init: the names go back to the pool, every default returns, and the
    // definition is out of any list (taken out first).
    VfxBeamDefs.Remove(ray);
    ray->startWidth = 9.0f;
    // Any non-null address will do, as the test only looks at whether Init clears it.
    ray->material = reinterpret_cast<QoMaterial*>(ray);
    VfxBeamDef_Init(ray);
    BeamDefsExpectDefaults(*ray);
    EXPECT_EQ(ray->name, nullptr);
    EXPECT_EQ(ray->next, nullptr);
    // Once removed from the list, ray belongs to the test, and clearing the list no longer reaches
    // it. Init has already handed its names back.
    delete ray;
    VfxBeamDef_Init(nullptr);
    // Without a scene no special can be found: no definition keeps a material.
    zap->material = reinterpret_cast<QoMaterial*>(zap);
    VfxBeamDefs_ResolveMaterials(nullptr);
    EXPECT_EQ(zap->material, nullptr);
    // With no definitions a look-up that is not exact finds none either.
    VfxBeamDefs_Clear();
    EXPECT_EQ(VfxBeamDef_FindByName("Zap", false), nullptr);
}

}  // namespace
