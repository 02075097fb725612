/*
 * Exercises level progress on a small invented game: choosing the next level, requesting and
 * completing a level, best times, triggers, the update and draw hooks and the title. The fixture
 * points the game's globals at its own arrays, and the tests set further globals and hooks before
 * they call the code. Results are read back from globals, from the records and from what the hooks
 * push into one shared list. Because this state is global, the fixture resets it both before and
 * after a test, and a test that changes a setting in a loop must restore it itself.
 */
#include "game/levels/LevelProgress.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/Cheats.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/LevelProgressRecords.h"
#include "game/progress/ProgressSeams.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Six levels: a hub (0) and an area of four (1 intro, 2, 3 outro, 4), and a
// level outside every area (5).
struct LevelProgressTest : FileLayerTest {
    LevelData levels[6] = {};
    AreaData areas[2] = {};
    WorldInfo world{};
    LevelProgressRecord records[6] = {};
    // The hook lambdas capture nothing, so they cannot reach the fixture object; a static list
    // gives them a place to log. It outlives a single test, which is why SetUp clears it.
    static inline std::vector<int32_t> s_calls;

    void SetUp() override {
        FileLayerTest::SetUp();
        // The reset has to come before the assignments below, since it would otherwise wipe the
        // level and area lists just installed.
        Reset();
        for (int32_t i = 0; i < 6; ++i) {
            Levels_SetDefaults(&levels[i], i);
            std::snprintf(levels[i].file, sizeof levels[i].file, "Level%d", i);
        }
        levels[0].flags |= kLevelFlagHub;
        LevelData_SetFlag(&levels[1], kLevelBitIntro, true);
        LevelData_SetFlag(&levels[3], kLevelBitOutro, true);
        areas[0].flags = kAreaFlagHub;
        areas[0].levels[0] = 0;
        areas[0].levelCount = 1;
        // Story order matters here: outro 3 sits between 2 and 4, so a step from 2 to 4 shows that
        // a cut-scene level was passed over. Level 5 is left out of both areas on purpose.
        const int16_t story[] = {1, 2, 3, 4};
        for (int32_t i = 0; i < 4; ++i)
            areas[1].levels[i] = story[i];
        areas[1].levelCount = 4;
        Levels_List = levels;
        Levels_Count = 6;
        Areas_List = areas;
        Areas_Count = 2;
        // The default position is level 2 inside the story area. Tests that do not move it rely on
        // this, for example when completing the level leads to level 4.
        world.level = &levels[2];
        world.area = &areas[1];
        WorldInfo_Current = &world;
        s_calls.clear();
    }
    void TearDown() override {
        // The globals hold pointers into this fixture object, so they are dropped before it is
        // destroyed. The file layer goes last, mirroring SetUp.
        Reset();
        WorldInfo_Current = nullptr;
        FileLayerTest::TearDown();
    }
    static void Reset() {
        LevelProgressResetForTests();
        LevelSeamsResetForTests();
        LevelListResetForTests();
        LevelProgressRecordsResetForTests();
        ProgressSeamsResetForTests();
        BuilderSeamsResetForTests();
        CharInteractionsResetForTests();
        CheatsResetForTests();
        GameFlagsResetForTests();
        ApiTextResetForTests();
        QoTextResetForTests();
        QoSeamsResetForTests();
        GameFlowResetForTests();
    }
    // Kept out of SetUp so that a test without records can run. Reset clears the record globals
    // but not the array itself, so this must be called again after a Reset within a test, and
    // times written earlier are still there.
    void UseRecords() {
        LevelProgress_Records = records;
        LevelProgress_RecordCount = 6;
    }
};

TEST_F(LevelProgressTest, SetNextChoosesByPositionAndFlagsARunningLevel) {
    Levels_SetNext(4);
    EXPECT_EQ(nextLevel, &levels[4]);
    EXPECT_EQ(Levels_LevelChange, 1);
    Levels_LevelChange = 0;
    // With Levels_Current at -1 no level is running, so the change flag stays 0. Position 9 lies
    // past the six levels and gives a null next level instead of an out-of-range pointer.
    Levels_Current = -1;
    Levels_SetNext(9);
    EXPECT_EQ(nextLevel, nullptr);
    EXPECT_EQ(Levels_LevelChange, 0);
}

