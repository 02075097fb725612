/*
 * Tests how a text list of areas is read into AreaData records, linked to the level table and
 * shown as area select rows. The fixture puts up an eight-entry level table and a cheat list; a
 * test then writes levels/areas.txt and has it read into a raw byte region through a moving
 * cursor. Level names are looked up during the read, so the level table must be in place first.
 * Linking comes after the read, since it fills in the levels' area index, position and flags from
 * the finished list. The last two tests read the game's own lists and damaged texts.
 */
#include "game/levels/AreaList.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "game/characters/Cheats.h"
#include "game/flow/GameFlags.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"
#include "tools/testsupport/qo_test_paths.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands outside the fixture because the hook that counts into it is a lambda without captures.
int32_t g_areaListWarnings = 0;

// Holds the level table and the memory an area list is read into. A test body may call SetUp again
// to start over with a new cursor, count and tables, as FlagKeywords does for its rows.
struct AreaListTest : FileLayerTest {
    // The 64 spare bytes make up for what aligning the odd start address takes away.
    std::vector<unsigned char> region = std::vector<unsigned char>(80 * sizeof(AreaData) + 64);
    uintptr_t cursor = 0;
    uintptr_t end = 0;
    // No read produces -7, so a test can tell a count that was left alone from a count of 0.
    int32_t count = -7;
    LevelData levels[8] = {};

    void SetUp() override {
        FileLayerTest::SetUp();
        QoFParResetForTests();
        ZuboapiTextResetForTests();
        LevelSeamsResetForTests();
        LevelListResetForTests();
        AreaListResetForTests();
        CheatsResetForTests();
        GameFlagsResetForTests();
        QoReportResetForTests();
        g_areaListWarnings = 0;
        QoSetWarningHook([](const char*) { ++g_areaListWarnings; });
        mk("levels");
        // The place in this table is the level number the tests expect: Hub_A is 0, Fort 1,
        // Fort_Intro 2, Moor 3, Lake 4, Bonus_1 5, Cave 6 and Peak 7.
        const char* names[8] = {"Hub_A", "Fort",    "Fort_Intro", "Moor",
                                "Lake",  "Bonus_1", "Cave",       "Peak"};
        for (int i = 0; i < 8; ++i) {
            Levels_SetDefaults(&levels[i], i);
            std::strcpy(levels[i].file, names[i]);
        }
        // The intro bit makes Levels_NextInArea go from Fort at 1 over Fort_Intro at 2 to Moor at
        // 3.
        LevelData_SetFlag(&levels[2], kLevelBitIntro, true);
        Levels_List = levels;
        Levels_Count = 8;
        // Gives the redslab_cheat and sub_slab lines a list in which their cheat names can be
        // found.
        Cheats_SetList(Cheats_ListVariant2);
        // One byte past the start of the storage, so a reader that placed its first record at the
        // raw cursor would fail the alignment check.
        cursor = reinterpret_cast<uintptr_t>(region.data()) + 1;
        end = reinterpret_cast<uintptr_t>(region.data()) + region.size();
        count = -7;
    }
    void TearDown() override {
        QoReportResetForTests();
        QoFParResetForTests();
        LevelSeamsResetForTests();
        LevelListResetForTests();
        AreaListResetForTests();
        CheatsResetForTests();
        GameFlagsResetForTests();
        CharListsResetForTests();
        FileLayerTest::TearDown();
    }
    // Writes the text as the area file and reads it from the present cursor. The cursor and count
    // carry over, so a second Read in a test goes on from where the first left them unless SetUp
    // runs in between.
    AreaData* Read(const std::string& text, int32_t maximum = kAreasMax) {
        put("levels/areas.txt", text);
        return Areas_ConfigureList("levels\\areas.txt", &cursor, end, maximum, &count);
    }
    // Builds one complete area block. The given lines must end in a newline, or area_end would
    // join the last of them; an empty string works too.
    static std::string Area(const std::string& file, const std::string& lines) {
        return "area_start\n dir d\n file " + file + "\n" + lines + "area_end\n";
    }
};

