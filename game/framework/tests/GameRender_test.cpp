// The game's drawing by state and level phase, its answers to framework
// events, the view bloom hand-over and the irradiance terms.
#include "game/flow/GameRender.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/ScreenOverlays.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/BloomZones.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Support/Misc/StringMemory.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameThing.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "game/hud/HudSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace {

// The drawing code leaves notes of its calls by name in the seam log. The tests read that log:
// QoSeamCalls counts a name and QoSeamFirstCall gives its position, so a step can be checked
// without drawing anything.
class GameRenderTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoSeamsResetForTests();
        GameRenderResetForTests();
        GameFlagsResetForTests();
        GameCameraResetForTests();
        ZuboGameThingResetForTests();
        PCSettingsResetForTests();
        WorldInfo_Current = nullptr;
        Game_Paused = 0;
        Cutscene_Running = 0;
        LoadPermResetForTests();
        QoViewResetForTests();
        QoRenderFrameCounter = 0;
        // The bloom test writes into these engine-owned settings, so they are put back to their
        // defaults around each test.
        for (QoEngineView& v : QoEngineViews)
            v.postEffectSettings = QoPostEffectSettings{};
    }
    // GoogleTest builds a new fixture object for each test, so state and levelTimer do not carry
    // over.
    ZuboGameThing thing;
};

TEST_F(GameRenderTest, EachStateDrawsItsScreen) {
    struct Case {
        int32_t state, phase;
        const char* drawn;  // null: no state drawing
    };
    // The phase matters as much as the state: GS_BOOT draws the start cutscene in phase 0 and not
    // in phase 6, while GS_FADEIN draws its screen in phase 10.
    const Case cases[] = {
        {GS_BOOT, 0, "StartCutscene_Draw"},         {GS_BOOT, 6, nullptr},
        {GS_ATTRACT, 0, "StartCutscene_Draw"},      {GS_LEVELSTART, 0, "StartCutscene_Draw"},
        {GS_WORLDMAP, 8, "Game_DrawWorldMapState"}, {GS_LOADWAIT, 0, "Game_DrawLoadWait"},
        {GS_IDLE, 0, "Game_DrawFadeScreen"},        {GS_FADEIN, 10, "Game_DrawFadeScreen"},
    };
    // The legal screen in its cutscene state draws the start cutscene.
    LegalScreen_State = 3;
    for (const Case& c : cases) {
        QoSeamsResetForTests();
        thing.state = c.state;
        // These counters are not cleared between the cases, so each case compares with a copy
        // taken just before its draw.
        const StateDrawCalls before = Game_StateDrawCalls;
        thing.Render(c.phase, nullptr);
        // The states drawn by the game flow count their calls; the others
        // note them.
        const int32_t flowDraws = Game_StateDrawCalls.worldMap - before.worldMap +
                                  Game_StateDrawCalls.loadWait - before.loadWait +
                                  Game_StateDrawCalls.fadeScreen - before.fadeScreen;
        if (c.drawn) {
            // The prefix decides where the call is looked up: the "Game_Draw" functions in the
            // counters, the rest in the seam log.
            const bool byFlow = std::strncmp(c.drawn, "Game_Draw", 9) == 0;
            EXPECT_EQ(byFlow ? flowDraws : QoSeamCalls(c.drawn), 1) << c.state << " " << c.phase;
        }
        // Runs for every case, so the row without a name still proves that the cutscene was not
        // drawn.
        EXPECT_EQ(QoSeamCalls("StartCutscene_Draw"),
                  c.drawn && std::strcmp(c.drawn, "StartCutscene_Draw") == 0 ? 1 : 0);
        EXPECT_EQ(QoSeamCalls("InteractiveDisplays_Draw"), 1) << "every state";
    }
    QoSeamsResetForTests();
    Game_WorldMapPromptUp = 1;
    thing.state = GS_LEVELSTART;
    // The same state and phase drew the start cutscene in the table above; the prompt is the one
    // difference.
    thing.Render(0, nullptr);
    EXPECT_EQ(QoSeamCalls("StartCutscene_Draw"), 0) << "the world-map prompt is up";
}

