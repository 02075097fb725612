// The game camera's mode priority, the scripted cut with its skip masks, the
// blends between shots and corridors, the look-at placement, the menu sway
// and the wobble.
#include "game/flow/GameCamera.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qoseams.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamState.h"
#include "game/flow/gameflow.h"
#include "game/levels/GameCamExtras.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the game camera from its small helpers up to the whole per-frame update. The helper tests
// pass hand-built cameras, cuts and follow points straight to one function and compare the numbers
// it writes back. The update tests point globals such as WorldInfo_Current and PlayerCharacters at
// local objects, set GameFrameTime, and read the result from GameCam_Main and QoCameraMain. The
// fixture resets the camera around each test, while the tests that redirect those pointers save
// and restore them by themselves.
class GameCameraTest : public ::testing::Test {
protected:
    // The main camera and the cut request are globals, so a test that ends in the middle of a cut
    // or blend would otherwise shape the next one. The update tests count on this fresh start for
    // their first frame.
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
    // The baseline gives CAM_FOLLOW: a player is active, corridors exist, no cut is shown (-1) and
    // the frame counter is past 0. Each case departs from it only in the fields it sets, so a
    // wrong result points at those fields.
    GameCamModeInputs play{};
    play.cutMode = -1;
    play.frameCounter = 5;
    play.activePlayer = 1;
    play.corridors = 1;
    play.gameVariant = 2;
    // Works on a copy of the baseline, so one case's change cannot leak into the next.
    auto with = [&](auto change) {
        GameCamModeInputs in = play;
        change(in);
        return in;
    };
    // Several cases set competing requests to pin the order: co-op wins over the hub display, the
    // hub display and the menu sway win over a cut, and a cut wins over the door. Others show a
    // request that needs a partner: page 18 needs extrasShop, and arrivalShot counts only while
    // frameCounter is 0. With the same hold and fixed flags, gameVariant alone decides between
    // CAM_FRONTENDHOLD and CAM_LEVELFIXED.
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
    // The cut has run its length after two steps of 0.05, but this flag keeps it on screen until a
    // present player presses a skip button.
    cut.waitForPlayers = 1;
    // Filling a single slot shows that a match with one mask is enough. 0x01 & 0x40 is 0, so that
    // press is ignored; 0x41 & 0x40 is 0x40, so the extra bit does no harm.
    GameCam_SkipMasks[3] = 0x40;
    GameCamPad pads[2] = {{1, 1, 0.0f, 0}, {0, 0, 0.0f, 0}};  // player 2 absent
    GameCamera cam;
    cam.judderAmplitude = 0.5f;
    // Starts at a value the cut does not use, so the 0.8 read later must have been written by the
    // step that ended the cut.
    float blendOut = -1.0f;
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(GameCam_CutStep(&cut, &cam, pads, 2, 0.05f, &blendOut), CAM_CUT) << i;
    // Ten steps of 0.05 would add up to 0.5. Elapsed time stops at 0.1 instead, however long the
    // players wait.
    EXPECT_EQ(cut.elapsed, cut.end) << "pinned to its end";
    pads[0].pressed = 0x01;  // not in any mask
    EXPECT_EQ(GameCam_CutStep(&cut, &cam, pads, 2, 0.05f, &blendOut), CAM_CUT);
    pads[0].pressed = 0x41;
    EXPECT_EQ(GameCam_CutStep(&cut, &cam, pads, 2, 0.05f, &blendOut), -1);
    EXPECT_EQ(blendOut, 0.8f);
    EXPECT_EQ(cut.active, 0);
    // With a blend-out the caller still has to blend away from this camera, so ending the cut
    // leaves its state alone.
    EXPECT_EQ(cam.judderAmplitude, 0.5f) << "not reset";

    // Without a blend-out the camera is reset at once; a pad without a
    // controller lets a waiting cut go as well.
    cut = GameCamCut{};
    cut.active = 1;
    cut.end = 0.0f;
    cut.waitForPlayers = 1;
    pads[0] = {1, 0, 0.0f, 0};
    EXPECT_EQ(GameCam_CutStep(&cut, &cam, pads, 1, 0.05f, &blendOut), -1);
    EXPECT_EQ(cam.judderAmplitude, 0.0f) << "reset";
}

