/*
 * Feeds small level lists through Levels_ConfigureList and checks the records, flags and globals
 * that come out, then the lookups over them. The fixture's Read writes the text to a file, lets
 * the parser place records in the fixture's own buffer by moving cursor, and publishes the result
 * in Levels_List and Levels_Count, which the lookups need. Parser state is global, so SetUp resets
 * it before a test, and some tests call SetUp again to start over halfway. Warnings and record
 * callbacks are tallied in two counters that the tests compare with exact numbers.
 */
#include "game/levels/LevelList.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qofile/qotextload.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "game/characters/Cheats.h"
#include "game/flow/GameFlags.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <string>
#include <vector>

namespace {

// The hooks are lambdas without captures, so what they count has to live at namespace scope; SetUp
// sets both counters back to zero.
int32_t g_levelListWarnings = 0;
int32_t g_levelListCallbacks = 0;

// Owns the memory the parsed records live in. The pointers Read returns point into region, so they
// end with the fixture object, and region must not be resized while a test holds one.
struct LevelListTest : FileLayerTest {
    // Room for 420 records. The 64 spare bytes cover the odd start address and the rounding up to
    // a 16-byte boundary, which costs at most 15 bytes.
    std::vector<unsigned char> region = std::vector<unsigned char>(420 * sizeof(LevelData) + 64);
    uintptr_t cursor = 0;
    uintptr_t end = 0;
    // No list can have -7 records, so a test can tell a count that was left alone from one that
    // was set to 0.
    int32_t count = -7;