TEST_F(GameRenderTest, LevelPhasesFollowTheFadeAndTheVisibility) {
    LevelData level{};
    WorldInfo world{};
    world.level = &level;
    SeamKinds kinds;  // a kind whose draw is noted
    kinds.Install(&world);
    WorldInfo_Current = &world;
    thing.state = GS_LEVELPLAY;

    // The normal case for comparison: no fade, level visible, so the contents are drawn and the
    // blank screen is not.
    thing.Render(0, nullptr);
    EXPECT_EQ(QoSeamCalls("GizmoKind_Draw"), 1);
    EXPECT_EQ(QoSeamCalls("Level_DrawBlankScreen"), 0);

    QoSeamsResetForTests();
    Game_FadeWord = 1;
    // While the fade word is set, none of these phases draws the contents, and the blank screen
    // does not take their place either.
    for (int32_t phase : {0, 6, 8, 10})
        thing.Render(phase, nullptr);
    EXPECT_EQ(QoSeamCalls("GizmoKind_Draw"), 0);
    EXPECT_EQ(QoSeamCalls("Level_DrawBlankScreen"), 0);

    Game_FadeWord = 0;
    // A visibility of 0 hides the level in another way than the fade: here the blank screen is
    // drawn instead of the contents.
    Level_RenderState.visibility[0] = 0.0f;
    thing.Render(0, nullptr);
    EXPECT_EQ(QoSeamCalls("GizmoKind_Draw"), 0);
    EXPECT_EQ(QoSeamCalls("Level_DrawBlankScreen"), 1);

    // Phase 7: the request shows the level again; the level timer clears.
    Level_RenderState.visibilityRequest = 1;
    thing.levelTimer = 9;
    thing.Render(7, nullptr);
    EXPECT_EQ(Level_RenderState.visibility[0], 1.0f);
    EXPECT_EQ(Level_RenderState.visibility[1], 1.0f);
    // The flag reports how the phase began, so it is still 0 although both visibilities are
    // already 1.
    EXPECT_EQ(Level_RenderState.levelShown, 0) << "it was hidden this phase";
    EXPECT_EQ(thing.levelTimer, 0);
}