TEST_F(GameCameraTest, CutBeforeItsStartIsNotShownAndAHardCutCancelsTheBlend) {
    GameCamCut cut{};
    cut.active = 1;
    cut.start = 0.1f;
    cut.end = 1.0f;
    GameCamera cam;
    cam.blendDuration = 2.0f;
    cam.previousMode = CAM_FOLLOW;
    // Time is added before the start is tested: 0.05 is still short of 0.1, and the next step
    // reaches 0.11 and shows the cut. With a pad count of 0 the pad array may be null, and so may
    // the blend-out pointer here.
    EXPECT_EQ(GameCam_CutStep(&cut, &cam, nullptr, 0, 0.05f, nullptr), -1);
    EXPECT_EQ(GameCam_CutStep(&cut, &cam, nullptr, 0, 0.06f, nullptr), CAM_CUT);
    // The cut has no blendIn, so the 2 second blend already set up must be dropped, along with the
    // mode it came from. Otherwise the old shot would go on mixing into the cut.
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
    // The corridor goes between 3 and 2 while the mode stays the same, so the corridor alone
    // starts this blend. The first fraction is 0.1 / 0.75, about 0.133; the second is one step
    // further on, 0.2 / 0.75, about 0.267.
    GameCam_StepBlend(&cam, 2, 0, &eye, &target, 0.75f, CAM_FOLLOW, 0.1f, &f, &f2);
    EXPECT_FLOAT_EQ(cam.blendDuration, 0.75f) << "both corridors set: the corridor's time";
    EXPECT_NEAR(f, 0.1f / 0.75f, 1e-6f);
    EXPECT_NEAR(f2, 0.2f / 0.75f, 1e-6f);

    cam = GameCamera{};
    cam.mode = CAM_FOLLOW;
    cam.corridor = -1;
    // With -1 on one side the passed 0.75 is ignored and the fixed corridor time is used.
    GameCam_StepBlend(&cam, 2, 0, &eye, &target, 0.75f, CAM_FOLLOW, 0.0f, &f, &f2);
    EXPECT_EQ(cam.blendDuration, kGameCamBlendCorridor) << "leaving a corridor";

    cam = GameCamera{};
    cam.mode = CAM_FOLLOW;
    cam.corridor = 4;
    GameCam_StepBlend(&cam, 2, 0, &eye, &target, 0.0f, CAM_FOLLOW, 0.1f, &f, &f2);
    EXPECT_EQ(cam.blendDuration, 0.0f) << "a blend time of 0 starts none";
    EXPECT_EQ(f, 0.0f);

    cam = GameCamera{};
    cam.mode = CAM_FOLLOW;
    // Takes the camera's present view as the start of a 1 second blend that first waits 0.25
    // seconds.
    GameCam_BlendFromCurrent(&cam, 1.0f, 0.25f, 0);
    for (int32_t i = 0; i < 2; ++i) {
        GameCam_StepBlend(&cam, -1, 0, &eye, &target, 0.5f, CAM_NONE, 0.1f, &f, &f2);
        EXPECT_EQ(cam.blendElapsed, 0.0f) << "the delay runs first";
    }
    // Two steps of 0.1 leave 0.05 of the delay. This step uses that up, and the 0.05 left over is
    // not credited to the blend; if it were, the next fraction would be 0.55 and not 0.5.
    GameCam_StepBlend(&cam, -1, 0, &eye, &target, 0.5f, CAM_NONE, 0.1f, &f, &f2);  // delay used up
    GameCam_StepBlend(&cam, -1, 0, &eye, &target, 0.5f, CAM_NONE, 0.5f, &f, &f2);
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_FLOAT_EQ(cam.blendedEye.y, 1.0f) << "half way from the start eye to the end eye";
}