TEST_F(LevelProgressTest, ARequestSetsTheChangeAndPreparesOnce) {
    // The request hook logs -1 and the prepare hook logs its flag, so one list shows both how
    // often each ran and in which order.
    Levels_ChangeRequestHook = [] { s_calls.push_back(-1); };
    Levels_PrepareChangeHook = [](int32_t flag) { s_calls.push_back(flag); };
    // Both words start with stale values, so the zeros expected below prove that the request
    // clears them.
    Game_LevelWon = 1;
    Levels_PendingEntry = 9;
    Levels_RequestChange(&levels[4], 3, 2, 1);
    EXPECT_EQ(nextLevel, &levels[4]);
    EXPECT_EQ(Levels_ChangeRequested, 1);
    EXPECT_EQ(Levels_EntryValue, 3);
    EXPECT_EQ(Levels_EntryDoor, 2);
    EXPECT_EQ(Levels_PendingEntry, 0);
    EXPECT_EQ(Game_LevelWon, 0);
    EXPECT_EQ(g_levelChangeRecord.calls, 1);
    EXPECT_EQ(g_levelChangeRecord.flag, 1);
    Levels_RequestChange(&levels[2], -1, -1, 0);
    // The first request logs -1 and then 1, the request hook before the preparation. The second
    // passes flag 0 and adds just -1, while changePrepared keeps its 1.
    EXPECT_EQ(s_calls, (std::vector<int32_t>{-1, 1, -1}));
    EXPECT_EQ(Levels_GameWords.changePrepared, 1);
}

// The return entry after a request: from a hub area nothing changes; with
// the keep switch the stored entry is copied; with a mission and a hub level
// the mission's hub entry is taken.
TEST_F(LevelProgressTest, TheReturnEntryOfARequest) {
    const struct {
        int32_t fromHub, keep, mission, toHub;
        int32_t entry;
    } cases[] = {
        {1, 1, 1, 1, 77}, {0, 1, 1, 1, 5}, {0, 0, 1, 1, 9}, {0, 0, 0, 1, 77}, {0, 0, 1, 0, 77},
    };
    for (const auto& c : cases) {
        // The entry is seeded again for each row, as an earlier row may have overwritten it and 77
        // is the sign for "untouched".
        Levels_GameWords.returnEntry = 77;
        Levels_GameWords.keepEntrySwitch = c.keep;
        Levels_GameWords.storedEntry = 5;
        Mission_Global.active = c.mission;
        Mission_Global.hubEntry = 9;
        world.area = c.fromHub ? &areas[0] : &areas[1];
        Levels_RequestChange(c.toHub ? &levels[0] : &levels[4], 0, 0, 0);
        EXPECT_EQ(Levels_GameWords.returnEntry, c.entry)
            << c.fromHub << c.keep << c.mission << c.toHub;
    }
}

// Completing level 2: the next level after it, by what is set.
TEST_F(LevelProgressTest, CompletingChoosesTheNextStoryLevelWhenNeeded) {
    const struct {
        LevelData* next;
        int32_t skip;
        LevelData* expected;
    } cases[] = {
        {nullptr, 0, &levels[4]},     // none set: the next story level
        {&levels[3], 1, &levels[4]},  // an outro while the switch is set
        {&levels[3], 0, &levels[3]},  // the switch clear: the outro stays
        {&levels[1], 1, &levels[4]},  // an intro as well
        {&levels[5], 1, &levels[5]},  // a plain level stays
    };
    Levels_LevelCompleteHook = [](int32_t index) { s_calls.push_back(index); };
    for (const auto& c : cases) {
        nextLevel = c.next;
        Levels_GameWords.skipCutscenes = c.skip;
        // Both words are cleared per row, so a 1 left by the previous completion cannot satisfy
        // the checks.
        Levels_LevelChange = Levels_LevelCompleted = 0;
        Level_Complete(&world);
        EXPECT_EQ(nextLevel, c.expected) << (c.next ? c.next->file : "none") << c.skip;
        EXPECT_EQ(Levels_LevelCompleted, 1);
        EXPECT_EQ(Levels_LevelChange, 1);
    }
    // The hook receives the index of the completed level, 2, once per row, whatever the next level
    // turned out to be.
    EXPECT_EQ(s_calls, (std::vector<int32_t>(5, 2)));
}

