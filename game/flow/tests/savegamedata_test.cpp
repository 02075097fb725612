/*
 * Tests the save buffer: where its records lie, how a profile is cleared, opened, counted, mended
 * and written to a slot. The fixture zeroes a buffer, builds nine levels in three areas and
 * publishes both through globals, because the free SaveGame_ and Completion_ functions take no
 * buffer argument and reach it through g_saveGameData. A test then spoils or fills fields and
 * compares what the member functions and their free counterparts answer. Completion needs its
 * tables and weights set up before points are counted, and the store needs the layout before it
 * accepts a buffer. TearDown resets the shared state, so a test can leave the globals changed.
 */
#include "game/flow/savegamedata.h"

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qosavegame.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/SaveService.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/flow/levelstate.h"
#include "game/framework/ZuboGameThing.h"
#include "game/framework/ZuboStaticInit.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/frontend/PartySourceSeams.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressTables.h"
#include "platform/tests/scoped_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Flag numbers handed to LevelData_SetFlag, not masks, so they must not be combined with a bitwise
// or. A level with kStory and kBonus together is not treated as a story level.
constexpr int32_t kStory = 41;
constexpr int32_t kFreeplay = 59;
constexpr int32_t kBonus = 60;
constexpr int32_t kCounts = 61;
constexpr int32_t kSuperBonus = 57;

// Two areas of four levels each and a hidden third area of one level:
//   area 0: level 0 story, 1 story, 2 free play, 3 story (counts, super bonus)
//   area 1: level 4 plain, 5 story + bonus (not a story level), 6 free play,
//           7 story
//   area 2 (hidden 0x2): level 8 story
struct SaveDataTest : ::testing::Test {
    // The fixture owns this buffer and g_saveGameData only borrows it. After SaveGame_InitLayout
    // the tests read through g_saveGameData instead of this pointer.
    std::unique_ptr<SaveGameData> data = std::make_unique<SaveGameData>();
    LevelData levels[9] = {};
    AreaData areas[3] = {};
    // Taken when the fixture is constructed, before SetUp overwrites GameVariant, so TearDown can
    // put the earlier value back.
    int32_t savedVariant = GameVariant;

    void SetUp() override {
        QoSeamsResetForTests();  // counts start here whatever ran before
        std::memset(data->bytes, 0, sizeof data->bytes);
        g_saveGameData = data.get();
        // Row i holds the flags of level i. The tests depend on these positions, so a changed row
        // also changes the expected points, open levels and finished areas below.
        const std::vector<std::vector<int32_t>> bits = {
            {kStory, kCounts},
            {kStory, kCounts},
            {kFreeplay},
            {kStory, kCounts, kSuperBonus},
            {},
            {kStory, kBonus},
            {kFreeplay},
            {kStory, kCounts},
            {kStory, kCounts},
        };
        for (int32_t i = 0; i < 9; ++i) {
            levels[i].index = i;
            for (const int32_t b : bits[size_t(i)])
                LevelData_SetFlag(&levels[i], b, true);
            const int32_t a = i < 4 ? 0 : i < 8 ? 1 : 2;
            levels[i].area = &areas[a];
            // levelCount doubles as the insert position, so the levels of an area are stored in
            // ascending order. The rule that opens levels depends on this order: level 3 must come
            // after levels 0 to 2 in area 0.
            areas[a].levels[areas[a].levelCount++] = int16_t(i);
        }
        for (int32_t a = 0; a < 3; ++a)
            areas[a].index = a;
        areas[2].flags = 0x2;
        // Only area 0 has a coin total. The other two stay at 0, which lets the tests tell areas
        // with a start amount from those without.
        areas[0].coinTotal = 40;
        // These lists point at the fixture's own arrays, so they are valid only while the fixture
        // lives. A test that swaps in another list has to put these back before it goes on with
        // the nine levels.
        Levels_List = levels;
        Levels_Count = 9;
        Areas_List = areas;
        Areas_Count = 3;
        GameVariant = kGameVariantTavi2;
    }
    void TearDown() override {
        GameVariant = savedVariant;
        SaveGameDataResetForTests();
        LevelSeamsResetForTests();
        ProgressTablesResetForTests();
        ExtrasSeamsResetForTests();
        ApiMenuResetForTests();
        QoSeamsResetForTests();
        g_popupMessage.shown = 0;
    }
    // Writes the whole flag word, so any other story bit of that level is lost as well. The level
    // must be one that data->Level accepts, as the result is not checked for null.
    void Story(int32_t level, bool done) {
        data->Level(level)->storyFlags = done ? kSaveLevelStoryDone : 0;
    }
};

