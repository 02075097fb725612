// The hooks the game installs at start-up reach the game from the layers
// below, and the reset takes them out again.
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qofile/qogametext.h"
#include "game/bosses/Vortex.h"
#include "game/flow/CharFrameCamSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/CollisionCallBack.h"
#include "game/maths/gamemtx.h"
#include "physics/collision/pholmsettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string GameHooksExpand(const char* text) {
    char out[64];
    QoTextExpandButtons(text, out, sizeof out);
    return out;
}

TEST(GameHooks, TheTextsTakeTheirButtonGlyphsFromTheGameOnceInstalled) {
    GameFlowResetForTests();
    EXPECT_EQ(GameHooksExpand("Press [JUMP]"), "Press [JUMP]");
    EXPECT_EQ(MirrorHeightHook, nullptr);
    GameInstallHooks();
    EXPECT_EQ(GameHooksExpand("Press [JUMP]"), "Press \xEE\x80\x80");
    EXPECT_NE(MirrorHeightHook, nullptr);
    GameFlowResetForTests();
    EXPECT_EQ(GameHooksExpand("Press [JUMP]"), "Press [JUMP]");
}

// Until the game installs its cull, every sphere counts as seen; after, the
// main camera's view decides.
TEST(GameHooks, SpheresAreCulledByTheMainCameraOnceInstalled) {
    GameFlowResetForTests();
    const int32_t savedWidth = QoScreenWidth, savedHeight = QoScreenHeight;
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    QoCameraResetForTests();  // at the origin, looking along +z
    QoCameraUpdateMatrices(&QoCameraMain);
    QoCameraUpdatePlanes(&QoCameraMain);
    const QoVec ahead{0, 0, 10}, behind{0, 0, -10};
    EXPECT_EQ(GameCam_IsSphereOnScreen(&GameCam_Main, &behind, 0.5f, nullptr), 0);
    GameInstallHooks();
    EXPECT_EQ(GameCam_IsSphereOnScreen(&GameCam_Main, &ahead, 0.5f, nullptr), 0);
    EXPECT_NE(GameCam_IsSphereOnScreen(&GameCam_Main, &behind, 0.5f, nullptr), 0);
    GameFlowResetForTests();
    EXPECT_EQ(GameCam_IsSphereOnScreen(&GameCam_Main, &behind, 0.5f, nullptr), 0);
    QoCameraResetForTests();
    QoScreenWidth = savedWidth;
    QoScreenHeight = savedHeight;
}

// The physics' contact callbacks are the game's from its start-up on (the
// level loads, which may run on the background runner, leave them alone).
TEST(GameHooks, ThePhysicsContactsReachTheGameFromTheStartUpOn) {
    GameFlowResetForTests();
    EXPECT_NE(g_pholmSettings.callBacks, &Game_CollisionCallBack);
    GameInstallHooks();
    EXPECT_EQ(g_pholmSettings.callBacks, &Game_CollisionCallBack);
    GameFlowResetForTests();
    EXPECT_NE(g_pholmSettings.callBacks, &Game_CollisionCallBack);
}

// A boss's whirlwind reaches the level's items and destructible objects
// through the hooks the game installs.
TEST(GameHooks, TheWhirlwindReachesTheLevelsLooseThingsOnceInstalled) {
    GameFlowResetForTests();
    EXPECT_EQ(Vortex_ObjectHooks.forEach, nullptr);
    GameInstallHooks();
    EXPECT_NE(Vortex_ObjectHooks.forEach, nullptr);
    EXPECT_NE(Vortex_ObjectHooks.isLive, nullptr);
    EXPECT_NE(Vortex_ObjectHooks.setMatrix, nullptr);
    EXPECT_NE(Vortex_ObjectHooks.letGo, nullptr);
    GameFlowResetForTests();
    EXPECT_EQ(Vortex_ObjectHooks.isLive, nullptr);
}

}  // namespace