    // Safe to repeat within one test, because it resets the modules, the counters and the buffer
    // range. The base class goes first here and last in TearDown, so the resets run while the file
    // layer is up.
    void SetUp() override {
        FileLayerTest::SetUp();
        QoFParResetForTests();
        QoTextResetForTests();
        QoTextLoadResetForTests();
        QoMemFileResetForTests();
        ZuboapiTextResetForTests();
        LevelSeamsResetForTests();
        LevelListResetForTests();
        GameFlagsResetForTests();
        QoReportResetForTests();
        g_levelListWarnings = 0;
        g_levelListCallbacks = 0;
        // Installed after QoReportResetForTests, so that the reset above cannot undo it.
        QoSetWarningHook([](const char*) { ++g_levelListWarnings; });
        mk("levels");
        count = -7;
        // The odd start forces the parser to align the first record itself; from an aligned
        // address a missing round-up would go unnoticed.
        cursor = reinterpret_cast<uintptr_t>(region.data()) + 3;  // not aligned
        end = reinterpret_cast<uintptr_t>(region.data()) + region.size();
    }
    void TearDown() override {
        QoReportResetForTests();
        QoFParResetForTests();
        QoTextResetForTests();
        QoTextLoadResetForTests();
        ZuboapiTextResetForTests();
        LevelSeamsResetForTests();
        LevelListResetForTests();
        GameFlagsResetForTests();
        FileLayerTest::TearDown();
    }
    // Parses text as the level list. The parser moves cursor and writes count, so a second Read
    // without SetUp goes on behind the first list. With no list the published count is 0, so
    // lookups cannot walk by the leftover -7.
    LevelData* Read(const std::string& text, int32_t maximum = kLevelsMax) {
        put("levels/levels.txt", text);
        // The file is written with a forward slash and opened with a backslash, so the name also
        // has to pass through the file layer's separator handling.
        LevelData* levels =
            Levels_ConfigureList("levels\\levels.txt", &cursor, end, maximum, &count,
                                 [](LevelData*) { ++g_levelListCallbacks; });
        Levels_List = levels;
        Levels_Count = levels ? count : 0;
        return levels;
    }
    // One record with the given extra lines.
    static std::string Record(const std::string& file, const std::string& lines) {
        // The extra lines must end in a newline of their own, since level_end follows directly:
        // "curio" without one would give the single word "curiolevel_end" and leave the record
        // open.
        return "level_start\n dir d\n file " + file + "\n" + lines + "level_end\n";
    }
};

TEST_F(LevelListTest, AnOpenedRecordTakesEveryDefault) {
    const uintptr_t before = cursor;
    LevelData* l = Read("; a comment\nlevel_start\ndir Swamp\nfile Swamp_A\nlevel_end\n");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l) % 16, 0u);
    // Rounding up to 16: a cursor of 0x1003 plus 15 is 0x1012, and clearing the low four bits
    // gives 0x1010. The next check shows that the cursor ends right behind the record, with no
    // padding added there.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l), (before + 15) & ~uintptr_t{15});
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(l) + sizeof(LevelData));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(g_levelListCallbacks, 1);
    EXPECT_STREQ(l->dir, "Swamp");
    EXPECT_STREQ(l->file, "Swamp_A");
    // Both sides are char pointers, so this compares addresses: the field must point at the
    // table's entry 0, not at some equal text.
    EXPECT_EQ(l->nameText, g_zuboapiText.GetText(0));
    EXPECT_EQ(l->descriptionText, g_zuboapiText.GetText(0));
    // 0xE is bits 1, 2 and 3. Bit 49 is the keep-progress flag, which joins them because
    // Game_KeepProgressDefault is on after the reset.
    EXPECT_EQ(LevelData_Flags(l), 0xEull | (1ull << 49));
    // Everything is compared as double. A float widens exactly, so a field set from 0.1f equals
    // the 0.1f here, while a plain 0.1 would not match. Some rows fold two elements into one
    // number: 510 is 5 * 100 + 10, 505 is 5 * 100 + 5, and the -2 of musicIds is two slots of -1.
    struct {
        const char* what;
        double got, want;
    } const rows[] = {
        {"farclipHack", l->farclipHack, 0.1f},
        {"nearclip", l->nearclip, 0.15f},
        {"farclip", double(l->farclip), 20000},
        {"background", double(l->backgroundColours[0] + l->backgroundColours[5]), 0},
        {"index", double(l->index), 0},
        {"ambientSound", double(l->ambientSound), -1},
        {"maxTerrainPlatforms", double(l->maxTerrainPlatforms), 128},
        {"maxTerrainGroups", double(l->maxTerrainGroups), 256},
        {"introLevel", double(l->introLevel), -1},
        {"mipmapMode", double(l->mipmapMode), 3},
        {"blobShadowAlpha", double(l->blobShadowAlpha), 127},
        {"reservedByte", double(l->reservedByte), 255},
        {"areaIndex", double(l->areaIndex), -1},
        {"rippleStart", double(l->rippleStartColour[0] + l->rippleStartColour[3]), 130},
        {"rippleEnd", double(l->rippleEndColour[0] + l->rippleEndColour[3]), 0},
        {"rippleLife", l->rippleLife, 0.5f},
        {"lookRotation", double(l->lookRotation[0] + l->lookRotation[1]), 2},
        {"reflectionHeight", l->reflectionHeight, 2000000.0f},
        {"inheritedCoinsLevel", double(l->inheritedCoinsLevel), -1},
        {"inheritedCoins", double(l->inheritedCoins != nullptr), 0},
        {"curio", double(l->curio), 0},
        {"areaPosition", double(l->areaPosition), -1},
        {"blobShadowFade", double(l->blobShadowFade[0] * 100 + l->blobShadowFade[1]), 510},
        {"cameraSeek", double(l->cameraSeek[0] * 100 + l->cameraSeek[1]), 505},
        {"reflectionRange", double(l->reflectionRange), 10},
        {"rayCastStep", double(l->rayCastStep), 5},
        {"platformScan", double(l->platformScan), 5},
        {"lightUpRadius", l->lightUpRadius, 1},
        {"lightUpInner", l->lightUpInner, 0.05f},
        {"splitCameraRatio", l->splitCameraRatio, 0.94f},
        {"builderSaveSlot", double(l->builderSaveSlot), -1},
        {"terrainLowLimit", double(l->terrainLowLimit), -4},
        {"musicIds", double(l->musicIds[0][0] + l->musicIds[2][5]), -2},
        {"storyCoins", double(l->storyCoins), 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.got, r.want) << r.what;
    EXPECT_EQ(Levels_TitlesLevel, nullptr);
}

// The default is read while the list is parsed, so it has to change before Read; SetUp has already
// run and does not put it back.
TEST_F(LevelListTest, KeepProgressDefaultOffLeavesBit49Clear) {
    Game_KeepProgressDefault = 0;
    LevelData* l = Read(Record("A", ""));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(LevelData_Flags(l), 0xEull);
}