TEST_F(SaveDataTest, ViewsSitAtTheStoredOffsets) {
    const uint8_t* base = data->bytes;
    auto at = [base](const void* p) { return static_cast<const uint8_t*>(p) - base; };
    EXPECT_EQ(at(data->Options()), 4);
    EXPECT_EQ(at(data->Level(0)), 28);
    // Level records are 332 bytes from offset 28, so 400 of them end at 28 + 332 x 400 = 132828,
    // exactly where the area records begin. A larger level record would move all the later offsets
    // and make existing slots unreadable.
    EXPECT_EQ(at(data->Level(399)), 28 + 332 * 399);
    EXPECT_EQ(at(data->Area(0)), 132828);
    EXPECT_EQ(at(data->Area(71)), 132828 + 28 * 71);
    EXPECT_EQ(at(data->Challenge(8)), 134848 + 24 * 8);
    EXPECT_EQ(at(data->CurrentExtras()), 135068);
    // One below the first and one past the last index: the accessors answer null instead of a
    // pointer into the neighbouring records.
    for (const int32_t bad : {-1, 400})
        EXPECT_EQ(data->Level(bad), nullptr);
    EXPECT_EQ(data->Area(72), nullptr);
    EXPECT_EQ(data->Challenge(9), nullptr);

    // The teleport hash is the first word of the level's record; the two
    // progress words are the completion words.
    data->SetLevelTeleportHash(5, 0x11223344);
    EXPECT_EQ(data->GetWord(28 + 332 * 5), 0x11223344);
    data->SetLevelTeleportHash(400, 7);  // outside: skipped
    EXPECT_EQ(data->GetLevelTeleportHash(400), 0);
    data->SetCompletionPoints(0x1234);
    data->bytes[kSaveAreaKindACountAt] = 3;
    // The points fill the low 16 bits of progress word 0, and the kind A area count fills the low
    // byte of word 1. The masks drop whatever shares those words.
    EXPECT_EQ(data->GetProgressWord(0) & 0xFFFF, 0x1234);
    EXPECT_EQ(data->GetProgressWord(1) & 0xFF, 3);
    // The autosave word and the level-state slots do not overlap the piece set.
    data->SetPiece(511, true);
    // Piece 511 is the highest one these tests use. Its bit would show up in this word if the
    // piece set ran into it.
    EXPECT_EQ(data->GetWord(kSaveGameWordAt), 0);
    EXPECT_EQ(kLevelStateSlotsAt, kSaveRandomStateAt + kSaveRandomStateSize + 4);
}

TEST_F(SaveDataTest, OptionDefaultsFollowTheDisplaySetting) {
    struct Case {
        int32_t display;
        uint8_t widescreen;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 0}}) {
        SCOPED_TRACE(c.display);
        SaveOptions o;
        // Starting from 0xFF rather than 0 exposes a field the defaults forget. It also shows that
        // optionBits is changed by mask: 0xFF without bits 0 and 1 is 0xFC.
        std::memset(&o, 0xFF, sizeof o);
        SaveGame_SetOptionDefaults(&o, c.display);
        EXPECT_EQ(o.widescreen, c.widescreen);
        EXPECT_EQ(o.option0, 0);
        EXPECT_EQ(o.option1, 0);
        EXPECT_EQ(o.optionBits, 0xFC);  // only bits 0-1 cleared
        EXPECT_EQ(o.sfxVolume, 10);
        EXPECT_EQ(o.musicVolume, 10);
        EXPECT_EQ(o.masterVolume, 10);
        EXPECT_EQ(o.musicOn, 1);
        EXPECT_EQ(o.option8, 0);
        EXPECT_EQ(o.option9, 0);
        EXPECT_EQ(o.brightness, 10.0f);
    }
}

