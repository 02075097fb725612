/*
 * Checks the table that maps file name endings to a kind and a platform. Endings are stored
 * reversed, so a name can be compared from its last character backwards. The table and the option
 * bits are globals: the bits are set first, a build call then fills the table, and the lookups
 * search whatever it holds. The fixture clears both after each of its tests, so every test starts
 * from an empty table and builds its own.
 */
#include "davade/qofile/qoext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Built from the entry's own length; the first test checks once that this agrees with the
// terminator.
std::string ending(const QoExtEntry& e) { return std::string(e.ending, e.length); }

std::string reversed(const char* text) {
    const std::string s(text);
    return std::string(s.rbegin(), s.rend());
}

struct ExtTable : ::testing::Test {
    void TearDown() override {
        QoExtSetOptionBits(0);
        g_qoExtTable = {};
    }
    // The stored (reversed) ending of the table's entry for a platform and kind.
    std::string storedFor(int platform, int kind) {
        for (int i = 0; i < g_qoExtTable.count; ++i) {
            const QoExtEntry& e = g_qoExtTable.entries[i];
            if (e.platform == platform && e.kind == kind)
                return ending(e);
        }
        // No expected ending looks like this, so a missing row fails the comparison and names the
        // cause.
        return "<none>";
    }
};

}  // namespace

TEST_F(ExtTable, BuiltInOrderWithReversedEndings) {
    QoExtTableBuildPlain();
    // The positions checked below matter to lookups as well, because the first of several equal
    // endings wins.
    ASSERT_EQ(g_qoExtTable.count, 70);
    // Platform 6 first, kinds in order.
    EXPECT_EQ(g_qoExtTable.entries[0].platform, 6);
    EXPECT_EQ(ending(g_qoExtTable.entries[0]), "3na.3sp_");
    // The PC rows follow the two first platforms, in their own kind order.
    const int8_t pcKinds[] = {0, 5, 3, 2, 1, 4, 6, 7, 8, 9};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(g_qoExtTable.entries[20 + i].platform, kQoExtPlatformPc);
        EXPECT_EQ(g_qoExtTable.entries[20 + i].kind, pcKinds[i]);
    }
    EXPECT_EQ(storedFor(kQoExtPlatformPc, kQoExtScene), reversed("_zod.gsc"));
    EXPECT_EQ(storedFor(kQoExtPlatformPc, kQoExtCu2), reversed("_pc.cu2"));
    EXPECT_EQ(storedFor(0, kQoExtTexture), reversed(".pnt"));
    EXPECT_EQ(g_qoExtTable.entries[60].platform, kQoExtPlatformAny);
    EXPECT_EQ(ending(g_qoExtTable.entries[69]), reversed(".pak"));
    const QoExtEntry& e = g_qoExtTable.entries[22];
    EXPECT_EQ(e.length, std::strlen(e.ending));
}

TEST_F(ExtTable, OptionBitsSelectTheLowResolutionPcEndings) {
    // Each bit changes the ending of one kind on the PC rows. With scenes and animations chosen,
    // models and cu2 files keep their usual endings.
    QoExtSetOptionBits(kQoExtLowResScenes | kQoExtLowResAnimations);
    // The bits act when the table is built, and only if the argument asks for them, so a changed
    // bit needs another build.
    QoExtTableBuild(1);
    EXPECT_EQ(storedFor(kQoExtPlatformPc, kQoExtScene), reversed("_lr_pc.gsc"));
    EXPECT_EQ(storedFor(kQoExtPlatformPc, kQoExtAnimation), reversed("_lr_pc.an3"));
    EXPECT_EQ(storedFor(kQoExtPlatformPc, kQoExtModel), reversed("_zod.ghg"));
    EXPECT_EQ(storedFor(kQoExtPlatformPc, kQoExtCu2), reversed("_pc.cu2"));
    QoExtSetOptionBits(kQoExtLowResModels | kQoExtLowResCu2);
    QoExtTableBuild(1);
    EXPECT_EQ(storedFor(kQoExtPlatformPc, kQoExtModel), reversed("_lr_pc.ghg"));
    EXPECT_EQ(storedFor(kQoExtPlatformPc, kQoExtCu2), reversed("_lr_pc.cu2"));
    QoExtTableBuild(0);  // the bits are ignored
    EXPECT_EQ(storedFor(kQoExtPlatformPc, kQoExtScene), reversed("_zod.gsc"));
    EXPECT_EQ(storedFor(kQoExtPlatformPc, kQoExtModel), reversed("_zod.ghg"));
}

TEST(ExtMatch, ComparesFromTheEndWithNameLettersLowered) {
    const std::string zod = reversed("_zod.gsc");
    const char* name = "LEVELS\\CITY_ZOD.GSC";
    const int32_t n = int32_t(std::strlen(name));
    // The last argument points one past the end of the name. The stored ending is read forwards
    // from its start and the name backwards from there, so "csg.doz_" meets C, S, G and so on,
    // lowered one by one.
    EXPECT_EQ(QoExtMatch(zod.c_str(), n, name + n), 1);
    EXPECT_EQ(QoExtMatch(zod.c_str(), 3, "gsc" + 3), 0);
    EXPECT_EQ(QoExtMatch(zod.c_str(), n, "LEVELS\\CITY_ZOD.GSD" + n), 0);
    // The name length bounds the comparison even when memory before it matches.
    const char* whole = "x_zod.gsc";
    // The five characters allowed are "d.gsc", fewer than the eight of the ending.
    EXPECT_EQ(QoExtMatch(zod.c_str(), 5, whole + 9), 0);
    // Latin-1 capitals are lowered by 32.
    EXPECT_EQ(QoExtMatch("\xE9", 1, "\xC9" + 1), 1);
    // Only the name is lowered: its 0xC9 becomes 0xE9 and no longer equals the capital in the
    // stored ending, so endings have to be stored in lower case.
    EXPECT_EQ(QoExtMatch("\xC9", 1, "\xC9" + 1), 0);
}