TEST_F(LevelProgressTest, TheNextStoryLevelSkipsCutScenes) {
    const struct {
        LevelData* current;
        AreaData* area;
        LevelData* expected;
    } cases[] = {
        {&levels[2], &areas[1], &levels[4]}, {&levels[1], &areas[1], &levels[2]},
        {&levels[4], &areas[1], nullptr},    {&levels[5], &areas[1], nullptr},
        {&levels[2], nullptr, nullptr},
    };
    for (const auto& c : cases) {
        world.level = c.current;
        EXPECT_EQ(Areas_NextStoryLevel(c.area, 0), c.expected) << c.current->file;
    }
    // Without a current world the position comes from Levels_Current instead: 1 leads to 2.
    WorldInfo_Current = nullptr;
    Levels_Current = 1;
    EXPECT_EQ(Areas_NextStoryLevel(&areas[1], 0), &levels[2]);
}

TEST_F(LevelProgressTest, TheMainIntroNeedsItsFile) {
    // No film file exists yet, so the start falls back to the new-game level and introState stays
    // 0, even though an intro level and entry are set.
    Levels_NewGameLevel = &levels[5];
    Levels_GameWords.introLevel = &levels[1];
    Levels_GameWords.introEntry = 4;
    Levels_StartMainIntro();
    EXPECT_EQ(nextLevel, &levels[5]);
    EXPECT_EQ(Levels_GameWords.introState, 0);
    // Once the film is there, the main intro level is chosen, introState becomes 2 and
    // introEntry's 4 is handed on as the pending entry.
    mk("cut");
    put("cut/mainintro.cut", "film");
    Levels_GameWords.mainIntroLevel = &levels[3];
    Levels_StartMainIntro();
    EXPECT_EQ(nextLevel, &levels[3]);
    EXPECT_EQ(Levels_GameWords.introState, 2);
    EXPECT_EQ(Levels_PendingEntry, 4);
}

// A recording of level 2 with the current level time 30 over a stored time.
TEST_F(LevelProgressTest, BestTimesAreRecordedOnlyWhenStrictlyLower) {
    const struct {
        float stored;
        // A stored time of zero or less counts as no time, so 30 is recorded over 0 and -1. An
        // equal time of 30 does not replace the old one. The return value is the new time, or 0
        // when nothing was recorded.
        float expected;
    } cases[] = {{0.0f, 30.0f}, {-1.0f, 30.0f}, {31.0f, 30.0f}, {30.0f, 0.0f}, {29.0f, 0.0f}};
    UseRecords();
    Levels_BestTimeHook = [](int32_t index) { s_calls.push_back(index); };
    Levels_GameWords.levelTime = 30.0f;
    for (const auto& c : cases) {
        records[2].bestTime = c.stored;
        s_calls.clear();
        EXPECT_EQ(Levels_RecordBestTime(&levels[2], nullptr), c.expected) << c.stored;
        EXPECT_EQ(records[2].bestTime, c.expected > 0.0f ? 30.0f : c.stored) << c.stored;
        // The hook runs only when a time was really stored, which is why the list is cleared for
        // each row.
        EXPECT_EQ(s_calls.size(), c.expected > 0.0f ? 1u : 0u) << c.stored;
    }
}

TEST_F(LevelProgressTest, NothingIsRecordedWhileBlocked) {
    // Static so that the captureless lambda in the table can take its address.
    static BuilderAdventure adventure{};
    const struct {
        const char* what;
        void (*block)();
    } cases[] = {
        {"no records", [] { LevelProgress_Records = nullptr; }},
        {"adventure", [] { Builder_Adventure = &adventure; }},
        {"builder test", [] { Builder_TestWord = 1; }},
        {"state busy", [] { Levels_GameStateBusyHook = [] { return int32_t{1}; }; }},
        {"switch", [] { Levels_GameWords.noRecordSwitch = 1; }},
        {"no time", [] { Levels_GameWords.levelTime = 0.0f; }},
    };
    for (const auto& c : cases) {
        // Each row starts from a full reset, so exactly one blocking condition is active at a
        // time. Without it the run of 30 would beat the stored 50.
        Reset();
        UseRecords();
        records[2].bestTime = 50.0f;
        Levels_GameWords.levelTime = 30.0f;
        c.block();
        EXPECT_EQ(Levels_RecordBestTime(&levels[2], nullptr), 0.0f) << c.what;
        EXPECT_EQ(records[2].bestTime, 50.0f) << c.what;
    }
    // The switch with its companion set does not block.
    Reset();
    UseRecords();
    Levels_GameWords.levelTime = 30.0f;
    Levels_GameWords.noRecordSwitch = Levels_GameWords.noRecordCompanion = 1;
    EXPECT_EQ(Levels_RecordBestTime(&levels[2], nullptr), 30.0f);
}