TEST_F(SaveDataTest, ClearingStartsAProfileAndKeepsTheOptions) {
    uint8_t options[24];
    for (int32_t i = 0; i < 24; ++i)
        options[i] = uint8_t(0xA0 + i);
    // The options take the 24 bytes from offset 4 to 27, so the fill with 0x5A starts right behind
    // them at 28. Clearing must leave the first range alone and may not let the 0x5A pattern
    // survive in the fields checked below.
    std::memcpy(data->Options(), options, 24);
    std::memset(data->bytes + 28, 0x5A, kSaveGameBufferSize - 28);
    ProgressTables.groupStartMask = 0x25;
    uint8_t displayStates[3] = {1, 2, 3};
    ExtrasTable.displayStates = displayStates;
    ExtrasTable.displayCount = 3;

    SaveGame_Clear(1);
    EXPECT_EQ(std::memcmp(data->Options(), options, 24), 0);
    EXPECT_EQ(data->bytes[kSaveProfileStateAt], 5);
    EXPECT_EQ(data->bytes[kSaveFirstFlagAt], 0);
    EXPECT_EQ(data->Area(0)->collected, 40.0f);  // the start amount
    EXPECT_EQ(data->Area(1)->collected, 0.0f);
    // The entry fields are set to -1 while the rest of the record becomes 0, so clearing is more
    // than a memset. The first and last records are checked to catch a loop that stops early.
    EXPECT_EQ(data->Level(0)->entryA, -1);
    EXPECT_EQ(data->Level(399)->entryB, -1);
    EXPECT_EQ(data->Level(0)->storyFlags, 0);
    for (int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const SaveChallengeRecord* c = data->Challenge(i);
        // The first eight challenges start with a time of 3600 and a score of 100000 to beat. The
        // ninth has neither and stays at 0.
        EXPECT_EQ(c->bestTime, i < 8 ? 3600.0f : 0.0f);
        EXPECT_EQ(c->score, i < 8 ? 100000 : 0);
        EXPECT_EQ(c->second, 0);
    }
    EXPECT_EQ(data->bytes[kSaveOtherRecordsAt + 86 * kSaveOtherRecordSize + 53], 0);
    // An empty slot is -1, since 0 is itself an index into the extras table.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(data->CurrentExtras()[i], -1);
    EXPECT_EQ(data->GetWord(kSaveCharGroupMaskAt), 0x25);
    EXPECT_EQ(data->GetWord(kSaveRandomStateAt), 0);
    EXPECT_EQ(data->GetWord(kSaveRandomStateAt + 4), 0);
    EXPECT_EQ(displayStates[2], 0);
    // These counts must be read before the further SaveGame_Clear calls below, which would raise
    // them. SetUp has set them back to 0.
    EXPECT_EQ(QoSeamCalls("Party_ClearAndBuildDefault"), 1);
    EXPECT_EQ(QoSeamCalls("Party_UnlockDefaultCharacters"), 1);
    EXPECT_EQ(QoSeamCalls("Relics_RunResetHook"), 1);
    EXPECT_EQ(QoSeamCalls("ProgressTables_ResetLevelsAndAreas"), 1);
    // A cleared profile needs no mending.
    EXPECT_EQ(data->Validate(), 0);

    // Without the keep-hint flag the level ends (next state 16).
    g_zuboGameThing.Build();
    SaveGame_Clear(1);
    // The call with 1 must come first: it has to leave nextState at -1, and once the call with 0
    // has set 16 that could no longer be seen.
    EXPECT_EQ(g_zuboGameThing.Get()->nextState, -1);
    SaveGame_Clear(0);
    EXPECT_EQ(g_zuboGameThing.Get()->nextState, 16);
    g_zuboGameThing.Destroy();
    // TearDown does not need the pointer, so it can stay null. The check is that the call returns
    // without touching a buffer.
    g_saveGameData = nullptr;
    SaveGame_Clear(0);  // no save data: nothing to clear
}

TEST_F(SaveDataTest, ClearingSetsEveryMessageToZero) {
    MessageBoardScope board;
    WorldInfo world{};
    // One message has key 0 and the other a key made from the world's address, so both kinds of
    // lookup are covered. Clearing has to reach messages whatever their key is.
    ZUBOMessageSys::SetValue(Game_MessageSys, "Shared", 0, 1.0f, nullptr);
    ZUBOMessageSys::SetValue(Game_MessageSys, "Own", ZUBOMessage_KeyOf(&world), 2.0f, nullptr);
    SaveGame_Clear(1);
    EXPECT_EQ(Game_MessageSys->messages.count, 2);  // kept, at 0
    EXPECT_EQ(ZUBOMessageSys::Find(Game_MessageSys, "Shared", 0)->value, 0.0f);
    EXPECT_EQ(ZUBOMessageSys::Find(Game_MessageSys, "Own", ZUBOMessage_KeyOf(&world))->value, 0.0f);
    // Destroys the system while the board fixture is still in scope, so that the next clear runs
    // without one.
    ZUBOMessageSys_Destroy();
    SaveGame_Clear(1);  // no message system: the rest is cleared all the same
    EXPECT_EQ(data->bytes[kSaveProfileStateAt], 5);
}

