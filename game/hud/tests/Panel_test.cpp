/*
 * Drives a GamePanel through its layout, fades, purchase request, hide test, draw pass and pooled
 * allocation, and compares the results with fixed numbers. The fixture builds one world that
 * points to a level, which points to an area, and makes it current, since the panel's update reads
 * the current world and not an argument. Drawing is judged by the seam names recorded while
 * DrawHud runs. Much of the state lives in globals such as Hud_Flow, Hud_Fades and Game_Panel, so
 * a case that changes them depends on the resets in Fresh and TearDown.
 */
#include "game/hud/Panel.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/levels/GamePause.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamegeom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old pointer must be kept before Fresh runs, because Fresh overwrites
        // WorldInfo_Current.
        saved = WorldInfo_Current;
        Fresh();
    }
    // The level, area and world of a case, current.
    void Fresh() {
        // Also called between the cases of one test, so that flags set by one case do not reach
        // the next.
        PanelResetForTests();
        ScreenFadeResetForTests();
        QoSeamsResetForTests();
        GamePauseResetForTests();
        // Assigning a new LevelData wipes the flags and the area pointer, so both have to be set
        // again after it.
        level = LevelData{};
        level.flags = kLevelFlagPlay;
        area = AreaData{};
        level.area = &area;
        world = WorldInfo{};
        world.level = &level;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        // The world is a member of the fixture, so the global must stop pointing at it before the
        // fixture is destroyed.
        WorldInfo_Current = saved;
        PanelResetForTests();
        ScreenFadeResetForTests();
        // The layout test leaves the variant at 3.
        GameVariant = kGameVariantTavi2;
    }
    // Copies the recorded names in call order, so the last element is the last step that ran.
    static std::vector<std::string> Seams() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < QoSeamCallCount(); ++i)
            names.emplace_back(QoSeamCallAt(i));
        return names;
    }
    // Compares the text, not the pointers, and ignores position and repeats.
    static bool Has(const std::vector<std::string>& names, const char* name) {
        for (const std::string& n : names)
            if (n == name)
                return true;
        return false;
    }

    LevelData level{};
    AreaData area{};
    WorldInfo world{};
    WorldInfo* saved = nullptr;
};

TEST_F(PanelTest, TheFieldsStartAsTheHudExpects) {
    GamePanel panel;
    EXPECT_STREQ(panel.GetName(), "Panel");
    EXPECT_EQ(panel.updateMask, 0x1u);
    EXPECT_EQ(panel.renderMask, 0x40u);
    EXPECT_EQ(panel.bracketOffset, -0.1f);
    EXPECT_EQ(panel.counterY, 2000000.0f);
    EXPECT_EQ(panel.purchaseCharacter, -1);
    EXPECT_EQ(panel.numberPulse, 1.0f);
    EXPECT_EQ(panel.numberAlpha, 1.0f);
    EXPECT_EQ(panel.pegTextScale, 0.375f);
    EXPECT_EQ(panel.hudFade, 0.0f);
    EXPECT_EQ(panel.saveIconRequest, 0);
}

// The scale is a screen size divided by 1222 by 1145. Variant 2 with the flag gives 700 / 1222,
// about 0.573, across and 407 / 1145, about 0.355, down. With the flag at 0 the size is 640 by 448
// for both variants tried.
TEST_F(PanelTest, SetLayoutScalesByVariantAndFlag) {
    struct Case {
        int32_t variant, flag;
        float width, height;
    } const cases[] = {
        {2, 1, 700.0f, 407.0f}, {1, 1, 740.0f, 387.5f}, {3, 1, 740.0f, 387.5f},
        {2, 0, 640.0f, 448.0f}, {1, 0, 640.0f, 448.0f},
    };
    GamePanel panel;
    for (const Case& c : cases) {
        GameVariant = c.variant;
        panel.SetLayout(c.flag);
        EXPECT_FLOAT_EQ(panel.scaleX, c.width / 1222.0f) << c.variant << c.flag;
        EXPECT_FLOAT_EQ(panel.scaleY, c.height / 1145.0f) << c.variant << c.flag;
    }
    // Variant 3 reads its secondary word.
    GameVariant = 3;
    // With the secondary word at 2, variant 3 gets the 700 width of variant 2 instead of the 740
    // in the table above.
    Hud_Flow.secondaryVariant = 2;
    panel.SetLayout(1);
    EXPECT_FLOAT_EQ(panel.scaleX, 700.0f / 1222.0f);
}