// The whole flag word is compared, so a keyword that sets one bit too many fails as well. For
// status_level, 0xE loses bits 1 and 3 and gains bit 10, which leaves 0x404 plus bit 49.
TEST_F(LevelListTest, FlagKeywordsSetTheirBits) {
    // set is added to the default flags and clear is then taken away, so clear wins if a bit
    // stands in both. A row with two zeros expects the plain defaults.
    struct Row {
        const char* line;
        uint64_t set;
        uint64_t clear;
    };
    // The shift is done in 64 bits because the table goes up to bit 62; shifting an int that far
    // is undefined.
    auto b = [](int bit) { return uint64_t{1} << bit; };
    // A row may hold two lines, which shows the effect of order: keep_progress after
    // dont_keep_progress brings bit 49 back, and "use_bank off" takes back the use_bank before it.
    // The upper-case USE_BANK row shows that keywords match without regard to case.
    const Row rows[] = {
        {"hub_level", b(24), 0},
        {"hub_new_level", b(38), 0},
        {"vehicle_level", b(39), 0},
        {"shop_level", b(27), 0},
        {"curio_level", b(25), 0},
        {"customiser_level", b(26), 0},
        {"zubo_set", b(32), 0},
        {"autotest", b(34), 0},
        {"old_ai", b(46), 0},
        {"arcade_deathmatch", b(35), 0},
        {"arcade_teamdeathmatch", b(36), 0},
        {"arcade_ctf", b(37), 0},
        {"arcade_all", b(35) | b(36) | b(37), 0},
        {"built_by_builder", b(33), 0},
        {"baseplate_builder", b(50), 0},
        {"no_builder_save_slot", b(52), 0},
        {"intro_level", b(5), 0},
        {"midtro_level", b(6), 0},
        {"cutscene_level", b(6), 0},
        {"outro_level", b(7), 0},
        {"status_level", b(10), b(1) | b(3)},
        {"intro_level\n status_level", b(5) | b(10), b(1) | b(3)},
        {"newgame_level", b(16), 0},
        {"loadgame_level", b(17), 0},
        {"start_level", b(29), 0},
        {"titles_level", b(30), 0},
        {"big_boss_level", b(56), 0},
        {"counts_to_completion", b(61), 0},
        {"qfrg_level", b(58), 0},
        {"super_bonus_level", b(57), 0},
        {"nicer_playerlights", b(62), 0},
        {"hub_story", b(40), 0},
        {"story_level", b(41), 0},
        {"freeplay_level", b(59), 0},
        {"bonus_level", b(60), 0},
        {"story_hub_level", b(41), 0},
        {"story_hub_door", b(41), 0},
        {"use_bank", b(42), 0},
        {"split_off", b(43), 0},
        {"split_ignore_cam_dist", b(44), 0},
        {"lesson", b(47), 0},
        {"class", b(47), 0},
        {"dont_keep_progress", 0, b(49)},
        {"dont_keep_progress\n keep_progress", b(49), 0},
        {"save_progress", b(51), 0},
        {"QFRG_Minicut", b(53), 0},
        {"qfrg_intro", b(54), 0},
        {"QFRG_Outro", b(55), 0},
        {"USE_BANK on", b(42), 0},
        {"use_bank\n use_bank off", 0, 0},
        {"unknown_word", 0, 0},
    };
    for (const Row& r : rows) {
        // The test framework has already called SetUp and will call TearDown once more at the end,
        // so both must stand being run twice in a row.
        SetUp();
        LevelData* l = Read(Record("A", std::string(r.line) + "\n"));
        ASSERT_NE(l, nullptr) << r.line;
        const uint64_t defaults = 0xEull | b(49);
        EXPECT_EQ(LevelData_Flags(l), (defaults | r.set) & ~r.clear) << r.line;
        TearDown();
    }
}

// The readers of the second flag word see the bits 32 to 63 the list set.
TEST_F(LevelListTest, TheSecondFlagWordIsTheUpperHalfOfTheFlags) {
    // Record B carries no keyword, so it shows that A's upper bits do not spill over into the next
    // record.
    LevelData* l = Read(Record("A", " built_by_builder\n QFRG_Outro\n") + Record("B", ""));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l[0].flags2 & kLevelFlag2BuiltByBuilder, kLevelFlag2BuiltByBuilder);
    // With bits 33, 49 and 55 set, the upper word has bits 1, 17 and 23, which is 0x820002.
    EXPECT_EQ(l[0].flags2, uint32_t(LevelData_Flags(&l[0]) >> 32));
    // Of the three upper bits set here the mask lets through just the one from QFRG_Outro, which
    // moves from 55 to 23.
    EXPECT_EQ(l[0].flags2 & kLevelFlag2NoUpdateTail, 1u << (55 - 32));
    EXPECT_EQ(l[1].flags2 & kLevelFlag2BuiltByBuilder, 0u);
}