TEST_F(GameRenderTest, DrawPassRunsItsStepsInOrderAndClearsByTheLevelsColours) {
    LevelData level{};
    // Both bytes of each pair are equal, so the background is one plain colour and can be cleared
    // without a gradient.
    const uint8_t same[6] = {10, 10, 20, 20, 30, 30};  // r, g and b, each top then bottom
    std::memcpy(level.backgroundColours, same, sizeof same);
    level.nearclip = 0.25f;
    level.farclip = 500;
    WorldInfo world{};
    world.level = &level;
    SeamKinds kinds;
    kinds.Install(&world);
    // The level's draw callback runs before the creature pit is drawn.
    level.callbacks[7] = [](WorldInfo*) { QoSeamCall("Level_DrawCallback"); };
    // The current view is a global that the draw pass works on. It is saved here and put back at
    // the end of the test.
    const int32_t savedView = QoViewCurrentIndex;
    QoViewCurrentIndex = 1;
    Level_DrawPass(&world, 0);
    EXPECT_EQ(QoViewCurrentRecord()->clearMode, 0x300u) << "colour, depth and stencil";
    // The level's bytes 10, 20 and 30 are 0x0A, 0x14 and 0x1E, packed as red, green and blue below
    // a full alpha byte.
    EXPECT_EQ(QoViewCurrentRecord()->clearColour, 0xFF0A141Eu);
    // The camera took the level's clip distances first.
    EXPECT_FLOAT_EQ(QoCameraCurrent->nearclip, 0.25f);
    EXPECT_FLOAT_EQ(QoCameraCurrent->farclip, 500.0f);
    const char* order[] = {
        "Menu_EntryDraw",          "Grabbers_Draw",    "Markers_InteractionTargets",
        "World_ColourOverlayDraw", "LevelConfig_Draw", "Level_DrawCallback",
        "CreaturePit_Draw",        "GizmoKind_Draw",   "Level_SuperCountersDraw",
        "World_OverlayDraw",       "Prim_Flush",       "Prim2d_End"};
    // Checked on its own because the loop builds on it: positions that rise strictly from 0 or
    // more leave no room for the negative one of a step that never ran.
    EXPECT_GE(QoSeamFirstCall(order[0]), 0);
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(QoSeamFirstCall(order[i - 1]), QoSeamFirstCall(order[i])) << order[i];
    EXPECT_EQ(QoSeamCalls("Cutscene_Draw"), 0);
    EXPECT_EQ(QoSeamCalls("Hud_ColourOverlayFull"), 0);

    // Two colours: the gradient clears depth and stencil and draws the rest;
    // a cutscene draws in place of the contents and the markers; a paused
    // game draws no interaction targets; a status level is overlaid.
    QoSeamsResetForTests();
    // Byte 5 is the bottom blue. With 30 at the top and 99 at the bottom, one clear colour no
    // longer does.
    level.backgroundColours[5] = 99;
    level.flags |= kLevelFlagStatus;
    Cutscene_Running = 1;
    Game_Paused = 1;
    Level_DrawPass(&world, 1);
    // Cleared right after the pass: the checks below read what was logged, and the next pass has
    // to run without a cutscene.
    Cutscene_Running = 0;
    // Compared with the 0x300 above, the colour bit 0x100 is gone and the gradient supplies the
    // colour.
    EXPECT_EQ(QoViewCurrentRecord()->clearMode, 0x200u);
    EXPECT_EQ(QoSeamCalls("Cutscene_Draw"), 1);
    EXPECT_EQ(QoSeamCalls("GizmoKind_Draw"), 0);
    EXPECT_EQ(QoSeamCalls("Markers_Missions"), 0);
    EXPECT_EQ(QoSeamCalls("Prim2d_EndPaused"), 1);
    EXPECT_EQ(QoSeamCalls("Hud_ColourOverlayFull"), 1);
    // The screens after the scene saw the pause come on: a still grab.
    EXPECT_EQ(Game_RenderState.grabRequested, 1);
    QoSeamsResetForTests();
    // Still paused but without the cutscene: this separates the two causes. The mission markers
    // come back, and the interaction targets stay away because of the pause.
    Level_DrawPass(&world, 1);
    EXPECT_EQ(QoSeamCalls("Markers_Missions"), 1);
    EXPECT_EQ(QoSeamCalls("Markers_InteractionTargets"), 0) << "paused";
    QoViewCurrentIndex = savedView;
}

TEST_F(GameRenderTest, SkippedFramesAreClampedAndThePauseCountdownRestores) {
    int32_t timer = 0;
    struct Step {
        int32_t counter, skipped;
    };
    // Skipped frames are the step of the counter less one, held between 0 and 2. From 6 to 8 gives
    // 1, from 8 to 20 gives 11 and is cut to 2, and a counter that stands still or goes back gives
    // 0. The first call has no earlier frame and gives 0 as well.
    const Step steps[] = {{5, 0}, {6, 0}, {8, 1}, {20, 2}, {20, 0}, {3, 0}};
    for (const Step& s : steps) {
        QoRenderFrameCounter = s.counter;
        Level_Render(7, &timer);
        EXPECT_EQ(Level_RenderState.skippedFrames, s.skipped) << s.counter;
    }
    // Two phase 7 calls are needed: the first takes the countdown to 1 and leaves the pause off,
    // the second takes it to 0 and writes the saved value 4.
    Level_RenderState.pauseCountdown = 2;
    Level_RenderState.savedPause = 4;
    Level_Render(7, &timer);
    EXPECT_EQ(Game_Paused, 0);
    Level_Render(7, &timer);
    EXPECT_EQ(Game_Paused, 4);
    EXPECT_EQ(Level_RenderState.pauseCountdown, 0);
}

