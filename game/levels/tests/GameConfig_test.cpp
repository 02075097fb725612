/*
 * Feeds small text files to Game_Configure and checks what they leave in GameRules, in the super
 * counter records and in the arcade manager's timings. The fixture installs short lists of
 * characters, levels and episodes that the file's words are looked up in, and lends the reader a
 * byte region in which it places the records. Read writes the text and runs the reader on it,
 * moving the shared cursor as records are placed. The rules are globals, so the fixture resets
 * them before and after its tests. The last tests call the switch reader, the fade name lookup and
 * ArcadeManager::ConfigureWord directly.
 */
#include "game/levels/GameConfig.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "game/builder/FadeNames.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypes.h"
#include "game/frontend/EpisodeNames.h"
#include "game/interactions/SuperChars.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"
#include "game/progress/ArcadeManager.h"
#include "tools/testsupport/qo_test_paths.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Four records give blocks the indices 0 to 3. An index of 4, which the last episode name yields,
// is the first one without a record.
constexpr int32_t kGameConfigTestRecords = 4;

struct GameConfigTest : FileLayerTest {
    CharTypeInfo types[13] = {};
    // The 16 spare bytes leave room for rounding the cursor up to the record's alignment. The 0xEE
    // fill makes memory that the reader failed to clear show up as non-zero in the checks for
    // zeroed records.
    std::vector<unsigned char> region =
        std::vector<unsigned char>(kGameConfigTestRecords * sizeof(SuperCounterSet) + 16, 0xEE);
    uintptr_t cursor = 0;
    uintptr_t end = 0;
    LevelData levels[2] = {};
    // The position in this list plus one is the index that "in_episode" yields: Dawn gives 1 and
    // Night gives 3. Dusk is listed twice, so its lookup has to settle between 2 and 4.
    static constexpr const char* kEpisodes[] = {"Dawn", "Dusk", "Night", "Dusk"};

    void SetUp() override {
        FileLayerTest::SetUp();
        mk("stuff");
        // Has to come before the lists are installed below, because Reset also resets the episode
        // names and the level list.
        Reset();
        // Hero is character 7 and Guard character 12; no other name is listed.
        for (CharTypeInfo& t : types)
            t.fileName = "Zed_Other";
        types[7].fileName = "Hero";
        types[12].fileName = "Guard";
        CharList_Set(types, 13);
        Levels_SetDefaults(&levels[0], 0);
        Levels_SetDefaults(&levels[1], 1);
        std::strcpy(levels[0].file, "Fort");
        std::strcpy(levels[1].file, "Moor");
        Levels_List = levels;
        Levels_Count = 2;
        Episodes_Names = kEpisodes;
        Episodes_NameCount = 4;
        // The arcade rows dereference Get(), so the manager has to be built before a file is read.
        // TearDown pairs this with Destroy.
        g_arcadeManager.Build();
        // Starts one byte into the buffer, so the reader must round the address up before it can
        // place a record there.
        cursor = reinterpret_cast<uintptr_t>(region.data()) + 1;
        end = reinterpret_cast<uintptr_t>(region.data()) + region.size();
    }
    // The global lists point at types and levels, which are members of this fixture, so they are
    // reset here, before the fixture is destroyed.
    void TearDown() override {
        CharListsResetForTests();
        g_arcadeManager.Destroy();
        Reset();
        FileLayerTest::TearDown();
    }
    static void Reset() {
        QoFParResetForTests();
        GameConfigResetForTests();
        CharInteractionsResetForTests();
        SuperCharsResetForTests();
        EpisodeNamesResetForTests();
        LevelSeamsResetForTests();
        LevelListResetForTests();
        QoReportResetForTests();
    }
    // Writes the text and configures from it. The file is named with a slash for writing and a
    // backslash for reading, so the reader must accept the backslash form. Cursor and end go in by
    // address, and the cursor keeps its new place for the next Read of the same test.
    void Read(const std::string& text, int32_t count = kGameConfigTestRecords) {
        put("stuff/game.txt", text);
        Game_Configure("stuff\\game.txt", &cursor, &end, count);
    }
};