TEST_F(PanelTest, TheFadesStepTowardTheirTargetsAtTheirRates) {
    struct Case {
        const char* what;
        bool transition, paused;
        float hud, purchase, flights, counter;  // after 0.25 s from 0.5
    } const cases[] = {
        // Quiet: every fade that has something to show rises.
        {"quiet", false, true, 0.75f, 0.875f, 0.75f, 0.75f},
        // During a transition each falls at its own rate: the purchase fade
        // at 1.5 per second, the others at 1.
        {"transition", true, true, 0.25f, 0.125f, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        GamePanel panel;
        // Starting at 0.5 leaves room both ways: the largest step is 1.5 * 0.25 = 0.375, so no
        // fade reaches 0 or 1 and a limit cannot hide a wrong rate.
        panel.hudFade = panel.purchaseFade = panel.flightsFade = panel.counterFade = 0.5f;
        // The purchase and flights fades need something to show, or they would have no reason to
        // rise in the quiet case.
        panel.purchaseRequest = 1.0f;
        panel.flightsActive = 1.0f;
        Game_Paused = c.paused ? 1 : 0;
        ScreenFadeResetForTests();
        if (c.transition) {
            Fade_Select(0);
            Fade_Begin(1);  // a reveal: covered
        }
        panel.UpdateFades(0.25f, 0);
        EXPECT_FLOAT_EQ(panel.hudFade, c.hud) << c.what;
        EXPECT_FLOAT_EQ(panel.purchaseFade, c.purchase) << c.what;
        EXPECT_FLOAT_EQ(panel.flightsFade, c.flights) << c.what;
        EXPECT_FLOAT_EQ(panel.counterFade, c.counter) << c.what;
    }
    // The expectations above do not end the test when they fail, so this line is still reached and
    // the pause does not outlast the test.
    Game_Paused = 0;
}

// Two separate conditions stop the update: no current world, and a level without its play flag.
// The hold timer is checked too, so the update has to leave before it counts time, not just before
// it moves the fades.
TEST_F(PanelTest, WithoutAWorldOrItsHudFlagTheFadesStay) {
    for (int which = 0; which < 2; ++which) {
        GamePanel panel;
        panel.hudFade = 0.5f;
        panel.counterHold = 1.0f;
        if (which == 0)
            WorldInfo_Current = nullptr;
        else
            level.flags = 0;
        panel.UpdateFades(0.25f, 0);
        EXPECT_EQ(panel.hudFade, 0.5f) << which;
        EXPECT_EQ(panel.counterHold, 1.0f) << which;
        // Puts the world back so that the second pass is stopped by the level flags alone.
        WorldInfo_Current = &world;
    }
}

TEST_F(PanelTest, ThePurchaseRequestAndItsCharacter) {
    GamePanel panel;
    // The free functions reach the panel through this global. It is cleared at the end because the
    // panel is a local.
    Game_Panel = &panel;
    GamePanel_ShowPrice(12);
    EXPECT_EQ(panel.purchaseRequest, 1.0f);
    EXPECT_EQ(panel.purchaseCharacter, 12);
    GamePanel_HidePrice(13);  // another character: unchanged
    EXPECT_EQ(panel.purchaseRequest, 1.0f);
    GamePanel_HidePrice(12);
    EXPECT_EQ(panel.purchaseRequest, 0.0f);
    // The update clears the request every frame.
    panel.ShowPurchase(3);
    ThingUpdateData data{};
    data.frameTime = 1.0f / 30.0f;
    panel.Update(0, &data);
    EXPECT_EQ(panel.purchaseRequest, 0.0f);
    Game_Panel = nullptr;
}

TEST_F(PanelTest, TheHideTestUsesTheLevelFlagAndThePresentPolygons) {
    GamePanel panel;
    GameObject character{};
    character.pos = {0.5f, 0.0f, 0.5f};
    // No polygon present: hidden only with the level flag 0x800.
    EXPECT_EQ(panel.IsHidden(&character), 0);
    level.flags |= 0x800;
    EXPECT_EQ(panel.IsHidden(&character), 1);
    // With the flag off again, the remaining checks depend on the polygons alone.
    level.flags &= ~0x800u;
    // A unit square on the ground, x and z from 0 to 1, with its corners in order round the edge.
    // The character at (0.5, 0.5) is inside; moved to x = 2 it is outside, and so hidden even
    // without the level flag.
    QoVec square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    PointPath inside{4, int16_t(sizeof(QoVec)), square};
    Hud_AreaPolygons.slots[3] = &inside;
    EXPECT_EQ(panel.IsHidden(&character), 0) << "inside every present polygon";
    character.pos = {2.0f, 0.0f, 0.5f};
    EXPECT_EQ(panel.IsHidden(&character), 1);
}

TEST_F(PanelTest, ResetFadesPutsTheLevelStartValuesBack) {
    GamePanel panel;
    // The values set here differ from both resting values, 0 for fades and timers and 1 for
    // pulses, so a field that the reset skips would show.
    panel.hudFade = panel.counterFade = panel.percentageFade = 0.7f;
    panel.counterPulse = panel.areaPulse = 1.5f;
    Hud_Fades.awardPulse = 2.5f;
    Hud_Fades.collectionTimer = 3.0f;
    panel.ResetFades();
    EXPECT_EQ(panel.hudFade, 0.0f);
    EXPECT_EQ(panel.counterFade, 0.0f);
    EXPECT_EQ(panel.percentageFade, 0.0f);
    EXPECT_EQ(panel.counterPulse, 1.0f);
    EXPECT_EQ(panel.areaPulse, 1.0f);
    EXPECT_EQ(Hud_Fades.awardPulse, 1.0f);
    EXPECT_EQ(Hud_Fades.collectionTimer, 0.0f);
    EXPECT_EQ(Hud_Fades.collectionPulse, 1.0f);
}

TEST_F(PanelTest, TheDrawPassRunsItsStepsInOrderPerBranch) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can capture nothing: they change the level and
        // area they are handed, or the global Hud_Flow.
        void (*arrange)(LevelData*, AreaData*);
        std::vector<const char*> has;
        std::vector<const char*> hasNot;
    };
    // Each row after the first changes one condition of the plain play case and names steps that
    // must appear and steps that must not. For example, area flag 0x40 brings in the counter and
    // drops the mission readouts. Position is checked only for the camera copy, which must come
    // last on every branch.
    const Case cases[] = {
        {"play",
         [](LevelData*, AreaData*) {},
         {"Hud_ShownObjects", "Panel::DrawPlayerStatus", "Hud_MissionReadouts",
          "CameraCut_Subtitles", "SuperCounter_Draw", "Hint_DrawCurrent", "ApiMenu_TextPass",
          "GameCam_CopyToRender"},
         {"Level_OverlayScene", "Panel::DrawBossHitPoints", "Hud_DrawPurchasePanel"}},
        {"results level",
         [](LevelData* l, AreaData*) { l->flags |= 0x400; },
         {"Level_DrawCallback", "GameMessages_Draw", "ApiMenu_TextPass"},
         {"Panel::DrawPlayerStatus", "SuperCounter_Draw"}},
        {"peg counter area",
         [](LevelData*, AreaData* a) { a->flags |= 0x40; },
         {"Panel::DrawCounter"},
         {"Hud_MissionReadouts"}},
        {"flow state not in play",
         [](LevelData*, AreaData*) { Hud_Flow.flowState = 3; },
         {"ApiMenu_TextPass"},
         {"Panel::DrawPlayerStatus", "CameraCut_Subtitles"}},
        {"loading behind a door",
         [](LevelData*, AreaData*) {
             Hud_Flow.backgroundLoad = 1;
             Hud_Flow.doorTransition = 1;
         },
         {"Hud_LoadingCaption", "GameCam_CopyToRender"},
         {"Hud_ShownObjects"}},
        {"menu layer off",
         [](LevelData*, AreaData*) { Hud_Flow.menuLayerOff = 1; },
         {"Panel::DrawPlayerStatus"},
         {"ApiMenu_TextPass"}},
    };
    for (const Case& c : cases) {
        Fresh();
        c.arrange(&level, &area);
        GamePanel panel;
        // Cleared after the arranging and the construction, so only calls made by DrawHud are
        // counted.
        QoSeamsResetForTests();
        panel.DrawHud(&world);
        const std::vector<std::string> seams = Seams();
        for (const char* name : c.has)
            EXPECT_TRUE(Has(seams, name)) << c.what << ": " << name;
        for (const char* name : c.hasNot)
            EXPECT_FALSE(Has(seams, name)) << c.what << ": " << name;
        EXPECT_EQ(seams.back(), "GameCam_CopyToRender") << c.what;
    }
    // With no world nothing is drawn.
    GamePanel panel;
    QoSeamsResetForTests();
    // WorldInfo_Current is still set here, so it is the argument that decides.
    panel.DrawHud(nullptr);
    EXPECT_EQ(QoSeamCallCount(), 0);
}

