// The per-frame menu driver: whether it steps the menu layer, with whose
// input, the controllers' menu mode, the unpause and the reload mark.
#include "game/frontend/menus/GameMenuPages.h"

#include "davade/pc/qopadrumble.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/GamePause.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

namespace {

// What the test page's update saw, and what it answers.
struct DriverPageLog {
    int32_t updates = 0;
    // Each update overwrites this, so it holds the input of the latest update only. A frame in
    // which the driver holds the menu layer back leaves the old value standing, so the hold-back
    // test checks the count instead.
    int32_t pressed = 0;
    int32_t answer = 0;
};
DriverPageLog g_driverPage;

void DriverPageUpdate(ApiMenuPageState* state) {
    ++g_driverPage.updates;
    g_driverPage.pressed = state->pressed;
    // The driver reads the page's answer from the shared settings, so the update writes it there
    // on every call. A default answer of 0 asks for nothing.
    ApiMenu_Settings.result = g_driverPage.answer;
}

class GameMenusDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // Page 0 a plain page, page 1 the title menu, both with the test's update.
        pages[0] = {0, nullptr, nullptr, DriverPageUpdate, nullptr, -1, -1, 0, 0, 0, nullptr, 0};
        pages[1] = {1, nullptr, nullptr, DriverPageUpdate, nullptr, -1, -1, 0, 0, 0, nullptr, 0};
        ApiMenu_Register(pages, 2, 0, nullptr, 0, 0);
        ApiMenu_Reset();
        level.flags = kLevelFlagPlay;
        world.level = &level;
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        // Runs before and after each test, and once more for every table case that calls SetUp
        // itself. It also clears the log, so a case must set its answer after SetUp, not before.
        GameMenuPagesResetForTests();
        QoSeamsResetForTests();
        ApiMenuResetForTests();
        GameFlowResetForTests();
        GameFlagsResetForTests();
        GamePauseResetForTests();
        ScreenFadeResetForTests();
        GameClocksResetForTests();
        PlayerPadsResetForTests();
        PlayerSlotsResetForTests();
        QoInputSetPromptDevice(-1);
        g_driverPage = {};
    }
    // One frame: the page drawn, then the level update's driver call.
    static void Frame(const PadInput* caller = nullptr) {
        ApiMenu_Draw(0);
        GameMenus_Update(caller, 1);
    }
    ApiMenuPageDef pages[2] = {};
    LevelData level{};
    WorldInfo world{};
};