// No text is written here, so the open fails. Four records are asked for, yet the cursor must not
// move. The values checked are also the ones the rows of the next test fall back on when a keyword
// is refused: 5 for stun_time, 0.3 for punch_gap, -1 for the two locators.
TEST_F(GameConfigTest, AMissingFileKeepsTheDefaults) {
    const uintptr_t start = cursor;
    Game_Configure("stuff\\game.txt", &cursor, &end, kGameConfigTestRecords);
    EXPECT_EQ(cursor, start);
    EXPECT_EQ(GameRules.superCounters, nullptr);
    EXPECT_EQ(GameRules.superCounterCount, 0);
    EXPECT_EQ(GameRules.buckClearance, 1.0f);
    EXPECT_EQ(GameRules.music[2][5], -1);
    EXPECT_EQ(GameRules.jumpEndTime, 0.1f);
    EXPECT_EQ(GameRules.whipTapGrabItems, 1);
    EXPECT_EQ(GameRules.keepOnScreenSidesOnly, 1);
    EXPECT_EQ(GameRules.heartsDisplay, 1);
    EXPECT_EQ(GameRules.heartsMax, 4);
    EXPECT_EQ(GameRules.heartsExtraMax, 6);
    EXPECT_EQ(GameRules.fadeTypeInGame, 6);
    EXPECT_EQ(GameRules.fadeTypeAreaChange, 6);
    EXPECT_EQ(GameRules.punchGap, 0.3f);
    EXPECT_EQ(GameRules.punchGapCharacters, 0.3f);
    EXPECT_EQ(GameRules.stunTime, 5.0f);
    EXPECT_EQ(GameRules.defaultTiedUpLocator, -1);
    EXPECT_EQ(GameRules.defaultPantsLocator, -1);
    EXPECT_EQ(GameRules.dieAirMode, kDieAirOff);
    EXPECT_EQ(GameRules.dieAirSpeed, 2.0f);
    EXPECT_EQ(GameRules.dieAirJumpSpeed, 2.0f);
    EXPECT_EQ(GameRules.dieAirStreaks, 1);
    EXPECT_EQ(GameRules.builderLiftHoverLift, 1);
    EXPECT_EQ(GameRules.builderPlayers[0], 0);
    EXPECT_EQ(GameRules.highJumpHeight, 1.14f);
    EXPECT_EQ(GameRules.wandFlourishGap, 0.5f);
    EXPECT_STREQ(SuperChars_GetFolder(), "chars\\super_characters");
}

