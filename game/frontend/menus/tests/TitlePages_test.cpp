// The title screen's film timer with a fake film player: 30 s shown ask for
// the film; the title fades out over 0.5 s, waits 0.1 s, the film plays
// once, the title menu closes, and the title fades back in after 0.5 s.
#include "game/frontend/menus/TitlePages.h"

#include "davade/pc/qopad.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameThing.h"
#include "game/framework/ZuboStaticInit.h"
#include "game/frontend/FrontEndWizardSeams.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/interactions/GameClocks.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string g_titleTestFilm;
int32_t TitleTestPlay(const char* name, float, int32_t) {
    g_titleTestFilm = name;
    return 2;  // played to its end
}

std::vector<std::string> g_titleTestEntries;
int32_t g_titleTestAlpha = -1;
void TitleTestEntry(const ApiMenuPageState*, const char* text, int32_t alpha, ApiMenuColour) {
    g_titleTestEntries.push_back(text);
    g_titleTestAlpha = alpha;
}

class TitlePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        Title_PlayFilm = TitleTestPlay;
        GameFrameTime = 0.05f;
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        TitlePagesResetForTests();
        GameMenuPagesResetForTests();
        ApiMenuResetForTests();
        ApiTextResetForTests();
        QoSeamsResetForTests();
        g_titleTestFilm.clear();
        g_titleTestEntries.clear();
        GameFrameTime = 1.0f / 60.0f;
        Clock_Init(&GameClock_Level, 0.0f);
        ApiMenu_ReturnFlag = 0;
        ApiMenu_HoldFlag = 0;
        g_saveGameOptions = nullptr;
    }
    // The title menu over the "Press START" page, its level clock at t.
    static ApiMenuPageState* OpenTitleMenu(float t) {
        GameMenuPages_Register();
        ApiMenu_Reset();
        ApiMenu_PushPage(0, -1);
        Clock_Init(&GameClock_Level, t);
        return ApiMenu_PushPage(kGameMenuTitleMenuPage, 0);
    }
};

TEST_F(TitlePagesTest, ThirtyIdleSecondsFadeOutPlayTheAttractFilmAndFadeBackIn) {
    GameMenuPages_Register();
    ApiMenu_Reset();
    ApiMenu_PushPage(0, -1);
    ApiMenuPageState* menu = ApiMenu_PushPage(kGameMenuTitleMenuPage, -1);
    ASSERT_NE(menu, nullptr);
    menu->timeOpen = 29.9f;
    TitleMenuPage_Update(menu);
    EXPECT_EQ(Title_State.filmRequest, 0);
    menu->timeOpen = 30.0f;
    TitleMenuPage_Update(menu);
    EXPECT_EQ(Title_State.filmRequest, 2);

    // The fade-out: ten frames of 0.05 s, then the 0.1 s wait.
    int32_t frames = 0;
    while (Title_State.filmsPlayed == 0 && frames < 100) {
        EXPECT_EQ(GameMenus_AttractTimer(menu), 1);
        ++frames;
    }
    EXPECT_EQ(frames, 10 + 2);
    EXPECT_EQ(g_titleTestFilm, "attract");
    EXPECT_EQ(Title_State.titleFade, 0.0f);
    EXPECT_EQ(Title_State.musicVolume, 0.0f);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 0) << "the title menu is closed by the film";

    // Back in: 0.5 s of waiting, then 0.5 s of fade.
    frames = 0;
    while (Title_State.filmRequest != 0 && frames < 100) {
        GameMenus_AttractTimer(nullptr);
        ++frames;
    }
    EXPECT_EQ(frames, 10 + 10);
    EXPECT_EQ(Title_State.titleFade, 1.0f);
    EXPECT_EQ(GameMenus_AttractTimer(nullptr), 0) << "no film requested";
    EXPECT_EQ(Title_State.filmsPlayed, 1);
}

TEST_F(TitlePagesTest, TheTitleMenusRowsOpenTheirPagesOnceTheMenuHasFadedIn) {
    struct Case {
        float clock;
        int16_t row;
        int32_t page;  // on top after the select
    };
    for (const Case& c : {Case{3.9f, 1, kGameMenuTitleMenuPage}, Case{4.0f, 1, 1012},
                          Case{4.0f, 2, 4}, Case{4.0f, 3, 1030}}) {
        ApiMenuPageState* menu = OpenTitleMenu(c.clock);
        ASSERT_NE(menu, nullptr);
        menu->row = c.row;
        menu->accept = 1;
        TitleMenuPage_Update(menu);
        // The page just above the title menu (a built-in page may go on to
        // one of its own).
        const int32_t above = int32_t(menu - ApiMenu_Stack.levels) + 1;
        const int32_t id = above <= ApiMenu_Stack.level
                               ? ApiMenu_Pages[ApiMenu_Stack.levels[above].definition].id
                               : kGameMenuTitleMenuPage;
        EXPECT_EQ(id, c.page) << c.clock << " row " << c.row;
        EXPECT_EQ(Title_State.newGameFlag, 0);
    }
}

