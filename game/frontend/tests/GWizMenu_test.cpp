// The front-end wizard over a GUI of its own: the front-end pages built in
// code, the level's "CamSpline" in the level's path table. Entering chooses
// the screen and the camera's view; the level start waits for the screen to
// be covered and asks for its level once; delayed camera moves wait; box
// dives wait for their title characters; the user-level paste copies a
// level file only between numbered user-level files; the callbacks are
// registered in their order.
#include "game/frontend/GWizMenu.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoappnames.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qosavegame.h"
#include "dovidaz/GUI/GUICallbacks.h"
#include "dovidaz/GUI/GUICamera.h"
#include "dovidaz/GUI/tests/gui_fixture.h"
#include "game/builder/BuilderHudSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/FrontEndWizardSeams.h"
#include "game/hud/LevelSplines.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "platform/tests/scoped_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using gui_test::Add;
using gui_test::AddClip;
using gui_test::AddPage;

// View v of the test wall: targets at (10v, 0, 0) and (10v, 1, 0), the eye
// at (10v, 1, -10).
QoVec GWizTestPoint(int32_t i) {
    const float x = float(i / 3) * 10.0f;
    switch (i % 3) {
        case 0:
            return {x, 0.0f, 0.0f};
        case 1:
            return {x, 1.0f, 0.0f};
        default:
            return {x, 1.0f, -10.0f};
    }
}

class GWizMenuTest : public gui_test::GUITest {
protected:
    void SetUp() override {
        GUITest::SetUp();
        Reset();
        FrontEnd_RegisterGUICallbacks();
        pages = gui_test::AddCollection("FrontEnd");
        background = AddPage(pages, "NewBackgroundPage", 2, 10.0f, "OnGUIEventBackgroundPage");
        camera = Add<GUICamera>(background, "ZuboBoxCam");
        camera->SetType(kGUITypeCamera);
        Add(camera, "Logo");
        for (int32_t i = 1; i <= 8; ++i) {
            GUIClip* clip = AddClip(background, ("BoxDive" + std::to_string(i)).c_str(), 30.0f);
            clip->visible = 0.0f;
        }
        for (const char* name :
             {"StartScreen", "MainMenuScreen", "LevelSelectScreenGS", "OpenCrateScreen"})
            AddPage(pages, name, 3, 10.0f);
        theGWizMenu.collection = pages;

        for (int32_t i = 0; i < kGWizViews * 3; ++i) {
            const QoVec p = GWizTestPoint(i);
            points[3 * i] = p.x;
            points[3 * i + 1] = p.y;
            points[3 * i + 2] = p.z;
        }
        camSpline = {uint16_t(kGWizViews * 3), "CamSpline", points, kGWizViews * 3};
        splineEntry.spline = &camSpline;
        splineEntry.type = kSplineTypeNone;
        world.editorSplines = &splineEntry;
        world.editorSplineCount = 1;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        Reset();
        GUITest::TearDown();
    }
    static void Reset() {
        GWizMenuResetForTests();
        FrontEndWizardSeamsResetForTests();
        QoSeamsResetForTests();
        ScreenFadeResetForTests();
        LevelProgressResetForTests();
        WorldInfo_Current = nullptr;
        Levels_List = nullptr;
        Levels_Count = 0;
        Levels_Current = -1;
        nextLevel = nullptr;
        nextLevelIndex = -1;
        GameVariant = 2;
    }
    std::string Layer(int32_t layer) const {
        GUIPage* page = gui->engine.LayerPage(layer);
        return page ? page->name.CStr() : "";
    }
    // The eye the camera is sent to.
    QoVec CameraGoal() const {
        return {camera->targetPosition[0], camera->targetPosition[1], camera->targetPosition[2]};
    }
    void Levels(std::initializer_list<const char*> names) {
        levels.assign(names.size(), LevelData{});
        int32_t i = 0;
        for (const char* name : names) {
            std::strcpy(levels[size_t(i)].file, name);
            levels[size_t(i)].index = i;
            ++i;
        }
        Levels_List = levels.data();
        Levels_Count = int32_t(levels.size());
    }

    PageCollection* pages = nullptr;
    GUIPage* background = nullptr;
    GUICamera* camera = nullptr;
    float points[kGWizViews * 3 * 3] = {};
    EditorSpline camSpline = {};
    LevelSplineEntry splineEntry = {};
    WorldInfo world;
    std::vector<LevelData> levels;
};