// One file per row; the row's check reads the field the file should have set
// (or left).
TEST_F(GameConfigTest, KeywordsAndTheirEdgeCases) {
    using Get = std::function<float()>;
    // The getters read the global when they are called, not when the table is built, so each row
    // sees the result of its own file. Whole numbers are converted to float to fit the table's
    // single expected column.
    const Get stun = [] { return GameRules.stunTime; };
    const Get pants = [] { return float(GameRules.defaultPantsLocator); };
    const Get tied = [] { return float(GameRules.defaultTiedUpLocator); };
    const Get fade = [] { return float(GameRules.fadeTypeInGame); };
    const Get areaFade = [] { return float(GameRules.fadeTypeAreaChange); };
    const Get dieMode = [] { return float(GameRules.dieAirMode); };
    const Get chance = [] { return float(GameRules.dieAirNoGravityChance); };
    const Get player1 = [] { return float(GameRules.builderPlayers[0]); };
    const Get player2 = [] { return float(GameRules.builderPlayers[1]); };
    const Get tapGrab = [] { return float(GameRules.whipTapGrabItems); };
    // Bad values are treated differently from keyword to keyword. A negative stun_time is ignored
    // and 5 stays; a negative buck_clearance loses its sign, -0.5 becoming 0.5; "hearts max 0" is
    // raised to 1; a chance of 250 is cut to 100. A locator is accepted from 0 to 49, so 50 gives
    // -1.
    const struct {
        // The complete text of the file. With the value missing, buck_clearance becomes 0, while
        // stun_time, the fade types and the switches keep what they had. An unknown name is not
        // the same as a missing one: "builder player1 Nobody" stores -1 and "fadetype_ingame
        // nosuchfade" stores 0, but the bare keywords leave 0 and 6 in place.
        const char* text;
        Get get;
        // Where several words set one field the last wins, as in "die_air auto off", which ends at
        // 0. "punch_gap 0.7" also sets the gap for characters, but "punch_gap_characters 0.9"
        // leaves the general gap at 0.3.
        float expected;
    } cases[] = {
        {"stun_time -2\n", stun, 5.0f},
        {"stun_time 2.5\n", stun, 2.5f},
        {"stun_time\n", stun, 5.0f},
        {"buck_clearance -0.5\n", [] { return GameRules.buckClearance; }, 0.5f},
        {"buck_clearance\n", [] { return GameRules.buckClearance; }, 0.0f},
        {"hearts max 0\n", [] { return float(GameRules.heartsMax); }, 1.0f},
        {"hearts extramax -3\n", [] { return float(GameRules.heartsExtraMax); }, 1.0f},
        {"hearts max 9 display off 2in1\n", [] { return float(GameRules.heartsMax); }, 9.0f},
        {"hearts max 9 display off 2in1\n", [] { return float(GameRules.heartsDisplay); }, 0.0f},
        {"hearts 2in1 on\n", [] { return float(GameRules.hearts2in1); }, 1.0f},
        {"die_air\n", dieMode, 1.0f},
        {"die_air auto\n", dieMode, 2.0f},
        {"die_air auto off\n", dieMode, 0.0f},
        {"die_air no_gravity_chance 250\n", chance, 100.0f},
        {"die_air no_gravity_chance 0\n", chance, 0.0f},
        {"die_air no_gravity_chance 40\n", chance, 40.0f},
        {"die_air no_streaks\n", [] { return float(GameRules.dieAirStreaks); }, 0.0f},
        {"die_air speed 3 jump_speed 4\n", [] { return GameRules.dieAirJumpSpeed; }, 4.0f},
        {"default_pants_locator 50\n", pants, -1.0f},
        {"default_pants_locator 49\n", pants, 49.0f},
        {"default_pants_locator -1\n", pants, -1.0f},
        {"default_tiedup_locator 0\n", tied, 0.0f},
        {"default_tiedup_locator\n", tied, -1.0f},
        {"fadetype_ingame spinwipe\n", fade, 4.0f},
        {"fadetype_ingame SPINWIPE\n", fade, 4.0f},
        {"fadetype_ingame nosuchfade\n", fade, 0.0f},
        {"fadetype_ingame\n", fade, 6.0f},
        {"fadetype_areachange stillscreen\n", areaFade, 3.0f},
        {"builder players Hero Guard\n", player1, 7.0f},
        {"builder players Hero Guard\n", player2, 12.0f},
        {"builder player2 Guard\n", player1, 0.0f},
        {"builder player2 Guard\n", player2, 12.0f},
        {"builder player1 Nobody\n", player1, -1.0f},
        {"builder player1\n", player1, 0.0f},
        {"builder lifthover_lift off\n", [] { return float(GameRules.builderLiftHoverLift); },
         0.0f},
        {"punch_gap 0.7\n", [] { return GameRules.punchGapCharacters; }, 0.7f},
        {"punch_gap -1\n", [] { return GameRules.punchGap; }, 0.3f},
        {"punch_gap_characters 0.9\n", [] { return GameRules.punchGap; }, 0.3f},
        {"punch_gap_characters 0.9\n", [] { return GameRules.punchGapCharacters; }, 0.9f},
        {"wandflourish_gap 0\n", [] { return GameRules.wandFlourishGap; }, 0.5f},
        {"whip_tap_grab_items off\n", tapGrab, 0.0f},
        {"whip_tap_grab_items 0\n", tapGrab, 0.0f},
        {"whip_tap_grab_items\n", tapGrab, 1.0f},
        {"whip_actionspin on\n", [] { return float(GameRules.whipActionSpin); }, 1.0f},
        {"supercarry throw on new_anims yes\n", [] { return float(GameRules.superCarryNewAnims); },
         1.0f},
        {"supercarry bogus on jump x\n", [] { return float(GameRules.superCarryJump); }, 1.0f},
        {"items quick_targeting 1\n", [] { return float(GameRules.itemsQuickTargeting); }, 1.0f},
        {"specialmoves force_stun on\n", [] { return float(GameRules.specialMovesForceStun); },
         1.0f},
        {"takeover_noexitwhilejumping\n",
         [] { return float(GameRules.takeoverNoExitWhileJumping); }, 1.0f},
        {"high_jump_height 2.25\n", [] { return GameRules.highJumpHeight; }, 2.25f},
        {"objhitobj_killpartsspeed_slam 6\n", [] { return GameRules.objHitObjKillPartsSpeedSlam; },
         6.0f},
        {"JUMP_ENDTIME 0.25\n", [] { return GameRules.jumpEndTime; }, 0.25f},
        {"nonsense 5\n", stun, 5.0f},
        {"HealthRegenerateTime=3.5\n", [] { return g_arcadeManager.Get()->healthRegenerateTime; },
         3.5f},
        {"pickuprespawntime=8\n", [] { return g_arcadeManager.Get()->pickupRespawnTime; }, 8.0f},
        // Only the word the line's handler stopped on is offered.
        {"stun_time 4 PickupRespawnTime=8\n",
         [] { return g_arcadeManager.Get()->pickupRespawnTime; }, 0.0f},
    };
    for (const auto& c : cases) {
        // Puts the rules back to their defaults, so a row that expects a field to be left alone
        // does not see the value of the row before.
        GameConfigResetForTests();
        // The row before the last sets pickupRespawnTime to 8 and the last row expects 0, so the
        // timings have to start over as well.
        g_arcadeManager.Build();
        // The cursor is not rewound between rows. After the first row fewer than 16 bytes are
        // left, so later rows get no records, but their keyword lines are still read.
        Read(c.text);
        EXPECT_EQ(c.get(), c.expected) << c.text;
    }
}

