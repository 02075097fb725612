// A level's configuration keywords (the second table of its "levelbeforeload"
// section) write the level record being configured, truncated to their
// fields' widths, and every record starts from the option defaults.
#include "game/flow/LevelKeywords.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelCallbacks.h"
#include "game/levels/LevelOptions.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Holds one level record that starts from the option defaults in each test. The tests feed it
// keyword lines through the before-load reader and look at the fields afterwards.
class LevelKeywordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelCallbacksResetForTests();
        Level_SetOptionDefaults(&level);
    }
    void TearDown() override { LevelCallbacksResetForTests(); }
    // Reads the lines as the level's before-load section with the table.
    void Read(const std::string& lines, const QoFParCommand* table = Level_GameKeywordTable()) {
        // The text is a local buffer that is gone when Read returns, so whatever the tests check
        // later has to be stored in the record itself.
        std::string text = "<levelbeforeload>\n" + lines + "\n</levelbeforeload>\n";
        Level_ReadBeforeLoadOptions(&world, &level, text.data(), table);
    }
    WorldInfo world{};
    LevelData level{};
};

TEST_F(LevelKeywordsTest, TheTableHoldsTheKeywordsInOrderWithTheSoundInterfacesHandlers) {
    // The array is sized by the keyword count: too many names do not compile, and too few leave a
    // null that the keyword check below reports.
    const char* const expected[kLevelGameKeywordCount] = {"max_tightropes",
                                                          "max_zipups",
                                                          "max_shards",
                                                          "max_spinners",
                                                          "max_climb_objects",
                                                          "max_securitydoors",
                                                          "max_gameantinodes",
                                                          "max_hints",
                                                          "max_torpmachines",
                                                          "max_railcreatures",
                                                          "max_whippers",
                                                          "max_flocks",
                                                          "max_flock_creatures",
                                                          "max_flock_antinodes",
                                                          "max_dynamic_flocks",
                                                          "max_dynamic_flock_creatures",
                                                          "max_dynamic_flock_antinodes",
                                                          "flock_extras",
                                                          "windspeed",
                                                          "windsize",
                                                          "slide_speed",
                                                          "lateral_slide_speed",
                                                          "lsv_scale",
                                                          "Sound_FallOff",
                                                          "Sound_Volume_Scale",
                                                          "Sound_Near_Scale",
                                                          "Sound_Far_Scale",
                                                          "Sound_PAK",
                                                          "SampleOverride"};
    const QoFParCommand* table = Level_GameKeywordTable();
    for (int i = 0; i < kLevelGameKeywordCount; ++i) {
        ASSERT_NE(table[i].keyword, nullptr) << i;
        EXPECT_STREQ(table[i].keyword, expected[i]);
        EXPECT_NE(table[i].handler, nullptr) << expected[i];
    }
    // One entry past the last keyword has a null name, which is how a reader of the table finds
    // its end.
    EXPECT_EQ(table[kLevelGameKeywordCount].keyword, nullptr);
    // Walks the sound module's own table by its null end. Each of its keywords must appear exactly
    // once in the game table and with the same handler, so a sound keyword added on one side only
    // fails here.
    for (const QoFParCommand* sound = SoundLevelKeywords; sound->keyword; ++sound) {
        int found = 0;
        for (int i = 0; i < kLevelGameKeywordCount; ++i)
            if (std::strcmp(table[i].keyword, sound->keyword) == 0) {
                EXPECT_EQ(table[i].handler, sound->handler) << sound->keyword;
                ++found;
            }
        EXPECT_EQ(found, 1) << sound->keyword;
    }
}

// These are the values a level has when its section names no option. The other tests lean on some
// of them, such as 4 spinners and a wind speed of 3.
TEST_F(LevelKeywordsTest, DefaultsAreTheOptionTable) {
    EXPECT_EQ(level.maxGameAntinodes, 256);
    EXPECT_EQ(level.maxTorpMachines, 2);
    EXPECT_EQ(level.maxWhippers, 16);
    EXPECT_EQ(level.maxTightropes, 10);
    EXPECT_EQ(level.maxZipUps, 10);
    EXPECT_EQ(level.maxShards, 64);
    EXPECT_EQ(level.maxSpinners, 4);
    EXPECT_EQ(level.maxClimbObjects, 10);
    EXPECT_EQ(level.maxSecurityDoors, 5);
    EXPECT_EQ(level.maxRailCreatures, 0);
    // Exact comparison is right for the floats, as the defaults are stored without any arithmetic.
    EXPECT_EQ(level.windSpeed, 3.0f);
    EXPECT_EQ(level.windSize, 512.0f);
    EXPECT_EQ(level.slideSpeed, 1.2f);
    EXPECT_EQ(level.lateralSlideSpeed, 1.0f);
    EXPECT_EQ(level.slideScale, 1.0f);
    EXPECT_EQ(level.slideFourth, 0.65f);
}

