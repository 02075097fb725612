// The default shadow light and the placing of the shadow lights.
#include "game/characters/CharShadowLights.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

namespace {

// The light pool, the light settings, the cameras and the views are shared by all tests, so they
// are reset on both sides of each one. Otherwise a record taken from the pool by one test would
// still be taken in the next.
struct CharShadowLightsTest : ::testing::Test {
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Static and free of test state, so a test body can also call it halfway through to start
    // again with a fresh pool.
    static void Reset() {
        Lighting_ShadowLightsResetForTests();
        QoDynamicLightPoolResetForTests();
        QoLightResetForTests();
        QoCameraResetForTests();
        QoViewResetForTests();
    }
};

TEST_F(CharShadowLightsTest, TheDefaultShadowLightIsAShadowOnlyLightSwitchedOff) {
    EXPECT_EQ(Lighting_DefaultShadowLight(), nullptr);
    Lighting_CreateDefaultShadowLight();
    QoDynamicLight* light = Lighting_DefaultShadowLight();
    ASSERT_NE(light, nullptr);
    EXPECT_GE(QoDynamicLightIndex(light), 0) << "a record of the pool";
    EXPECT_EQ(light->shadowKind, 2);
    EXPECT_EQ(light->shadowMethod, 0);
    EXPECT_EQ(light->shadowIntensity, 0.85f);
    EXPECT_EQ(light->enabled, 0);
    Lighting_CreateDefaultShadowLight();
    EXPECT_EQ(Lighting_DefaultShadowLight(), light) << "made once";

    // A full pool: no default light, nothing breaks.
    Reset();
    // Takes records until the pool answers null, which leaves none for the default light.
    while (FreeDynamicLightRecord()) {
    }
    Lighting_CreateDefaultShadowLight();
    EXPECT_EQ(Lighting_DefaultShadowLight(), nullptr);
    // Nothing is expected of this call except that it returns: the placing has to cope with a null
    // default light.
    Lighting_PlaceShadowLights();
}

TEST_F(CharShadowLightsTest, ShadowCastersMoveToTheShadowPointWhileShadowMapsAreOn) {
    Lighting_CreateDefaultShadowLight();
    // Both records are taken after the default light was made, so three different lights are in
    // play.
    QoDynamicLight* casting = FreeDynamicLightRecord();
    QoDynamicLight* plain = FreeDynamicLightRecord();
    ASSERT_NE(plain, nullptr);
    casting->shadowKind = 1;
    plain->shadowKind = 3;
    QoMtxSetIdentity(&QoCameraMain.mtx);
    // Row 3 of the matrix is the translation. The camera stands at (4, 0, 0) and an identity
    // rotation looks along +z, so the shadow point is (4, 0, 2).
    QoCameraMain.mtx.m[3][0] = 4.0f;  // no players: two units ahead of the camera
    QoCameraCurrent = &QoCameraMain;
    // A view other than 0 shows that the focus slot follows the current view index and is not
    // simply the first one.
    QoViewCurrentIndex = 1;
    // Creation leaves this light off, so it is switched on by hand; otherwise the 0 expected after
    // the placing would prove nothing.
    Lighting_DefaultShadowLight()->enabled = 1;

    Lighting_PlaceShadowLights();
    EXPECT_EQ(casting->position.x, 0.0f) << "shadows off: left where it is";
    EXPECT_EQ(Lighting_DefaultShadowLight()->enabled, 0);

    // Up to here the settings were at their reset values, which is the case with shadows off. The
    // same scene is now placed again with only these two changed.
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    Lighting_PlaceShadowLights();
    EXPECT_EQ(casting->position.x, 4.0f);
    EXPECT_EQ(casting->position.z, 2.0f);
    EXPECT_EQ(casting->focus[1].z, 2.0f) << "the current view's slot";
    EXPECT_EQ(plain->position.z, 0.0f) << "mode 3 casts no shadow";
}

TEST_F(CharShadowLightsTest, TheNamedGlobalLightsSwitchWithTheCutsceneAndTheFollowFlag) {
    Lighting_CreateDefaultShadowLight();
    QoDynamicLight* global = FreeDynamicLightRecord();
    QoDynamicLight* cutscene = FreeDynamicLightRecord();
    ASSERT_NE(cutscene, nullptr);
    global->shadowKind = cutscene->shadowKind = 1;
    // Both lights have the same kind, so the name alone decides which of them is switched on.
    global->SetName("GlobalShadowLight");
    cutscene->SetName("GlobalShadowLightCUTSCENE");
    QoMtxSetIdentity(&QoCameraMain.mtx);  // at the origin looking along +z
    QoCameraCurrent = &QoCameraMain;
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    WorldInfo world;
    // The eye is at the origin and the ray runs along +z, so the point of the ray nearest this
    // anchor is (0, 0, 10). The anchor's own x of 3 must not reach the lights, which is why x is
    // expected to be 0.
    world.shadowAnchor = {3.0f, 1.0f, 10.0f};
    WorldInfo_Current = &world;
    struct Case {
        int32_t cutsceneRunning;
        uint8_t follows;
        int32_t globalOn, cutsceneOn;
        float z;  // where the lights are put
    } cases[] = {
        {0, 0, 1, 0, 2.0f},   // play: two ahead of the camera (no players)
        {1, 0, 0, 1, 2.0f},   // a cutscene
        {0, 1, 0, 1, 10.0f},  // following the view: on the ray nearest the anchor
    };
    for (const Case& k : cases) {
        Cutscene_Running = k.cutsceneRunning;
        world.shadowFollowsView = k.follows;
        Lighting_DefaultShadowLight()->enabled = 1;
        // Both lights start at the opposite of what the global one must become. In the first case
        // both start at 0, so the global light has to be switched on while the cutscene light
        // stays off.
        global->enabled = cutscene->enabled = 1 - k.globalOn;
        Lighting_PlaceShadowLights();
        EXPECT_EQ(global->enabled, k.globalOn) << k.cutsceneRunning << int(k.follows);
        EXPECT_EQ(cutscene->enabled, k.cutsceneOn) << k.cutsceneRunning << int(k.follows);
        EXPECT_EQ(Lighting_DefaultShadowLight()->enabled, 0);
        EXPECT_EQ(global->position.x, 0.0f);
        EXPECT_EQ(global->position.z, k.z);
    }
    // An anchor behind the camera gives the eye.
    world.shadowAnchor = {0.0f, 0.0f, -5.0f};
    // The follow flag is still set from the last case. The anchor lies at -5 along the ray, which
    // is held at 0, the eye itself.
    Lighting_PlaceShadowLights();
    EXPECT_EQ(global->position.z, 0.0f);
    // The world is a local of this test, so the global pointer to it must be cleared before the
    // test returns.
    Cutscene_Running = 0;
    WorldInfo_Current = nullptr;
}

TEST_F(CharShadowLightsTest, FineValuesAFrozenViewAndTheSecondPlayersView) {
    QoDynamicLight* light = FreeDynamicLightRecord();
    ASSERT_NE(light, nullptr);
    light->shadowKind = 2;
    // The starting values are read from the record, so the check for unchanged values does not
    // depend on what the pool's defaults are.
    const int32_t word = light->settingInt;
    const float bias = light->settings[5];
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraCurrent = &QoCameraMain;
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    WorldInfo world;
    WorldInfo_Current = &world;

    // Lighting-flag bit 1 gives the shadow lights their fine values.
    Lighting_PlaceShadowLights();
    EXPECT_EQ(light->settingInt, word);
    EXPECT_EQ(light->settings[5], bias);
    world.lightingFlags = 0x2;
    Lighting_PlaceShadowLights();
    EXPECT_EQ(light->settingInt, 3);
    EXPECT_EQ(light->settings[5], 0.005f);

    // Two players: the current view's own player.
    GameObject one{}, two{};
    // The two x values tell the rules apart: 6 is the second player alone, -4 the first alone, and
    // 1 would be the middle of both.
    one.pos = {-4.0f, 0.0f, 0.0f};
    two.pos = {6.0f, 0.0f, 1.0f};
    one.charFlags = two.charFlags = kCharFlagPlayerControlled;
    PlayerCharacters[0] = CurrentPlayerChar[0] = &one;
    PlayerCharacters[1] = CurrentPlayerChar[1] = &two;
    Player2_Active = 1;
    // Two views counted from base 0 make view 1 the second player's.
    GameCam.viewCount = 2;
    GameCam.viewBase = 0;
    QoViewCurrentIndex = 1;
    Lighting_PlaceShadowLights();
    EXPECT_EQ(light->position.x, 6.0f);
    EXPECT_EQ(light->focus[1].x, 6.0f);
    // The second player's slots stay filled; clearing this flag alone takes the character out of
    // the reckoning.
    Player2_Active = 0;
    Lighting_PlaceShadowLights();
    EXPECT_EQ(light->position.x, -4.0f) << "one player: the centre of the players";

    // A frozen view keeps the light; the view's slot takes its position.
    QoViews[0].lightingFrozen = 1;
    QoViewCurrentIndex = 0;
    // The player moves away from the light, so an unfrozen view would take the light to 20. Both
    // the light and the slot of view 0 must show -4 instead.
    one.pos.x = 20.0f;
    Lighting_PlaceShadowLights();
    EXPECT_EQ(light->position.x, -4.0f);
    EXPECT_EQ(light->focus[0].x, -4.0f);

    // The slots point at locals of this test, so they are emptied before it ends.
    PlayerCharacters[0] = PlayerCharacters[1] = CurrentPlayerChar[0] = CurrentPlayerChar[1] =
        nullptr;
    GameCamStateResetForTests();
    WorldInfo_Current = nullptr;
}

}  // namespace
