// Scripted camera moves: the command list with its duplicate rule and its
// limit, the easings, the interpreter's command types and modes, the
// builder's flags and timing rules, the move hand-over, the subtitles and
// the scripted-camera test.
#include "game/levels/CamPaths.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameRender.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Drives one scripted-camera record through its life: commands are queued, CamScript_Run uses them
// up over time steps, and the tests read back the record and the camera it moved. The queueing,
// building and running calls take no record, so they work on the one CamScript_Create set up, and
// r looks at that same record. Values meant for the game camera land in the global
// GameCam_ScriptedMove. SetUp must reset the module before creating the record, because a reset
// also drops the record.
class CamPathsTest : public ::testing::Test {
protected:
    // The 64 spare bytes leave room to align the record to 16 bytes. The array outlives TearDown,
    // whose reset makes the module forget the record before its memory goes.
    std::unique_ptr<uint8_t[]> arena{new uint8_t[sizeof(CamScript) + 64]};
    CamScript* r = nullptr;
    GameCamera camera{};

    void SetUp() override {
        CamPathsResetForTests();
        QoSeamsResetForTests();
        ApiTextResetForTests();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.get());
        r = CamScript_Create(&cursor, cursor + sizeof(CamScript) + 64);
        ASSERT_NE(r, nullptr);
        GameFrameTime = 0.0f;
        Game_CameraOverride = 0;
    }
    void TearDown() override { CamPathsResetForTests(); }

    std::vector<int32_t> Types() const {
        std::vector<int32_t> types;
        for (int32_t i = 0; i < r->commandCount; ++i)
            types.push_back(r->commands[i].type);
        return types;
    }
};

TEST_F(CamPathsTest, CreateNeedsRoomAndAligns) {
    uint8_t small[64];
    // Starting one byte in and allowing 63 puts the end exactly at the end of small, too little
    // for a record. The cursor must then stay put, so that a failed create uses up nothing.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(small) + 1;
    EXPECT_EQ(CamScript_Create(&cursor, cursor + 63), nullptr);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(small) + 1) << "nothing carved";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 16, 0u);
    CamScript_SetEnabled(1);
    EXPECT_EQ(CamScript_IsEnabled(), 1);
    CamScript_Clear();
    EXPECT_EQ(CamScript_IsEnabled(), 0);
}

TEST_F(CamPathsTest, AddCommandDropsRepeatsAboveType5AndThe33rd) {
    using A = CamScriptArg;
    EXPECT_EQ(CamScript_AddCommand(kCamCmdDistance, A::Float(3.0f)), 1);
    EXPECT_EQ(CamScript_AddCommand(kCamCmdDistance, A::Float(3.0f)), 0);
    EXPECT_EQ(r->commandCount, 1);
    CamScript_AddCommand(kCamCmdDistance, A::Float(4.0f));
    // The list is now 3, 4, 3: this value equals the first, but the latest distance was 4, so it
    // counts as a change and is kept.
    CamScript_AddCommand(kCamCmdDistance, A::Float(3.0f));
    EXPECT_EQ(r->commandCount, 3);
    // The latest of the same type counts, not an older one.
    CamScript_AddCommand(kCamCmdEasing, A::Int(2));
    EXPECT_EQ(CamScript_AddCommand(kCamCmdDistance, A::Float(3.0f)), 0);
    // Timed commands repeat freely; type 16 compares its three words.
    CamScript_AddCommand(kCamCmdMove, A::Float(1.0f));
    EXPECT_EQ(CamScript_AddCommand(kCamCmdMove, A::Float(1.0f)), 1);
    CamScript_AddCommand(kCamCmdFocus, A::Float(1), A::Float(2), A::Float(3));
    EXPECT_EQ(CamScript_AddCommand(kCamCmdFocus, A::Float(1), A::Float(2), A::Float(3)), 0);
    EXPECT_EQ(CamScript_AddCommand(kCamCmdFocus, A::Float(1), A::Float(2), A::Float(4)), 1);
    // Eight commands are stored by now, so 24 holds fill the list. The filler must be a timed
    // type: a repeated value command would be dropped and the loop would never end.
    while (r->commandCount < kCamScriptCommands)
        CamScript_AddCommand(kCamCmdHold, A::Float(1.0f));
    EXPECT_EQ(CamScript_AddCommand(kCamCmdHold, A::Float(1.0f)), 0);
    EXPECT_EQ(r->commandCount, kCamScriptCommands);
    CamPathsResetForTests();
    EXPECT_EQ(CamScript_AddCommand(kCamCmdHold, A::Float(1.0f)), 0) << "no record";
}