// Numbers may be decimal or hexadecimal, the latter with "$" or "0x" in front: $20 is stored as 32
// and 0x40 as 64.
TEST_F(LevelListTest, WordsAndNumbersFillTheirFields) {
    LevelData* l = Read(Record("Fort",
                               "story_coins 1200\n freeplay_coins $20\n curio\n"
                               " worldmap_location Marsh\n PhysicsPreAllocInKiloBytes 0x40\n"
                               " story_hub_level Hub_A\n story_hub_door Door_West\n"
                               " intro_level\n"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->storyCoins, 1200);
    EXPECT_EQ(l->freeplayCoins, 0x20);
    EXPECT_EQ(l->curio, 1);
    // The location is kept as a hash of its word, so the name itself cannot be read back from the
    // record.
    EXPECT_EQ(l->worldMapLocation, QoStrHash("Marsh"));
    EXPECT_EQ(l->physicsPreAllocKb, 0x40);
    EXPECT_STREQ(l->hubLevelName, "Hub_A");
    EXPECT_STREQ(l->hubDoorName, "Door_West");
    EXPECT_EQ(l->introLevel, -1);  // no word: no name to resolve
    EXPECT_TRUE(LevelData_HasFlag(l, 5));
}

// Offers the longest name that fits, then one a character longer: 63 and 64 for dir, 31 and 32 for
// file. The second must be refused whole, neither cut short nor clearing the field. The different
// letters would give a truncated copy away.
TEST_F(LevelListTest, OverlongWordsLeaveTheFieldsAsTheyWere) {
    const std::string dir63(63, 'd'), dir64(64, 'e'), file31(31, 'f'), file32(32, 'g');
    LevelData* l = Read("level_start\ndir " + dir63 + "\ndir " + dir64 + "\nfile " + file31 +
                        "\nfile " + file32 + "\nstory_hub_level " + file32 + "\nlevel_end\n");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(std::string(l->dir), dir63);
    EXPECT_EQ(std::string(l->file), file31);
    EXPECT_STREQ(l->hubLevelName, "");
}

TEST_F(LevelListTest, NameTextsComeFromTheTextTables) {
    // One buffer serves two users in turn: the first 16 KiB bound InitDefault, and the CSV load
    // goes on from wherever bump then stands, up to the end of the buffer.
    std::vector<unsigned char> texts(16 * 1024 + 3 * kQoTextLoadBufferBytes + 4096);
    uintptr_t bump = reinterpret_cast<uintptr_t>(texts.data());
    ASSERT_TRUE(g_zuboapiText.InitDefault(&bump, bump + 16 * 1024));
    QoTextSetWide(0);
    put("t.csv",
        "LABEL,ENGLISH,PLATFORM,TYPE\nLEV_FORT,\"Old "
        "Fort\",All,menu\nLEV_FORT_D,Walls,All,menu\nCHEAT_SCOREX2,\"Double Score\",All,menu\n");
    QoTextSelectTable(0);
    ASSERT_EQ(
        QoTextTableLoadCsv("t.csv", &bump, reinterpret_cast<uintptr_t>(texts.data()) + texts.size(),
                           "LABEL", "ENGLISH"),
        3);
    // The three records cover a known label, an unknown label and a keyword with no label at all.
    // The last two must differ: an unknown label gives text entry 2, a missing one leaves the
    // default entry 0.
    LevelData* l = Read(Record("A", " name_CHAR LEV_FORT\n text_CHAR LEV_FORT_D\n") +
                        Record("B", " name NO_SUCH_LABEL\n text_char NOPE\n") +
                        Record("C", " name\n text_CHAR\n"));
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l[0].nameText, "Old Fort");
    EXPECT_STREQ(l[0].descriptionText, "Walls");
    EXPECT_EQ(l[1].nameText, g_zuboapiText.GetText(2));
    EXPECT_EQ(l[1].descriptionText, g_zuboapiText.GetText(2));
    // Without a label the fields keep their defaults.
    EXPECT_EQ(l[2].nameText, g_zuboapiText.GetText(0));
    EXPECT_EQ(l[2].descriptionText, g_zuboapiText.GetText(0));
    // The cheat list takes its display texts from the same tables.
    Cheats_SetList(Cheats_ListVariant2);
    EXPECT_STREQ(Cheats_Records[1].displayText, "Double Score");
    // The CSV has no row for this record's label, so the display text falls back to the very
    // pointer of its key.
    EXPECT_EQ(Cheats_Records[2].displayText, Cheats_Records[2].key);
    // The fixture does not reset the cheat list, so it is done here, while the text buffer still
    // exists.
    CheatsResetForTests();
}