TEST_F(ExtTable, KindsByPlatform) {
    QoExtTableBuildPlain();
    EXPECT_EQ(QoExtKind("levels\\city_zod.gsc", kQoExtPlatformPc), kQoExtScene);
    EXPECT_EQ(QoExtKind("AUDIO\\HIT.WAV", kQoExtPlatformPc), kQoExtSound);
    EXPECT_EQ(QoExtKind("AUDIO\\HIT.WAV", 6), -1);
    EXPECT_EQ(QoExtKind("music.xma", 6), kQoExtSound);  // the first of equal endings
    EXPECT_EQ(QoExtKind("data_pc.pak", kQoExtPlatformPc), kQoExtArchive);
    EXPECT_EQ(QoExtKind("other.pak", 3), kQoExtArchive);  // generic row
    EXPECT_EQ(QoExtKind("anim.ran", kQoExtPlatformPc), kQoExtAnimation);
    EXPECT_EQ(QoExtKind("notes.txt", kQoExtPlatformPc), -1);
    EXPECT_EQ(QoExtKind("", kQoExtPlatformPc), -1);
    EXPECT_EQ(QoExtKind(nullptr, kQoExtPlatformPc), -1);
    // The longest ending wins: the platform's "_pc.cu2" over the generic ".cu2".
    QoExtTableAdd("c.cu2", kQoExtTexture, kQoExtPlatformAny);
    EXPECT_EQ(QoExtKind("x_pc.cu2", kQoExtPlatformPc), kQoExtCu2);
    EXPECT_EQ(QoExtKind("xyc.cu2", kQoExtPlatformPc), kQoExtTexture);
}

TEST_F(ExtTable, AddRefusesWhatDoesNotFit) {
    EXPECT_EQ(QoExtTableAdd("", 0, 4), 0);
    EXPECT_EQ(QoExtTableAdd(nullptr, 0, 4), 0);
    // 13 characters are one too many; the next ending has 12 and is accepted.
    EXPECT_EQ(QoExtTableAdd("_thirteen.abc", 0, 4), 0);
    EXPECT_EQ(QoExtTableAdd("_twelve_.abc", 0, 4), 1);
    // Counts from 1 because one row is already in. Equal endings are not refused, so the same one
    // can fill the table.
    for (int i = 1; i < kQoExtTableSize; ++i)
        EXPECT_EQ(QoExtTableAdd(".x", 1, 4), 1);
    EXPECT_EQ(QoExtTableAdd(".y", 1, 4), 0);
    EXPECT_EQ(g_qoExtTable.count, kQoExtTableSize);
}

TEST_F(ExtTable, FileTypeExtensionsOfThePlatformRows) {
    QoExtTableBuildPlain();
    // A platform of -1 selects the PC rows. Types or platforms without a row give an empty string
    // and a length of 0.
    const struct {
        int32_t type;
        int32_t platform;
        const char* expected;
    } cases[] = {
        {kQoFileTypeAnimation, -1, "_ps3.an3"},
        {kQoFileTypeBlendShape, -1, ".cbs"},
        {kQoFileTypeModel, -1, "_zod.ghg"},
        {kQoFileTypeScene, -1, "_zod.gsc"},
        {kQoFileTypeTexture, -1, "_zod.tex"},
        {kQoFileTypeTexture, 4, "_zod.tex"},
        {kQoFileTypeAnimation, 7, "_ngc.an3"},
        {kQoFileTypeScene, 0, ".gsc"},
        {5, -1, ""},  // a kind past the file types
        {-1, -1, ""},
        {kQoFileTypeModel, 9, ""},  // no such platform
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " on " << c.platform);
        // Filled beforehand, so an empty result proves that a terminator was written at the start.
        char buffer[16] = "xxxxxxxxxxxxxxx";
        EXPECT_EQ(QoFileTypeExtension(buffer, sizeof buffer, c.type, c.platform),
                  int32_t(std::strlen(c.expected)));
        EXPECT_STREQ(buffer, c.expected);
    }
    // The low-resolution option rows, and an ending cut to the buffer.
    QoExtSetOptionBits(kQoExtLowResModels);
    QoExtTableBuild(1);
    // Five bytes hold four characters and the terminator, so "_lr_pc.ghg" is cut to "_lr_". The
    // returned length is that of the cut text, not of the full ending, so it cannot tell a caller
    // that something was lost.
    char buffer[5];
    EXPECT_EQ(QoFileTypeExtension(buffer, sizeof buffer, kQoFileTypeModel, -1), 4);
    EXPECT_STREQ(buffer, "_lr_");
    EXPECT_EQ(QoFileTypeExtension(buffer, 0, kQoFileTypeModel, -1), 0);
    EXPECT_STREQ(buffer, "_lr_");  // nothing written into no room
    // An empty table knows nothing.
    g_qoExtTable = {};
    EXPECT_EQ(QoFileTypeExtension(buffer, sizeof buffer, kQoFileTypeModel, -1), 0);
    EXPECT_STREQ(buffer, "");
}