// The limit lies between 63 characters, which are accepted, and 64, which are refused. The three
// reads share one state on purpose: the folder set by the first must survive the second.
TEST_F(GameConfigTest, SuperCharPathTakesOnlyShortNames) {
    Read("superchar_path chars\\heroes\n");
    EXPECT_STREQ(SuperChars_GetFolder(), "chars\\heroes");
    // Two refusals in one file, a name one character too long and a keyword without a name.
    // Neither may disturb the folder set before.
    Read("superchar_path " + std::string(64, 'p') + "\nsuperchar_path\n");
    EXPECT_STREQ(SuperChars_GetFolder(), "chars\\heroes");
    Read("superchar_path " + std::string(63, 'p') + "\n");
    EXPECT_EQ(std::string(SuperChars_GetFolder()), std::string(63, 'p'));
}

TEST_F(GameConfigTest, MusicFillsAllSixSlotsOfEachKind) {
    // Values other than -1 are planted first, so that the -1 found afterwards can only have been
    // written by the "music" line.
    GameRules.music[0][3] = 5;
    GameRules.music[2][0] = 6;
    Read("music theme\n");  // no music configuration: no such track
    for (const auto& kind : GameRules.music)
        for (int32_t slot : kind)
            EXPECT_EQ(slot, -1);
    GameRules.music[1][2] = 4;
    // Without a track name the line writes nothing, so the 4 planted above stays. It also shows
    // that reading a file does not put the music defaults back by itself.
    Read("music\n");
    EXPECT_EQ(GameRules.music[1][2], 4);
}