TEST_F(SaveDataTest, LevelsOpenInTheirAreasOrder) {
    struct Case {
        const char* what;
        int32_t level;
        bool level0Done;
        bool open;
    };
    // The open rule looks for the first story level that comes earlier in the same area and asks
    // whether it is done. Level 3 is open once level 0 is done although level 1 is not. Level 6
    // has only the plain level 4 and the bonus level 5 before it, so nothing holds it back.
    const Case cases[] = {
        {"negative index", -1, true, false},
        {"past the list", 9, true, false},
        {"first of its area", 0, false, true},
        {"after an unfinished story level", 1, false, false},
        {"after a finished story level", 1, true, true},
        {"free play after an unfinished one", 2, false, false},
        {"neither story nor free play", 4, false, true},
        {"the first story level decides", 3, true, true},
        {"no story level before it", 6, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Story(0, c.level0Done);
        Story(1, false);  // only the first earlier story level counts
        EXPECT_EQ(data->IsLevelOpen(c.level), c.open);
        // The free function must give the same answer as the member, as it works on the same
        // buffer through g_saveGameData.
        EXPECT_EQ(SaveGame_IsLevelOpen(c.level), c.open);
    }
}

TEST_F(SaveDataTest, AreaGroupsAndUnlockCategories) {
    // An area without story levels is never complete.
    AreaData empty = {};
    empty.levels[0] = 4;
    empty.levelCount = 1;
    Areas_List = &empty;
    Areas_Count = 1;
    // With no story level to finish, a plain count would give 0 of 0 and call the area complete.
    // The expected answer is false.
    EXPECT_FALSE(data->IsCharGroupComplete(0));
    Areas_List = areas;
    Areas_Count = 3;

    EXPECT_FALSE(data->IsCharGroupComplete(0));
    EXPECT_FALSE(data->AnyAreaStoryDone(0));
    // One finished story level is enough for AnyAreaStoryDone, whereas IsCharGroupComplete wants
    // levels 0, 1 and 3. Level 2 is free play and is not asked for.
    Story(1, true);
    EXPECT_TRUE(data->AnyAreaStoryDone(0));
    EXPECT_FALSE(data->IsCharGroupComplete(0));
    Story(0, true);
    Story(3, true);
    EXPECT_TRUE(data->IsCharGroupComplete(0));
    EXPECT_TRUE(SaveGame_IsCharGroupComplete(0));
    EXPECT_FALSE(data->IsCharGroupComplete(5));  // outside the list
    // Level 5 is a bonus level: only level 7 is a story level of area 1.
    Story(7, true);
    EXPECT_TRUE(data->IsCharGroupComplete(1));

    // Variant 2: 1 needs area 0, 2 area 1, 3 is always open, the rest need
    // areas the list lacks.
    const bool expected[] = {false, true, true, true, false, false, false};
    for (int32_t c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(data->IsCategoryUnlocked(c), expected[c]);
    }
    data->MarkStoryComplete();
    // Leaves area 0 unfinished again, so the categories below can be open only because of the
    // variant and not because of the progress.
    Story(1, false);
    for (const int32_t variant : {kGameVariantFenn, kGameVariantArcade}) {
        GameVariant = variant;
        for (int32_t c = 0; c < 6; ++c)
            EXPECT_TRUE(SaveGame_IsCategoryUnlocked(c));
    }
}

TEST_F(SaveDataTest, MarkingTheStoryCompleteSetsOnlyStoryLevels) {
    data->MarkStoryComplete();
    for (int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // Level 5 is left out because its bonus flag outweighs its story flag. Level 8 is included
        // although its area is hidden.
        const bool story = i == 0 || i == 1 || i == 3 || i == 7 || i == 8;
        EXPECT_EQ(data->Level(i)->storyFlags, story ? 1 : 0);
    }
}

TEST_F(SaveDataTest, CompletionCountsTheWeightedItemsUpToTheMaximum) {
    // The weights are derived from these tables, so they must be filled before
    // InitCompletionWeights. The arrays are borrowed and must outlive the calls that count.
    const int16_t characters[] = {3, 4};
    ProgressTables.areaUnlockables[0] = characters;
    ProgressTables.areaUnlockableCount[0] = 2;
    const uint8_t found[] = {1, 0, 0};
    ExtrasTable.hubFound = found;
    ExtrasTable.hubDisplayCount = 3;

    SaveGameData::InitCompletionWeights(data.get());
    // Counting everything: area 0: 2 characters, 3 counting levels (story 2
    // each), 2 of them not super bonus (1 each), 3 relic checks (3 each);
    // area 1: level 7 (2 + 1), 3 relic checks; area 2 is hidden. Bonus: 3 hub
    // entries + 96 pieces.
    const int32_t all = 2 + 3 * 2 + 2 + 9 + 3 + 9 + 99;
    EXPECT_EQ(g_saveCompletionRules.maxPoints, all);

    // Nothing done: the two hub entries not found and 96 x 1 / 254 = 0.
    EXPECT_EQ(data->CalcCompletion(), 2);
    struct Step {
        const char* what;
        void (*apply)(SaveGameData* d);
        int32_t gain;
    };
    // The steps build on one another, so their order matters: the progress of earlier steps stays
    // in the buffer and points carries the running total. A gain of 0 means the item is set but
    // must not count.
    const Step steps[] = {
        {"character unlocked", [](SaveGameData*) { Party_UnlockCharacter(4); }, 1},
        {"story bit", [](SaveGameData* d) { d->Level(3)->storyFlags = 1; }, 2},
        {"first byte of a super bonus level", [](SaveGameData* d) { d->Level(3)->firstDone = 1; },
         0},
        {"first byte", [](SaveGameData* d) { d->Level(7)->firstDone = 1; }, 1},
        {"relic of area 1", [](SaveGameData* d) { d->bytes[kSaveRelicsAt + 5] = 1; }, 3},
        {"hidden area's level", [](SaveGameData* d) { d->Level(8)->storyFlags = 1; }, 0},
        {"153 pieces",
         [](SaveGameData* d) {
             // Starts at 1 because piece 0 is not a valid piece; Validate clears it. With 153
             // pieces the share is 96 x 154 / 254 = 58.2, cut to 58.
             for (int32_t i = 1; i <= 153; ++i)
                 d->SetPiece(i, true);
         },
         58},  // 96 x 154 / 254
        {"the bonus caps at 100",
         [](SaveGameData* d) {
             // All 511 pieces give 96 x 512 / 254 = 193, and with the 2 hub points that is 195,
             // cut to 100. The bonus stood at 60, so this step gains 40.
             for (int32_t i = 154; i < 512; ++i)
                 d->SetPiece(i, true);
         },
         98 - 58},  // 2 hub entries + 193 pieces: 100
    };
    int32_t points = 2;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.apply(data.get());
        points += s.gain;
        EXPECT_EQ(data->CalcCompletion(), points);
        EXPECT_EQ(SaveGame_GetCompletionPoints(), points);
    }

    // With a lower maximum the points stop there and the hook runs once.
    static int32_t s_allPoints;
    s_allPoints = 0;
    Completion_AllPointsHook = [] { ++s_allPoints; };
    // The steps have reached 107 points, so a maximum of 20 is already exceeded. The second
    // calculation gives 20 again but must not run the hook a second time.
    g_saveCompletionRules.maxPoints = 20;
    EXPECT_EQ(data->CalcCompletion(), 20);
    EXPECT_EQ(data->CalcCompletion(), 20);
    EXPECT_EQ(s_allPoints, 1);
    EXPECT_TRUE(Completion_PointsComplete());
}