TEST_F(LevelProgressTest, TheChooserPicksTheRecordRead) {
    UseRecords();
    records[2].bestTime = 12.0f;
    records[4].bestTime = 44.0f;
    LevelData* chosen = &levels[0];
    // With no chooser installed the first level is read, and the out parameter reports which one
    // was used.
    EXPECT_EQ(Levels_GetBestTime(&levels[2], &levels[4], &chosen), 12.0f);
    EXPECT_EQ(chosen, &levels[2]);
    // Neither level has index 9, so the chooser returns 0 and the second level is taken. Recording
    // follows the same choice: 40 beats the 44 of level 4, and level 2 is not written.
    Levels_BestTimeChooser = [](LevelData* first, LevelData*) {
        return int32_t(first->index == 9);
    };
    EXPECT_EQ(Levels_GetBestTime(&levels[2], &levels[4], &chosen), 44.0f);
    EXPECT_EQ(chosen, &levels[4]);
    Levels_GameWords.levelTime = 40.0f;
    EXPECT_EQ(Levels_RecordBestTime(&levels[2], &levels[4]), 40.0f);
    EXPECT_EQ(records[4].bestTime, 40.0f);
    // Without records the time is 0 and the out parameter is set to null, not left at its former
    // value.
    LevelProgress_Records = nullptr;
    EXPECT_EQ(Levels_GetBestTime(&levels[2], nullptr, &chosen), 0.0f);
    EXPECT_EQ(chosen, nullptr);
}

TEST_F(LevelProgressTest, TriggersFireOnce) {
    LevelTrigger_ConditionHook = [](int32_t condition) { return int32_t(condition == 1); };
    // A quarter second is exact in binary, so two frames add up to precisely the 0.5 delay below
    // and rounding cannot shift the firing frame.
    GameFrameTime = 0.25f;
    // Delay 0 fires on the call its condition first holds.
    EXPECT_EQ(LevelTrigger_Update(0, 1, 0.0f), 1);
    EXPECT_EQ(LevelTrigger_Update(0, 1, 0.0f), 0);
    // A false condition waits.
    EXPECT_EQ(LevelTrigger_Update(1, 2, 0.0f), 0);
    EXPECT_EQ(LevelTrigger_Update(1, 1, 0.0f), 1);
    // Delays count per slot: two slots of 0.5 s fire on the same frame.
    std::vector<int32_t> fired[2];
    for (int32_t frame = 0; frame < 5; ++frame)
        for (int32_t s = 0; s < 2; ++s)
            fired[s].push_back(LevelTrigger_Update(2 + s, 1, 0.5f));
    // The condition holds from frame 0, and half a second has passed two frames later, at frame 2.
    // The slot then stays silent although its condition still holds.
    EXPECT_EQ(fired[0], (std::vector<int32_t>{0, 0, 1, 0, 0}));
    EXPECT_EQ(fired[1], fired[0]);
    // Slots outside the table never fire; a reset makes them wait again.
    EXPECT_EQ(LevelTrigger_Update(kLevelTriggerSlots, 1, 0.0f), 0);
    EXPECT_EQ(LevelTrigger_Update(-1, 1, 0.0f), 0);
    LevelTriggers_Reset();
    EXPECT_EQ(LevelTrigger_Update(0, 1, 0.0f), 1);
    GameFlowResetForTests();
}

TEST_F(LevelProgressTest, TriggerWrappersActWhenTheyFire) {
    LevelTrigger_ConditionHook = [](int32_t) { return int32_t{1}; };
    LevelTrigger_CutsceneHook = [](const char* name) { s_calls.push_back(int32_t(name[0])); };
    LevelTrigger_SetNext(0, 0, 0.0f, 5);
    EXPECT_EQ(nextLevel, &levels[5]);
    // Slot 0 has already fired, so this call changes nothing and level 5 stays next. Each wrapper
    // below uses a slot of its own for the same reason.
    LevelTrigger_SetNext(0, 0, 0.0f, 4);
    EXPECT_EQ(nextLevel, &levels[5]);
    LevelTrigger_PlayCutscene(0, 1, 0.0f, "Z");
    LevelTrigger_PlayCutscene(0, 1, 0.0f, "Z");
    EXPECT_EQ(s_calls, (std::vector<int32_t>{'Z'}));
    // Completion picks a story level only when none is set, so the level 5 left from above has to
    // be cleared to get level 4.
    nextLevel = nullptr;
    LevelTrigger_Complete(0, 2, 0.0f);
    EXPECT_EQ(Levels_LevelCompleted, 1);
    EXPECT_EQ(nextLevel, &levels[4]);
}