// Records sit at the cursor aligned for the record, zeroed; each block fills the record
// of its episode index; the third episode of the list selects record 3; a
// block without "in_episode" keeps the index of the block before it.
TEST_F(GameConfigTest, SuperCounterBlocksFillTheRecordOfTheirEpisode) {
    // NIGHT matches "Night", the third name, without regard to case, so that block fills record 3.
    // Dusk yields 4, which is not below the count of 4, so its entry "d" must not appear in a
    // record.
    Read(
        "supercounter_start\n"
        " id 1\n pickup a in_level Fort\n"
        "supercounter_end\n"
        "supercounter_start in_episode NIGHT\n"
        " id 3\n pickup b in_level Moor\n pickup c in_level Fort\n"
        "supercounter_end\n"
        "supercounter_start in_episode Dusk\n"  // the last "Dusk" of the list: 4
        " pickup d in_level Fort\n"
        "supercounter_end\n"
        "stun_time 1.5\n");
    constexpr uintptr_t kAlign = alignof(SuperCounterSet);
    // Rounds the fixture's start address up to the next multiple of the alignment, which has to be
    // a power of two for the mask to work. With an alignment of 4 and a buffer at 0x1000 this is
    // (0x1001 + 3) & ~3 = 0x1004.
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(region.data()) + 1 + kAlign - 1) & ~(kAlign - 1);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(GameRules.superCounters), start);
    // Room for all the records is taken at once, although just two of them are filled by this
    // file.
    EXPECT_EQ(cursor, start + kGameConfigTestRecords * sizeof(SuperCounterSet));
    // The count is the number of records placed, not the number of blocks read.
    EXPECT_EQ(GameRules.superCounterCount, kGameConfigTestRecords);
    const SuperCounterSet* sets = GameRules.superCounters;
    EXPECT_EQ(sets[0].id, 1);
    EXPECT_EQ(sets[0].entryCount, 1);
    EXPECT_EQ(sets[3].id, 3);
    EXPECT_EQ(sets[3].entryCount, 2);
    EXPECT_STREQ(sets[3].entries[1].name, "c");
    // Untouched records stay zeroed.
    EXPECT_EQ(sets[1].id, 0);
    // A record that was opened but given no id holds -1, as BlocksBeyondTheRecordsAreSkipped
    // shows, so zeros here mean that records 1 and 2 were not opened at all.
    EXPECT_EQ(sets[2].colour[0], 0);
    // The block of index 4 is passed over; the line after it is read.
    EXPECT_EQ(GameRules.stunTime, 1.5f);
}

// The record filled is the one cleared: with blocks out of episode order the
// earlier record keeps its contents.
TEST_F(GameConfigTest, ABlockClearsOnlyItsOwnRecord) {
    // Dawn is opened, then Night, then Dawn again. The third block is still within the count of 4,
    // so it is read and starts record 1 afresh.
    Read(
        "supercounter_start in_episode Dawn\n pickup a in_level Fort\nsupercounter_end\n"
        "supercounter_start in_episode Night\n pickup b in_level Fort\nsupercounter_end\n"
        "supercounter_start in_episode Dawn\n id 8\n pickup c in_level Moor\nsupercounter_end\n");
    const SuperCounterSet* sets = GameRules.superCounters;
    ASSERT_NE(sets, nullptr);
    EXPECT_STREQ(sets[3].entries[0].name, "b");
    EXPECT_EQ(sets[1].id, 8);
    // Entry 0 is "c", not "a": opening a record again empties it instead of adding to it.
    EXPECT_STREQ(sets[1].entries[0].name, "c");
    EXPECT_EQ(sets[2].colour[0], 0);  // never opened: still zeroed
}