TEST_F(SaveDataTest, OtherVariantsCountAreasRelicsAndExtrasWithTheirWeights) {
    GameVariant = kGameVariantFenn;
    areas[0].flags = 0x4000;  // kind A
    ProgressTables.relicCount = 2;
    // The first value marks an extra as owned, so only the first entry earns its point. The -1 at
    // the end ties neither to an area.
    ExtraEntry extras[2] = {{1, 0, -1}, {0, 0, -1}};
    ExtrasTable.extras = extras;
    ExtrasTable.extraCount = 2;
    SaveGameData::InitCompletionWeights(data.get());
    // Everything: area 0 (3 + bonus 2 + bonus 3), area 1 (6 + 2 + 3), the
    // hidden area nothing, two relics (2 each), two extras (1 each).
    EXPECT_EQ(g_saveCompletionRules.maxPoints, 8 + 11 + 4 + 2);
    EXPECT_EQ(g_saveCompletionRules.specialTotal, 2 + 2 * 2);

    data->Area(0)->storyDone = 1;
    data->Area(1)->flags = kSaveAreaBonus3;
    data->bytes[kSaveRelicsAt] = 1;
    // The wrong counts 5 and 9 are planted to show that CalcCompletion starts its counters from 0
    // instead of adding to what the buffer holds.
    data->SpecialCount() = 5;  // recounted from nothing
    data->bytes[kSaveAreaKindACountAt] = 9;
    // Area 0's story gives 3, area 1's bonus 3 bit gives 3, the relic 2 and the owned extra 1: 9
    // of 25. Only the finished area 0 is of kind A, hence a count of 1.
    EXPECT_EQ(data->CalcCompletion(), 3 + 3 + 2 + 1);
    EXPECT_EQ(data->SpecialCount(), 2);  // the bonus 3 bit and the relic
    EXPECT_EQ(data->bytes[kSaveAreaKindACountAt], 1);
    EXPECT_EQ(data->bytes[kSaveAreaKindBCountAt], 0);
}

TEST_F(SaveDataTest, CountersCapAndRunTheirHooksOnce) {
    static int32_t s_points, s_specials;
    s_points = s_specials = 0;
    Completion_AllPointsHook = [] { ++s_points; };
    Completion_AllSpecialsHook = [] { ++s_specials; };
    g_saveCompletionRules.maxPoints = 10;
    g_saveCompletionRules.specialTotal = 2;
    Completion_AddPoints(4);
    EXPECT_EQ(data->CompletionPoints(), 4);
    EXPECT_FALSE(Completion_PointsComplete());
    // 4 + 9 would be 13, so the counter stops at 10 and the hook runs there. The further point
    // changes nothing and must not run it again.
    Completion_AddPoints(9);
    EXPECT_EQ(data->CompletionPoints(), 10);
    Completion_AddPoints(1);
    EXPECT_EQ(data->CompletionPoints(), 10);
    EXPECT_EQ(s_points, 1);
    Completion_AddSpecial();
    EXPECT_FALSE(Completion_SpecialsComplete());
    Completion_AddSpecial();
    // The third special comes after the total of 2 is reached, so neither the count nor the hook
    // may move.
    Completion_AddSpecial();
    EXPECT_EQ(data->SpecialCount(), 2);
    EXPECT_EQ(s_specials, 1);
    EXPECT_TRUE(Completion_SpecialsComplete());

    g_saveGameData = nullptr;
    Completion_AddPoints(1);  // nothing to count into
    // Without a buffer the answer is "not complete", even though the rules still hold a maximum
    // and a total.
    EXPECT_FALSE(Completion_PointsComplete());
    EXPECT_FALSE(Completion_SpecialsComplete());
}