// The timer ticks each time its doubled value changes its whole part.
TEST_F(LevelProgressTest, TheUpdateHookRunsTheLevelAndTicks) {
    levels[2].callbacks[kLevelCallbackUpdate2] = [](WorldInfo*) { s_calls.push_back(5); };
    Levels_GameWords.tickVolume = 0.5f;
    // Doubled, the timers are 20.4, 20.2, 19.8, 19.2, 19.0, 18.98, 18.4 and 17.8. The whole part
    // goes 20, 19, 18, 17, which makes three ticks; the first call sets no tick off.
    const float timers[] = {10.2f, 10.1f, 9.9f, 9.6f, 9.5f, 9.49f, 9.2f, 8.9f};
    const int32_t ticks[] = {0, 0, 1, 1, 1, 2, 2, 3};
    for (int32_t i = 0; i < 8; ++i) {
        Levels_GameWords.levelTimer = timers[i];
        Level_RunUpdateHook(&world);
        EXPECT_EQ(Sfx_VolumeRecord.calls, ticks[i]) << timers[i];
    }
    EXPECT_EQ(Sfx_VolumeRecord.sound, 74);
    EXPECT_EQ(Sfx_VolumeRecord.volume, 0.5f);
    EXPECT_EQ(s_calls.size(), 8u);
    // Timer 3.0 would change the whole part from 17 to 6, but at volume 0 no sound is played and
    // the count stays at 3.
    Levels_GameWords.tickVolume = 0.0f;
    Levels_GameWords.levelTimer = 3.0f;
    Level_RunUpdateHook(&world);
    EXPECT_EQ(Sfx_VolumeRecord.calls, 3);
    Level_RunUpdateHook(nullptr);  // no world: only the tick and the cheat
}

TEST_F(LevelProgressTest, TheCheatSwitchIsSetOnce) {
    Level_RunUpdateHook(&world);
    EXPECT_EQ(Levels_GameWords.cheatSeen, 0);
    g_cheatList.mask = 1u << 14;
    Level_RunUpdateHook(&world);
    EXPECT_EQ(Levels_GameWords.cheatSeen, 1);
    // Clearing the mask does not clear cheatSeen: the word remembers that the cheat was on at some
    // time.
    g_cheatList.mask = 0;
    Level_RunUpdateHook(&world);
    EXPECT_EQ(Levels_GameWords.cheatSeen, 1);
}

struct LevelProgressTestOverlay : LevelBossOverlay {
    int32_t draws = 0;
    void Draw() override { ++draws; }
};

