// The game camera's mode priority, the scripted cut with its skip masks, the
// blends between shots and corridors, the look-at placement, the menu sway
// and the wobble.
#include "game/flow/GameCamera.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qoseams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class GameCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameCameraResetForTests();
        QoSeamsResetForTests();
    }
    void TearDown() override { GameCameraResetForTests(); }
};

TEST_F(GameCameraTest, ModesByPriority) {
    struct Case {
        GameCamModeInputs in;
        int32_t mode;
    };
    GameCamModeInputs play{};
    play.cutMode = -1;
    play.frameCounter = 5;
    play.activePlayer = 1;
    play.corridors = 1;
    play.gameVariant = 2;
    auto with = [&](auto change) {
        GameCamModeInputs in = play;
        change(in);
        return in;
    };
    const Case cases[] = {
        {play, CAM_FOLLOW},
        {with([](auto& i) { i.corridors = 0; }), CAM_DEFAULT},
        {with([](auto& i) { i.activePlayer = 0; }), CAM_DEFAULT},
        {with([](auto& i) {
             i.coopActive = 1;
             i.menuPage = 19;
             i.hubDisplayShot = 1;
         }),
         CAM_COOP},
        {with([](auto& i) {
             i.menuPage = 20;
             i.hubDisplayShot = 1;
             i.cutMode = 2;
         }),
         CAM_HUBDISPLAY},
        {with([](auto& i) { i.menuPage = 19; }), CAM_FOLLOW},
        {with([](auto& i) {
             i.menuPage = 13;
             i.menuCamera = 1;
             i.cutMode = 2;
         }),
         CAM_MENUSWAY},
        {with([](auto& i) {
             i.menuPage = 18;
             i.extrasShop = 1;
         }),
         CAM_SHOP},
        {with([](auto& i) { i.menuPage = 18; }), CAM_FOLLOW},
        {with([](auto& i) {
             i.cutMode = 2;
             i.doorCamera = 1;
         }),
         CAM_CUT},
        {with([](auto& i) { i.doorCamera = 1; }), CAM_DOOR},
        {with([](auto& i) { i.arrivalShot = 1; }), CAM_FOLLOW},
        {with([](auto& i) {
             i.arrivalShot = 1;
             i.frameCounter = 0;
         }),
         CAM_DOOR},
        {with([](auto& i) {
             i.titlesLevel = 1;
             i.holdCamera = 1;
             i.fixedCamera = 1;
         }),
         CAM_FRONTENDHOLD},
        {with([](auto& i) {
             i.titlesLevel = 1;
             i.holdCamera = 1;
             i.fixedCamera = 1;
             i.gameVariant = 1;
         }),
         CAM_LEVELFIXED},
        {with([](auto& i) { i.titlesLevel = 1; }), CAM_FOLLOW},
    };
    int32_t n = 0;
    for (const Case& c : cases)
        EXPECT_EQ(GameCam_SelectMode(&c.in), c.mode) << "case " << n++;
}

TEST_F(GameCameraTest, CutWaitsForASkipButtonThenBlendsOut) {
    GameCamCut cut{};
    cut.active = 1;
    cut.start = 0.0f;
    cut.end = 0.1f;
    cut.blendOut = 0.8f;
    cut.waitForPlayers = 1;
    GameCam_SkipMasks[3] = 0x40;
    GameCamPad pads[2] = {{1, 1, 0.0f, 0}, {0, 0, 0.0f, 0}};  // player 2 absent
    GameCamera cam;
    float blendOut = -1.0f;
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(GameCam_CutStep(&cut, &cam, pads, 2, 0.05f, &blendOut), CAM_CUT) << i;
    EXPECT_EQ(cut.elapsed, cut.end) << "pinned to its end";
    pads[0].pressed = 0x01;  // not in any mask
    EXPECT_EQ(GameCam_CutStep(&cut, &cam, pads, 2, 0.05f, &blendOut), CAM_CUT);
    pads[0].pressed = 0x41;
    EXPECT_EQ(GameCam_CutStep(&cut, &cam, pads, 2, 0.05f, &blendOut), -1);
    EXPECT_EQ(blendOut, 0.8f);
    EXPECT_EQ(cut.active, 0);
    EXPECT_EQ(QoSeamCalls("GameCam_Reset"), 0);

    // Without a blend-out the camera is reset at once; a pad without a
    // controller lets a waiting cut go as well.
    cut = GameCamCut{};
    cut.active = 1;
    cut.end = 0.0f;
    cut.waitForPlayers = 1;
    pads[0] = {1, 0, 0.0f, 0};
    EXPECT_EQ(GameCam_CutStep(&cut, &cam, pads, 1, 0.05f, &blendOut), -1);
    EXPECT_EQ(QoSeamCalls("GameCam_Reset"), 1);
}

