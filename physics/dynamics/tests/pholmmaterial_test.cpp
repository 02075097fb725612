/*
 * These tests cover the global table of 16 by 16 material pairs: its defaults, its lookups and the
 * text files that change it. Entry [a][0] doubles as the record of material a, which holds its
 * name and density. Most tests set the defaults, pass a text through Read and compare entries, or
 * a full copy of the table, with what they expect. The reader's current material index lives on
 * between files, so the order of Read calls within a test matters until
 * PholmMaterial_ResetForTests.
 */
#include "physics/dynamics/pholmmaterial.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Materials : ::testing::Test {
    void SetUp() override {
        // The table, the files and the reports are global state, so they are reset before and
        // after each test.
        PholmMaterial_ResetForTests();
        QoFileResetForTests();
        QoFParResetForTests();
        QoReportResetForTests();
    }
    void TearDown() override {
        PholmMaterial_ResetForTests();
        QoFParResetForTests();
        QoFileResetForTests();
        QoReportResetForTests();
    }

    // Reads a materials file held in memory.
    void Read(std::string text) {
        // QoMemFileOpen is given only a pointer and a length, so the fixture holds the text while
        // the file is open.
        texts.push_back(std::move(text));
        const int32_t handle =
            QoMemFileOpen(texts.back().data(), int32_t(texts.back().size()), kQoFileModeRead);
        QoFPar* reader = QoFParOpenHandle("materials.txt", handle);
        ASSERT_NE(reader, nullptr);
        PholmMaterial_Read(reader);
        QoFParClose(reader);
    }

    // The whole table, to compare before and after.
    static std::vector<PholmMaterialPair> Table() {
        // Returns copies, so later writes to the table leave an earlier snapshot alone. Entry (a,
        // b) is at index a x 16 + b.
        std::vector<PholmMaterialPair> all;
        for (int a = 0; a < kPholmMaterialCount; ++a)
            for (int b = 0; b < kPholmMaterialCount; ++b)
                all.push_back(*PholmMaterial_GetPair(a, b));
        return all;
    }
    // Compares raw bytes, including those after the end of a name, so an expected name must leave
    // the same tail as the reader does.
    static bool Same(const std::vector<PholmMaterialPair>& x,
                     const std::vector<PholmMaterialPair>& y) {
        return x.size() == y.size() &&
               std::memcmp(x.data(), y.data(), x.size() * sizeof(PholmMaterialPair)) == 0;
    }

    std::vector<std::string> texts;
};

TEST_F(Materials, DefaultsDeriveEveryPairFriction) {
    PholmMaterial_SetDefaults();
    EXPECT_STREQ(PholmMaterial_Get(3)->name, "Rag Doll");
    EXPECT_STREQ(PholmMaterial_Get(14)->name, "Vehicle");
    EXPECT_STREQ(PholmMaterial_Get(15)->name, "");
    EXPECT_EQ(PholmMaterial_Get(5)->density, 2515.0f);
    EXPECT_EQ(PholmMaterial_Get(11)->density, 0.0f);
    const int wood = 1, metal = 7, slab = 11, rubber = 13;
    // A pair's friction is the square root of the product of both materials' own values: 0.3 and
    // 0.4 give about 0.346, and rubber with itself gives back its 3.0.
    EXPECT_EQ(PholmMaterial_GetPair(wood, metal)->friction, std::sqrt(0.3f * 0.4f));
    EXPECT_EQ(PholmMaterial_GetPair(metal, wood)->friction, std::sqrt(0.3f * 0.4f));
    EXPECT_EQ(PholmMaterial_GetPair(rubber, rubber)->friction, 3.0f);
    // Entry [a][0] now holds a against material 0, not a's own value.
    EXPECT_EQ(PholmMaterial_Get(wood)->friction, std::sqrt(0.3f * 0.1f));
    for (int b = 0; b < kPholmMaterialCount; ++b) {
        // A material whose own friction is 0 makes the product 0 with every partner.
        EXPECT_EQ(PholmMaterial_GetPair(slab, b)->friction, 0.0f) << b;
        EXPECT_EQ(PholmMaterial_GetPair(b, 15)->friction, 0.0f) << b;
    }
    EXPECT_EQ(PholmMaterial_GetPair(wood, metal)->secondCoefficient, 0.0f);
    EXPECT_EQ(PholmMaterial_GetPair(wood, metal)->thirdCoefficient, 0.0f);
}