// Once count blocks are complete, and for an index not below the count, a
// block is skipped up to its end and nothing is written.
TEST_F(GameConfigTest, BlocksBeyondTheRecordsAreSkipped) {
    // With a count of 2, the blocks for index 0 and for Dawn, index 1, use up the allowance. The
    // third block names Dawn too and would have a record to go to, but it comes too late.
    Read(
        "supercounter_start\n pickup a in_level Fort\nsupercounter_end\n"
        "supercounter_start in_episode Dawn\n pickup b in_level Fort\nsupercounter_end\n"
        "supercounter_start in_episode Dawn\n id 5\n stun_time 9\nsupercounter_end\n"
        "stun_time 2\n",
        2);
    const SuperCounterSet* sets = GameRules.superCounters;
    ASSERT_NE(sets, nullptr);
    EXPECT_STREQ(sets[1].entries[0].name, "b");
    // The second block has no id line, which leaves -1. A 5 here would mean that the third block
    // had been written into the record.
    EXPECT_EQ(sets[1].id, -1);
    EXPECT_EQ(GameRules.stunTime, 2.0f);
    // With a count of 0 the pointer goes back to null even though the read before had placed
    // records. The block must still be skipped to its end for "stun_time 3" to be reached.
    Read("supercounter_start\n pickup a in_level Fort\nsupercounter_end\nstun_time 3\n", 0);
    EXPECT_EQ(GameRules.superCounters, nullptr);
    EXPECT_EQ(GameRules.stunTime, 3.0f);
}