TEST_F(SaveDataTest, AttractFillAndExtras) {
    areas[1].coinTotal = 0;
    SaveGame_FillForAttract(0);
    EXPECT_EQ(data->Level(7)->storyFlags, 1);
    // The fill stores the coin total less a half: 40 becomes 39.5, and an area with a total of 0
    // gets -0.5. The argument 0 makes no exception for such areas.
    EXPECT_EQ(data->Area(0)->collected, 39.5f);
    EXPECT_EQ(data->Area(1)->collected, -0.5f);
    EXPECT_EQ(data->Area(0)->flags, 0);
    EXPECT_EQ(data->bytes[kSaveEverythingShownAt], 1);
    // Wipes the three area records, so the values checked next come from the second fill and are
    // not left over from the first.
    std::memset(data->bytes + kSaveAreaRecordsAt, 0, 3 * kSaveAreaRecordSize);
    SaveGame_FillForAttract(1);  // only areas with a start amount, with bonus 3
    EXPECT_EQ(data->Area(0)->flags, kSaveAreaBonus3);
    EXPECT_EQ(data->Area(1)->collected, 0.0f);
    EXPECT_EQ(data->Area(1)->flags, 0);

    // The values are owned, current and area. Only the first entry is both unowned and tied to a
    // listed area, so it alone sets a bonus bit; -1 and 99 name no area and must be passed over.
    ExtraEntry extras[4] = {{0, 0, 1}, {1, 1, 2}, {0, 1, -1}, {0, 0, 99}};
    ExtrasTable.extras = extras;
    ExtrasTable.extraCount = 4;
    SaveGame_AwardPendingExtras();
    EXPECT_EQ(data->Area(1)->flags & kSaveAreaBonus2, kSaveAreaBonus2);
    EXPECT_EQ(data->Area(2)->flags & kSaveAreaBonus2, 0);  // owned already
    SaveGame_ResetCurrentExtras();
    EXPECT_EQ(extras[1].current, 0);
    EXPECT_EQ(extras[2].current, 0);
    // Two entries were marked current, the second and the third, so exactly two are sold back.
    // Being owned makes no difference here.
    EXPECT_EQ(QoSeamCalls("Extras_SellBack"), 2);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(data->CurrentExtras()[i], -1);
}