TEST_F(LevelKeywordsTest, ValuesAreStoredTruncatedCappedOrClamped) {
    struct Case {
        const char* line;
        // Lambdas without captures convert to this plain function pointer, so each row can pick a
        // field of its own width and widen it to int32_t.
        int32_t (*field)(const LevelData&);
        int32_t expected;
    };
    // Spinners are cut to a byte before the cap of 32: 40 becomes 32, but 260 becomes 260 - 256 =
    // 4. 300 tightropes become 44. The antinodes keep 16 bits, 70000 - 65536 = 4464, and flock
    // creatures are signed, so 0x8001 reads -32767. $20 is hexadecimal for 32. flock_extras writes
    // the same field as max_dynamic_flock_antinodes, so the later line wins with 9. A negative
    // lsv_scale is raised to 0.
    const Case cases[] = {
        {"max_spinners 40", [](const LevelData& l) { return int32_t(l.maxSpinners); }, 32},
        {"max_spinners 260", [](const LevelData& l) { return int32_t(l.maxSpinners); }, 4},
        {"max_spinners 12", [](const LevelData& l) { return int32_t(l.maxSpinners); }, 12},
        {"max_tightropes 300", [](const LevelData& l) { return int32_t(l.maxTightropes); }, 44},
        {"max_shards $20", [](const LevelData& l) { return int32_t(l.maxShards); }, 32},
        {"max_hints", [](const LevelData& l) { return int32_t(l.maxHints); }, 0},
        {"max_gameantinodes 70000", [](const LevelData& l) { return int32_t(l.maxGameAntinodes); },
         4464},
        {"max_flock_creatures 0x8001",
         [](const LevelData& l) { return int32_t(l.maxFlockCreatures); }, -32767},
        {"max_dynamic_flock_antinodes 7\nflock_extras 9",
         [](const LevelData& l) { return int32_t(l.maxDynamicFlockAntinodes); }, 9},
        {"lsv_scale -1", [](const LevelData& l) { return int32_t(l.slideScale * 100); }, 0},
        {"lsv_scale 2.5", [](const LevelData& l) { return int32_t(l.slideScale * 100); }, 250},
        {"windspeed 7.5", [](const LevelData& l) { return int32_t(l.windSpeed * 10); }, 75},
    };
    for (const Case& c : cases) {
        // Starts each case from the defaults, so no value of the case before can pass for this
        // one.
        Level_SetOptionDefaults(&level);
        // Set after the defaults so that the 0 expected from "max_hints" without a number shows
        // the field being written.
        level.maxHints = 99;
        Read(c.line);
        EXPECT_EQ(c.field(level), c.expected) << c.line;
    }
}

TEST_F(LevelKeywordsTest, SoundPacksCountOnlyOnThePcLineAndAreCutToTheirSlots) {
    // A line for another platform is read but stores nothing: the count stays 0 and the first slot
    // stays empty.
    Read("Sound_PAK PS2 console_a console_b");
    EXPECT_EQ(level.soundPackCount, 0);
    EXPECT_EQ(level.soundPacks[0][0], 0);
    // The platform word matches in either case.
    Read("Sound_PAK pc first second");
    EXPECT_EQ(level.soundPackCount, 2);
    EXPECT_STREQ(level.soundPacks[0], "first");
    EXPECT_STREQ(level.soundPacks[1], "second");
    const std::string longName(300, 'x');
    // Nine names are given for six slots: a to f are kept and the rest, the long one included, are
    // dropped.
    Read("Sound_PAK PC a b c d e f g h " + longName);
    EXPECT_EQ(level.soundPackCount, 6);
    EXPECT_STREQ(level.soundPacks[5], "f");
    Read("Sound_PAK PC " + longName);
    // The count is 1 and not 7, so a PC line starts the list again and does not add to the one
    // before.
    EXPECT_EQ(level.soundPackCount, 1);
    // A name keeps at most 127 characters.
    EXPECT_EQ(std::string(level.soundPacks[0]), longName.substr(0, 127));
}

TEST_F(LevelKeywordsTest, WithoutTheTableOrARecordNothingIsWritten) {
    // Without the keyword table the line means nothing, so the default of 4 stays.
    Read("max_spinners 7", nullptr);
    EXPECT_EQ(level.maxSpinners, 4);
    Read("max_spinners 7");
    EXPECT_EQ(level.maxSpinners, 7);
    // A handler run without a configured record writes nowhere.
    Levels_Configuring = nullptr;
    std::string text = "max_spinners 9";
    // The reader works on the string's own memory, so the string must outlive it. The parser is
    // driven directly here because Level_ReadBeforeLoadOptions is handed a record of its own.
    QoFPar* r = QoFParOpenHandle("x.txt", QoMemFileOpen(text.data(), int32_t(text.size()), 0));
    ASSERT_NE(r, nullptr);
    QoFParPushCommands(r, Level_GameKeywordTable());
    // The parser's usual steps: fetch a line, take its first word, and let the pushed table run
    // the handler for it.
    while (QoFParGetLine(r))
        if (QoFParGetWord(r))
            QoFParInterpretWord(r);
    QoFParClose(r);
    // The 7 is from the read above; the 9 had no record to go to.
    EXPECT_EQ(level.maxSpinners, 7);
}

TEST_F(LevelKeywordsTest, OnlyTheBeforeLoadSectionReadsTheGameKeywords) {
    // The same keyword stands before the section and inside it, and another stands in a later
    // section, so a reader that ignored the section borders would show in the values. The array is
    // writable because the reader takes a non-const buffer.
    char text[] =
        "max_spinners 9\n<levelbeforeload>\nmax_spinners 7\nwindsize 64\n"
        "unknown_word 3\n</levelbeforeload>\n<other>\nwindspeed 9\n</other>\n";
    Level_ReadBeforeLoadOptions(&world, &level, text, Level_GameKeywordTable());
    // The 9 ahead of the section is not read.
    EXPECT_EQ(level.maxSpinners, 7);
    EXPECT_EQ(level.windSize, 64.0f);
    // Still the default, as windspeed appears only in the other section.
    EXPECT_EQ(level.windSpeed, 3.0f);
}

}  // namespace