TEST_F(GameMenusDriverTest, TheMenuLayerIsSteppedUnlessSomethingHoldsItBack) {
    struct Case {
        const char* what;
        // Each hold is a captureless lambda, so it converts to a plain function pointer and can
        // only touch globals. The level change needs just a non-null nextLevel; the address it
        // uses is no LevelData, so nothing may read through it.
        void (*hold)();
        int32_t stepped;
    } const cases[] = {
        {"nothing", [] {}, 1},
        {"a screen fade", [] { Fade_Select(1), Fade_SetLevel(0.5f); }, 0},
        {"a level change", [] { nextLevel = reinterpret_cast<LevelData*>(&g_driverPage); }, 0},
        {"a level exit", [] { levelExitRequested = 1; }, 0},
        {"the first block", [] { g_gameFlow.menuBlocks[0] = 1; }, 0},
        {"the second block", [] { g_gameFlow.menuBlocks[1] = 1; }, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_NE(ApiMenu_PushPage(0, -1), nullptr);
        c.hold();
        Frame();
        EXPECT_EQ(g_driverPage.updates, c.stepped) << c.what;
        nextLevel = nullptr;
    }
}

TEST_F(GameMenusDriverTest, ThePlayersRecordSteersThePageAndTheTitleMenuWaitsFourSeconds) {
    WorldInfo_Current = &world;
    PlayerPads[0].pressed = 0x40;
    ASSERT_NE(ApiMenu_PushPage(0, -1), nullptr);
    Frame();
    EXPECT_EQ(g_driverPage.pressed, 0x40) << "player 1's record";
    EXPECT_EQ(GameMenus_SharedInput, 1) << "one player: the combined input";

    // Another caller's record steers it.
    PadInput other{};
    other.pressed = 0x20;
    Frame(&other);
    EXPECT_EQ(g_driverPage.pressed, 0x20);

    // The title menu runs without input before the level clock reaches 4 s.
    ApiMenu_PushPage(1, -1);
    GameClock_Level.time = 3.9f;
    // Both pages share one update function, so a rise of exactly one shows that the title menu ran
    // and that page 0 beneath it did not.
    const int32_t before = g_driverPage.updates;
    Frame();
    EXPECT_EQ(g_driverPage.updates, before + 1) << "the page keeps running";
    EXPECT_EQ(g_driverPage.pressed, 0);
    // The bound is inclusive: at 3.9 the page sees 0, at exactly 4.0 it sees player 1's 0x40
    // again.
    GameClock_Level.time = 4.0f;
    Frame();
    EXPECT_EQ(g_driverPage.pressed, 0x40);
}

TEST_F(GameMenusDriverTest, MenuModeIsOnWhileAPageIsOpenAndItsWordsClearWhenItEnds) {
    WorldInfo_Current = &world;
    Frame();
    EXPECT_EQ(GameMenus_MenuModeOn, 0);
    ApiMenu_PushPage(0, -1);
    Frame();
    EXPECT_EQ(GameMenus_MenuModeOn, 1);
    // Changed between two frames with the page open. If menu mode were switched on again in every
    // such frame, the 1 could not be relied on to survive until the page closes.
    QoInputSetPromptDevice(1);
    GameMenus_PlayerCountOverride = 1;
    Frame();
    EXPECT_EQ(QoInputGetPromptDevice(), 1) << "switched on once";
    ApiMenu_PopPage();
    Frame();
    EXPECT_EQ(GameMenus_MenuModeOn, 0);
    EXPECT_EQ(QoInputGetPromptDevice(), -1) << "no prompt device";
    EXPECT_EQ(GameMenus_PlayerCountOverride, 0);
}

TEST_F(GameMenusDriverTest, AnAnswerOfOneUnderAMenuOwnerResumesTheGame) {
    struct Case {
        int32_t answer;
        // Only an answer of exactly 1 resumes. The 2 is there to catch a test for any non-zero
        // answer.
        int32_t stillPaused;
    } const cases[] = {{1, 0}, {0, 1}, {2, 1}};
    for (const Case& c : cases) {
        SetUp();
        WorldInfo_Current = &world;
        ASSERT_NE(ApiMenu_PushPage(0, -1), nullptr);
        Game_Paused = 1;
        g_gamePause.pausingPlayer = 0;
        g_driverPage.answer = c.answer;
        Frame();
        EXPECT_EQ(Game_Paused, c.stillPaused) << c.answer;
        Game_Paused = 0;
    }
}

TEST_F(GameMenusDriverTest, LeavingALevelStartedFromTheFrontEndWithAPageOpenIsAReload) {
    struct Case {
        // Both conditions are needed: an open page alone or a front-end start alone leaves the
        // reload mark at 0.
        int32_t pageOpen, fromFrontEnd, reload;
    } const cases[] = {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        WorldInfo_Current = &world;
        if (c.pageOpen)
            ApiMenu_PushPage(0, -1);
        g_gameFlow.levelFromFrontEnd = c.fromFrontEnd;
        nextLevel = &level;
        Frame();
        EXPECT_EQ(g_gameFlow.levelChangeReload, c.reload) << c.pageOpen << c.fromFrontEnd;
        nextLevel = nullptr;
    }
}

TEST_F(GameMenusDriverTest, TheFrameworkLeavesTheLayerToTheDriverForTwoFramesAfterEachCall) {
    EXPECT_EQ(GameMenus_DrivesMenu(), 0);
    // One update arms two yes answers and each question uses one up, giving 1, 1, 0. Asking
    // therefore changes the state, and an extra call to GameMenus_DrivesMenu would shorten the
    // driver's hold.
    GameMenus_Update(nullptr, 0);
    EXPECT_EQ(GameMenus_DrivesMenu(), 1);
    EXPECT_EQ(GameMenus_DrivesMenu(), 1);
    EXPECT_EQ(GameMenus_DrivesMenu(), 0);
}

}  // namespace