TEST_F(GameCameraTest, LookAtFacesTheTarget) {
    GameCamera cam;
    const QoVec eye{1, 5, 1}, target{4, 1, 5};
    GameCam_SetLookAt(&cam, &eye, &target);
    // The offset from eye to target has length sqrt(41), about 6.403, so the expected direction is
    // about (0.469, -0.625, 0.625). Row 2 of the matrix holds this forward direction and row 3 the
    // eye position.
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
    // The sway is added to x in place. It is zero at time 0 and 0.05 at a quarter of 9.321, where
    // a sine of that period peaks. The first call added nothing, so x still starts from 1 here.
    GameCam_MenuSway(&eye, 9.321f / 4.0f);
    EXPECT_NEAR(eye.x, 1.05f, 1e-5f);

    QoVec low{0, -3, 0};
    GameCam_RaiseEye(&low);  // no physics world: nothing is hit
    EXPECT_EQ(low.y, -3.0f);

    GameCamera cam;
    const QoVec e{0, 0, 0}, t{0, 0, 1};
    GameCam_SetLookAt(&cam, &e, &t);
    const QoMtx before = cam.renderMatrix;
    // wobbleTime counts what is left of wobbleDuration, so a duration alone does nothing.
    cam.wobbleDuration = 1.0f;
    cam.wobbleTime = 0.0f;
    GameCam_ApplyWobble(&cam);
    EXPECT_EQ(cam.renderMatrix.m[0][0], before.m[0][0]) << "no time left: no wobble";
    cam.wobbleTime = 0.9f;
    cam.wobbleAxis = 2;
    GameCam_ApplyWobble(&cam);
    // Looking along +z with no roll, the matrix's first row has no y part. A roll about z gives it
    // one, which makes this element a clear sign of the wobble.
    EXPECT_NE(cam.renderMatrix.m[0][1], before.m[0][1]) << "rolled about z";
}

}  // namespace

namespace {

// A judder that game code starts reaches the picture: the camera's pipeline
// nods the view up and down for a few frames and lets it die away; the tilt
// counts down; the look-ahead point is placed from the final matrices.
TEST_F(GameCameraTest, AJudderNodsTheViewAndDiesAwayAndTheTiltCountsDown) {
    WorldInfo world{};
    world.cameraEye = {0, 3, -6};
    world.cameraTarget = {0, 1, 0};
    // The world is a local object, so the global pointer must be put back before the test returns.
    // The checks are EXPECT and not ASSERT, so a failed one still reaches the restoring lines at
    // the end.
    WorldInfo* savedWorld = WorldInfo_Current;
    WorldInfo_Current = &world;
    const QoCamera savedMain = QoCameraMain;
    GameFrameTime = 1.0f / 30.0f;
    GameCam_UpdateMain(0);
    // The settled view without judder, kept to compare the nod against.
    const QoMtx still = GameCam_Main.renderMatrix;

    // A null camera stands for the main one, as the shakePitch checks below show. The amplitude is
    // negative, so the first nod has its sign and the following frame swings the other way with
    // less strength.
    GameCam_Judder(nullptr, -0.2f, 2, nullptr);
    GameCam_UpdateMain(0);
    EXPECT_FLOAT_EQ(GameCam_Main.shakePitch, -0.2f * kGameCamJudderAngle);
    EXPECT_NE(GameCam_Main.renderMatrix.m[2][1], still.m[2][1]) << "the view nods";
    GameCam_UpdateMain(0);
    EXPECT_GT(GameCam_Main.shakePitch, 0.0f) << "and back";
    EXPECT_LT(GameCam_Main.shakePitch, 0.2f * kGameCamJudderAngle) << "weaker";
    // The limit of 12 keeps the test from hanging if the judder never ended. With the two updates
    // above, that allows 14 frames of 1/30 second, about 0.47 seconds.
    for (int32_t i = 0; i < 12 && GameCam_Main.judderAmplitude > 0.0f; ++i)
        GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.judderAmplitude, 0.0f) << "gone within kGameCamJudderTime";
    // Cleared by hand so that a judder still writing to it would show up after the next update.
    GameCam_Main.shakePitch = 0.0f;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.shakePitch, 0.0f);

    // One frame takes about 0.033, leaving about 0.017; the second brings it to zero or below. The
    // last check accepts either, so it does not depend on whether the timer is clamped.
    GameCam_Main.tiltTime = 0.05f;
    GameCam_UpdateMain(0);
    EXPECT_FLOAT_EQ(GameCam_Main.tiltTime, 0.05f - GameFrameTime);
    GameCam_UpdateMain(0);
    EXPECT_LE(GameCam_Main.tiltTime, 0.0f);
    // The look-ahead point lies along the view, as far as the target.
    const QoVec& look = GameCam_Main.lookPoint;
    // Measured from the eye at (0, 3, -6). The target lies 2 below and 6 ahead, so the expected
    // distance is sqrt(40), about 6.32.
    const float along =
        std::sqrt((look.x) * (look.x) + (look.y - 3) * (look.y - 3) + (look.z + 6) * (look.z + 6));
    EXPECT_NEAR(along, std::sqrt(4.0f + 36.0f), 1e-3f);

    WorldInfo_Current = savedWorld;
    QoCameraMain = savedMain;
}