TEST_F(SaveDataTest, ALoadedBufferHasEveryOutOfRangeFieldCleared) {
    // Five extras allow the indices 0 to 4 and six relics the bytes 0 to 5. The cases spoil fields
    // just outside these limits, which catches a comparison that is off by one.
    ExtraEntry extras[5] = {};
    ExtrasTable.extras = extras;
    ExtrasTable.extraCount = 5;
    ProgressTables.relicCount = 6;
    g_saveCompletionRules.maxPoints = 50;
    g_saveCompletionRules.specialTotal = 4;
    // A case damages one field with spoil and tells with cleared whether it was mended. Both are
    // plain function pointers, so the lambdas must not capture anything.
    struct Case {
        const char* what;
        void (*spoil)(SaveGameData* d);
        bool (*cleared)(SaveGameData* d);
    };
    const Case cases[] = {
        {"current extra past the table",
         [](SaveGameData* d) { d->SetWord(kSaveCurrentExtrasAt + 4, 5); },
         [](SaveGameData* d) { return d->CurrentExtras()[1] == -1; }},
        {"current extra negative", [](SaveGameData* d) { d->SetWord(kSaveCurrentExtrasAt, -7); },
         [](SaveGameData* d) { return d->CurrentExtras()[0] == -1; }},
        {"relic byte not 0 or 1", [](SaveGameData* d) { d->bytes[kSaveRelicsAt + 2] = 9; },
         [](SaveGameData* d) { return d->bytes[kSaveRelicsAt + 2] == 0; }},
        {"relic past the list", [](SaveGameData* d) { d->bytes[kSaveRelicsAt + 6] = 1; },
         [](SaveGameData* d) { return d->bytes[kSaveRelicsAt + 6] == 0; }},
        {"piece 0", [](SaveGameData* d) { d->SetPiece(0, true); },
         [](SaveGameData* d) { return !d->HasPiece(0); }},
        {"points over the maximum", [](SaveGameData* d) { d->SetCompletionPoints(51); },
         [](SaveGameData* d) { return d->CompletionPoints() == 0; }},
        {"specials over the total", [](SaveGameData* d) { d->SpecialCount() = 5; },
         [](SaveGameData* d) { return d->SpecialCount() == 0; }},
        {"unknown completion flags", [](SaveGameData* d) { d->CompletionFlags() = 0x83; },
         [](SaveGameData* d) { return d->CompletionFlags() == 0x3; }},
        {"area count over the areas", [](SaveGameData* d) { d->bytes[kSaveAreaKindBCountAt] = 4; },
         [](SaveGameData* d) { return d->bytes[kSaveAreaKindBCountAt] == 0; }},
        {"challenge done byte", [](SaveGameData* d) { d->Challenge(8)->done = 2; },
         [](SaveGameData* d) { return d->Challenge(8)->done == 0; }},
        {"area amount not a number",
         [](SaveGameData* d) { d->SetWord(kSaveAreaRecordsAt + 24, 0x7FC00000); },
         [](SaveGameData* d) { return d->Area(0)->collected == 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(data->bytes, 0, sizeof data->bytes);
        // The zeroed buffer would name extra 0 in its slots. Empty slots and one valid index are
        // written first, so that the spoiled field is the only thing to mend.
        data->SetWord(kSaveCurrentExtrasAt, -1);
        data->SetWord(kSaveCurrentExtrasAt + 4, 4);  // a valid slot stays
        data->SetWord(kSaveCurrentExtrasAt + 8, -1);
        data->bytes[kSaveRelicsAt + 5] = 1;
        c.spoil(data.get());
        // The result 1 says that something was mended. The second call must give 0, as a mended
        // buffer has to pass unchanged, and the valid relic 5 must survive the first.
        EXPECT_EQ(data->Validate(), 1);
        EXPECT_TRUE(c.cleared(data.get()));
        EXPECT_EQ(data->bytes[kSaveRelicsAt + 5], 1);
        EXPECT_EQ(data->Validate(), 0);
    }
}

TEST_F(SaveDataTest, TheLayoutRegistersTheBufferAndValidatesWhatItLoads) {
    SaveGame_InitLayout();
    // The layout alone does not hand the buffer to the service. SaveStore_Init does that, and it
    // needs the layout to have run first.
    EXPECT_EQ(g_saveService.saveBuffer, nullptr) << "registered by the store alone";
    int32_t result = -1;
    ASSERT_EQ(SaveStore_Init(nullptr, 0, kSaveGameBufferSize, 786432, 51200, "null.ico", &result,
                             "ZUBO Velmora Prall 2", 4),
              1);
    EXPECT_EQ(result, 1);
    SaveGameData* game = g_saveGameData;
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(game->bytes) % 32, 0u);
    EXPECT_EQ(g_saveService.saveBuffer, game->bytes);
    EXPECT_EQ(g_saveService.size, uint32_t(kSaveGameBufferSize));
    EXPECT_EQ(g_saveService.slotCount, 6);
    // The options pointer leads into the buffer itself, so a changed option is saved with the rest
    // without being copied back.
    EXPECT_EQ(g_saveGameOptions, game->Options());
    EXPECT_EQ(g_saveGameOptions->sfxVolume, 10);
    EXPECT_FLOAT_EQ(GameFrameRate, 60.0f);

    // A slot with a right checksum but an extra slot past the table is taken
    // up with that field cleared.
    std::vector<uint8_t> image(size_t(kSaveGameBufferSize) + 4, 0);
    const int32_t bad = 12345;
    std::memcpy(&image[kSaveCurrentExtrasAt], &bad, 4);
    image[kSaveProfileStateAt] = 5;
    // Taken after the last change to the image and over the buffer part only. A field written
    // later would make the checksum wrong, and the image would be refused before its fields were
    // looked at.
    const uint32_t sum = SaveGame_Checksum(image.data(), kSaveGameBufferSize);
    std::memcpy(&image[kSaveGameBufferSize], &sum, 4);
    ASSERT_EQ(SaveGame_TakeImage(image.data(), image.size()), kSaveLoadOk);
    EXPECT_EQ(game->bytes[kSaveProfileStateAt], 5);
    EXPECT_EQ(game->CurrentExtras()[0], -1);
}

// The store keeps the layout's size: any other size, or no layout, is
// refused and nothing is registered.
TEST_F(SaveDataTest, TheStoreRefusesASizeTheLayoutDoesNotHave) {
    struct Case {
        const char* what;
        bool layout;
        uint32_t size;
        const char* title;
    };
    const Case cases[] = {
        {"no layout", false, kSaveGameBufferSize, "t"},
        {"another size", true, kSaveGameBufferSize + 4, "t"},
        {"no title", true, kSaveGameBufferSize, nullptr},
    };
    for (const Case& c : cases) {
        // Both resets are needed before a case: a layout or a registered buffer left by the case
        // before would hide what this one does.
        SaveGameDataResetForTests();
        SaveServiceResetForTests();
        if (c.layout)
            SaveGame_InitLayout();
        // Starts at -1 so that the 0 checked below proves the store wrote the result on refusal
        // too.
        int32_t result = -1;
        EXPECT_EQ(
            SaveStore_Init(nullptr, 0, c.size, c.size, 51200, "null.ico", &result, c.title, 4), 0)
            << c.what;
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(g_saveService.saveBuffer, nullptr) << c.what;
    }
}

// The coin total and the party are part of the save buffer: written to the
// slot with the rest and back after a fresh start. A damaged slot at the
// start is refused with its reason, and no save writes over it.
TEST_F(SaveDataTest, CoinsAndThePartyGoThroughTheSlotAndADamagedSlotIsKept) {
    ScratchFolder scratch;
    ScopedEnv env;
    // Points the save folder at the scratch folder, so the test writes no slot among the user's
    // own files.
    env.set("QO_USER_ROOT", scratch.path().c_str());
    QoSaveResetForTests();
    PlayerSlotsResetForTests();
    PartySourceSeamsResetForTests();
    // The party below uses type 9, the highest below this count. TearDown does not restore the
    // count, so the test sets it back to 0 at its end.
    PermCharTypeCount = 10;
    SaveGame_InitLayout();
    ASSERT_EQ(SaveStore_Init(nullptr, 0, kSaveGameBufferSize, 786432, 51200, "null.ico", nullptr,
                             "ZUBO Velmora Prall 2", 4),
              1);
    ASSERT_EQ(QoSaveSlots.currentSlot, 0);
    EXPECT_EQ(SaveGame_LoadAtStart(), 0);  // no slot file yet: a new profile
    EXPECT_EQ(QoSaveSlots.currentSlot, 0);

    // The amount is above 4294967295, so it would be cut if the total were kept in 32 bits. Taking
    // 123 away gives the round 5000000000 checked after loading.
    SaveGame_SetCoins(5000000123LL);
    SaveGame_AddCoins(-123);
    SavedTypes[0] = 3;
    SavedTypes[1] = 9;
    ASSERT_EQ(SaveGame_WriteSlot(0), 1);

    // A fresh start: the buffer and the party as a new run has them.
    std::memset(g_saveGameData->bytes, 0, sizeof g_saveGameData->bytes);
    PlayerSlotsResetForTests();
    EXPECT_EQ(SaveGame_Coins(), 0);
    EXPECT_EQ(SaveGame_LoadAtStart(), 1);
    EXPECT_EQ(SaveGame_Coins(), 5000000000LL);
    EXPECT_EQ(SavedTypes[0], 3);
    EXPECT_EQ(SavedTypes[1], 9);
    // A party place that was not set comes back as -1, not as type 0.
    EXPECT_EQ(SavedTypes[2], -1);
    EXPECT_EQ(CharSelect_State, 3);  // the next level takes the saved party

    // A truncated slot: refused, the new profile stays, the file is kept.
    std::string path;
    // Looks for the slot by its file name, so the test does not depend on the folders the save
    // code creates below the root.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path()))
        if (entry.path().filename() == "Slot00.sav")
            path = entry.path().string();
    ASSERT_FALSE(path.empty());
    std::vector<uint8_t> file;
    {
        // The inner block closes the stream before the file is opened for writing below.
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    // From here on, file holds the shortened bytes, which are also what the slot must still
    // contain at the end of the test.
    file.resize(file.size() - 100);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the load reads the slot.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::memset(g_saveGameData->bytes, 0, sizeof g_saveGameData->bytes);
    EXPECT_EQ(SaveGame_LoadAtStart(), 0);
    EXPECT_STREQ(g_saveService.loadReason, "the slot is truncated");
    EXPECT_EQ(SaveGame_Coins(), 0);
    // Changes the profile so that there is something to save. The request is refused with 0, and
    // the storage update after it must not write the slot either.
    SaveGame_SetCoins(7);
    EXPECT_EQ(SaveGame_Request(), 0);
    SaveGame_UpdateStorage();
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), file);
    PlayerSlotsResetForTests();
    PartySourceSeamsResetForTests();
    QoSaveResetForTests();
    PermCharTypeCount = 0;
}