TEST_F(TitlePagesTest, ANewGameStartsOnTheUpdateAfterItsPageHasClosed) {
    // Without the main intro the new story starts on the new-game level.
    LevelData newGame = {};
    Levels_NewGameLevel = &newGame;
    nextLevel = nullptr;
    ApiMenuPageState* menu = OpenTitleMenu(5.0f);
    ASSERT_NE(menu, nullptr);
    menu->row = 0;
    menu->accept = 1;
    // The built-in new-game page closes at once.
    TitleMenuPage_Update(menu);
    EXPECT_EQ(Title_State.newGameFlag, 1);
    EXPECT_EQ(nextLevel, nullptr) << "not in the update that opened its page";
    // Back on the title menu, a held select does not open the page again.
    TitleMenuPage_Update(menu);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kGameMenuTitleMenuPage);
    EXPECT_EQ(Title_State.newGameFlag, 0);
    EXPECT_EQ(Title_State.newGameMark, 0);
    EXPECT_EQ(Title_State.storiesStarted, 1);
    EXPECT_EQ(nextLevel, &newGame);
    TitleMenuPage_Update(menu);
    EXPECT_EQ(Title_State.storiesStarted, 1) << "once";
    Levels_NewGameLevel = nullptr;
    nextLevel = nullptr;
}

TEST_F(TitlePagesTest, TheEntriesFadeInOverHalfASecondFromThreeAndAHalf) {
    struct Case {
        float clock, ramp;
    };
    for (const Case& c :
         {Case{0.0f, 0.0f}, Case{3.49f, 0.0f}, Case{3.5f, 0.0f}, Case{3.75f, std::sqrt(0.5f)},
          Case{4.0f, 1.0f}, Case{60.0f, 1.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}})
        EXPECT_NEAR(TitleMenu_EntryRamp(c.clock), c.ramp, 1e-5f) << c.clock;
    // Drawn: the four rows, the last the built-in quit text; nothing while
    // the film holds the menu.
    ApiMenuPageState* menu = OpenTitleMenu(5.0f);
    ASSERT_NE(menu, nullptr);
    ApiMenu_EntryHook = TitleTestEntry;
    ApiMenu_HoldFlag = 1;
    TitleMenuPage_Draw(menu);
    EXPECT_TRUE(g_titleTestEntries.empty());
    ApiMenu_HoldFlag = 0;
    TitleMenuPage_Draw(menu);
    ApiMenu_EntryHook = nullptr;
    ASSERT_EQ(g_titleTestEntries.size(), 4u);
    EXPECT_EQ(g_titleTestEntries[3], "Quit to Windows");
    EXPECT_EQ(g_titleTestAlpha, ApiMenu_Settings.menuAlpha) << "fully faded in";
}

TEST_F(TitlePagesTest, ALoadedGamesBrightnessAboveTwentyCountsAsTen) {
    struct Case {
        float saved, applied;
    };
    for (const Case& c : {Case{12.0f, 12.0f}, Case{20.0f, 20.0f}, Case{25.0f, 10.0f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 10.0f}}) {
        SaveOptions options = {};
        options.brightness = c.saved;
        g_saveGameOptions = &options;
        ApiMenuPageState* menu = OpenTitleMenu(5.0f);
        ASSERT_NE(menu, nullptr);
        ApiMenu_ReturnFlag = 1;
        TitleMenuPage_Update(menu);
        EXPECT_EQ(ApiMenu_ReturnFlag, 0);
        EXPECT_EQ(Title_State.titleFade, 0.0f);
        EXPECT_EQ(options.brightness, c.applied) << c.saved;
        EXPECT_FLOAT_EQ(QoBrightness, c.applied / 10.0f) << c.saved;
    }
    g_saveGameOptions = nullptr;
}

// The game-state word goes to 2 (the load wait, which ends the level in
// play and loads the pending one) only for a pending level that is not the
// one in play and while nothing streams in; otherwise the level's own end
// takes the pending level up.
TEST_F(TitlePagesTest, ANewGameAsksForTheLoadWaitOnlyWhenItsLevelIsNotTheOneInPlay) {
    LevelData titles = {}, story = {};
    titles.index = 0;
    story.index = 1;
    WorldInfo world{};
    struct Case {
        LevelData* newGame;
        LevelData* inPlay;
        int32_t streaming;
        int32_t state;  // the game thing's next state
    };
    for (const Case& c : {Case{&story, &titles, -1, GS_LOADWAIT}, Case{&titles, &titles, -1, -1},
                          Case{nullptr, &titles, -1, -1}, Case{&story, &titles, 1, -1},
                          Case{&story, nullptr, -1, GS_LOADWAIT}}) {
        g_zuboGameThing.Build();
        Levels_NewGameLevel = c.newGame;
        nextLevel = nullptr;
        world.level = c.inPlay;
        WorldInfo_Current = &world;
        Levels_StreamingIndex = c.streaming;
        ApiMenuPageState* menu = OpenTitleMenu(5.0f);
        ASSERT_NE(menu, nullptr);
        menu->row = 0;
        menu->accept = 1;
        TitleMenuPage_Update(menu);
        TitleMenuPage_Update(menu);
        EXPECT_EQ(nextLevel, c.newGame);
        EXPECT_EQ(g_zuboGameThing.Get()->nextState, c.state)
            << (c.newGame == &story) << " " << (c.inPlay == &titles) << " " << c.streaming;
        g_zuboGameThing.Destroy();
    }
    Levels_StreamingIndex = -1;
    WorldInfo_Current = nullptr;
    Levels_NewGameLevel = nullptr;
    nextLevel = nullptr;
}