// The game's own file reads without a warning and declares its counter.
TEST_F(GameConfigTest, TheShippedFileReads) {
    std::ifstream in(std::string(QO_SOURCE_ROOT) + "/data/stuff/game.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();
    // The file's "in_level" words are looked up in this list, so the levels are renamed to those
    // it mentions. The third entry's level, 1, is the position of Reedmarsh_Sluice.
    std::strcpy(levels[0].file, "Reedmarsh");
    std::strcpy(levels[1].file, "Reedmarsh_Sluice");
    int32_t warnings = 0;
    // The hook is a lambda without captures, so it reaches the local counter through a static
    // pointer, set anew on each run.
    static int32_t* s_shippedWarnings = nullptr;
    s_shippedWarnings = &warnings;
    QoSetWarningHook([](const char*) { ++*s_shippedWarnings; });
    Read(text.str());
    EXPECT_EQ(warnings, 0);
    ASSERT_NE(GameRules.superCounters, nullptr);
    EXPECT_EQ(GameRules.superCounters[0].entryCount, 3);
    EXPECT_EQ(GameRules.superCounters[0].entries[2].level, 1);
    EXPECT_EQ(GameRules.dieAirMode, kDieAirAuto);
    EXPECT_EQ(g_arcadeManager.Get()->pickupRespawnTime, 20.0f);
}

// Lines cut short and a block the file never closes: what was read stays,
// nothing else changes.
TEST_F(GameConfigTest, TruncatedLinesAndAnOpenBlock) {
    // The last line also lacks its line break, and "in_episode" has no name, so the block falls to
    // record 0.
    Read(
        "die_air no_gravity_chance\nhearts max\nbuilder players\n"
        "supercounter_start in_episode\n pickup a in_level Fort\n colour 1 2");
    // The bare keyword already switches the mode on. The unfinished chance after it reads as 0 and
    // does not undo that.
    EXPECT_EQ(GameRules.dieAirMode, kDieAirOn);
    EXPECT_EQ(GameRules.dieAirNoGravityChance, 0);
    // The missing number reads as 0 and is then raised to the minimum of 1, which replaces the
    // default of 4.
    EXPECT_EQ(GameRules.heartsMax, 1);
    EXPECT_EQ(GameRules.builderPlayers[0], 0);
    ASSERT_NE(GameRules.superCounters, nullptr);
    const SuperCounterSet& set = GameRules.superCounters[0];
    EXPECT_EQ(set.entryCount, 1);
    EXPECT_EQ(set.colour[0], 1);
    EXPECT_EQ(set.colour[1], 2);
    EXPECT_EQ(set.colour[2], 0);
}

TEST_F(GameConfigTest, RecordsThatDoNotFitAreNotPlaced) {
    int32_t warnings = 0;
    static int32_t* s_warnings = nullptr;
    s_warnings = &warnings;
    QoSetWarningHook([](const char*) { ++*s_warnings; });
    const uintptr_t start = cursor;
    // Five records are asked for, but the region holds four and fewer than 16 bytes more.
    Read("stun_time 4\n", kGameConfigTestRecords + 1);
    EXPECT_EQ(GameRules.superCounters, nullptr);
    EXPECT_EQ(GameRules.superCounterCount, 0);
    // The refusal leaves the cursor exactly where it was, not even rounded up, so the caller loses
    // no room.
    EXPECT_EQ(cursor, start);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(GameRules.stunTime, 4.0f);
}

// The switch reader after a keyword: words, numbers and a missing word.
TEST_F(GameConfigTest, SwitchWordsNumbersAndMissingWords) {
    // The word "off" in any case and the number zero give 0, and other words and numbers give 1.
    // The word is compared whole, so "offside" counts as on. With no word the current value comes
    // back, which is why "k" is tried with both 0 and 1.
    const struct {
        const char* line;
        int32_t current, expected;
    } cases[] = {{"k on", 0, 1}, {"k off", 1, 0},    {"k OFF", 1, 0}, {"k yes", 0, 1},
                 {"k 0", 1, 0},  {"k 2", 0, 1},      {"k -1", 0, 1},  {"k", 0, 0},
                 {"k", 1, 1},    {"k offside", 0, 1}};
    for (const auto& c : cases) {
        put("switch.txt", std::string(c.line) + "\n");
        QoFPar* reader = QoFParOpen("switch.txt");
        ASSERT_NE(reader, nullptr);
        ASSERT_GT(QoFParGetLine(reader), 0);
        // Consumes the keyword "k", because GameConfig_ReadSwitch expects the reader to stand just
        // before the switch word.
        ASSERT_GT(QoFParGetWord(reader), 0);
        EXPECT_EQ(GameConfig_ReadSwitch(reader, c.current), c.expected) << c.line;
        QoFParClose(reader);
    }
}

TEST(FadeKindFromName, PositionsInTheNameList) {
    // Kind 0 stands for the empty name, for null and for a name not in the list. Names must match
    // in full: "blackcross" gives 0 although "blackcrossfade" is 6, the kind both fade rules have
    // by default.
    const struct {
        const char* name;
        int32_t kind;
    } cases[] = {{"", 0},         {"blackwipe", 1}, {"StillScreenWipe", 2}, {"stillscreen", 3},
                 {"spinwipe", 4}, {"crossfade", 5}, {"BLACKCROSSFADE", 6},  {"blackcross", 0},
                 {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Fade_KindFromName(c.name), c.kind) << (c.name ? c.name : "null");
}

// A word that holds one of the three keys sets that timing from the number
// right after the key; any other word, and null, changes nothing.
TEST(ArcadeManager, ConfigureWordTakesTheNumberAfterAKey) {
    // The timings start at 7, so a column with 7 means untouched. The equals sign belongs to the
    // key: "HealthRegenerateTime" alone changes nothing, while "PickupRespawnTime=" with no number
    // stores 0. A key is also found inside a longer word, and negative numbers are taken as they
    // are.
    const struct {
        const char* word;
        float time, delay, respawn;
    } cases[] = {
        {"HealthRegenerateTime=2.5", 2.5f, 7.0f, 7.0f},
        {"healthregeneratedelay=0.25", 7.0f, 0.25f, 7.0f},
        {"x_PickupRespawnTime=-3", 7.0f, 7.0f, -3.0f},
        {"PickupRespawnTime=", 7.0f, 7.0f, 0.0f},
        {"HealthRegenerateTime", 7.0f, 7.0f, 7.0f},
        {"hearts", 7.0f, 7.0f, 7.0f},
        {nullptr, 7.0f, 7.0f, 7.0f},
    };
    for (const auto& c : cases) {
        ArcadeManager arcade;
        arcade.healthRegenerateTime = arcade.healthRegenerateDelay = arcade.pickupRespawnTime =
            7.0f;
        arcade.ConfigureWord(c.word);
        EXPECT_EQ(arcade.healthRegenerateTime, c.time) << (c.word ? c.word : "null");
        EXPECT_EQ(arcade.healthRegenerateDelay, c.delay) << (c.word ? c.word : "null");
        EXPECT_EQ(arcade.pickupRespawnTime, c.respawn) << (c.word ? c.word : "null");
    }
}

}  // namespace