// Fort names a record that comes two places later, so names can be resolved to indexes only once
// the list is complete. Fort_Intro is the third record, hence index 2; an unknown name stays -1.
TEST_F(LevelListTest, IntroLevelsResolveAfterTheWholeFile) {
    LevelData* l = Read(Record("Fort", " intro_level Fort_Intro\n") +
                        Record("Moor", " intro_level nowhere\n") + Record("Fort_Intro", ""));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l[0].introLevel, 2);
    EXPECT_EQ(l[1].introLevel, -1);
    EXPECT_EQ(l[2].introLevel, -1);
}

// Unlike intro levels, this name is looked up at once, among the records already read, and its
// case must match. "fort" therefore misses Fort, and Bog misses Cave, which comes after it.
TEST_F(LevelListTest, InheritedCoinsLookAtEarlierRecordsWithCase) {
    LevelData* l =
        Read(Record("Fort", " story_coins 50\n") + Record("Moor", " story_inherit_coins Fort\n") +
             Record("Lake", " story_inherit_coins fort\n") +
             Record("Bog", " story_inherit_coins Cave\n") + Record("Cave", ""));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l[1].inheritedCoinsLevel, 0);
    // The record points at the earlier record's own storyCoins rather than holding a copy, so the
    // list must stay where it is in memory.
    EXPECT_EQ(l[1].inheritedCoins, &l[0].storyCoins);
    for (int i : {2, 3}) {
        EXPECT_EQ(l[i].inheritedCoinsLevel, -1) << i;
        EXPECT_EQ(l[i].inheritedCoins, nullptr) << i;
    }
}

// T0 claims titles and new game. The record without a file is dropped, so load game is still free
// for T1, which comes too late for titles. T2 comes too late for all three.
TEST_F(LevelListTest, TheFirstTitlesNewGameAndLoadGameRecordsWin) {
    LevelData* l = Read(Record("T0", " titles_level\n newgame_level\n") +
                        // dropped: does not claim the bits
                        "level_start\n dir d\n loadgame_level\nlevel_end\n" +
                        Record("T1", " titles_level\n loadgame_level\n") +
                        Record("T2", " titles_level\n newgame_level\n loadgame_level\n"));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(Levels_TitlesLevel, &l[0]);
    EXPECT_EQ(Levels_NewGameLevel, &l[0]);
    EXPECT_EQ(Levels_LoadGameLevel, &l[1]);
    // A late claimant also loses the bit itself, so that the flags agree with the three global
    // pointers.
    EXPECT_FALSE(LevelData_HasFlag(&l[1], kLevelBitTitles));
    EXPECT_FALSE(LevelData_HasFlag(&l[2], kLevelBitTitles));
    EXPECT_FALSE(LevelData_HasFlag(&l[2], kLevelBitNewGame));
    EXPECT_FALSE(LevelData_HasFlag(&l[2], kLevelBitLoadGame));
}

// Slots run from 0 to 86, which makes 87. The 88 plain builder records use them up and the last
// one gets -1. The four records in front take no slot and use up no number, so B0 at position 4
// still starts at 0.
TEST_F(LevelListTest, BuilderLevelsTakeSaveSlotsUpTo86) {
    std::string text = Record("Cut", " built_by_builder\n intro_level\n") +
                       Record("Base", " built_by_builder\n baseplate_builder\n") +
                       Record("NoSlot", " built_by_builder\n no_builder_save_slot\n") +
                       Record("Plain", "");
    for (int i = 0; i < 88; ++i)
        text += Record("B" + std::to_string(i), " built_by_builder\n");
    LevelData* l = Read(text);
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l[i].builderSaveSlot, -1) << i;
    EXPECT_EQ(l[4].builderSaveSlot, 0);
    EXPECT_EQ(l[4 + 86].builderSaveSlot, 86);
    EXPECT_EQ(l[4 + 87].builderSaveSlot, -1);
}