TEST_F(AreaListTest, DefaultsFlagsAndFields) {
    AreaData* a = Read(Area("Hub",
                            " level Hub_A\n hub_area\n hero\n timetrial_time 90\n"
                            " coin_total -5000\n curios_required -3\n mass 2.5\n"
                            " icon_scale 0.5\n psp_only\n redslab_cheat CHEAT_SCOREX2\n"
                            " name NO_LABEL\n text3 NO_LABEL\n"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(AreaData), 0u);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Areas_List, a);
    EXPECT_EQ(Areas_Count, 1);
    // hub_area, hero and psp_only together add just two bits, 6 and 14, to bit 17, which a new
    // area has by default.
    EXPECT_EQ(a->flags, (1u << 17) | (1u << 6) | (1u << 14));
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(a->levelCount, 1);
    EXPECT_EQ(a->levels[0], 0);
    EXPECT_EQ(a->timeTrialTime, 90);
    // The file has -5000 and -3; both are stored without their sign.
    EXPECT_EQ(a->coinTotal, 5000);
    EXPECT_EQ(a->curiosRequired, 3);
    EXPECT_FLOAT_EQ(a->mass, 2.5f);
    EXPECT_FLOAT_EQ(a->iconScale, 0.5f);
    // CHEAT_SCOREX2 is entry 1 of the cheat list, and the area stores that index.
    EXPECT_EQ(a->redSlab, 1);
    // NO_LABEL selects text 2, while a text the block does not mention has text 0. text3 counts
    // from one, so it lands in texts[2].
    EXPECT_EQ(a->nameText, g_zuboapiText.GetText(2));
    EXPECT_EQ(a->texts[0], g_zuboapiText.GetText(0));
    EXPECT_EQ(a->texts[2], g_zuboapiText.GetText(2));
    EXPECT_EQ(a->bossCharacter, -1);
    EXPECT_EQ(a->curioCharacter, -1);
    EXPECT_EQ(a->episode, -1);
    EXPECT_EQ(a->episodePosition, -1);
    // 255 stands for no sub-area, because 0 is a valid sub-area index.
    EXPECT_EQ(a->levelSubArea[0], 255);
    EXPECT_EQ(a->levelGuest[0], 0);
    EXPECT_EQ(a->builderPlayerDefaults[1], -1);
    // The red slab was handed to the cheat list.
    EXPECT_EQ(Cheats_ListVariant2[1].area, 0);
    // The first slab gets order 0 and leaves the counter at 1.
    EXPECT_EQ(Cheats_ListVariant2[1].order, 0);
    EXPECT_EQ(g_cheatList.areaCounter, 1);
}

// A row's result is compared as a whole flag word, so a bit too many fails just as a missing one
// does.
TEST_F(AreaListTest, FlagKeywords) {
    struct Row {
        const char* lines;
        uint32_t flags;
    };
    // Bit 17 is the default. The row with disable_characterbuffershrink expects it gone and has
    // bit 18 alone.
    const uint32_t d = 1u << 17;
    // Order matters for the vehicle keywords: floating then flying gives bit 19, flying then
    // floating gives bit 20, and bit 0 is set in both. A keyword followed by off takes its bit
    // back, so the hub_area pair ends at the default. super_bonus_area sets two bits, 4 and 0x100,
    // with one word.
    const Row rows[] = {
        {"vehicle_area", d | 1u},
        {"flying_vehicle_area\n driving_vehicle_area", d | 1u},
        {"floating_vehicle_area\n flying_vehicle_area", d | 1u | (1u << 19)},
        {"flying_vehicle_area\n floating_vehicle_area", d | 1u | (1u << 20)},
        {"ending_area", d | 2u},
        {"single_buffer", d | 8u},
        {"no_character_collisions\n nopickupgravity\n override_things_scene", d | 0x680u},
        {"no_gold_slab\n no_freeplay\n no_completion_points", d | 0x3800u},
        {"villain\n enable_characterbuffergrow", d | 0x18000u},
        {"disable_characterbuffershrink\n never_add_coins", 1u << 18},
        {"pickups_to_panel\n super_character_buffer\n no_hubexit_cutscene", d | 0xE00000u},
        {"can_use_builder\n use_bank\n keep_progress", d | 0x7000000u},
        {"user_area\n save_progress\n bonus_builder_area\n builder_tutorial_area", d | 0x78000000u},
        {"hub_area\n hub_area off", d},
        {"super_bonus_area", d | 4u | 0x100u},
    };
    for (const Row& r : rows) {
        // The framework has already run SetUp once. Running it again per row puts the cursor and
        // count back, so a row does not build on what the rows before it read.
        SetUp();
        AreaData* a = Read(Area("A", " level Fort\n " + std::string(r.lines) + "\n"));
        ASSERT_NE(a, nullptr) << r.lines;
        EXPECT_EQ(a->flags, r.flags) << r.lines;
        TearDown();
    }
}