TEST_F(GameRenderTest, EventsAreAnsweredWithOne) {
    // An event the game does not know is also answered with 1, but must cause no call at all.
    EXPECT_EQ(thing.OnEvent(0x1234, nullptr), 1);
    EXPECT_EQ(QoSeamCallCount(), 0);

    // The clip's name lives in string memory of the test's own.
    TestArenaPool strings("clip names");
    // Has to be in place before the clip gets its first name, because the name's characters are
    // taken from this pool.
    SetStringMemoryManager(&strings.pool);
    GUIClip clip;
    FrameworkEventData record{};
    EventDataFinished finished(&clip);
    // The record carries the address of the event data as an integer, so the data has to stay
    // alive while events are sent.
    record.payload = reinterpret_cast<uintptr_t>(&finished);
    for (const char* name : {"LEGAL", "nunchuk", "Other"}) {
        // The handler sets the flag and does not clear it, so without this line a match would
        // carry over to the next name.
        LegalScreen_ClipFinished.store(0);
        clip.name.SetCStr(name);
        EXPECT_EQ(thing.OnEvent(kGameEventClipFinished, &record), 1);
        // "LEGAL" and "nunchuk" are the names that count. "Other" gets the same answer of 1 but
        // leaves the flag at 0.
        EXPECT_EQ(LegalScreen_ClipFinished.load(), std::strcmp(name, "Other") != 0 ? 1 : 0) << name;
    }
    // One boot step for each of the two matching names, none for the third.
    EXPECT_EQ(QoSeamCalls("Framework_BootStep"), 2);
    EXPECT_EQ(thing.OnEvent(kGameEventClipFinished, nullptr), 1) << "no record";

    EXPECT_EQ(thing.OnEvent(kGameEventMenuRefreshA, nullptr), 1);
    EXPECT_EQ(thing.OnEvent(kGameEventMenuRefreshB, nullptr), 1);
    // Both refresh events end in the same call, which is why the count is 2.
    EXPECT_EQ(QoSeamCalls("FrontEnd_MenuRefresh"), 2);
    EXPECT_EQ(thing.OnEvent(kGameEventCreatureAttack, nullptr), 1);
    EXPECT_EQ(QoSeamCalls("Chars_CreatureAttackStep"), 1);
    // The name is released while its pool is still the string memory; the manager is taken away
    // after that, before the pool itself goes out of scope.
    clip.name.Destroy();
    SetStringMemoryManager(nullptr);
}

TEST_F(GameRenderTest, BloomKeepsBitZeroOnlyWhenSwitchedOnAndAllowed) {
    // The request 3 has bits 0 and 1 set. Switched off it is stored as 0, switched on as 1, so bit
    // 1 does not get through in either case.
    const LevelBloomRecord record = {3, {1.0f, 0.5f, 2.0f}};
    RenderView_SetBloom(&record, 1);
    EXPECT_EQ(QoEngineViews[1].postEffectSettings.bloom.request, 0) << "the switch is off";
    EXPECT_EQ(QoEngineViews[1].postEffectSettings.bloom.word[1], 0.5f) << "stored all the same";
    // The test turns on the player's setting and the availability together before it expects the
    // request to be kept.
    g_pcSettings.BloomEnabled = 1;
    g_pcSettings.bloomAvailable = 1;
    RenderView_SetBloom(&record, 1);
    EXPECT_EQ(QoEngineViews[1].postEffectSettings.bloom.request, 1);
    // A null record withdraws the request and leaves the stored values as they were.
    RenderView_SetBloom(nullptr, 1);
    EXPECT_EQ(QoEngineViews[1].postEffectSettings.bloom.request, 0);
    EXPECT_EQ(QoEngineViews[1].postEffectSettings.bloom.word[1], 0.5f);
    RenderView_SetBloom(&record, kQoEngineViews);  // outside the views: nothing

    // A level whose bloom samples to factor 0 leaves the view's record; one
    // inside a zone of factor 0.8 gives the view the zone's values.
    RenderView_SetBloom(&record, 0);
    BLOOM_ZONES zones;
    BloomZones_Init(&zones);
    // The zone sits at the origin. The camera is first put at x = 50, outside it, and then at x =
    // 1, inside.
    zones.zones[0] = {1, {0.0f, 0.0f, 0.0f}, 0.6f, 0.8f, 0.3f, 5.0f, 1.0f};
    WorldInfo world{};
    world.bloomZones = &zones;
    WorldInfo_Current = &world;
    const int32_t savedView = QoViewCurrentIndex;
    QoViewCurrentIndex = 0;
    QoCameraCurrent->mtx.m[3][0] = 50.0f;
    Level_UpdateViewBloom();
    EXPECT_EQ(QoEngineViews[0].postEffectSettings.bloom.request, 1);
    // Still the 2.0 from the record, not the zone's 0.3.
    EXPECT_EQ(QoEngineViews[0].postEffectSettings.bloom.word[2], 2.0f);
    QoCameraCurrent->mtx.m[3][0] = 1.0f;
    // With this set, one update is expected to give the zone's values exactly, 0.6, 0.8 and 0.3.
    zones.firstSample = 1;
    Level_UpdateViewBloom();
    QoCameraCurrent->mtx.m[3][0] = 0.0f;
    QoViewCurrentIndex = savedView;
    EXPECT_EQ(QoEngineViews[0].postEffectSettings.bloom.word[0], 0.6f);
    EXPECT_EQ(QoEngineViews[0].postEffectSettings.bloom.word[1], 0.8f);
    EXPECT_EQ(QoEngineViews[0].postEffectSettings.bloom.word[2], 0.3f);
}