// Three records are dropped, for a missing file, a missing dir and test_level. A dropped record's
// place is used again, so the coins and the hub flag of the first must not show up in Kept, nor
// may the stray dir line between records.
TEST_F(LevelListTest, DroppedRecordsReopenFromTheDefaults) {
    LevelData* l = Read(
        "level_start\n dir d\n story_coins 9\n hub_level\nlevel_end\n"  // no file
        "level_start\n file f\nlevel_end\n"                             // no dir
        + Record("T", " test_level\n") + "dir outside\n" + Record("Kept", ""));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(l[0].file, "Kept");
    EXPECT_EQ(l[0].storyCoins, 0);
    EXPECT_FALSE(LevelData_HasFlag(&l[0], kLevelBitHub));
    EXPECT_EQ(l[0].index, 0);
    // The callback also runs for records that are dropped: three of those and Kept make four.
    EXPECT_EQ(g_levelListCallbacks, 4);
}

// A null result must leave the caller's state exactly as it was. The cursor is not even left
// rounded up to its 16-byte boundary, so the caller can go on using the same memory.
TEST_F(LevelListTest, NoRecordLeavesCursorAndCountUntouched) {
    const uintptr_t before = cursor;
    for (const char* text :
         {"", "level_start\n dir d\nlevel_end\n", "dir d\nfile f\nlevel_end\n"}) {
        EXPECT_EQ(Read(text), nullptr) << text;
        EXPECT_EQ(cursor, before);
        EXPECT_EQ(count, -7);
    }
    EXPECT_EQ(Levels_ConfigureList("levels\\missing.txt", &cursor, end, 400, &count, nullptr),
              nullptr);
    EXPECT_EQ(Levels_ConfigureList(nullptr, &cursor, end, 400, &count, nullptr), nullptr);
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(count, -7);
}

// The two limits act differently: reaching the maximum ends the list silently, while running out
// of memory gives a warning.
TEST_F(LevelListTest, TheMaximumAndTheBufferEndBoundTheList) {
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += Record("L" + std::to_string(i), "");
    LevelData* l = Read(text, 3);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(g_levelListWarnings, 0);

    // Room for two records only: the third is refused with one warning.
    SetUp();
    const uintptr_t start = (cursor + 15) & ~uintptr_t{15};
    // Counted from the aligned start, this leaves two and a half records, so the third would begin
    // inside the buffer but end outside. L2, L3 and L4 all find no room, yet a single warning is
    // expected.
    end = start + 2 * sizeof(LevelData) + sizeof(LevelData) / 2;
    l = Read(text);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_LE(cursor, end);
    EXPECT_EQ(g_levelListWarnings, 1);
    EXPECT_STREQ(l[1].file, "L1");

    // An end before the start takes nothing.
    SetUp();
    // The addresses are unsigned, so end minus cursor would wrap round to a huge size here; the
    // room has to be judged by comparing the two.
    end = cursor - 1;
    EXPECT_EQ(Read(text), nullptr);
    EXPECT_EQ(count, -7);
}

TEST_F(LevelListTest, LookupsByNameIndexAndFlags) {
    LevelData* l =
        Read(Record("Fort", "") + Record("Moor", " hub_level\n zubo_set\n") + Record("moor", ""));
    ASSERT_NE(l, nullptr);
    int32_t index = 99;
    // Case is ignored and the first match wins, so "MOOR" finds Moor at 1 and not moor at 2. A
    // miss writes -1 to the index instead of leaving the old value.
    EXPECT_EQ(Levels_FindByName("MOOR", &index), &l[1]);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Levels_FindByName("Cave", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Levels_FindByName(nullptr, &index), nullptr);
    EXPECT_EQ(Levels_FindByIndex(2), &l[2]);
    EXPECT_EQ(Levels_FindByIndex(3), nullptr);
    // The search goes by the record's index field and not by its place in the list: once the field
    // holds 7, the first record is found under 7.
    l[0].index = 7;
    EXPECT_EQ(Levels_FindByIndex(7), &l[0]);
    // The arguments are mask and wanted value for the lower word, then the same for the upper
    // word. The 1u is bit 32, which zubo_set sets, so Moor matches on both halves.
    EXPECT_EQ(Levels_FindByFlagMask(kLevelFlagHub, kLevelFlagHub, 1u, 1u, &index), &l[1]);
    EXPECT_EQ(index, 1);
    // A wanted value of 0 under a set mask asks for the bit to be clear, so the first record that
    // is not a hub matches.
    EXPECT_EQ(Levels_FindByFlagMask(kLevelFlagHub, 0, 0, 0, &index), &l[0]);
    EXPECT_EQ(Levels_FindByFlagMask(0, 0, 1u << 30, 1u << 30, &index), nullptr);
    EXPECT_EQ(index, -1);
}

}  // namespace