TEST_F(GameCameraTest, CutBeforeItsStartIsNotShownAndAHardCutCancelsTheBlend) {
    GameCamCut cut{};
    cut.active = 1;
    cut.start = 0.1f;
    cut.end = 1.0f;
    GameCamera cam;
    cam.blendDuration = 2.0f;
    cam.previousMode = CAM_FOLLOW;
    EXPECT_EQ(GameCam_CutStep(&cut, &cam, nullptr, 0, 0.05f, nullptr), -1);
    EXPECT_EQ(GameCam_CutStep(&cut, &cam, nullptr, 0, 0.06f, nullptr), CAM_CUT);
    EXPECT_EQ(cam.blendDuration, 0.0f);
    EXPECT_EQ(cam.previousMode, CAM_NONE);
    EXPECT_EQ(cut.firstFrame, 1.0f);
}

TEST_F(GameCameraTest, CorridorChangesBlendAndTheDelayHoldsTheBlend) {
    const QoVec eye{0, 2, -5}, target{0, 0, 0};
    float f = -1.0f, f2 = -1.0f;
    GameCamera cam;
    cam.mode = cam.previousMode = CAM_FOLLOW;
    cam.corridor = 3;
    GameCam_StepBlend(&cam, 2, 0, &eye, &target, 0.75f, CAM_FOLLOW, 0.1f, &f, &f2);
    EXPECT_FLOAT_EQ(cam.blendDuration, 0.75f) << "both corridors set: the corridor's time";
    EXPECT_NEAR(f, 0.1f / 0.75f, 1e-6f);
    EXPECT_NEAR(f2, 0.2f / 0.75f, 1e-6f);

    cam = GameCamera{};
    cam.mode = CAM_FOLLOW;
    cam.corridor = -1;
    GameCam_StepBlend(&cam, 2, 0, &eye, &target, 0.75f, CAM_FOLLOW, 0.0f, &f, &f2);
    EXPECT_EQ(cam.blendDuration, kGameCamBlendCorridor) << "leaving a corridor";

    cam = GameCamera{};
    cam.mode = CAM_FOLLOW;
    cam.corridor = 4;
    GameCam_StepBlend(&cam, 2, 0, &eye, &target, 0.0f, CAM_FOLLOW, 0.1f, &f, &f2);
    EXPECT_EQ(cam.blendDuration, 0.0f) << "a blend time of 0 starts none";
    EXPECT_EQ(f, 0.0f);

    cam = GameCamera{};
    GameCam_StartBlend(&cam, 1.0f, 0.25f, 0);
    for (int32_t i = 0; i < 2; ++i) {
        GameCam_StepBlend(&cam, -1, 0, &eye, &target, 0.5f, CAM_NONE, 0.1f, &f, &f2);
        EXPECT_EQ(cam.blendElapsed, 0.0f) << "the delay runs first";
    }
    GameCam_StepBlend(&cam, -1, 0, &eye, &target, 0.5f, CAM_NONE, 0.1f, &f, &f2);  // delay used up
    GameCam_StepBlend(&cam, -1, 0, &eye, &target, 0.5f, CAM_NONE, 0.5f, &f, &f2);
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_FLOAT_EQ(cam.blendedEye.y, 1.0f) << "half way from the start eye to the end eye";
}