TEST_F(CamPathsTest, Easings) {
    struct Case {
        int32_t easing;
        float at25, at50, at75;
    };
    // Easing 0 is linear, 1 is 1 - cos(t * pi / 2) and 3 is sin(t * pi / 2). Easing 2 is slow at
    // both ends: at 0.25 it gives half of easing 1's middle value, 0.293 / 2 = 0.146. Easing 4 is
    // slowest in the middle: half of easing 3's middle value at 0.25, 0.354, then 0.5 + 0.146 =
    // 0.646 at 0.75.
    const Case cases[] = {
        {0, 0.25f, 0.5f, 0.75f},
        {1, 1.0f - std::cos(3.14159265f * 0.125f), 1.0f - std::sqrt(0.5f),
         1.0f - std::cos(3.14159265f * 0.375f)},
        {2, (1.0f - std::sqrt(0.5f)) / 2.0f, 0.5f, 1.0f - (1.0f - std::sqrt(0.5f)) / 2.0f},
        {3, std::sin(3.14159265f * 0.125f), std::sqrt(0.5f), std::sin(3.14159265f * 0.375f)},
        {4, std::sqrt(0.5f) / 2.0f, 0.5f, 0.5f + (1.0f - std::sqrt(0.5f)) / 2.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.easing);
        EXPECT_NEAR(CamScript_Ease(k.easing, 0.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(CamScript_Ease(k.easing, 0.25f), k.at25, 1e-5f);
        EXPECT_NEAR(CamScript_Ease(k.easing, 0.5f), k.at50, 1e-5f);
        EXPECT_NEAR(CamScript_Ease(k.easing, 0.75f), k.at75, 1e-5f);
        EXPECT_NEAR(CamScript_Ease(k.easing, 1.0f), 1.0f, 1e-5f);
    }
}

TEST_F(CamPathsTest, AZeroTimeMovePlacesTheCameraAndReleases) {
    using A = CamScriptArg;
    const QoVec look = {1.0f, 2.0f, 3.0f};
    CamScript_AddCommand(kCamCmdLookAt, A::Ptr(&look));
    CamScript_AddCommand(kCamCmdDistance, A::Float(5.0f));
    // A full turn is 0x10000, so 0x4000 is a quarter turn and 0x100 about 1.4 degrees.
    CamScript_AddCommand(kCamCmdAngle2, A::Int(0x4000));
    CamScript_AddCommand(kCamCmdAngle3, A::Int(0x100));
    CamScript_AddCommand(kCamCmdMove, A::Float(0.0f));
    CamScript_Run(&camera, 0.1f);
    EXPECT_EQ(r->commandCount, 0);
    EXPECT_EQ(GameCam_ScriptedMove.released, 1);
    // (0, 0, 5) turned a quarter about Y is (5, 0, 0), from the look-at point.
    EXPECT_NEAR(camera.eye.x, 6.0f, 1e-3f);
    EXPECT_NEAR(camera.eye.y, 2.0f, 1e-3f);
    EXPECT_NEAR(camera.eye.z, 3.0f, 1e-3f);
    EXPECT_EQ(camera.target.x, 1.0f);
    EXPECT_EQ(camera.roll, 0x100);
    // The view rolls: the render matrix is the rolled one, not the level one.
    GameCamera rolled{}, level{};
    GameCam_SetLookAt(&level, &camera.eye, &camera.target);
    rolled = level;
    rolled.roll = 0x100;
    GameCam_BuildMatrices(&rolled, false);
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_NEAR(camera.renderMatrix.m[i][j], rolled.renderMatrix.m[i][j], 1e-5f);
    // Guards the comparison above, which would also pass if both cameras ignored their roll. The
    // sine of 1.4 degrees is about 0.025, so a real roll shows up well above the 0.01 asked for.
    EXPECT_GT(std::fabs(camera.renderMatrix.m[0][1] - level.renderMatrix.m[0][1]) +
                  std::fabs(camera.renderMatrix.m[1][0] - level.renderMatrix.m[1][0]),
              1e-2f);
}

TEST_F(CamPathsTest, AMoveInterpolatesThenDropsItsCommands) {
    using A = CamScriptArg;
    const QoVec look = {};
    r->lookTarget = &look;
    r->distance = 2.0f;
    CamScript_AddCommand(kCamCmdDistance, A::Float(6.0f));
    CamScript_AddCommand(kCamCmdMove, A::Float(1.0f));
    CamScript_AddCommand(kCamCmdHalt, A::Int(0));
    // From 2 to 6 in one second, linear as no easing is queued: each 0.25 step adds 4 * 0.25 = 1.
    const float expected[] = {3.0f, 4.0f, 5.0f, 6.0f};
    for (float d : expected) {
        CamScript_Run(&camera, 0.25f);
        EXPECT_NEAR(r->distance, d, 1e-4f);
        EXPECT_NEAR(camera.eye.z, d, 1e-3f);
    }
    // Done: the halt is next and holds everything.
    ASSERT_EQ(Types(), std::vector<int32_t>{kCamCmdHalt});
    // A halt stays in the list and stops the clock too, so the total time remains at the 1.0 of
    // the four steps before.
    CamScript_Run(&camera, 0.25f);
    EXPECT_EQ(r->commandCount, 1);
    EXPECT_NEAR(r->totalTime, 1.0f, 1e-5f);
}

TEST_F(CamPathsTest, ModeZeroRecomputesTheOrbitFromTheEye) {
    using A = CamScriptArg;
    const QoVec look = {1.0f, 0.0f, 0.0f};
    r->lookTarget = &look;
    r->lookPoint = look;
    r->focus = {4.0f, 3.0f, 4.0f};  // the eye: 3 up, 3 right and 4 ahead of the look-at point
    CamScript_AddCommand(kCamCmdMode, A::Int(0));
    // A hold follows instead of a move, so the orbit is worked out from the eye but nothing
    // travels, and the camera must come out where focus already was.
    CamScript_AddCommand(kCamCmdHold, A::Float(0.5f));
    CamScript_Run(&camera, 0.1f);
    EXPECT_NEAR(r->distance, std::sqrt(34.0f), 1e-3f);
    EXPECT_NEAR(camera.eye.x, 4.0f, 2e-2f);
    EXPECT_NEAR(camera.eye.y, 3.0f, 2e-2f);
    EXPECT_NEAR(camera.eye.z, 4.0f, 2e-2f);
}

TEST_F(CamPathsTest, ModeZeroKeepsTheTargetsTheBuildGave) {
    const QoVec look = {};
    r->lookPoint = look;
    r->focus = {0.0f, 0.0f, 5.0f};  // the eye, 5 from the look-at point
    CamScriptBuildArgs args{};
    args.flags = kCamBuildDistance | kCamBuildAngle2 | kCamBuildBlendA;
    args.distance = 3.0f;
    args.angles[1] = CamScriptArg::Int(0x4000);
    args.blend = 1.0f;
    // The mode command is queued after the distance and the angle, so the orbit is recomputed from
    // the eye when the targets are already set. That may make the present distance 5, but the
    // target has to stay 3.
    args.mode = 0;
    CamScript_Build(&args);
    CamScript_Run(&camera, 1.0f);
    EXPECT_EQ(r->targetDistance, 3.0f);
    EXPECT_EQ(r->targetAngles[1], 0x4000);
    EXPECT_NEAR(r->distance, 3.0f, 1e-4f);
}

TEST_F(CamPathsTest, AHugeAngularSpeedGivesAnAngleInRange) {
    using A = CamScriptArg;
    const float inf = std::numeric_limits<float>::infinity();
    // The target angle is speed times move time, wrapped to 16 bits: 0x2000 * 0.5 = 0x1000, its
    // negative gives 0xF000, and 100000 gives 34464. As a float 1e30 is a multiple of 65536 and
    // wraps to 0; infinity, NaN and a product that overflows give 0 as well. Converting such
    // floats straight to an integer would be undefined behaviour.
    const struct {
        float speed, time;
        uint16_t angle;
    } cases[] = {
        {0x2000, 0.5f, 0x1000}, {-0x2000, 0.5f, 0xF000},  {100000.0f, 1.0f, 100000 - 65536},
        {1e30f, 1.0f, 0},       {-1e30f, 1.0f, 0},        {3e38f, 10.0f, 0},
        {inf, 1.0f, 0},         {std::nanf(""), 1.0f, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.speed);
        CamScript_Clear();
        CamScript_AddCommand(kCamCmdSpeed1, A::Float(k.speed));
        CamScript_AddCommand(kCamCmdMove, A::Float(k.time));
        CamScript_Run(nullptr, 0.0f);
        EXPECT_EQ(r->targetAngles[0], k.angle);
    }
}

TEST_F(CamPathsTest, WaitsTakeTheCameraOrEndTheMove) {
    using A = CamScriptArg;
    const QoVec look = {};
    r->lookTarget = &look;
    // The eye is 7 from the look-at point on the negative z side. Taking the camera over must
    // therefore set the angles as well as the distance, or the eye would come out at +7.
    camera.eye = {0.0f, 0.0f, -7.0f};
    CamScript_AddCommand(kCamCmdWaitTakeCam, A::Float(0.5f));
    CamScript_AddCommand(kCamCmdWaitEnd, A::Float(0.5f));
    GameCam_ScriptedMove.endValue = 0.75f;
    CamScript_Run(&camera, 0.25f);
    EXPECT_EQ(r->commandCount, 2) << "still waiting";
    // Two steps of 0.25 make exactly 0.5, so the first wait ends here. The second starts counting
    // only after it and needs the next two steps.
    CamScript_Run(&camera, 0.25f);
    ASSERT_EQ(Types(), std::vector<int32_t>{kCamCmdWaitEnd});
    EXPECT_NEAR(r->distance, 7.0f, 1e-4f);
    EXPECT_EQ(r->focus.z, -7.0f);
    CamScript_Run(&camera, 0.25f);
    CamScript_Run(&camera, 0.25f);
    EXPECT_EQ(r->commandCount, 0);
    EXPECT_EQ(GameCam_ScriptedMove.ended, 1);
    EXPECT_EQ(GameCam_ScriptedMove.modeValue, 0.75f);
    EXPECT_NEAR(camera.eye.z, -7.0f, 1e-2f) << "the eye placed from the camera's own state";
}

TEST_F(CamPathsTest, HaltsUnknownTypesAndTheTotalDuration) {
    using A = CamScriptArg;
    CamScript_AddCommand(kCamCmdHalt, A::Int(0));
    CamScript_Run(&camera, 0.1f);
    EXPECT_EQ(r->commandCount, 1);
    EXPECT_EQ(r->totalTime, 0.0f);
    CamScript_Clear();
    CamScript_AddCommand(99, A::Int(0));
    CamScript_AddCommand(kCamCmdDistance, A::Float(9.0f));
    // An unknown type is removed, but it also ends this run, so the distance behind it waits for
    // the next one.
    CamScript_Run(&camera, 0.1f);
    EXPECT_EQ(Types(), std::vector<int32_t>{kCamCmdDistance}) << "skipped, nothing more";
    // A total duration that runs out ends the move at its targets.
    CamScript_Clear();
    const QoVec look = {};
    r->lookTarget = &look;
    r->duration = 0.3f;
    CamScript_AddCommand(kCamCmdDistance, A::Float(9.0f));
    CamScript_AddCommand(kCamCmdMove, A::Float(10.0f));
    CamScript_Run(&camera, 0.2f);
    EXPECT_EQ(r->commandCount, 2);
    CamScript_Run(&camera, 0.2f);
    EXPECT_EQ(r->commandCount, 0);
    // An exact 9 shows that the target was set outright: 0.4 of the move's 10 seconds is just 4
    // percent of the way.
    EXPECT_EQ(r->distance, 9.0f);
    EXPECT_EQ(GameCam_ScriptedMove.ended, 1);
}

TEST_F(CamPathsTest, BuildTimingRules) {
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<int32_t> types;  // after the value commands
        std::vector<float> times;
    };
    const float blend = 0.5f, hold = 2.0f, t3 = 4.0f;
    // With t3 = 4, hold = 2 and blend = 0.5, flag 0x400 makes the times add up to t3: 2 + 2, 4
    // alone, or 0.5 + 1.5 + 2. The blend is taken out of the hold, 2 - 0.5 = 1.5, and the closing
    // wait gets what the hold leaves, 4 - 2 = 2. The cases without 0x400 end in a single move.
    const Case cases[] = {
        {"distance and second angle: a tiny blend", 0x1 | 0x4, {4}, {0.01f}},
        {"blend A: a move of the blend", 0x800, {4}, {0.5f}},
        {"P without Q: a hold", 0x400 | 0x1000, {5, 3}, {2.0f, 2.0f}},
        {"P and Q: nothing timed", 0x400, {3}, {4.0f}},
        {"neither: a move and the rest held",
         0x800 | 0x1000 | 0x400,
         {4, 5, 3},
         {0.5f, 1.5f, 2.0f}},
        {"Q only, no blend flags", 0x0, {4}, {0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScript_Clear();
        CamScriptBuildArgs args{};
        args.flags = c.flags;
        args.distance = 3.0f;
        args.angles[1] = CamScriptArg::Int(0x2000);
        args.t2 = 1.0f;
        args.t3 = t3;
        args.blend = blend;
        args.hold = hold;
        args.caller = 7;
        CamScript_Build(&args);
        EXPECT_EQ(r->caller, 7);
        std::vector<int32_t> timed;
        std::vector<float> times;
        // The build queues value commands too, among them mode and easing, because their 0 in args
        // counts as given. Types 1 to 5 are the timed ones.
        for (int32_t i = 0; i < r->commandCount; ++i)
            if (r->commands[i].type >= 1 && r->commands[i].type <= 5) {
                timed.push_back(r->commands[i].type);
                times.push_back(r->commands[i].a.AsFloat());
            }
        EXPECT_EQ(timed, c.types);
        ASSERT_EQ(times.size(), c.times.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.times[i], 1e-6f) << i;
    }
}

TEST_F(CamPathsTest, BuildValueCommandsAndTheStart) {
    const QoVec look = {0.0f, 1.0f, 0.0f};
    CamScriptBuildArgs args{};
    args.flags = 0x200 | 0x80 | 0x1 | 0x10 | 0x4 | 0x8 | 0x400;
    args.distance = 3.0f;
    args.angles[0] = CamScriptArg::Float(0.5f);
    args.angles[1] = CamScriptArg::Int(0x1000);
    args.angles[2] = CamScriptArg::Int(0x20);
    args.lookAt = &look;
    args.focus = {0.0f, 5.0f, -5.0f};
    args.t1 = 0.5f;
    args.t2 = 1.5f;
    args.t3 = 3.0f;
    args.total = 9.0f;
    args.endValue = 0.25f;
    args.mode = 0;
    args.easing = 2;
    CamScript_Build(&args);
    const std::vector<int32_t> expected = {kCamCmdWaitTakeCam, kCamCmdLookAt, kCamCmdDistance,
                                           kCamCmdSpeed1,      kCamCmdAngle2, kCamCmdAngle3,
                                           kCamCmdMode,        kCamCmdEasing, kCamCmdWaitEnd};
    EXPECT_EQ(Types(), expected);
    EXPECT_EQ(r->commands[0].a.AsFloat(), 1.5f);
    EXPECT_EQ(r->lookTarget, &look);
    EXPECT_EQ(r->lookPoint.y, 1.0f);
    EXPECT_EQ(r->focus.z, -5.0f);
    EXPECT_EQ(r->duration, 9.0f);
    EXPECT_EQ(GameCam_ScriptedMove.a, 0.5f);
    EXPECT_EQ(GameCam_ScriptedMove.b, 1.5f);
    EXPECT_EQ(GameCam_ScriptedMove.hold, 1e9f);
    // The hand-over keeps addresses, that of the caller's look-at point and that of the focus
    // inside the record, so both must stay in place while it is used.
    EXPECT_EQ(GameCam_ScriptedMove.followLook, &look);
    EXPECT_EQ(GameCam_ScriptedMove.followEye, &r->focus);
    EXPECT_EQ(GameCam_ScriptedMove.endHold, 0.25f);
    EXPECT_EQ(QoSeamCalls("Hint_Dismiss"), 1);
    // The path takes the place of the distance, the focus that of both.
    CamScript_Clear();
    const PointPath* path = reinterpret_cast<const PointPath*>(&look);
    args.flags = 0x1 | 0x2000;
    args.path = path;
    // -1 leaves mode and easing out, where 0 would queue them. The look-at point is still in args
    // but is not queued, as its flag is gone.
    args.mode = args.easing = -1;
    CamScript_Build(&args);
    EXPECT_EQ(Types(), (std::vector<int32_t>{kCamCmdPath, kCamCmdMove}));
    CamScript_Clear();
    args.flags = 0x1 | 0x2000 | 0x100;
    CamScript_Build(&args);
    EXPECT_EQ(Types(), (std::vector<int32_t>{kCamCmdFocus, kCamCmdMove}));
}

TEST_F(CamPathsTest, StartMoveHandsItsValuesOver) {
    struct Case {
        const char* name;
        float a, b;
        int32_t flag;
        uint8_t maskSwitch;
        float modeValue;
        uint8_t released;
        uint32_t mask;
    };
    // A time of zero or below counts as none. With both missing the move is released at once, and
    // the flag then makes the mode value 1; a blend out alone is enough to keep it unreleased and
    // at 0. The mask is passed on when the switch is 0 and dropped when it is 1.
    const Case cases[] = {
        {"blend in", 0.5f, 0.5f, 1, 0, 0.0f, 0, 0x30},
        {"flag with no times: full at once", 0.0f, 0.0f, 1, 0, 1.0f, 1, 0x30},
        {"no times: released", 0.0f, -1.0f, 0, 1, 0.0f, 1, 0},
        {"flag and a blend out", 0.0f, 0.5f, 1, 1, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameCam_ScriptedMove = {};
        GameCam_MaskSwitch = c.maskSwitch;
        CamScript_SetEnabled(1);
        int32_t target = 0;
        CamScript_StartMove(&target, c.a, 2.0f, c.b, 0.5f, c.flag, 0x30);
        EXPECT_EQ(CamScript_IsEnabled(), 0);
        EXPECT_EQ(GameCam_ScriptedMove.target, &target);
        EXPECT_EQ(GameCam_ScriptedMove.hold, 2.0f);
        EXPECT_EQ(GameCam_ScriptedMove.mask, c.mask);
        EXPECT_EQ(GameCam_ScriptedMove.released, c.released);
        EXPECT_EQ(GameCam_ScriptedMove.modeValue, c.modeValue);
    }
}

TEST_F(CamPathsTest, SubtitlesFadeInAndOut) {
    CamScriptSubtitleSpec spec{};
    spec.textId = 16;
    spec.colour[0] = 200;
    spec.colour[3] = 128;
    spec.start = 1.0f;
    spec.end = 3.0f;
    spec.fade = 0.5f;
    spec.x = 0.1f;
    spec.width = 0.8f;
    CamScript_AddSubtitle(&spec);
    ASSERT_EQ(r->subtitleCount, 1);
    ASSERT_NE(r->subtitles[0].text, nullptr);
    struct Case {
        float time;
        float alpha;
        int32_t prints;
    };
    // The alpha climbs from the start, (1.25 - 1) / 0.5 = 0.5, and falls towards the end, (3 -
    // 2.75) / 0.5 = 0.5. The end time itself counts as over, and at alpha 0 nothing is printed.
    const Case cases[] = {{0.5f, 0.0f, 0},  {1.25f, 0.5f, 1}, {2.0f, 1.0f, 1},
                          {2.75f, 0.5f, 1}, {3.0f, 0.0f, 0},  {3.5f, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(CamScript_SubtitleAlpha(&r->subtitles[0], c.time), c.alpha);
        ApiTextResetForTests();
        r->totalTime = c.time;
        CamScript_DrawSubtitles();
        EXPECT_EQ(ApiText_LastCall.calls, c.prints);
        if (c.prints) {
            EXPECT_EQ(ApiText_LastCall.colour[3], uint8_t(128.0f * c.alpha));
            EXPECT_EQ(ApiText_LastCall.colour[0], 200);
            EXPECT_FLOAT_EQ(ApiText_LastCall.x, 0.1f);
        }
    }
    // No fade: full alpha throughout.
    spec.fade = 0.0f;
    CamScript_AddSubtitle(&spec);
    // Asked at the exact start, where a fade ramp of no length would divide 0 by 0.
    EXPECT_EQ(CamScript_SubtitleAlpha(&r->subtitles[1], 1.0f), 1.0f);
    // Relative times follow the total time; id -1 and a ninth are ignored.
    r->totalTime = 10.0f;
    spec.flags = kCamSubtitleRelativeStart | kCamSubtitleRelativeEnd;
    CamScript_AddSubtitle(&spec);
    EXPECT_EQ(r->subtitles[2].start, 11.0f);
    EXPECT_EQ(r->subtitles[2].end, 13.0f);
    spec.textId = -1;
    CamScript_AddSubtitle(&spec);
    EXPECT_EQ(r->subtitleCount, 3);
    spec.textId = 16;
    // Three are stored already, so five of these ten fit and the others are dropped.
    for (int32_t i = 0; i < 10; ++i)
        CamScript_AddSubtitle(&spec);
    EXPECT_EQ(r->subtitleCount, kCamScriptSubtitles);
}

TEST_F(CamPathsTest, AnEnabledScriptDrivesTheMainCamera) {
    using A = CamScriptArg;
    GameCameraResetForTests();
    Level_RenderState = LevelRenderState{};
    const QoVec look = {0.0f, 1.0f, 0.0f};
    CamScript_AddCommand(kCamCmdLookAt, A::Ptr(&look));
    CamScript_AddCommand(kCamCmdDistance, A::Float(4.0f));
    CamScript_AddCommand(kCamCmdMove, A::Float(0.0f));
    // Disabled: the script waits.
    GameCam_UpdateMain(0);
    EXPECT_EQ(r->commandCount, 3);
    CamScript_SetEnabled(1);
    // Once enabled, the script runs inside the main update, and its zero-time move finishes in
    // that one call.
    GameCam_UpdateMain(0);
    EXPECT_EQ(r->commandCount, 0);
    EXPECT_NEAR(GameCam_Main.eye.z, 4.0f, 1e-3f);
    EXPECT_NEAR(QoCameraMain.mtx.m[3][2], 4.0f, 1e-3f) << "the renderer's camera follows";
    // The main camera is global and TearDown resets just the script module, so the test puts it
    // back itself.
    GameCameraResetForTests();
}

TEST_F(CamPathsTest, TheCameraIsScriptedInState4OrUnderAnOverride) {
    EXPECT_FALSE(Game_IsCameraScripted());
    Game_PresentationState = 4;
    EXPECT_TRUE(Game_IsCameraScripted());
    Game_PresentationState = 3;
    Game_CameraOverride = 1;
    EXPECT_TRUE(Game_IsCameraScripted());
    Game_CameraOverride = 0;
}

}  // namespace