// A request lasts for one draw whether or not the icon could be shown; otherwise an old request
// would bring the icon up later.
TEST_F(PanelTest, TheSaveIconRequestIsClearedEvenWhenNothingIsDrawn) {
    GamePanel panel;
    panel.saveIconRequest = 1;
    QoSeamsResetForTests();
    panel.DrawHud(&world);  // the world's first special is not loaded
    EXPECT_EQ(QoSeamCalls("Hud_SaveIcon"), 0);
    EXPECT_EQ(panel.saveIconRequest, 0);
    panel.DrawHud(&world);
    // The count runs from the reset before the first draw, so it covers both draws.
    EXPECT_EQ(QoSeamCalls("Hud_SaveIcon"), 0) << "only in the frame after the request";
}

TEST_F(PanelTest, TheGamePanelGoesBackToItsPoolWithItsRealSize) {
    constexpr uint32_t kRegion = 0x10000;
    // Declared before the pool so that it is destroyed after it: the pool manages this memory and
    // does not own it.
    std::vector<uint8_t> block(kRegion);
    MemoryManager pool;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
    uintptr_t end = cursor + kRegion;
    // Asks for 65520 of the 65536 bytes, leaving 16 bytes of slack.
    ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
    pool.Init();
    MemoryManager* const kept = g_frameworkPool;
    // GamePanel takes its memory from the pool this global names. The old pool is put back at the
    // end because this one is a local.
    g_frameworkPool = &pool;
    Panel* panel = new GamePanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(panel) % 16, 0u);
    const void* first = panel;
    // Deleted through the base, the block goes back with the GamePanel's
    // size (the sized delete), so the next GamePanel takes it again.
    delete panel;
    Panel* again = new GamePanel;
    EXPECT_EQ(static_cast<const void*>(again), first);
    delete again;
    g_frameworkPool = kept;
}

}  // namespace