// The modifier's rewrite of a sample by mode: the record lit by a volume
// (ambient 0.5, one light of 2 pointing straight up) or by none.
TEST_F(GameRenderTest, TheIrradianceModifierRewritesASampleByMode) {
    // Each case is a mode, whether a volume lit the sample and which scale is used, followed by
    // the values expected after the rewrite.
    struct Case {
        int32_t mode;
        bool found;
        uint8_t byAmbient;
        float ambient;  // the record's ambient colour, red, afterwards
        float light0;   // its first light colour, red
        float dirY;     // its first direction's y
        int32_t valid;
    } cases[] = {
        {0, true, 0, 0.5f, 2.0f, 1.0f, 1},  // left as sampled
        {0, false, 0, 0.5f, 2.0f, 1.0f, 1},
        {1, true, 0, 3.0f, 4.0f, -1.0f, 1},  // the modifier's lighting
        {2, false, 0, 3.0f, 4.0f, -1.0f, 1},
        {2, true, 1, 1.5f, 2.0f, -1.0f, 1},   // scaled by the ambient 0.5
        {2, true, 0, 7.5f, 10.0f, -1.0f, 1},  // by 0.5 + 2 x 1 falling on an upward face
        {3, true, 0, 0.5f, 2.0f, 1.0f, 1},    // nothing
        {3, false, 0, 0.5f, 2.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        ZuboIrradianceModifier modifier(c.mode);
        modifier.scaleByAmbient = c.byAmbient;
        // Points down while the sample's light points up, so the sign of y afterwards tells whose
        // lighting the record holds.
        modifier.lightDirections[0] = {0.0f, -1.0f, 0.0f, 0.0f};
        modifier.lightColours[0] = {4.0f, 4.0f, 4.0f, 1.0f};
        // Index 3 holds the ambient colour, index 0 the first light. Here they are 3 and 4,
        // against 0.5 and 2 in the sample.
        modifier.lightColours[3] = {3.0f, 3.0f, 3.0f, 1.0f};
        QoLightingRecord record;
        QoLightingRecordInit(&record);
        record.found = c.found ? 1 : 0;
        record.directions[0] = {0.0f, 1.0f, 0.0f, 0.0f};
        record.colours[0] = {2.0f, 2.0f, 2.0f, 1.0f};
        record.colours[3] = {0.5f, 0.5f, 0.5f, 1.0f};
        const QoVec4 at = {0.0f, 0.0f, 0.0f, 1.0f};
        modifier.Modify(&at, &record);
        // In mode 2 a lit sample scales the modifier's colours. By the ambient 0.5, 3 and 4 become
        // 1.5 and 2; by 0.5 + 2 = 2.5 they become 7.5 and 10. An unlit sample in mode 2 takes 3
        // and 4 unscaled.
        EXPECT_FLOAT_EQ(record.colours[3].x, c.ambient) << "mode " << c.mode << " " << c.found;
        EXPECT_FLOAT_EQ(record.colours[0].x, c.light0) << "mode " << c.mode << " " << c.found;
        EXPECT_FLOAT_EQ(record.directions[0].y, c.dirY) << "mode " << c.mode;
        // Modes 0 to 2 leave the record marked as found even when no volume lit it. Mode 3 keeps
        // the mark as it was, so its unlit case stays 0.
        EXPECT_EQ(record.found, c.valid) << "mode " << c.mode << " " << c.found;
    }
}

TEST_F(GameRenderTest, IrradianceTermsFromTheLevelAndTheCamera) {
    ZuboIrradianceModifier modifier(2);
    ZuboIrradiance_Update(&modifier);
    // Without a current world the terms are neutral: an ambient factor of 1 and nothing added by
    // the level.
    EXPECT_EQ(modifier.ambientTerm.x, 1.0f);
    EXPECT_EQ(modifier.levelTerm.x, 0.0f);

    LevelData level{};
    level.ambientLight = 0.25f;
    level.secondLight = 2.0f;
    WorldInfo world{};
    world.level = &level;
    WorldInfo_Current = &world;
    // A marker value that the update would not produce, so a term left alone can be recognised.
    modifier.directionalTerm = {7, 7, 7, 7};
    ZuboIrradiance_Update(&modifier);
    EXPECT_EQ(modifier.ambientTerm.w, 0.25f);
    EXPECT_EQ(modifier.levelTerm.y, 2.0f);
    // The second light goes into x, y and z but not into w, unlike the ambient term, whose w is
    // filled too.
    EXPECT_EQ(modifier.levelTerm.w, 0.0f);
    EXPECT_EQ(modifier.directionalTerm.x, 7.0f) << "mode 2 keeps the directional term";

    // In mode 0 the directional term is worked out from the camera, so the marker value must
    // disappear.
    modifier.mode = 0;
    const QoCamera saved = QoCameraMain;
    QoCamera* savedCurrent = QoCameraCurrent;
    QoCameraCurrent = &QoCameraMain;
    // Everything but the forward row stays zero, so the result depends on that row alone.
    std::memset(&QoCameraMain.mtx, 0, sizeof QoCameraMain.mtx);
    QoCameraMain.mtx.m[2][0] = 1.0f;   // forward along x, pointing down a little
    QoCameraMain.mtx.m[2][1] = -0.5f;  // (y below 0 counts as 0)
    ZuboIrradiance_Update(&modifier);
    // The two factors are 1 and -0.5 divided by the square root of 1.5, so they keep the ratio of
    // the forward vector. Times the second light of 2 they give about 1.633 and -0.816.
    EXPECT_NEAR(modifier.directionalTerm.x, 2.0f * 0.8164966f, 1e-5f);
    EXPECT_NEAR(modifier.directionalTerm.y, 2.0f * -0.40824828f, 1e-5f);
    EXPECT_EQ(modifier.directionalTerm.w, 0.0f);
    QoCameraMain = saved;
    QoCameraCurrent = savedCurrent;
}

TEST_F(GameRenderTest, KeptMatricesSwapEachFrame) {
    const QoCamera saved = QoCameraMain;
    QoCameraMain.mtx.m[3][0] = 1.0f;
    // This counts as the first call because the fixture has reset the game camera. Filling both
    // matrices keeps the previous one from being undefined in the first frame.
    GameCam_KeepPrevMatrix();
    EXPECT_EQ(GameCam_CurrentMatrix()->m[3][0], 1.0f);
    EXPECT_EQ(GameCam_PreviousMatrix()->m[3][0], 1.0f) << "the first call fills both";
    QoCameraMain.mtx.m[3][0] = 2.0f;
    GameCam_KeepPrevMatrix();
    EXPECT_EQ(GameCam_CurrentMatrix()->m[3][0], 2.0f);
    // The matrix that was current one call earlier, now the previous one.
    EXPECT_EQ(GameCam_PreviousMatrix()->m[3][0], 1.0f);
    QoCameraMain = saved;
}

}  // namespace
