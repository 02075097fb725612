// The default shadow light and the placing of the shadow lights.
#include "game/characters/CharShadowLights.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

namespace {

struct CharShadowLightsTest : ::testing::Test {
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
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
    while (FreeDynamicLightRecord()) {
    }
    Lighting_CreateDefaultShadowLight();
    EXPECT_EQ(Lighting_DefaultShadowLight(), nullptr);
    Lighting_PlaceShadowLights();
}

TEST_F(CharShadowLightsTest, ShadowCastersMoveToTheShadowPointWhileShadowMapsAreOn) {
    Lighting_CreateDefaultShadowLight();
    QoDynamicLight* casting = FreeDynamicLightRecord();
    QoDynamicLight* plain = FreeDynamicLightRecord();
    ASSERT_NE(plain, nullptr);
    casting->shadowKind = 1;
    plain->shadowKind = 3;
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.mtx.m[3][0] = 4.0f;  // no players: two units ahead of the camera
    QoCameraCurrent = &QoCameraMain;
    QoViewCurrentIndex = 1;
    Lighting_DefaultShadowLight()->enabled = 1;

    Lighting_PlaceShadowLights();
    EXPECT_EQ(casting->position.x, 0.0f) << "shadows off: left where it is";
    EXPECT_EQ(Lighting_DefaultShadowLight()->enabled, 0);

    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    Lighting_PlaceShadowLights();
    EXPECT_EQ(casting->position.x, 4.0f);
    EXPECT_EQ(casting->position.z, 2.0f);
    EXPECT_EQ(casting->focus[1].z, 2.0f) << "the current view's slot";
    EXPECT_EQ(plain->position.z, 0.0f) << "mode 3 casts no shadow";
}

}  // namespace