TEST_F(LevelProgressTest, TheDrawHookThenTheBossOverlay) {
    static LevelProgressTestOverlay overlay;
    overlay.draws = 0;
    // The callback logs the overlay's draw count before the overlay is drawn in that run. The
    // first run has no overlay and logs 0, the second logs 0 and then draws, the third logs 1. The
    // opposite order would give 0, 1, 2.
    levels[2].callbacks[7] = [](WorldInfo*) { s_calls.push_back(overlay.draws); };
    Level_RunDrawHook(&world);
    Levels_BossOverlayHook = [](WorldInfo* w) -> LevelBossOverlay* {
        return w ? &overlay : nullptr;
    };
    Level_RunDrawHook(&world);
    Level_RunDrawHook(&world);
    EXPECT_EQ(s_calls, (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(overlay.draws, 2);
    Level_RunDrawHook(nullptr);
    EXPECT_EQ(overlay.draws, 2);
}

// The title's alpha over its time, with and without the fade.
TEST_F(LevelProgressTest, TheTitleFadesInAndOut) {
    levels[2].nameText = "Reed Marsh";
    LevelTitle = {0.0f, 100.0f, 50.0f, 400.0f, 1.5f, 2.0f};
    const struct {
        float time, fade;
        int32_t alpha;  // -1: nothing drawn
    } cases[] = {{0.0f, 0.0f, -1}, {1.0f, 0.0f, 128}, {0.5f, 0.0f, 90},
                 {1.0f, 0.5f, 64}, {1.0f, 1.5f, 0},   {3.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        ApiTextResetForTests();
        LevelTitle.time = c.time;
        Levels_GameWords.fadeLevel = c.fade;
        LevelTitle_Draw();
        if (c.alpha < 0) {
            EXPECT_EQ(ApiText_LastCall.calls, 0) << c.time;
            continue;
        }
        ASSERT_EQ(ApiText_LastCall.calls, 1) << c.time;
        EXPECT_STREQ(ApiText_LastCall.text, "Reed Marsh");
        EXPECT_NEAR(ApiText_LastCall.colour[3], c.alpha, 1) << c.time << " " << c.fade;
        // The AND of the three channels is 255 only if each of them is 255, so one check proves
        // the text white.
        EXPECT_EQ(
            ApiText_LastCall.colour[0] & ApiText_LastCall.colour[1] & ApiText_LastCall.colour[2],
            255);
        EXPECT_EQ(ApiText_LastCall.x, 100.0f);
        EXPECT_EQ(ApiText_LastCall.yScale, 2.0f);
    }
}

TEST_F(LevelProgressTest, LevelsWithoutATitle) {
    LevelTitle.time = 1.0f;
    const struct {
        const char* what;
        void (*set)(LevelProgressTest* t);
    } cases[] = {
        {"cut-scene", [](LevelProgressTest* t) { t->world.level = &t->levels[3]; }},
        {"titles", [](LevelProgressTest* t) { Levels_TitlesLevel = &t->levels[2]; }},
        {"extra",
         [](LevelProgressTest* t) { Levels_GameWords.extraUntitledLevel = &t->levels[2]; }},
        {"builder outside a user area",
         [](LevelProgressTest*) { Levels_GameWords.builderSwitch = 1; }},
        {"no world", [](LevelProgressTest*) { WorldInfo_Current = nullptr; }},
    };
    for (const auto& c : cases) {
        // Each row undoes what the previous one set, so that a missing title has a single cause.
        world.level = &levels[2];
        WorldInfo_Current = &world;
        Levels_TitlesLevel = nullptr;
        Levels_GameWords = LevelProgressGameWords{};
        c.set(this);
        ApiTextResetForTests();
        LevelTitle_Draw();
        EXPECT_EQ(ApiText_LastCall.calls, 0) << c.what;
    }
    // In a user area the builder switch lets it through.
    WorldInfo_Current = &world;
    levels[2].nameText = nullptr;  // no name text: the file name
    Levels_GameWords = LevelProgressGameWords{};
    Levels_GameWords.builderSwitch = 1;
    areas[1].flags |= 1u << 27;
    LevelTitle_Draw();
    EXPECT_EQ(ApiText_LastCall.calls, 1);
    EXPECT_STREQ(ApiText_LastCall.text, "Level2");
}

// A user-built level under a builder test shows whether it is validated.
TEST_F(LevelProgressTest, UserLevelTitlesShowTheirValidation) {
    LevelTitle.time = 1.0f;
    Levels_TitleTextHook = [](LevelData*) { return "My Level"; };
    Levels_GameWords.userLevelNames = 1;
    Builder_TestWord = 1;
    // Static because the captureless state hook reads it, while the loop changes it between draws.
    static int32_t s_state = 2;
    Levels_UserLevelStateHook = [](WorldInfo*) { return s_state; };
    const struct {
        int32_t state;
        const char* text;
    } cases[] = {{2, "My Level ~2(BUILDER_VALIDATED)"},
                 {1, "My Level ~1(BUILDER_NOTVALIDATED)"},
                 {-1, "My Level"}};
    for (const auto& c : cases) {
        s_state = c.state;
        LevelTitle_Draw();
        EXPECT_STREQ(ApiText_LastCall.text, c.text) << c.state;
    }
    // State 2 would add the validated text, but outside a builder test the bare title is drawn.
    s_state = 2;
    Builder_TestWord = 0;
    LevelTitle_Draw();
    EXPECT_STREQ(ApiText_LastCall.text, "My Level");
}

}  // namespace