TEST_F(Materials, LookupsStayInsideTheTable) {
    PholmMaterial_SetDefaults();
    EXPECT_EQ(PholmMaterial_Find("wood"), 1);
    EXPECT_EQ(PholmMaterial_Find("RAG DOLL"), 3);
    EXPECT_EQ(PholmMaterial_Find("Granite"), -1);
    PholmMaterialPair* first = PholmMaterial_GetPair(0, 0);
    // An index outside 0 to 15 gives the first entry, not null.
    for (const int bad : {-1, -128, 16, 127, 1000})
        EXPECT_EQ(PholmMaterial_Get(bad), first) << bad;
    EXPECT_EQ(PholmMaterial_GetPair(16, 2), first);
    EXPECT_EQ(PholmMaterial_GetPair(2, -3), first);

    PholmMaterialPair entry = {"", 0.75f, 0.25f, 0.5f, 0.0f};
    PholmMaterial_SetPair(2, 9, entry);
    // SetPair stores the entry under both orders of the indices.
    EXPECT_EQ(PholmMaterial_GetPair(9, 2)->friction, 0.75f);
    EXPECT_EQ(PholmMaterial_GetPair(2, 9)->thirdCoefficient, 0.5f);
    const std::vector<PholmMaterialPair> before = Table();
    // A bad index makes SetPair do nothing. It does not fall back on the first entry as GetPair
    // does.
    PholmMaterial_SetPair(16, 0, entry);
    PholmMaterial_SetPair(0, -1, entry);
    EXPECT_TRUE(Same(before, Table()));

    const PholmMaterial vehicle;
    EXPECT_STREQ(vehicle.name, "");
    EXPECT_EQ(vehicle.friction, 0.5f);
    EXPECT_EQ(vehicle.secondCoefficient, 0.0f);
    EXPECT_EQ(vehicle.thirdCoefficient, 0.1f);
    EXPECT_EQ(vehicle.density, 50.0f);
}

TEST_F(Materials, FileBlocksFillMaterialsInOrder) {
    PholmMaterial_SetDefaults();
    std::vector<PholmMaterialPair> expected = Table();
    Read(
        "; two materials and no pairs\n"
        "<MATERIALS>\n"
        "  <MATERIAL>\n"
        "    NAME \"Polished Granite Slab\"\n"
        "    DENSITY 2700.5\n"
        "    FRICTION -0.25\n"
        "  </MATERIAL>\n"
        "  <material>\n"
        "    name Cork\n"
        "    density 1e3\n"
        "  </material>\n"
        "</MATERIALS>\n");
    std::strcpy(expected[0].name, "Polished Granit");  // 15 characters kept
    expected[0].density = 2700.5f;
    // A negative friction is stored as it stands.
    expected[0].friction = -0.25f;
    // Index 16 is entry [1][0], the record of material 1. Cork gives no friction, so the old value
    // stays.
    std::strcpy(expected[16].name, "Cork");
    expected[16].density = 1.0f;  // no exponents
    EXPECT_TRUE(Same(expected, Table()));

    // The current material runs on from file to file; frictions are stored as
    // given and no pair friction is derived again.
    Read("<MATERIALS>\n<MATERIAL>\nNAME Felt\nFRICTION 0.9\n</MATERIAL>\n</MATERIALS>\n");
    // The first file filled materials 0 and 1, so this block lands on 2.
    EXPECT_STREQ(PholmMaterial_Get(2)->name, "Felt");
    EXPECT_EQ(PholmMaterial_Get(2)->friction, 0.9f);
    // Still the value derived from the default 0.1, not from the 0.9 just read.
    EXPECT_EQ(PholmMaterial_GetPair(2, 2)->friction, std::sqrt(0.1f * 0.1f));
    EXPECT_EQ(PholmMaterial_Find("felt"), 2);
}