TEST_F(GameCameraTest, LookAtFacesTheTarget) {
    GameCamera cam;
    const QoVec eye{1, 5, 1}, target{4, 1, 5};
    GameCam_SetLookAt(&cam, &eye, &target);
    const float dx = 3, dy = -4, dz = 4;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(cam.renderMatrix.m[2][0], dx / len, 1e-3f);
    EXPECT_NEAR(cam.renderMatrix.m[2][1], dy / len, 1e-3f);
    EXPECT_NEAR(cam.renderMatrix.m[2][2], dz / len, 1e-3f);
    EXPECT_EQ(cam.renderMatrix.m[3][1], 5.0f);
    EXPECT_EQ(cam.roll, 0);
    EXPECT_EQ(cam.rawEye.x, 1.0f);
}

TEST_F(GameCameraTest, SwayWobbleAndEyeRaise) {
    QoVec eye{1, 2, 3};
    GameCam_MenuSway(&eye, 0.0f);
    EXPECT_FLOAT_EQ(eye.x, 1.0f);
    GameCam_MenuSway(&eye, 9.321f / 4.0f);
    EXPECT_NEAR(eye.x, 1.05f, 1e-5f);

    QoVec low{0, -3, 0};
    GameCam_RaiseEye(&low);  // no physics world: nothing is hit
    EXPECT_EQ(low.y, -3.0f);

    GameCamera cam;
    const QoVec e{0, 0, 0}, t{0, 0, 1};
    GameCam_SetLookAt(&cam, &e, &t);
    const QoMtx before = cam.renderMatrix;
    cam.wobbleDuration = 1.0f;
    cam.wobbleTime = 0.0f;
    GameCam_ApplyWobble(&cam);
    EXPECT_EQ(cam.renderMatrix.m[0][0], before.m[0][0]) << "no time left: no wobble";
    cam.wobbleTime = 0.9f;
    cam.wobbleAxis = 2;
    GameCam_ApplyWobble(&cam);
    EXPECT_NE(cam.renderMatrix.m[0][1], before.m[0][1]) << "rolled about z";
}

}  // namespace

namespace {

TEST_F(GameCameraTest, MainUpdateShowsTheLevelShotAndBlendsIntoACut) {
    WorldInfo world{};
    world.cameraEye = {0, 3, -6};
    world.cameraTarget = {0, 1, 0};
    WorldInfo* savedWorld = WorldInfo_Current;
    WorldInfo_Current = &world;
    const QoCamera savedMain = QoCameraMain;
    GameFrameTime = 1.0f / 30.0f;

    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_DEFAULT);
    EXPECT_EQ(GameCam_Main.blendDuration, 0.0f) << "the first frame never blends";
    EXPECT_EQ(GameCam_Main.eye.y, 3.0f) << "a new mode snaps";
    EXPECT_EQ(QoCameraMain.mtx.m[3][2], -6.0f) << "the renderer's camera";
    EXPECT_NEAR(GameCam_Main.renderMatrix.m[2][1], -2.0f / std::sqrt(40.0f), 1e-3f);

    world.cameraCorridors = 1;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_FOLLOW);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, kGameCamBlendDefault);

    GameCam_CutRequest = GameCamCut{};
    GameCam_CutRequest.active = 1;
    GameCam_CutRequest.end = 2.0f;
    GameCam_CutRequest.blendIn = 0.25f;
    GameCam_CutRequest.eye = {5, 5, 5};
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_CUT);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, 0.25f);
    EXPECT_EQ(GameCam_BlendState, 1);

    GameCam_Skip = 1;
    const QoVec eye = GameCam_Main.eye;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Skip, 0);
    EXPECT_EQ(GameCam_Main.eye.x, eye.x) << "a skipped update does nothing else";

    WorldInfo_Current = savedWorld;
    QoCameraMain = savedMain;
}

}  // namespace