TEST_F(AreaListTest, TimeTrialsAndBonusCurioPostPass) {
    // No block gives a timetrial_time, so the times follow from the kind of area: 300 for a bonus
    // area, 600 for a curio area, 0 for a super bonus or plain one. In DefaultsFlagsAndFields a
    // given time of 90 is kept.
    AreaData* a = Read(Area("Bonus", " level Bonus_1\n bonus_area\n curio\n") +
                       Area("Super", " level Lake\n super_bonus_area\n curio\n") +
                       Area("Curio", " level Cave\n curio\n") + Area("Plain", " level Peak\n"));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(a[0].timeTrialTime, 300);
    EXPECT_EQ(a[0].flags & kAreaFlagCurio, 0u);  // a bonus area loses the curio bit
    EXPECT_EQ(a[1].timeTrialTime, 0);
    EXPECT_EQ(a[1].flags & kAreaFlagCurio, 0u);  // a super bonus area is a bonus area too
    EXPECT_EQ(a[2].timeTrialTime, 600);
    EXPECT_EQ(a[3].timeTrialTime, 0);
}

TEST_F(AreaListTest, CharactersComeFromTheCharacterList) {
    // Quill is character 12; every other name is missing.
    CharTypeInfo types[13] = {};
    // Zed_Other must not match the builder default Zed below, so the lookup has to compare whole
    // names.
    for (CharTypeInfo& t : types)
        t.fileName = "Zed_Other";
    types[12].fileName = "QUILL";
    CharList_Set(types, 13);
    // The file has Quill and quill where the table has QUILL: case is ignored.
    AreaData* a = Read(Area("A",
                            " level Fort\n curio Quill\n boss quill\n"
                            " builder_player_defaults Quill Zed Quill\n"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->curioCharacter, 12);
    EXPECT_EQ(a->bossCharacter, 12);
    EXPECT_EQ(a->builderPlayerDefaults[0], 12);
    EXPECT_EQ(a->builderPlayerDefaults[1], -1);
    // The search returns the area's index, or -1 if no area has that curio character.
    EXPECT_EQ(Areas_FindByCurioCharacter(12), 0);
    EXPECT_EQ(Areas_FindByCurioCharacter(3), -1);
}

TEST_F(AreaListTest, LevelLinesGuestsAndSubAreas) {
    // Seven level lines give five entries. Nowhere is not in the level table, and FORT is Fort
    // again because case is ignored, which leaves Fort 1, Moor 3, Lake 4, Cave 6 and Peak 7.
    AreaData* a = Read(Area("A",
                            " level Fort sub_area Keep sub_slab CHEAT_SCOREX3\n"
                            " level Moor guest sub_area Keep sub_slab CHEAT_SCOREX4\n"
                            " level Lake sub_area Marsh guest\n"
                            " level Cave sub_area ThisNameIsSixteen\n"
                            " level Nowhere\n level FORT\n level peak sub_area Marsh2\n"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->levelCount, 5);  // the unknown and the repeated level are not listed
    const int16_t want[5] = {1, 3, 4, 6, 7};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a->levels[i], want[i]) << i;
    EXPECT_STREQ(a->subAreaNames[0], "Keep");
    EXPECT_STREQ(a->subAreaNames[1], "Marsh");
    // ThisNameIsSixteen has 17 letters and gets no slot: its level keeps 255, and Marsh2 takes
    // slot 2.
    EXPECT_STREQ(a->subAreaNames[2], "Marsh2");
    EXPECT_EQ(a->levelSubArea[0], 0);
    EXPECT_EQ(a->levelSubArea[1], 0);  // a known name keeps reading the line
    EXPECT_EQ(a->levelGuest[1], 1);
    EXPECT_EQ(a->levelSubArea[2], 1);
    EXPECT_EQ(a->levelGuest[2], 0);  // "guest" after a new name was consumed
    EXPECT_EQ(a->levelSubArea[3], 255);
    EXPECT_EQ(a->subAreaSlabs[0], 2);  // set once, by the first line
    EXPECT_EQ(Cheats_ListVariant2[2].area, 0);
    // The second Keep line names CHEAT_SCOREX4, but the sub-area has its slab by then, so this
    // cheat is still without an area.
    EXPECT_EQ(Cheats_ListVariant2[3].area, -1);
}

TEST_F(AreaListTest, ListsAndSubAreasAreBounded) {
    // Renames the fixture's levels to L0 to L7, so that the lines below can be made from an index.
    for (int i = 0; i < 8; ++i)
        levels[i].file[0] = 'L', levels[i].file[1] = char('0' + i), levels[i].file[2] = 0;
    std::string lines;
    // The ninth line is L0 again with a new sub-area S8. It must leave the level count at 8 and
    // the last sub-area name at S7.
    for (int i = 0; i < 9; ++i)
        lines += " level L" + std::to_string(i % 8) + " sub_area S" + std::to_string(i) + "\n";
    AreaData* a = Read(Area("A", lines));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->levelCount, 8);
    EXPECT_STREQ(a->subAreaNames[7], "S7");
    // 45 levels at most.
    static LevelData many[50];
    for (int i = 0; i < 50; ++i) {
        Levels_SetDefaults(&many[i], i);
        std::snprintf(many[i].file, sizeof many[i].file, "M%d", i);
    }
    // SetUp points Levels_List back at the fixture's own table, so the table of 50 has to be
    // installed after it.
    SetUp();
    Levels_List = many;
    Levels_Count = 50;
    lines.clear();
    for (int i = 0; i < 50; ++i)
        lines += " level M" + std::to_string(i) + "\n";
    a = Read(Area("A", lines));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->levelCount, kAreaLevelsMax);
    // Entries keep the order of the file and the surplus falls off the end, so M44 is the last one
    // in.
    EXPECT_EQ(a->levels[44], 44);
}