TEST_F(Materials, PairBlocksMatchNamesExactly) {
    PholmMaterial_SetDefaults();
    Read(
        "<MATERIALS>\n"
        "<MATERIALPAIR>\nNAMES Wood Metal\nFRICTION 0.8\n</MATERIALPAIR>\n"
        "<MATERIALPAIR>\nNAMES Rubber Rubber\nFRICTION 1.5\n</MATERIALPAIR>\n"
        "</MATERIALS>\n");
    EXPECT_EQ(PholmMaterial_GetPair(1, 7)->friction, 0.8f);
    EXPECT_EQ(PholmMaterial_GetPair(7, 1)->friction, 0.8f);
    EXPECT_EQ(PholmMaterial_GetPair(13, 13)->friction, 1.5f);

    // An unknown name (case matters here), or one cut to 31 characters,
    // leaves every friction as it was; the unknown index becomes the current
    // material, so a material block after it stores nothing.
    const std::vector<PholmMaterialPair> before = Table();
    Read(
        "<MATERIALS>\n"
        "<MATERIALPAIR>\nNAMES Wood Granite\nFRICTION 0.2\n</MATERIALPAIR>\n"
        "<MATERIALPAIR>\nNAMES wood Metal\nFRICTION 0.1\n</MATERIALPAIR>\n"
        "<MATERIAL>\nNAME Lost\nDENSITY 77\nFRICTION 0.3\n</MATERIAL>\n"
        "<MATERIAL>\nNAME AlsoLost\n</MATERIAL>\n"
        "</MATERIALS>\n");
    // The last pair block leaves an unknown index, and closing the first material block does not
    // bring it back into the table, so AlsoLost is dropped as well.
    EXPECT_TRUE(Same(before, Table()));
    EXPECT_EQ(PholmMaterial_Find("Lost"), -1);

    // A pair block that names a known first material moves the current
    // material there.
    Read(
        "<MATERIALS>\n<MATERIALPAIR>\nNAMES Ice Stone\n</MATERIALPAIR>\n"
        "<MATERIAL>\nNAME Slush\n</MATERIAL>\n</MATERIALS>\n");
    // Ice is material 2, and the block overwrites that very entry, not the one after it.
    EXPECT_STREQ(PholmMaterial_Get(2)->name, "Slush");
}

TEST_F(Materials, LongNamesAndOutsideInputStayBounded) {
    PholmMaterial_SetDefaults();
    // A name longer than 31 characters is cut before the lookup.
    std::string longName(40, 'Q');
    Read("<MATERIALS>\n<MATERIAL>\nNAME " + longName + "\n</MATERIAL>\n" +
         "<MATERIALPAIR>\nNAMES QQQQQQQQQQQQQQQ " + longName + "\nFRICTION 0.5\n" +
         "</MATERIALPAIR>\n</MATERIALS>\n");
    EXPECT_STREQ(PholmMaterial_Get(0)->name, "QQQQQQQQQQQQQQQ");
    // The stored name has 15 letters and the name looked up keeps 31, so they do not match and the
    // pair's friction stays at its default.
    EXPECT_EQ(PholmMaterial_GetPair(0, 0)->friction, std::sqrt(0.1f * 0.1f));

    // Seventeen material blocks: the sixteen stored, the last dropped.
    PholmMaterial_ResetForTests();
    std::string many = "<MATERIALS>\n";
    for (int i = 0; i < 17; ++i)
        many += "<MATERIAL>\nNAME M" + std::to_string(i) + "\nDENSITY " + std::to_string(i + 1) +
                "\n</MATERIAL>\n";
    Read(many + "</MATERIALS>\n");
    EXPECT_STREQ(PholmMaterial_Get(15)->name, "M15");
    EXPECT_EQ(PholmMaterial_Find("M16"), -1);
    // M0 has density 1 and M16 would have 17, so this shows that the extra block did not wrap
    // round to the first entry.
    EXPECT_EQ(PholmMaterial_Get(0)->density, 1.0f);

    // A file that ends inside a block keeps what it read; the next file
    // starts at the top level again.
    PholmMaterial_ResetForTests();
    // The text stops straight after the number, with no line end, and the density must still be
    // stored.
    Read("<MATERIALS>\n<MATERIAL>\nNAME Half\nDENSITY 5");
    EXPECT_STREQ(PholmMaterial_Get(0)->name, "Half");
    EXPECT_EQ(PholmMaterial_Get(0)->density, 5.0f);
    Read("NAME Stray\n<MATERIALS>\n<MATERIAL>\nNAME Whole\n</MATERIAL>\n</MATERIALS>\n");
    // The index moves on only when a block closes, so the next file writes to material 0 again.
    // The NAME line before any block has no effect.
    EXPECT_STREQ(PholmMaterial_Get(0)->name, "Whole");  // the block was never closed

    EXPECT_FALSE(PholmMaterial_ReadFile("no such materials file.txt"));
}

}  // namespace