void GWizTestExpectNear(const QoVec& got, const QoVec& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(GWizMenuTest, EnteringChoosesTheScreenTheBoxAndTheView) {
    struct Case {
        uint32_t flags;
        uint8_t savedBox;
        uint8_t openedBoxes;
        const char* page;
        int32_t box;
        int32_t view;
    };
    const Case cases[] = {
        {0, 6, 0xFF, "StartScreen", 1, 0},                  // the start screen not passed
        {0x2, 0, 0xFF, "LevelSelectScreenGS", 4, 4},        // a saved box 0 gives box 4
        {0x2, 9, 0xFF, "LevelSelectScreenGS", 8, 8},        // above 8 gives 8
        {0x2, 6, 0xFF, "LevelSelectScreenGS", 6, 6},        // every crate opened
        {0x2 | 0x20000, 3, 0xFF, "OpenCrateScreen", 3, 0},  // a new story
        {0x2, 5, 0x00, "OpenCrateScreen", 5, 1},            // box 1's crate is still shut
        {0x2, 5, 0x01, "OpenCrateScreen", 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page + std::string(" box ") + std::to_string(c.box));
        gui->engine.HideLayer(-1);
        FrontEndFlags = c.flags;
        SaveBuffer_CurrentBox = c.savedBox;
        SaveBuffer_OpenedBoxes = c.openedBoxes;
        FrontEnd_Enter();
        EXPECT_EQ(Layer(2), "NewBackgroundPage");
        EXPECT_EQ(Layer(3), c.page);
        EXPECT_EQ(theGWizMenu.currentBox, c.box);
        EXPECT_EQ(SaveBuffer_CurrentBox, c.box);
        EXPECT_EQ(theGWizMenu.view, c.view);
        EXPECT_EQ(theGWizMenu.ready, 1);
        // Views above 0 look from their eye raised by variant 0's offset.
        QoVec eye = GWizTestPoint(3 * c.view + 2);
        if (c.view > 0)
            eye = {eye.x, eye.y - 0.7f, eye.z + 1.0f};
        GWizTestExpectNear(FrontEnd_CameraEye, eye);
        // Sent there (once there it wanders about the eye by a little).
        const QoVec goal = CameraGoal();
        EXPECT_NEAR(goal.x, eye.x, 0.2f);
        EXPECT_NEAR(goal.y, eye.y, 0.2f);
        EXPECT_NEAR(goal.z, eye.z, 0.2f);
        EXPECT_EQ(FrontEndFlags & 0x20000u, 0u);
        EXPECT_EQ((FrontEndFlags & 0x4000000u) != 0, (c.flags & 0x2u) != 0);
        EXPECT_EQ(PartySource_Party, 2);
    }
    EXPECT_EQ(QoSeamCalls("Game_StartHubWork"), 6);
}

TEST_F(GWizMenuTest, InTheSecondVariantEnteringOnlyShowsTheMainMenu) {
    GameVariant = 1;
    FrontEnd_Enter();
    EXPECT_EQ(Layer(3), "MainMenuScreen");
    EXPECT_EQ(Layer(2), "");
    EXPECT_EQ(theGWizMenu.ready, 0);
}

TEST_F(GWizMenuTest, WithoutTheCameraSplineTheStartScreenShowsAndTheCameraStays) {
    world.editorSplineCount = 0;
    FrontEnd_Enter();
    EXPECT_EQ(Layer(3), "StartScreen");
    EXPECT_EQ(theGWizMenu.ready, 0);
    EXPECT_EQ(theGWizMenu.camera, nullptr);
    FrontEnd_Update(0.1f);  // nothing to move, nothing breaks
    EXPECT_EQ(theGWizMenu.view, 0);
}

TEST_F(GWizMenuTest, ALevelStartWaitsForTheCoverAndAsksForTheLevelOnce) {
    Levels({"Titles", "Yard", "Reeds"});
    FrontEnd_Enter();
    FrontEnd_StartLevelFade(&levels[2]);
    theGWizMenu.grabRequested = 1;  // a grab asked for and not taken also waits
    for (int32_t frame = 0; frame < 60; ++frame)
        FrontEnd_Update(1.0f / 30.0f);
    EXPECT_EQ(theGWizMenu.pendingStartCode, 1);
    EXPECT_EQ(nextLevel, nullptr);

    theGWizMenu.grabTaken = 1;
    for (int32_t frame = 0; frame < 10; ++frame)
        FrontEnd_Update(1.0f / 30.0f);  // no transition covers the screen yet
    EXPECT_EQ(nextLevel, nullptr);
    ASSERT_EQ(Fade_Select(0), 1);
    Fade_SetLevel(1.0f);
    FrontEnd_Update(1.0f / 30.0f);
    EXPECT_EQ(nextLevel, &levels[2]);
    EXPECT_EQ(theGWizMenu.pendingLevel, nullptr);
    EXPECT_EQ(theGWizMenu.collection, nullptr);  // the front end closed
    EXPECT_EQ(Layer(3), "");

    nextLevel = nullptr;
    for (int32_t frame = 0; frame < 10; ++frame)
        FrontEnd_Update(1.0f / 30.0f);
    EXPECT_EQ(nextLevel, nullptr);
}

TEST_F(GWizMenuTest, ADelayedCameraMoveWaitsForItsDelay) {
    const float t = 0.05f;
    for (const float delay : {0.0f, 0.05f, 0.1f, 0.5f}) {
        SCOPED_TRACE(delay);
        FrontEnd_Enter();
        FrontEnd_Update(t);
        theGWizMenu.MoveCamera(3, 0, 1, 1, 0, nullptr, delay, nullptr);
        GUICallbackRegistry* registry = g_guiCallbacks;
        ASSERT_NE(registry, nullptr);
        const GUIEventFunction frame = registry->Find("OnGUIEventBackgroundPage");
        ASSERT_NE(frame, nullptr);
        float waited = 0.0f;
        while (theGWizMenu.view != 3 && waited < 2.0f) {
            frame(background, 3, nullptr);  // the page's frame event
            waited += t;
        }
        EXPECT_EQ(theGWizMenu.view, 3);
        if (delay < 0.1f)
            EXPECT_EQ(waited, 0.0f);
        else
            EXPECT_NEAR(waited, delay, 1.5f * t);
        // Snapped: the camera stands at the eye at once.
        GWizTestExpectNear(
            {camera->current.m[3][0], camera->current.m[3][1], camera->current.m[3][2]},
            {30.0f, 0.3f, -9.0f});
    }
    // Refused moves do nothing.
    FrontEndFlags2 |= kFE2NoCameraMoves;
    theGWizMenu.MoveCamera(5, 0, 1, 1, 0, nullptr, 0.0f, nullptr);
    EXPECT_EQ(theGWizMenu.view, 3);
}

TEST_F(GWizMenuTest, ABoxDiveWaitsForItsTitleCharactersAndPlaysOnce) {
    FrontEnd_Enter();
    GWizMenu& w = theGWizMenu;
    auto* clip = static_cast<GUIClip*>(background->FindDescendant("BoxDive3"));
    ASSERT_NE(clip, nullptr);
    clip->playState = kGUIClipPaused;
    clip->PlayBackwardToStart();
    w.boxes[2].titleBlend[1] = 0.5f;
    w.RequestBoxDive(2);
    EXPECT_EQ(w.boxes[2].titleAnim[0], 102);
    EXPECT_EQ(w.boxes[2].titleAnim[1], 102);
    for (int32_t i = 0; i < 10; ++i)
        FrontEnd_Update(0.1f);
    EXPECT_EQ(w.diveBox, 2);           // still blending
    w.boxes[2].titleBlend[1] = 1e-7f;  // at rest
    FrontEnd_Update(0.1f);
    EXPECT_EQ(w.diveBox, -1);
    EXPECT_EQ(w.currentBox, 3);
    EXPECT_EQ(SaveBuffer_CurrentBox, 3);
    EXPECT_EQ(w.boxes[2].lidOpen, 1);
    ASSERT_EQ(w.movePending, 1);
    EXPECT_EQ(w.pendingMove.view, 3);
    EXPECT_EQ(w.pendingMove.variant, 1);
    EXPECT_EQ(w.pendingMove.mode, 4);
    EXPECT_FLOAT_EQ(w.pendingMove.delay, 4.1f);
    // The box's clip plays from its start after 3 s.
    for (int32_t i = 0; i < 28; ++i)
        FrontEnd_Update(0.1f);
    EXPECT_EQ(clip->playState, kGUIClipPaused);
    EXPECT_FALSE(clip->IsForward());
    FrontEnd_Update(0.2f);
    EXPECT_EQ(clip->playState, kGUIClipPlaying);
    EXPECT_TRUE(clip->IsForward());

    w.RequestBoxDive(2);  // played already
    EXPECT_EQ(w.diveBox, -1);
    // The creators' box dives without a camera move.
    w.movePending = 0;
    w.RequestBoxDive(7);
    FrontEnd_Update(0.3f);
    EXPECT_EQ(w.currentBox, 8);
    EXPECT_EQ(w.movePending, 0);
}

// Leaving the box wall returns to the start screen: at once before the
// crate screen was shown, else after the fade-out and the hub's work.
TEST_F(GWizMenuTest, LeavingTheBoxWallReturnsToTheStartScreen) {
    Levels({"Titles"});
    world.level = &levels[0];
    Levels_HubLevel = &levels[0];
    for (const bool crateShown : {false, true}) {
        SCOPED_TRACE(crateShown);
        FrontEndFlags = kFEStartPassed | (crateShown ? kFECrateShown : 0u);
        FrontEndFlags2 = 0;
        SaveBuffer_OpenedBoxes = 0xFF;
        FrontEnd_Enter();
        ASSERT_EQ(Layer(3), "LevelSelectScreenGS");
        FrontEnd_RequestExit();
        EXPECT_EQ(SaveBuffer_OpenedBoxes, 0);
        EXPECT_EQ(FrontEndFlags & kFEStartPassed, 0u);
        if (crateShown) {
            EXPECT_EQ(Layer(3), "LevelSelectScreenGS");
            EXPECT_NE(FrontEndFlags2 & kFE2FadingOut, 0u);
            Game_HubWorkDone = 0;
            FrontEnd_Update(0.1f);
            EXPECT_EQ(Layer(3), "LevelSelectScreenGS");  // the hub's work goes on
            Game_HubWorkDone = 1;
            FrontEnd_Update(0.1f);
            EXPECT_EQ(FrontEndFlags2 & kFE2FadingOut, 0u);
            EXPECT_EQ(FrontEndFlags & (kFECrateShown | kFEBoxesEntered), 0u);
        }
        EXPECT_EQ(Layer(3), "StartScreen");
        EXPECT_EQ(theGWizMenu.currentBox, 1);
        // At once the camera keeps its view (moves are refused while the
        // start screen comes back); after the fade-out it is at view 0.
        EXPECT_EQ(theGWizMenu.view, crateShown ? 0 : 4);
    }
    Levels_HubLevel = nullptr;
}

TEST_F(GWizMenuTest, BoxesAreOpenAndCompleteByTheSaveOnceALevelWasFoundUnlocked) {
    GWizMenu& w = theGWizMenu;
    EXPECT_TRUE(w.IsBoxOpen(-1));
    EXPECT_TRUE(w.IsBoxOpen(3));
    EXPECT_TRUE(w.IsBoxOpen(0));   // no area named: open
    EXPECT_FALSE(w.IsBoxOpen(6));  // no bonus level unlocked
    EXPECT_FALSE(w.IsBoxOpen(7));
    for (int32_t box = 0; box < 8; ++box) {
        FrontEndFlags = 0;
        EXPECT_EQ(w.GetBoxCompletion(box), 0.0f);
        FrontEndFlags = kFELevelUnlockSeen;
        EXPECT_EQ(w.GetBoxCompletion(box), 0.0f);  // a total of 0 gives 0
    }
}

// The user-level paste: file numbers come from the records; only numbers 0
// to 86 touch a file, and only a level that fits the 51,200-byte buffer is
// written.
TEST_F(GWizMenuTest, TheUserLevelPasteCopiesOnlyBetweenUserLevelFiles) {
    ScratchFolder scratch;
    ScopedEnv env;
    env.set("QO_USER_ROOT", scratch.path().c_str());
    QoSaveResetForTests();
    QoAppNamesResetForTests();
    PCSettingsResetForTests();
    const std::string saves = scratch / "Documents/Orbisk/GameTitle/SavedGames/";
    Levels({"Titles", "UserBuilder4", "UserBuilder7"});

    struct Case {
        int32_t source;
        int32_t target;
        uint32_t bytes;
        bool written;
    };
    const Case cases[] = {
        {3, 5, 1000, true},
        {3, 5, kGWizLevelBufferSize, true},
        {3, 5, kGWizLevelBufferSize + 1, false},  // longer than the buffer
        {87, 5, 1000, false},                     // no user-level file
        {200, 5, 1000, false},
        {3, 87, 1000, false},
        {3, 255, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " to " + std::to_string(c.target) + ", " +
                     std::to_string(c.bytes) + " bytes");
        std::filesystem::remove_all(saves);
        std::vector<uint8_t> level(c.bytes);
        for (size_t i = 0; i < level.size(); ++i)
            level[i] = uint8_t(i * 7 + 1);
        const std::string source =
            "UserLevel" + std::string(c.source < 10 ? "0" : "") + std::to_string(c.source) + ".lvl";
        ASSERT_EQ(QoSaveWrite(source.c_str(), level.data(), uint32_t(level.size()), 0), 1);
        UserLevel_Records[3].filePosition = uint8_t(c.source);
        UserLevel_Records[6].filePosition = uint8_t(c.target);
        UserLevelCopySource = 3;
        theGWizMenu.pendingLevel = &levels[2];
        FrontEndFlags = kFEPasteRead;
        Hud_SaveIconRequest = 0;
        for (int32_t frame = 0; frame < 3; ++frame)
            FrontEnd_Update(0.1f);
        EXPECT_EQ(Hud_SaveIconRequest, 1);
        EXPECT_EQ(FrontEndFlags & (kFEPasteRead | kFEPasteWrite | kFEPasteDone), 0u);
        EXPECT_EQ(UserLevelCopySource, -1);
        std::vector<uint8_t> copied(kGWizLevelBufferSize);
        const int64_t got =
            QoSaveReadNamed("UserLevel05.lvl", copied.data(), uint32_t(copied.size()));
        // No other file was made.
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(saves))
            files += entry.path().extension() == ".lvl" ? 1 : 0;
        EXPECT_EQ(files, c.written ? 2u : 1u);
        if (c.written) {
            ASSERT_GE(got, int64_t(kGWizLevelBufferSize));
            EXPECT_TRUE(std::equal(level.begin(), level.end(), copied.begin()));
        } else {
            EXPECT_EQ(got, -1);
        }
    }
    QoSaveResetForTests();
    QoAppNamesResetForTests();
    PCSettingsResetForTests();
}