TEST_F(GameCameraTest, MainUpdateShowsTheLevelShotAndBlendsIntoACut) {
    WorldInfo world{};
    world.cameraEye = {0, 3, -6};
    world.cameraTarget = {0, 1, 0};
    WorldInfo* savedWorld = WorldInfo_Current;
    WorldInfo_Current = &world;
    const QoCamera savedMain = QoCameraMain;
    GameFrameTime = 1.0f / 30.0f;
    GameObject player{};
    player.charFlags = kCharFlagPlayerControlled;
    PadInput pad{};
    player.control = &pad;  // a controller is attached
    GameObject* savedPlayer = PlayerCharacters[0];
    PlayerCharacters[0] = &player;

    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_DEFAULT);
    EXPECT_EQ(GameCam_Main.blendDuration, 0.0f) << "the first frame never blends";
    EXPECT_EQ(GameCam_Main.eye.y, 3.0f) << "a new mode snaps";
    EXPECT_EQ(QoCameraMain.mtx.m[3][2], -6.0f) << "the renderer's camera";
    EXPECT_NEAR(GameCam_Main.renderMatrix.m[2][1], -2.0f / std::sqrt(40.0f), 1e-3f);

    // Corridors turn the wanted mode from CAM_DEFAULT into CAM_FOLLOW. Unlike the first frame,
    // this one has an earlier shot to leave, so the default blend starts.
    world.cameraCorridors = 1;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_FOLLOW);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, kGameCamBlendDefault);

    GameCam_CutRequest = GameCamCut{};
    GameCam_CutRequest.active = 1;
    GameCam_CutRequest.end = 2.0f;
    // A cut with a blend-in sets its own blend time, here replacing the default one still running
    // from the change to CAM_FOLLOW.
    GameCam_CutRequest.blendIn = 0.25f;
    GameCam_CutRequest.eye = {5, 5, 5};
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_CUT);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, 0.25f);
    EXPECT_EQ(GameCam_BlendState, 1);

    // The flag holds back a single update, which clears it on the way out.
    GameCam_Skip = 1;
    const QoVec eye = GameCam_Main.eye;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Skip, 0);
    EXPECT_EQ(GameCam_Main.eye.x, eye.x) << "a skipped update does nothing else";

    PlayerCharacters[0] = savedPlayer;
    WorldInfo_Current = savedWorld;
    QoCameraMain = savedMain;
}

}  // namespace