TEST_F(SaveDataTest, TheIndicatorWaitsFourFramesOnTheSavePages) {
    // The pages have to be registered before the test can push them.
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    EXPECT_EQ(SaveGame_DrawIndicator(), 0);  // no save page
    ApiMenu_PushPage(1031, -1);
    // These calls use up the wait and draw nothing; the call after the loop is the first that
    // draws.
    for (int32_t frame = 0; frame < kSaveIndicatorWaitFrames; ++frame)
        EXPECT_EQ(SaveGame_DrawIndicator(), 0);
    EXPECT_EQ(SaveGame_DrawIndicator(), 1);
    EXPECT_EQ(g_saveIndicator.drawn, 1);
    for (const SaveIndicatorSprite& s : g_saveIndicator.sprites) {
        EXPECT_EQ(s.colour, 0xFF808080u);
        // The sprites lie on both sides of the centre, near -0.4 and 0.4, hence the absolute
        // value. The tolerance leaves room for an offset of 0.01.
        EXPECT_NEAR(std::fabs(s.x), 0.4f, 0.0101f);
        EXPECT_NEAR(s.y, 0.1f, 0.0101f);
    }
    EXPECT_LT(g_saveIndicator.sprites[0].x, 0.0f);
    g_popupMessage.shown = 1;  // the framework's popup is shown instead
    // The call still answers 1, but drawn stays at 1: the indicator counts as shown while its own
    // sprites are left out.
    EXPECT_EQ(SaveGame_DrawIndicator(), 1);
    EXPECT_EQ(g_saveIndicator.drawn, 1);
    g_popupMessage.shown = 0;
    ApiMenu_PopPage();
    // Going to another save page must not carry over the wait already served on the first one.
    ApiMenu_PushPage(1032, -1);
    EXPECT_EQ(SaveGame_DrawIndicator(), 0);
    EXPECT_EQ(g_saveIndicator.waitFrames, 0);  // the timer starts again
}

}  // namespace
