/*
 * Runs short text blocks through SuperCounter_ReadLine and checks the set they leave behind. The
 * fixture installs its own level, area and character lists, so names in a block resolve to known
 * indices, and its Read method writes the text to a file and feeds it to the block reader line by
 * line. Entries are appended to one shared set, so a test that reads several blocks has to call
 * SuperCounter_Init between them.
 */
#include "game/levels/SuperCounter.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "game/characters/CharTypes.h"
#include "game/levels/AreaList.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <cstring>
#include <string>

namespace {

// Two levels, two areas and two characters the block's names can match.
struct SuperCounterTest : FileLayerTest {
    // Thirteen slots, so that index 12, Guard, is the last valid one.
    CharTypeInfo types[13] = {};
    LevelData levels[2] = {};
    AreaData areas[2] = {};
    SuperCounterSet set = {};

    void SetUp() override {
        FileLayerTest::SetUp();
        QoFParResetForTests();
        LevelSeamsResetForTests();
        LevelListResetForTests();
        AreaListResetForTests();
        const char* levelNames[2] = {"Fort", "Moor"};
        for (int32_t i = 0; i < 2; ++i) {
            // Defaults go in before the name, so they cannot overwrite it. The index becomes the
            // value expected in an entry's level: Fort 0, Moor 1.
            Levels_SetDefaults(&levels[i], i);
            std::strcpy(levels[i].file, levelNames[i]);
        }
        std::strcpy(areas[0].file, "Hub");
        std::strcpy(areas[1].file, "Marsh");
        Levels_List = levels;
        Levels_Count = 2;
        Areas_List = areas;
        Areas_Count = 2;
        // Hero is character 7 and Guard character 12; no other name is listed.
        for (CharTypeInfo& t : types)
            t.fileName = "Zed_Other";
        types[7].fileName = "Hero";
        types[12].fileName = "Guard";
        CharList_Set(types, 13);
        SuperCounter_Init(&set);
    }
    void TearDown() override {
        CharListsResetForTests();
        QoFParResetForTests();
        LevelSeamsResetForTests();
        LevelListResetForTests();
        AreaListResetForTests();
        FileLayerTest::TearDown();
    }
    // Hands every line of the text to the block reader until it ends the
    // block; its last result, -1 when the text ran out first.
    int32_t Read(const std::string& text) {
        put("block.txt", text);
        QoFPar* reader = QoFParOpen("block.txt");
        EXPECT_NE(reader, nullptr);
        int32_t result = -1;
        // A result of 0 or less keeps reading and a positive one stops, so text after the end
        // keyword never reaches the set. The reader is tested here because EXPECT_NE records a
        // failed open without leaving the method.
        while (result <= 0 && reader && QoFParGetLine(reader))
            if (QoFParGetWord(reader))
                result = SuperCounter_ReadLine(&set, reader);
        QoFParClose(reader);
        // 0 here means the last line was handled but no end keyword followed.
        return result == 0 ? -1 : result;
    }
};

TEST_F(SuperCounterTest, InitGivesWhiteAndNoId) {
    // Every byte starts out wrong, so the values checked below can only come from
    // SuperCounter_Init.
    std::memset(&set, 0x5A, sizeof set);
    SuperCounter_Init(&set);
    EXPECT_EQ(set.entryCount, 0);
    EXPECT_EQ(set.collectedCount, 0);
    EXPECT_EQ(set.flags, 0);
    EXPECT_EQ(set.id, -1);
    // ANDing the channels makes a cleared low bit in any one of them fail.
    EXPECT_EQ(set.colour[0] & set.colour[1] & set.colour[2], 255);
    EXPECT_EQ(set.entries[24].name[0], 0);
}

TEST_F(SuperCounterTest, ABlockFillsTheSetAndEndsWithTwo) {
    EXPECT_EQ(Read("id 3\n"
                   "COLOUR 10 300 -4\n"
                   "all_together\n"
                   "no_save\n"
                   "sparkle 5\n"  // not a keyword of the block
                   "pickup gem_a in_level moor draw_at_gizmo post_1\n"
                   "pickup gem_b in_area Marsh character hero draw_at_obj rock\n"
                   "supercounter_end\n"
                   "id 9\n"),
              2);
    // Still 3, because "id 9" stands after the end keyword.
    EXPECT_EQ(set.id, 3);
    EXPECT_EQ(set.colour[0], 10);
    EXPECT_EQ(set.colour[1], 255);  // kept to a byte's range
    EXPECT_EQ(set.colour[2], 0);
    EXPECT_EQ(set.flags, kSuperCounterAllTogether | kSuperCounterNoSave);
    ASSERT_EQ(set.entryCount, 2);
    const SuperCounterEntry& a = set.entries[0];
    EXPECT_STREQ(a.name, "gem_a");
    // "moor" matches the level file "Moor": case is ignored for names as for keywords.
    EXPECT_EQ(a.level, 1);
    // An entry without an area holds 0xFF, while a missing level or character is -1.
    EXPECT_EQ(a.area, 0xFF);
    EXPECT_EQ(a.character, -1);
    EXPECT_STREQ(a.drawAtName, "post_1");
    EXPECT_EQ(a.drawAtKind, 0);
    const SuperCounterEntry& b = set.entries[1];
    EXPECT_EQ(b.level, -1);
    EXPECT_EQ(b.area, 1);
    EXPECT_EQ(b.character, 7);
    EXPECT_STREQ(b.drawAtName, "rock");
    EXPECT_EQ(b.drawAtKind, 1);
}

TEST_F(SuperCounterTest, AnEmptyBlockEndsWithOne) {
    // Neither pickup counts, one naming no place and the other an unlisted level, so the end
    // keyword answers 1 instead of 2.
    EXPECT_EQ(Read("id\npickup lonely\npickup lost in_level Nowhere\nSuperCounter_End\n"), 1);
    EXPECT_EQ(set.entryCount, 0);
    EXPECT_EQ(set.id, -1);  // "id" without a value changes nothing
}

// One "pickup" line after a counted entry: whether it counts and what it
// holds.
TEST_F(SuperCounterTest, PickupLines) {
    // 31 characters is the longest name taken. With 32 the pickup's entry stays all zero, as Init
    // left it, while a draw-at name that long is dropped and the pickup still counts.
    const std::string name31(31, 'n');
    const std::string name32(32, 'n');
    const struct {
        std::string line;
        // 1 when the line raises entryCount, which takes a level or area that is found; a
        // character alone is not enough.
        int32_t counted;
        const char* name;
        // The fields from here on are checked for uncounted lines too, since an accepted name
        // fills the entry before it is known to count.
        int16_t level;
        uint8_t area;
        int16_t character;
        uint8_t drawAtKind;
        const char* drawAtName;
    } cases[] = {
        {"pickup p in_level Fort", 1, "p", 0, 0xFF, -1, 1, ""},
        {"pickup p junk in_area hub more", 1, "p", -1, 0, -1, 1, ""},
        {"pickup p in_level Fort in_area Marsh", 1, "p", 0, 1, -1, 1, ""},
        {"pickup p", 0, "p", -1, 0xFF, -1, 1, ""},
        {"pickup p character Guard", 0, "p", -1, 0xFF, 12, 1, ""},
        {"pickup p in_level Nowhere in_area Nowhere", 0, "p", -1, 0xFF, -1, 1, ""},
        {"pickup p in_level Fort character Nobody", 1, "p", 0, 0xFF, -1, 1, ""},
        {"pickup p in_level", 0, "p", -1, 0xFF, -1, 1, ""},
        {"pickup " + name31 + " in_level Fort", 1, name31.c_str(), 0, 0xFF, -1, 1, ""},
        {"pickup " + name32 + " in_level Fort", 0, "", 0, 0, 0, 0, ""},
        {"pickup p in_level Fort draw_at_gizmo " + name32, 1, "p", 0, 0xFF, -1, 1, ""},
        {"pickup p draw_at_gizmo g draw_at_obj o in_level Moor", 1, "p", 1, 0xFF, -1, 1, "o"},
        {"pickup", 0, "", 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SuperCounter_Init(&set);
        // The leading pickup puts the tested line at index 1 and shows that it leaves its
        // neighbour alone. Without an end keyword Read gives -1.
        EXPECT_EQ(Read("pickup first in_level Fort\n" + c.line + "\n"), -1) << c.line;
        ASSERT_EQ(set.entryCount, 1 + c.counted) << c.line;
        const SuperCounterEntry& e = set.entries[1];
        EXPECT_STREQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.level, c.level) << c.line;
        EXPECT_EQ(e.area, c.area) << c.line;
        EXPECT_EQ(e.character, c.character) << c.line;
        EXPECT_EQ(e.drawAtKind, c.drawAtKind) << c.line;
        EXPECT_STREQ(e.drawAtName, c.drawAtName) << c.line;
        EXPECT_STREQ(set.entries[0].name, "first") << c.line;
    }
}

// An uncounted entry is overwritten by the next pickup; the 26th entry is
// not taken.
TEST_F(SuperCounterTest, UncountedEntriesAreReusedAndTheSetHoldsTwentyFive) {
    // No place is named, so this entry stays uncounted and p0 takes its slot.
    std::string text = "pickup stray\n";
    for (int32_t i = 0; i < 26; ++i)
        text += "pickup p" + std::to_string(i) + " in_area Hub\n";
    // p25 finds the set full and is passed over without ending the block, which still closes with
    // 2.
    EXPECT_EQ(Read(text + "supercounter_end\n"), 2);
    ASSERT_EQ(set.entryCount, kSuperCounterEntries);
    EXPECT_STREQ(set.entries[0].name, "p0");
    EXPECT_STREQ(set.entries[24].name, "p24");
}

}  // namespace