TEST_F(GWizMenuTest, StartUpRegistersTheCallbacksInOrderAndSetsTheFlags) {
    GUICallbackRegistry* registry = g_guiCallbacks;
    ASSERT_NE(registry, nullptr);
    registry->Clear();
    FrontEndFlags = 0xFFFFFFFFu;
    FrontEndFlags2 = 0xFFFFFFFFu;
    theGWizMenu.InitializePerm();
    EXPECT_EQ(FrontEndFlags, 0x8002002u | 0xC0880u);
    EXPECT_EQ(FrontEndFlags2, ~0x380u);

    ASSERT_EQ(FrontEnd_CallbackRowCount, 124);
    std::vector<std::string> registered;
    for (const GUICallbackEntry* e = registry->entries.Head(); e; e = e->Next())
        registered.push_back(e->name);
    ASSERT_EQ(registered.size(), 124u);
    EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()).size(), 122u);
    // Names as the GUI file writes them, the longest of 31 characters.
    struct Row {
        int32_t number;
        const char* name;
    };
    for (const Row& r :
         {Row{1, "OnGUISetFreeplay"}, Row{23, "ONGUIEventLvlsConfmDel"},
          Row{24, "OnGUIEventBoxLevelMenuEntryCoun"}, Row{33, "OnGUIEventMyLevelsMenuEntryCoun"},
          Row{101, "OnGUIEvenHubName"}, Row{124, "OnGUIEventAdvDoneMenu"}}) {
        EXPECT_EQ(registered[size_t(r.number - 1)], r.name);
        EXPECT_LE(std::strlen(r.name), 31u);
    }
    // The two names registered twice name one operation.
    for (const auto& [first, second] : {std::pair{72, 83}, std::pair{73, 84}}) {
        EXPECT_EQ(registered[size_t(first - 1)], registered[size_t(second - 1)]);
        EXPECT_EQ(FrontEnd_CallbackRows[first - 1].function,
                  FrontEnd_CallbackRows[second - 1].function);
        EXPECT_EQ(registry->Find(registered[size_t(first - 1)].c_str()),
                  FrontEnd_CallbackRows[second - 1].function);
    }
    // Stand-ins: an event goes on with the GUI's handling, a count has none.
    EXPECT_EQ(registry->Find("OnGUIEventLevelSelect")(nullptr, 17, nullptr), 1);
    EXPECT_EQ(registry->Find("OnGUIEventCharMenuCount")(nullptr, 0, nullptr), 0);
    EXPECT_EQ(registry->Find("OnGUIResetMyAdvCount")(nullptr, 17, nullptr), 1);
}

}  // namespace