// Back from the load page with a loaded game: the load-game level is the
// pending level and the load wait starts; the game's collectable sets count
// the bits their saved states hold (all of them once complete, never more
// than their entries).
TEST_F(TitlePagesTest, ALoadedGamePendsTheLoadGameLevelAndRecountsTheSavedSets) {
    LevelData titles = {}, loadGame = {};
    titles.index = 0;
    loadGame.index = 3;
    WorldInfo world{};
    world.level = &titles;
    WorldInfo_Current = &world;
    Levels_LoadGameLevel = &loadGame;
    SuperCounterSet sets[2] = {};
    sets[0].entryCount = 5;
    sets[1].entryCount = 2;
    sets[1].collectedCount = 1;
    GameRules.superCounters = sets;
    GameRules.superCounterCount = 2;
    SuperCounters_GameSaved[0] = {0x0Bu, 0};  // three of five
    SuperCounters_GameSaved[1] = {0x0u, kSuperCounterComplete};
    SuperCounters_GameSaved[2] = {0xFFu, 0};  // no set of its own
    g_zuboGameThing.Build();
    ApiMenuPageState* menu = OpenTitleMenu(5.0f);
    ASSERT_NE(menu, nullptr);
    ApiMenu_ReturnFlag = 1;
    TitleMenuPage_Update(menu);
    EXPECT_EQ(nextLevel, &loadGame);
    EXPECT_EQ(nextLevelIndex, 3);
    EXPECT_EQ(g_zuboGameThing.Get()->nextState, GS_LOADWAIT);
    EXPECT_EQ(sets[0].collectedCount, 3);
    EXPECT_EQ(sets[1].collectedCount, 2);
    EXPECT_EQ(QoSeamCalls("Hint_LoadSeen"), 1);
    EXPECT_EQ(QoSeamCalls("Title_LoadedGameLevel"), 0);
    EXPECT_EQ(QoSeamCalls("Game_SetStateWord"), 0);
    // A level list without a load-game level keeps the pending level.
    Levels_LoadGameLevel = nullptr;
    ApiMenu_ReturnFlag = 1;
    TitleMenuPage_Update(menu);
    EXPECT_EQ(nextLevel, &loadGame);
    g_zuboGameThing.Destroy();
    for (SuperCounterSaved& saved : SuperCounters_GameSaved)
        saved = {};
    GameRules.superCounters = nullptr;
    GameRules.superCounterCount = 0;
    Levels_LoadGameLevel = nullptr;
    WorldInfo_Current = nullptr;
    nextLevel = nullptr;
    nextLevelIndex = -1;
}

// The presence marks of the framework's pad records, taken by the title
// menu from the fourth second: a held game button marks the record present,
// a record without a device (or none at all) absent, and an idle record
// with a device keeps its mark.
TEST_F(TitlePagesTest, TheTitleMenuMarksThePadRecordsPresentOrAbsent) {
    struct Case {
        bool record;  // the framework has the record
        uint32_t flags, buttons;
        uint8_t before, after;
    };
    const Case cases[kFrameworkPadSlots] = {
        {true, kQoPadPresent, 0x40, 0, 1},
        {true, kQoPadPresent, 0, 1, 1},
        {true, 0, 0x800, 1, 0},
        {false, 0, 0, 1, 0},
    };
    GameFramework framework;
    QoPad pads[kFrameworkPadSlots] = {};
    for (float clock : {3.9f, 5.0f}) {
        for (int32_t i = 0; i < kFrameworkPadSlots; ++i) {
            pads[i].flags = cases[i].flags;
            pads[i].state.buttons = cases[i].buttons;
            framework.frameState.pads[i] = cases[i].record ? &pads[i] : nullptr;
            Title_PlayerPresent[i] = cases[i].before;
        }
        ApiMenuPageState* menu = OpenTitleMenu(clock);
        ASSERT_NE(menu, nullptr);
        TitleMenuPage_Update(menu);
        for (int32_t i = 0; i < kFrameworkPadSlots; ++i)
            EXPECT_EQ(Title_PlayerPresent[i], clock < 4.0f ? cases[i].before : cases[i].after)
                << "record " << i << " at " << clock;
    }
    for (QoPad*& pad : framework.frameState.pads)
        pad = nullptr;
    g_gameFramework = nullptr;
}

}  // namespace