namespace {

// The follow camera's pull-back, banking and pull-in, and the split-view and
// transition cameras.
TEST_F(GameCameraTest, PullBackFollowsTheLeadCharactersFacing) {
    struct Case {
        uint8_t lead0, lead1;
        int32_t yaw0, yaw1;
        int32_t count;
        bool noShift;
        bool moves;
    };
    // Yaw is a 16-bit angle with 0x10000 for a full turn. The view runs along +z, so 0x8000 faces
    // the camera. Two leads are averaged the short way round: 0x7000 and 0x9000 give 0x8000, but
    // 0x3000 and 0xD000 (which is -0x3000) give 0, although their plain mean would also be 0x8000.
    const Case cases[] = {
        {1, 0, 0x8000, 0, 1, false, true},        // facing the camera: full pull-back
        {1, 0, 0x4000, 0, 1, false, false},       // a quarter turn: none
        {0, 0, 0x8000, 0, 1, false, false},       // no lead character
        {1, 0, 0x8000, 0, 1, true, false},        // the corridor forbids the shift
        {0, 1, 0, 0x8000, 2, false, true},        // the second one leads
        {1, 1, 0x7000, 0x9000, 2, false, true},   // halfway between two leads
        {1, 1, 0x3000, 0xD000, 2, false, false},  // halfway is straight ahead
    };
    for (const Case& k : cases) {
        // The pull-back builds up in the camera over many frames, so each case needs a new one.
        GameCamera c{};
        GameCamFollowPoint points[2] = {};
        points[0].lead = k.lead0;
        points[0].facingYaw = k.yaw0;
        points[1].lead = k.lead1;
        points[1].facingYaw = k.yaw1;
        GameFrameTime = 0.1f;
        QoVec eye{}, target{};
        for (int32_t i = 0; i < 30; ++i) {
            // The shift is applied to these points in place. They are set again each frame, as a
            // fresh camera query would, or the offsets of all 30 frames would pile up.
            eye = {0, 2, -6};
            target = {0, 1, 0};
            GameCam_PullBack(&c, points, k.count, 2.0f, k.noShift, 0.1f, &eye, &target);
        }
        if (k.moves) {
            EXPECT_FLOAT_EQ(c.pullBack, 1.0f);
            EXPECT_LT(eye.z, -6.5f) << k.yaw0;
            EXPECT_NEAR(target.z - eye.z, 6.0f, 1e-4f) << "both move back together";
            EXPECT_FLOAT_EQ(eye.y, 2.0f) << "along the horizontal only";
        } else {
            EXPECT_EQ(c.pullBack, 0.0f) << k.yaw0;
            EXPECT_EQ(eye.z, -6.0f);
        }
    }
}

TEST_F(GameCameraTest, BankingAndSingleViewPullIn) {
    GameCamera c{};  // yaw 0: forward is +z
    GameCamFollowPoint points[2] = {};
    points[0].motion = {3, 0, 2};
    points[0].turnAngle = 100;
    // Only motion along the view counts: 2 forward x 0.5 rate x 100 turn is 100, and the roll
    // leans the opposite way, -100. The sideways 3 has no part in it.
    EXPECT_EQ(GameCam_BankRoll(&c, points, 1, 0.5f), -100);
    points[1].motion = {0, 0, 2};
    points[1].turnAngle = -100;
    EXPECT_EQ(GameCam_BankRoll(&c, points, 2, 0.5f), 0) << "opposite turns cancel";
    points[1].turnAngle = 100;
    // The two contributions of -100 add up to -200 and are halved, so a second character does not
    // double the bank.
    EXPECT_EQ(GameCam_BankRoll(&c, points, 2, 0.5f), -100) << "divided by the count";
    EXPECT_EQ(GameCam_BankRoll(&c, points, 2, 0.0f), 0);

    WorldInfo world{};
    world.cameraEye = {0, 0, -9};
    world.cameraTarget = {0, 0, 0};
    WorldInfo* savedWorld = WorldInfo_Current;
    WorldInfo_Current = &world;
    QoVec eye{}, target{};
    // rollLag starts at -1 to show whether the follow step writes it; without a bank rate it must
    // stay as it is.
    float blend = 0.0f, shake = 0.0f, rollLag = -1.0f;
    int32_t roll = 0;
    // The override lasts for one follow step, which sets it back to -1. The target is at the
    // origin, so the pull-in simply scales the eye: -9 x 0.666 is -5.994. The second call below
    // sees -9 again.
    GameCam_SingleViewOverride = 1;
    GameCam_Follow(&c, points, 1, false, nullptr, 0.1f, &eye, &target, &blend, &shake, &rollLag,
                   &roll);
    EXPECT_FLOAT_EQ(blend, kGameCamBlendDefault * 1.5f) << "the query's blend time x 1.5";
    EXPECT_NEAR(eye.z, -9.0f * 0.666f, 1e-4f) << "pulled in toward the target";
    EXPECT_EQ(GameCam_SingleViewOverride, -1);
    EXPECT_EQ(rollLag, -1.0f) << "no banking without a rate";
    world.cameraBankRate = 0.5f;
    GameCam_Follow(&c, points, 1, false, nullptr, 0.1f, &eye, &target, &blend, &shake, &rollLag,
                   &roll);
    EXPECT_EQ(roll, -100);
    EXPECT_EQ(rollLag, 1.0f);
    EXPECT_EQ(eye.z, -9.0f);
    EXPECT_EQ(GameCam_MinShakeForPlayer(nullptr), -1.0f);
    WorldInfo_Current = savedWorld;
}

TEST_F(GameCameraTest, TransitionCameraBlendsMainAndSplitViews) {
    WorldInfo* savedWorld = WorldInfo_Current;
    WorldInfo world{};
    world.cameraCorridors = 1;
    WorldInfo_Current = &world;
    GameObject player{};
    player.charFlags = kCharFlagPlayerControlled;
    GameObject* savedPlayer = PlayerCharacters[0];
    PlayerCharacters[0] = &player;
    GameFrameTime = 1.0f / 30.0f;
    const float savedBlend = GameCam.splitBlend;

    GameCamera main{}, split{}, trans{};
    // The main camera's position is read from its view matrix and not from its eye field, which
    // stays at its default here. Halfway between z -10 and the split view's -10 is -10; a main eye
    // at z 0 would have given -5.
    main.viewMatrix.m[3][2] = -10.0f;
    main.lookPoint = {0, 0, 0};
    split.eye = {10, 0, -10};
    split.lookPoint = {10, 0, 0};
    GameCam.splitBlend = 0.5f;
    GameCam_UpdateViewTransition(&trans, &player, 0, &main, &split);
    EXPECT_EQ(trans.mode, CAM_FOLLOW);
    EXPECT_FLOAT_EQ(trans.eye.x, 5.0f) << "halfway by the split fraction";
    EXPECT_FLOAT_EQ(trans.eye.z, -10.0f);
    EXPECT_FLOAT_EQ(trans.lookPoint.x, 5.0f);
    // From (5, 0, -10) to (5, 0, 0) the view runs straight along +z, which is yaw 0.
    EXPECT_EQ(trans.yaw, 0);
    trans.blendDuration = 1.0f;
    GameCam_UpdateViewTransition(&trans, &player, 0, &main, &split);
    EXPECT_EQ(trans.blendDuration, 0.0f) << "a transition camera blends only through a cut";

    // A cut named this camera and has ended: once settled it lets go.
    GameCam_CutRequest = GameCamCut{};
    // The request is inactive but still names this camera. The pointer refers to a local object,
    // and the update must drop it once there is nothing left to blend.
    GameCam_CutRequest.camera = &trans;
    GameCam_UpdateViewTransition(&trans, &player, 0, &main, &split);
    EXPECT_EQ(GameCam_CutRequest.camera, nullptr) << "settled on its wanted points";

    GameCamera none{};
    GameCam_UpdateViewTransition(&none, nullptr, 0, &main, &split);
    EXPECT_EQ(none.mode, CAM_NONE) << "no character, no camera";

    GameCamera sv{};
    // Set by hand to show that the split-view update clears both the shake and the wobble,
    // whatever was left in the camera.
    sv.shakePitch = 40.0f;
    sv.wobbleTime = 1.0f;
    GameCam_UpdateSplitView(&sv, &player, 0);
    EXPECT_EQ(sv.mode, CAM_FOLLOW);
    EXPECT_EQ(sv.eye.z, world.cameraEye.z);
    EXPECT_EQ(sv.shakePitch, 0.0f) << "split-view cameras never shake";
    EXPECT_EQ(sv.wobbleTime, 0.0f);

    GameCam.splitBlend = savedBlend;
    PlayerCharacters[0] = savedPlayer;
    WorldInfo_Current = savedWorld;
}

}  // namespace