TEST_F(AreaListTest, DroppedAreasAndMissingFiles) {
    // The cursor is compared as it was, odd address included: a read that accepts nothing must not
    // even keep the alignment step.
    const uintptr_t before = cursor;
    // Three reasons to drop an area: no level that the table knows, a test_area line, and a block
    // without a dir line.
    EXPECT_EQ(Read(Area("A", " level Nowhere\n") + Area("T", " level Fort\n test_area\n") +
                   "area_start\n file f\n level Fort\narea_end\n"),
              nullptr);
    EXPECT_EQ(count, -7);  // no accepted area: the count stays
    EXPECT_EQ(cursor, before);
    // The dropped area comes first, yet Kept has index 0: a refused area uses up neither an index
    // nor a record.
    AreaData* a = Read(Area("A", " level Nowhere\n") + Area("Kept", " level Fort\n"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(a->file, "Kept");
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(a->levels[1], 0);  // reopened from the defaults
    count = -7;
    EXPECT_EQ(Areas_ConfigureList("levels\\none.txt", &cursor, end, kAreasMax, &count), nullptr);
    EXPECT_EQ(count, 0);  // a missing file writes 0
}

TEST_F(AreaListTest, TheMaximumAndTheBufferEndBoundTheList) {
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += Area("A" + std::to_string(i), " level Fort\n");
    // Stopping at the caller's maximum is silent, while running out of buffer, tried further down,
    // is reported.
    ASSERT_NE(Read(text, 2), nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(g_areaListWarnings, 0);
    SetUp();
    // Rounds up to a multiple of the alignment. With an alignment of 8, an address of 8n + 1
    // becomes 8n + 8.
    const uintptr_t start = (cursor + alignof(AreaData) - 1) & ~(alignof(AreaData) - 1);
    // One byte short of three records, so two fit. Two of the four areas are left over, but just
    // one warning is given.
    end = start + 3 * sizeof(AreaData) - 1;
    ASSERT_NE(Read(text), nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_LE(cursor, end);
    EXPECT_EQ(g_areaListWarnings, 1);
}

TEST_F(AreaListTest, LinkingLookupsAndTheNextLevel) {
    // Lake is a guest in Hub and a main level of Bank, and Hub_A is the reverse, so a lookup that
    // mixed up main and guest levels would return the wrong area.
    ASSERT_NE(Read(Area("Hub",
                        " level Hub_A\n level Fort\n level Fort_Intro\n level Moor\n"
                        " level Lake guest\n level Cave\n hub_area\n") +
                   Area("Bank", " level Lake\n level Hub_A guest\n use_bank\n") +
                   Area("Solo", " level Peak\n")),
              nullptr);
    AreaData* hub = nullptr;
    AreaData* none = &Areas_List[0];
    // The table ties area names to pointer variables and ends at the null name. none starts out
    // non-null to show that a name without an area writes null.
    const AreaLink table[] = {{"HUB", &hub}, {"Missing", &none}, {nullptr, nullptr}};
    Areas_LinkLevels(table);
    EXPECT_EQ(hub, &Areas_List[0]);
    EXPECT_EQ(none, nullptr);
    // These are Hub's six levels, its guest Lake included. A guest also takes flags from the area
    // it visits, which is how Hub_A comes to have the use_bank bit below.
    for (int i : {0, 1, 2, 3, 4, 6})
        EXPECT_TRUE(LevelData_HasFlag(&levels[i], kLevelBitHub)) << i;
    EXPECT_FALSE(LevelData_HasFlag(&levels[7], kLevelBitHub));
    EXPECT_TRUE(LevelData_HasFlag(&levels[4], kLevelBitUseBank));
    EXPECT_TRUE(LevelData_HasFlag(&levels[0], kLevelBitUseBank));
    EXPECT_EQ(levels[3].areaIndex, 0);
    // Positions count from 0, so Moor on Hub's fourth level line has 3.
    EXPECT_EQ(levels[3].areaPosition, 3);
    EXPECT_EQ(levels[3].area, &Areas_List[0]);
    EXPECT_EQ(levels[4].areaIndex, 1);  // its main area, not the one it visits
    EXPECT_EQ(levels[4].areaPosition, 0);
    EXPECT_EQ(levels[5].areaIndex, -1);

    // Starts at 9, so both the hit and the miss have to write it.
    int32_t index = 9;
    EXPECT_EQ(Areas_FindByName("bank", &index), &Areas_List[1]);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Areas_FindByName(nullptr, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Areas_FindByMainLevel(4), &Areas_List[1]);
    EXPECT_EQ(Areas_FindByGuestLevel(4), &Areas_List[0]);
    EXPECT_EQ(Areas_FindByGuestLevel(3), nullptr);
    EXPECT_EQ(Areas_FindByMainLevel(5), nullptr);

    // Fort -> (skip the intro) Moor; Moor -> Lake would be its guest, which the
    // list still names; Lake is before the last entry; the last stays put.
    EXPECT_EQ(Levels_NextInArea(1), &levels[3]);
    EXPECT_EQ(Levels_NextInArea(3), &levels[4]);
    EXPECT_EQ(Levels_NextInArea(6), &levels[6]);
    EXPECT_EQ(Levels_NextInArea(7), &levels[7]);  // the area's only level
    EXPECT_EQ(Levels_NextInArea(5), &levels[5]);  // no area
    EXPECT_EQ(Levels_NextInArea(99), nullptr);
}

TEST_F(AreaListTest, NoEpisodeListAndSelectRows) {
    ASSERT_NE(Read(Area("Hub",
                        " level Hub_A sub_area Yard\n level Fort sub_area Keep\n"
                        " level Moor\n hero\n") +
                   Area("Dark", " level Lake\n villain\n") + Area("Side", " level Cave\n")),
              nullptr);
    // The episodes are set by hand, since the text above has none. Hub keeps its default of -1 and
    // is the one area outside an episode.
    Areas_List[1].episode = 0;
    Areas_List[1].episodePosition = 2;
    Areas_List[2].episode = 1;
    std::vector<unsigned char> buffer(64);
    // Another odd start: the list is aligned to 4 bytes, its single entry takes 4, and the cursor
    // must end right behind it.
    uintptr_t c = reinterpret_cast<uintptr_t>(buffer.data()) + 1;
    Areas_BuildNoEpisodeList(&c);
    ASSERT_NE(Areas_NoEpisodeList, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Areas_NoEpisodeList) % 4, 0u);
    EXPECT_EQ(Areas_NoEpisodeCount, 1);
    EXPECT_EQ(Areas_NoEpisodeList[0], 0);
    EXPECT_EQ(c, reinterpret_cast<uintptr_t>(Areas_NoEpisodeList) + 4);

    char row[96];
    // Decides the o in the brackets, here for area 1 alone; the story test set further down
    // decides the s.
    AreaSelect_SavedTest = [](int32_t area) { return area == 1; };
    AreaSelect_AreaRow(0, row, sizeof row);
    EXPECT_STREQ(row, "Hub ~2(Hero)[--]");
    // Position 2 is shown as 3, counted from one, whereas the unset position -1 of area 2 is shown
    // unchanged.
    AreaSelect_AreaRow(1, row, sizeof row);
    EXPECT_STREQ(row, "?: 3: Dark ~1(Vill)[o-]");
    AreaSelect_StoryTest = [](int32_t) { return true; };
    AreaSelect_AreaRow(2, row, sizeof row);
    EXPECT_STREQ(row, "?: -1: Side[-s]");
    EXPECT_EQ(AreaSelect_AreaRow(9, row, sizeof row), 0);
    EXPECT_STREQ(row, "");
    // Six bytes hold five characters and the terminator, so the row is cut short.
    AreaSelect_AreaRow(0, row, 6);
    EXPECT_STREQ(row, "Hub ~");

    AreaSelectColour colour{};
    AreaSelect_LevelRow(0, 0, false, row, sizeof row, &colour);
    EXPECT_STREQ(row, "Hub_A (Yard)");
    // Packs the channels into one number: 0x00FFFF is red 0, green 255 and blue 255.
    EXPECT_EQ(colour.r * 65536 + colour.g * 256 + colour.b, 0x00FFFF);
    AreaSelect_LevelRow(0, 1, false, row, sizeof row, &colour);
    EXPECT_STREQ(row, "Fort (Keep)");
    EXPECT_EQ(colour.r * 65536 + colour.g * 256 + colour.b, 0xFF00FF);
    AreaSelect_LevelRow(0, 2, false, row, sizeof row, &colour);
    EXPECT_STREQ(row, "Moor");
    EXPECT_EQ(colour.r, 127);
    AreaSelect_LevelRow(0, 2, true, row, sizeof row, &colour);
    EXPECT_EQ(colour.g, 191);
    // Hub has three levels, so position 3 is past its list and gives 0.
    EXPECT_EQ(AreaSelect_LevelRow(0, 3, false, row, sizeof row, &colour), 0);

    Mission_Global.active = 1;
    // The second argument is a position in the area's list. Position 1 is Fort; position 7 is past
    // the end, so that call adds no level change and the count stays at 1.
    AreaSelect_ChooseLevel(0, 1);
    EXPECT_EQ(Mission_Global.active, 0);
    EXPECT_EQ(g_levelChangeRecord.calls, 1);
    EXPECT_EQ(g_levelChangeRecord.level, &levels[1]);
    AreaSelect_ChooseLevel(0, 7);
    EXPECT_EQ(g_levelChangeRecord.calls, 1);

    // Every area in an episode: no list, the cursor at the aligned start.
    Areas_List[0].episode = 0;
    c = reinterpret_cast<uintptr_t>(buffer.data()) + 5;
    Areas_BuildNoEpisodeList(&c);
    EXPECT_EQ(Areas_NoEpisodeList, nullptr);
    // Rounds data + 5 up to a multiple of 4. If data is a multiple of 4 the result is data + 8; if
    // it is one more than that, the result is data + 7.
    EXPECT_EQ(c, reinterpret_cast<uintptr_t>(buffer.data()) + 8 -
                     reinterpret_cast<uintptr_t>(buffer.data()) % 4);
}

// The game's own level and area lists read as they ship.
TEST_F(AreaListTest, TheShippedListsAreRead) {
    std::string root = qo_test::SourceRoot();
    if (!root.empty() && root.back() != '/')
        root += '/';
    root += "data/";
    // The root is a fixed array, so the length is checked before strcpy fills it.
    ASSERT_LT(root.size(), sizeof g_qoHostDevice.root);
    std::strcpy(g_qoHostDevice.root, root.c_str());
    std::vector<unsigned char> perm(512 * 1024);
    uintptr_t c = reinterpret_cast<uintptr_t>(perm.data());
    const uintptr_t permEnd = c + perm.size();
    int32_t levelCount = 0;
    // The list and its count must be set before the areas are read, because level lines are
    // resolved by name against them.
    Levels_List =
        Levels_ConfigureList("levels\\levels.txt", &c, permEnd, kLevelsMax, &levelCount, nullptr);
    ASSERT_NE(Levels_List, nullptr);
    Levels_Count = levelCount;
    EXPECT_EQ(levelCount, 12);
    EXPECT_EQ(Levels_TitlesLevel, &Levels_List[0]);
    // The yard is the level the game starts in when the front end is skipped.
    int32_t yard = -1;
    ASSERT_NE(Levels_FindByName("Yard", &yard), nullptr);
    EXPECT_TRUE(LevelData_HasFlag(&Levels_List[yard], kLevelBitStart));
    for (int32_t i = 0; i < levelCount; ++i)
        EXPECT_EQ(LevelData_HasFlag(&Levels_List[i], kLevelBitStart), i == yard) << i;
    // The workshop is the customiser's level.
    int32_t workshop = -1;
    ASSERT_NE(Levels_FindByName("Workshop", &workshop), nullptr);
    EXPECT_TRUE(LevelData_HasFlag(&Levels_List[workshop], kLevelBitCustomiser));
    int32_t reedmarsh = -1;
    ASSERT_NE(Levels_FindByName("Reedmarsh", &reedmarsh), nullptr);
    EXPECT_TRUE(LevelData_HasFlag(&Levels_List[reedmarsh - 1], kLevelBitIntro));
    // The pointer leads into another record of the same list, so the records must not be moved
    // once they are read.
    EXPECT_EQ(Levels_List[reedmarsh + 1].inheritedCoins, &Levels_List[reedmarsh].storyCoins);
    // Goes on with the cursor the levels left, so both lists lie one after the other in perm.
    AreaData* areas =
        Areas_ConfigureList("levels\\areas.txt", &c, permEnd, kAreasMax, &Areas_Count);
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(Areas_Count, 2);
    Areas_LinkLevels(nullptr);
    EXPECT_EQ(areas[0].levelCount, 4);
    EXPECT_STREQ(areas[0].subAreaNames[0], "Reeds");
    EXPECT_EQ(areas[0].subAreaSlabs[0], Cheats_FindByName("CHEAT_SCOREX2"));
    EXPECT_EQ(areas[1].timeTrialTime, 300);
    EXPECT_EQ(Cheats_ListVariant2[Cheats_FindByName("CHEAT_FASTBUILD")].area, 1);
    EXPECT_TRUE(LevelData_HasFlag(&Levels_List[reedmarsh], kLevelBitHub));
    EXPECT_EQ(Levels_List[1].areaIndex, 0);
    EXPECT_EQ(Levels_List[1].areaPosition, 0);
    EXPECT_EQ(areas[0].levels[1], 2);
    EXPECT_EQ(Levels_NextInArea(1), &Levels_List[reedmarsh]);
    EXPECT_LE(c, permEnd);
}

// Truncated and damaged copies of a list: every prefix, and bytes flipped at
// random, read without a fault (the sanitizers watch the reads).
TEST_F(AreaListTest, DamagedListsReadSafely) {
    // An area block stands where levels are expected, and the first level names itself as its
    // intro and as its source of coins.
    const std::string levelsText =
        Area("x", "") +
        "level_start\n dir \"a b\"\n file F\n intro_level F\n story_inherit_coins F\n"
        " name_CHAR\n story_hub_door\nlevel_end\nlevel_start\n dir d\n file G\n"
        " story_inherit_coins F\n worldmap_location\nlevel_end\n";
    // Several keywords lack their argument, such as sub_area at the end of a line and the bare
    // redslab_cheat, and G is listed twice.
    const std::string areasText =
        "area_start\n dir d\n file A\n level F guest sub_area S sub_slab CHEAT_SCOREX2\n"
        " level G sub_area\n level G sub_area T sub_slab\n redslab_cheat\n curio\n"
        " builder_player_defaults\narea_end\n";
    std::vector<unsigned char> perm(64 * 1024);
    uint32_t seed = 12345;
    // perm is not cleared between runs, so records are built over the bytes of the run before. The
    // list pointers are set to null first, so that a run does not start with records that are
    // about to be overwritten.
    auto run = [&](const std::string& lv, const std::string& ar) {
        QoFParResetForTests();
        CheatsResetForTests();
        Cheats_SetList(Cheats_ListVariant2);
        Levels_List = nullptr;
        Levels_Count = 0;
        Areas_List = nullptr;
        Areas_Count = 0;
        uintptr_t c = reinterpret_cast<uintptr_t>(perm.data());
        const uintptr_t e = c + perm.size();
        int32_t n = 0;
        put("levels/levels.txt", lv);
        put("levels/areas.txt", ar);
        Levels_ConfigureList("levels\\levels.txt", &c, e, kLevelsMax, &n, nullptr);
        Areas_ConfigureList("levels\\areas.txt", &c, e, kAreasMax, &n);
        Areas_LinkLevels(nullptr);
        for (int32_t i = 0; i < Levels_Count; ++i)
            Levels_NextInArea(i);
        // An ASSERT inside a lambda leaves the lambda and not the test, so the loops below carry
        // on with their next input.
        ASSERT_LE(c, e);
    };
    // The cut grows by 3 bytes. For the levels text it is taken modulo size + 1, which keeps it
    // between the empty and the full text.
    for (size_t cut = 0; cut <= areasText.size(); cut += 3)
        run(levelsText.substr(0, cut % (levelsText.size() + 1)), areasText.substr(0, cut));
    for (int round = 0; round < 40; ++round) {
        std::string lv = levelsText, ar = areasText;
        for (int k = 0; k < 8; ++k) {
            // The fixed seed gives the same damage on every run, so a failure can be repeated. The
            // first step is 12345 * 9421 + 1 = 116302246; later overflow wraps, as the type is
            // unsigned.
            seed = seed * 9421 + 1;
            lv[seed % lv.size()] = char(seed >> 8);
            ar[(seed >> 4) % ar.size()] = char(seed >> 16);
        }
        run(lv, ar);
    }
}

}  // namespace
