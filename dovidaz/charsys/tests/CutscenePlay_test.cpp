// Playing cutscene instances: the first step, the end of the data with a
// loop, ping-pong, repeats and a chained child, and the once-a-frame step of
// every instance.
#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "dovidaz/charsys/tests/cutscene_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using cutscene_test::Prepared;
using cutscene_test::Writer;

struct CutscenePlayTest : ::testing::Test {
    void SetUp() override {
        CutsceneInstResetForTests();
        CutsceneDataResetForTests();
    }
    void TearDown() override { CutsceneInstResetForTests(); }
    // The end frame is one less than the frame count: 100 frames end at 99. The step tests reach
    // their end at that frame, while a stopped instance shows the count itself, 100.
    static std::vector<uint8_t> Frames(float frames) {
        Writer w;
        w.frames = frames;
        w.endFrame = uint16_t(frames - 1.0f);
        return w.Build();
    }
    // Creation may give null, so the rate is set only on a real instance. The result comes back
    // stopped; a test has to call Play before steps have an effect.
    static CutsceneInst* Make(Prepared& p, float rate) {
        CutsceneInst* inst = CutsceneInst_Create(p.data, nullptr, nullptr, "play", &p.bump, 1,
                                                 nullptr, nullptr, nullptr);
        if (inst)
            inst->rate = rate;
        return inst;
    }
};

TEST_F(CutscenePlayTest, TheFirstStepOfAStartedInstanceDoesNotAdvanceIt) {
    Prepared p(Frames(100));
    CutsceneInst* inst = Make(p, 3.0f);
    ASSERT_NE(inst, nullptr);
    CutsceneInst_Step(inst, 0, 1, 1.0f);  // stopped: nothing
    EXPECT_FALSE(inst->flagsA & kCutsceneStepping);
    CutsceneInst_Play(inst);
    CutsceneInst_Step(inst, 0, 1, 1.0f);
    EXPECT_EQ(inst->time, 1.0f);
    EXPECT_TRUE(inst->flagsA & kCutsceneStepping);
    // The first step after Play only sets the stepping flag and leaves the time at 1. This one
    // adds rate x step factor: 1 + 3 x 1 = 4.
    CutsceneInst_Step(inst, 0, 1, 1.0f);
    EXPECT_EQ(inst->time, 4.0f);
    CutsceneInst_Step(inst, 1, 1, 1.0f);  // no advance
    EXPECT_EQ(inst->time, 4.0f);
}

TEST_F(CutscenePlayTest, TheEndLoopsReflectsRepeatsOrStops) {
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t repeats;
        float frame;  // after the step from 98
        float rate;   // after it
        bool running;
    };
    // The step goes from 98 to 101, past the end at 99. Loop and repeat go back by the 98 frames
    // between 1 and 99, to 3. Ping-pong reflects the 2 frames of overshoot, 99 - 2 = 97, and turns
    // the rate negative. A stop sets the time to the frame count, 100.
    for (const Case& c :
         {Case{"loop", kCutsceneLoop, 0, 3.0f, 3.0f, true},
          Case{"ping-pong", kCutscenePingPong, 0, 97.0f, -3.0f, true},
          Case{"repeat", 0, 1, 3.0f, 3.0f, true}, Case{"stop", 0, 0, 100.0f, 3.0f, false}}) {
        SCOPED_TRACE(c.what);
        Prepared p(Frames(100));
        CutsceneInst* inst = Make(p, 3.0f);
        ASSERT_NE(inst, nullptr);
        CutsceneInst_Play(inst);
        // Setting the stepping flag by hand skips the held first step; without it the single step
        // below would stay at 98 and never meet the end.
        inst->flagsA |= c.flags | kCutsceneStepping;
        CutsceneInst_SetRepeats(inst, c.repeats);
        inst->time = 98.0f;
        CutsceneInst_Step(inst, 0, 1, 1.0f);
        EXPECT_FLOAT_EQ(inst->time, c.frame);
        EXPECT_FLOAT_EQ(inst->rate, c.rate);
        EXPECT_EQ((inst->flagsA & kCutsceneRunning) != 0, c.running);
        EXPECT_EQ(CutsceneInst_IsFinished(inst) != 0, !c.running);
    }
}

TEST_F(CutscenePlayTest, TwoRepeatsPlayTheDataThreeTimesAndThenTheChildStarts) {
    Prepared p(Frames(10));
    CutsceneInst* inst = Make(p, 1.0f);
    CutsceneInst* child = Make(p, 1.0f);
    ASSERT_NE(child, nullptr);
    int32_t ends = 0;
    inst->child = child;
    CutsceneInst_Play(inst);
    CutsceneInst_SetRepeats(inst, 2);
    int32_t steps = 0;
    // The limit keeps a fault in the repeat count from hanging the test.
    while ((inst->flagsA & kCutsceneRunning) && steps < 1000) {
        const float before = inst->time;
        CutsceneInst_Step(inst, 0, 1, 1.0f);
        // A time that falls marks a restart. The final stop raises the time to the frame count, so
        // it is not counted.
        ends += inst->time < before ? 1 : 0;
        ++steps;
    }
    EXPECT_EQ(ends, 2);  // two restarts: three plays
    // Each play steps frames 1 to 9 once and does not advance on its first
    // step; the last reaches the end.
    EXPECT_EQ(steps, 3 * 9);
    EXPECT_TRUE(CutsceneInst_IsFinished(inst));
    EXPECT_TRUE(child->flagsA & kCutsceneRunning);
    // The link is dropped once the child has started, so the finished instance cannot start it a
    // second time.
    EXPECT_EQ(inst->child, nullptr);
}

TEST_F(CutscenePlayTest, EveryInstanceStepsOnceAFrame) {
    Prepared p(Frames(100));
    CutsceneInst* a = Make(p, 1.0f);
    CutsceneInst* b = Make(p, 2.0f);
    ASSERT_NE(b, nullptr);
    CutsceneInst_Play(a);
    CutsceneInst_Play(b);
    for (int32_t frame = 0; frame < 3; ++frame)
        CutsceneInsts_StepAll(0, 1, 1.0f);
    // Three frames give one held step and two advances: 1 + 2 x 1 = 3 here, and 1 + 2 x 2 = 5 for
    // the faster instance.
    EXPECT_EQ(a->time, 3.0f);
    EXPECT_EQ(b->time, 5.0f);
    // Each step stores the frame's stamp, which wraps from 255 to 1.
    const int32_t stamp = CutsceneInsts_Stamp();
    EXPECT_EQ(int32_t((a->flagsA & kCutsceneStampMask) >> kCutsceneStampShift), stamp);
    // 300 frames exceed the 255 stamps, so the wrap happens at least once whatever the stamp was
    // before. The times are held meanwhile.
    for (int32_t i = 0; i < 300; ++i)
        CutsceneInsts_StepAll(1, 1, 1.0f);
    EXPECT_GE(CutsceneInsts_Stamp(), 1);
    EXPECT_LE(CutsceneInsts_Stamp(), 255);
}

}  // namespace

namespace {

struct CutscenePlayHooksTest : CutscenePlayTest {
    // Static because the hooks are plain function pointers and cannot capture the fixture. It
    // therefore outlives each test and has to be cleared in SetUp.
    static inline std::vector<std::string> calls;
    void SetUp() override {
        CutscenePlayTest::SetUp();
        calls.clear();
        // Clears every hook before the four recorders are set, so the others, such as the trigger
        // box, are empty unless a test fills them.
        Cutscene_Hooks = {};
        Cutscene_Hooks.actorPlace = [](CutsceneInst*, CutsceneData*, void*, int32_t slot,
                                       float frame) {
            calls.push_back("place " + std::to_string(slot) + " at " + std::to_string(int(frame)));
        };
        Cutscene_Hooks.actorReset = [](CutsceneInst*) { calls.push_back("reset"); };
        Cutscene_Hooks.actorDraw = [](int32_t slot, CutsceneInst*, float frame, int32_t) {
            calls.push_back("draw " + std::to_string(slot) + " at " + std::to_string(int(frame)));
        };
        Cutscene_Hooks.actorSlotsBind = [](CutsceneData*) { calls.push_back("bind"); };
    }
    void TearDown() override {
        // The hooks are removed before the base class resets the instances, so that reset cannot
        // add to the recorded calls.
        Cutscene_Hooks = {};
        CutscenePlayTest::TearDown();
    }
};

TEST_F(CutscenePlayHooksTest, TheActorHooksRunForEverySlotAtTheirTimes) {
    Writer w;
    w.frames = 20.0f;
    w.endFrame = 19;
    w.characterSlots = {0, 1};
    w.nodes.resize(2);
    Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    CutsceneData_Bind(p.data, nullptr, nullptr);
    CutsceneInst* inst = Make(p, 2.0f);
    ASSERT_NE(inst, nullptr);
    CutsceneInst_Play(inst);
    CutsceneInst_Step(inst, 0, 1, 1.0f);
    // At rate 2 the held step leaves frame 1 and this one reaches 3, the frame the draw hooks then
    // report.
    CutsceneInst_Step(inst, 0, 1, 1.0f);
    CutsceneInst_EvalForDraw(inst, 0);
    EXPECT_EQ(inst->evalFrame, 3.0f);
    CutsceneInst_StopAtEnd(inst);
    CutsceneInst_EvalForDraw(inst, 0);  // stopped: nothing drawn
    CutsceneInst_Rewind(inst);
    CutsceneInst_Reset(inst);
    // In order: binding the data, one draw per slot, the stop that places each slot at the frame
    // count 20, the rewind that places them at 1, and the reset. The evaluation after the stop
    // leaves no entry.
    const std::vector<std::string> expected = {"bind",          "draw 0 at 3",   "draw 1 at 3",
                                               "place 0 at 20", "place 1 at 20", "place 0 at 1",
                                               "place 1 at 1",  "reset"};
    EXPECT_EQ(calls, expected);
    // A jump plays from the given frame; a destroyed instance leaves the list.
    CutsceneInst_JumpTo(inst, 7.0f, 3);
    EXPECT_EQ(inst->time, 7.0f);
    EXPECT_TRUE(inst->flagsA & kCutsceneRunning);
    EXPECT_EQ(CutsceneInst_JumpValue, 3);
    CutsceneInst_Destroy(inst);
    EXPECT_EQ(CutsceneInst_FirstOfList(0), nullptr);
}

}  // namespace

namespace {

// Two cameras: the first high in front (lens words left 0), the second cut
// to at frame 10.
Writer CutscenePlayTest_cameras(uint32_t version) {
    Writer w;
    w.version = version;
    w.frames = 100;
    w.endFrame = 99;
    cutscene_test::Camera high;
    high.matrix = cutscene_test::Translation(0, 6, -10);
    // Only the second aperture is given. The first stays 0 in the record and is read back as 1,
    // which the camera test relies on.
    high.aperture2 = 2.0f;
    high.fitMode = 2;
    cutscene_test::Camera low;
    low.matrix = cutscene_test::Translation(1, 2, 3);
    low.focal = 50.0f;
    low.aperture1 = 1.5f;
    low.aperture2 = 1.25f;
    w.cameras = {high, low};
    w.cameraSwitches = {{10.0f, 1}};
    return w;
}

}  // namespace

TEST_F(CutscenePlayTest, SwitchKeysCutToTheNextCameraWhoseRecordGivesMatrixAndLens) {
    Prepared p(CutscenePlayTest_cameras(10).Build());
    ASSERT_NE(p.data, nullptr);
    CutsceneInst* inst = Make(p, 1.0f);
    ASSERT_NE(inst, nullptr);
    EXPECT_TRUE(CutsceneInst_HasCamera(inst));
    CutsceneInst_Play(inst);
    CutsceneInsts_StepAll(0, 1, 1.0f);
    // A reference into the instance, so each check below sees the result of the latest evaluation
    // without fetching it again.
    const CutsceneEvalCamera& e = inst->evalCamera;
    EXPECT_EQ(inst->camera, 0);
    EXPECT_EQ(e.matrix.m[3][1], 6.0f);
    EXPECT_EQ(e.matrix.m[3][2], -10.0f);
    EXPECT_EQ(e.focalLength, 35.0f);  // 0 in the data
    EXPECT_EQ(e.aperture[0], 1.0f);   // never 0
    EXPECT_EQ(e.aperture[1], 2.0f);
    EXPECT_EQ(e.fitMode, 2);
    EXPECT_FLOAT_EQ(e.aspect, 16.0f / 9.0f);
    EXPECT_FALSE(inst->flagsB & kCutsceneCameraCut);
    for (int32_t i = 0; i < 8; ++i)  // to frame 9: the cut is less than a frame ahead
        CutsceneInsts_StepAll(0, 1, 1.0f);
    EXPECT_EQ(inst->time, 9.0f);
    EXPECT_EQ(inst->displayFrame, 9.0f);
    EXPECT_EQ(inst->camera, 0);
    // The time goes from 9 to 10 and reaches the key, so the cut happens on exactly this frame and
    // the flag and the global switch are both raised.
    CutsceneInsts_StepAll(0, 1, 1.0f);
    EXPECT_EQ(inst->camera, 1);
    EXPECT_TRUE(inst->flagsB & kCutsceneCameraCut);
    EXPECT_EQ(CutsceneInst_CameraCutSwitch, 1);
    EXPECT_EQ(e.matrix.m[3][0], 1.0f);
    EXPECT_EQ(e.focalLength, 50.0f);
    EXPECT_EQ(e.aperture[0], 1.5f);
    EXPECT_EQ(e.aperture[1], 1.25f);
    EXPECT_EQ(e.fitMode, 0);
    CutsceneInsts_StepAll(0, 1, 1.0f);  // the switch is cleared each frame
    EXPECT_FALSE(inst->flagsB & kCutsceneCameraCut);
    EXPECT_EQ(CutsceneInst_CameraCutSwitch, 0);
    // Placed: the camera moves with the placement; played again, the first
    // camera is back.
    const QoMtx at = cutscene_test::Translation(5, 0, 0);
    CutsceneInst_SetPlacement(inst, &at);
    // Evaluates again without stepping, so the new placement shows at once: the low camera's x of
    // 1 plus 5 gives 6.
    CutsceneInst_Refresh(inst, 0);
    EXPECT_EQ(e.matrix.m[3][0], 6.0f);
    // Playing again goes back to the initial camera but keeps the placement, which is why the last
    // check finds x at 0 + 5.
    CutsceneInst_Play(inst);
    EXPECT_EQ(inst->camera, 0);
    CutsceneInst_EvalCamera(inst, 20.0f);  // straight past the key
    EXPECT_EQ(inst->camera, 1);
    CutsceneInst_EvalCamera(inst, 4.0f);  // and back before it
    EXPECT_EQ(inst->camera, 0);
    // The high camera's own x is 0, so the 5 is the placement alone.
    EXPECT_EQ(e.matrix.m[3][0], 5.0f);
}

TEST_F(CutscenePlayTest, ACameraEventBlendsTheRotationOfItsCameraButNotItsPlace) {
    // At the cut to the low camera an event turns it in from a quarter turn
    // about the vertical axis over 10 frames (the second data: back out).
    const float h = std::sqrt(0.5f);
    struct Case {
        // A positive length starts at the full turn and eases it out: over 10 frames, 90 degrees
        // at frame 10, 45 at 15 and none at 20. A negative length eases into the turn, full at
        // frame 20 and gone at 21. Zero has no effect.
        float blend;
        std::vector<std::pair<float, float>> cosines;  // frame, cosine of the turn
    } cases[] = {
        {10.0f, {{9.0f, 1.0f}, {10.0f, 0.0f}, {15.0f, h}, {20.0f, 1.0f}, {30.0f, 1.0f}}},
        {-10.0f, {{10.0f, 1.0f}, {15.0f, h}, {20.0f, 0.0f}, {21.0f, 1.0f}}},
        {0.0f, {{10.0f, 1.0f}, {12.0f, 1.0f}}},
    };
    for (const Case& c : cases) {
        Writer w = CutscenePlayTest_cameras(10);
        // The quaternion (0, h, 0, h), with h the sine and cosine of 45 degrees, is a turn of 90
        // degrees about y. It belongs to camera 1, the one the switch key selects at the same
        // frame.
        w.cameraEvents = {CutsceneCameraEventRec{10.0f, 1, 0, c.blend, {0.0f, h, 0.0f, h}}};
        Prepared p(w.Build());
        ASSERT_NE(p.data, nullptr);
        CutsceneInst* inst = Make(p, 1.0f);
        ASSERT_NE(inst, nullptr);
        CutsceneInst_Play(inst);
        for (const auto& [frame, cosine] : c.cosines) {
            CutsceneInst_EvalCamera(inst, frame);
            const QoMtx& m = inst->evalCamera.matrix;
            // For a turn about y this element is the cosine of the angle, and the y diagonal stays
            // 1; a tilt about another axis would show there.
            EXPECT_NEAR(m.m[0][0], cosine, 1e-4f) << c.blend << " at " << frame;
            EXPECT_NEAR(m.m[1][1], 1.0f, 1e-4f);
            // Before frame 10 the high camera is still active, so the low camera's place can be
            // checked only from the cut on.
            if (frame >= 10.0f) {
                EXPECT_EQ(m.m[3][0], 1.0f);  // the low camera's place throughout
                EXPECT_EQ(m.m[3][2], 3.0f);
            }
        }
        // Taken out of the instance list before the data it plays goes out of scope at the end of
        // the case.
        CutsceneInst_Destroy(inst);
    }
    // An event of a camera the block does not have refuses the data.
    Writer bad = CutscenePlayTest_cameras(10);
    // The block holds cameras 0 and 1, so index 2 is the first one out of range.
    bad.cameraEvents = {CutsceneCameraEventRec{10.0f, 2, 0, 1.0f, {0.0f, 0.0f, 0.0f, 1.0f}}};
    Prepared refused(bad.Build());
    EXPECT_EQ(refused.data, nullptr);
}

TEST_F(CutscenePlayTest, TheTargetTrackPointsTheCameraAtAnAnimatedObjectOfTheTargetMap) {
    Writer w = CutscenePlayTest_cameras(10);
    w.cameras[0].focus = 4.0f;
    // Only items of a kind with the scene flag enter the target map. The prop is item 0 but has no
    // entry, so map index 0 is the walker, item 1.
    w.kinds = {{"prop", 0}, {"look", kCutsceneKindScene}};
    cutscene_test::Item prop, walker, still;
    walker.kind = 1;
    walker.anim = cutscene_test::SampledAnim({{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0);
    still.kind = 1;
    w.items = {prop, walker, still};  // the target map: walker, still
    // Values are indices into the target map, not item numbers: the walker from frame 1, the still
    // object from 3, and from 4 an index beyond the two entries.
    w.cameraTarget = {{1.0f, 0}, {3.0f, 1}, {4.0f, 7}};
    Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    ASSERT_EQ(p.data->sceneItemCount, 2);
    CutsceneInst* inst = Make(p, 1.0f);
    ASSERT_NE(inst, nullptr);
    CutsceneInst_Play(inst);
    const CutsceneEvalCamera& e = inst->evalCamera;
    CutsceneInst_EvalCamera(inst, 1.0f);
    EXPECT_EQ(e.hasTarget, 1);
    // The camera's focus is passed on only together with a target. The two frames without one, at
    // the end of the test, give 0 although the record still says 4.
    EXPECT_EQ(e.focus, 4.0f);
    const float first = e.target.x;
    CutsceneInst_EvalCamera(inst, 2.0f);
    EXPECT_GT(e.target.x, first);  // follows the walker's animation
    const float second = e.target.x;
    const QoMtx at = cutscene_test::Translation(5, 0, 0);
    CutsceneInst_SetPlacement(inst, &at);
    CutsceneInst_EvalCamera(inst, 2.0f);
    // The target is placed with the instance just as the camera is: the same frame as before,
    // moved by the placement's 5.
    EXPECT_FLOAT_EQ(e.target.x, second + 5.0f);  // placed with the instance
    for (float frame : {3.0f, 4.0f}) {  // an object without animation; an entry past the map
        CutsceneInst_EvalCamera(inst, frame);
        EXPECT_EQ(e.hasTarget, 0) << frame;
        EXPECT_EQ(e.focus, 0.0f) << frame;
    }
}

TEST_F(CutscenePlayTest, AnActorWithoutAnimationTakesTheAnimationOfItsObject) {
    Writer w;
    w.frames = 10;
    w.endFrame = 9;
    for (const char* name : {"carrier", "still"}) {
        cutscene_test::Node n;
        n.name = name;
        n.rest = cutscene_test::Translation(0, 1, 0);
        w.nodes.push_back(n);
    }
    w.characterSlots = {0, 1};
    cutscene_test::Item box;
    box.anim = cutscene_test::SampledAnim({{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0);
    w.items = {box};
    w.kinds = {{"prop", 0}};
    // One link per character slot: slot 0 takes item 0, the animated box, and slot 1 has no item
    // to fall back on.
    w.slotLinks = {0, kCutsceneNoItem};
    Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    // This test does not run the slot binding, so the result it would leave is written by hand.
    CutsceneData_Character(p.data, 0)->linkIndex = 0;  // as the slot binding leaves it
    CutsceneInst* inst = Make(p, 1.0f);
    ASSERT_NE(inst, nullptr);
    QoMtx a, b;
    ASSERT_TRUE(CutsceneActor_EvalPose(inst, 0, 1.0f, &a));
    ASSERT_TRUE(CutsceneActor_EvalPose(inst, 0, 3.0f, &b));
    EXPECT_GT(b.m[3][0], a.m[3][0]);  // moved by the object's animation
    ASSERT_TRUE(CutsceneActor_EvalPose(inst, 1, 3.0f, &b));
    // With neither an animation nor a linked object the actor keeps its node's rest matrix, (0, 1,
    // 0), at every frame; the placement is still applied, as the x of 5 below shows.
    EXPECT_EQ(b.m[3][0], 0.0f);  // no animation at all: where it rests
    EXPECT_EQ(b.m[3][1], 1.0f);
    const QoMtx at = cutscene_test::Translation(5, 0, 0);
    CutsceneInst_SetPlacement(inst, &at);
    ASSERT_TRUE(CutsceneActor_EvalPose(inst, 1, 3.0f, &b));
    EXPECT_EQ(b.m[3][0], 5.0f);
    // The data has slots 0 and 1; an index past them is refused with a false result.
    EXPECT_FALSE(CutsceneActor_EvalPose(inst, 2, 1.0f, &b));
}

TEST(CutsceneLookAt, TheHeadTurnsAnEighthOfTheWayWithinItsLimits) {
    const QoMtx actor = cutscene_test::Identity();  // at the origin, looking along z
    struct Case {
        QoVec target;
        // The goal is half the sideways part of the unit direction, limited to 0.24, and one
        // evaluation covers an eighth of it. For (1, 0, 2) that part is 1 / sqrt(5) = 0.447, so
        // the goal is 0.224, within the limit, and the step 0.028. For (10, 0, 10) the half is
        // 0.354, held at 0.24, and the step is 0.03.
        float yaw, pitch;  // the offsets after one evaluation
    } cases[] = {
        {{0, 0, 10}, 0.0f, 0.0f},
        {{10, 0, 10}, 0.24f / 8, 0.0f},  // the yaw held at 0.24
        {{-10, 0, 10}, -0.24f / 8, 0.0f},
        {{0, 10, 10}, 0.0f, -0.18f / 8},  // the pitch held at (1 - 0.7) x 0.6
        {{0, 0, -10}, 0.0f, 0.0f},        // behind: not looked at
        {{1, 0, 2}, 0.5f * std::sqrt(0.2f) / 8, 0.0f},
    };
    for (const Case& c : cases) {
        // The offsets carry over from one call to the next in this struct, so each case begins
        // with a zeroed one to measure a single step.
        CutsceneHeadTurn turn{};
        CutsceneActor_LookAt(&turn, &actor, &c.target, 1.0f, 0.0f, 0.05f);
        EXPECT_NEAR(turn.yaw, c.yaw, 1e-5f) << c.target.x << " " << c.target.y;
        EXPECT_NEAR(turn.pitch, c.pitch, 1e-5f) << c.target.x << " " << c.target.y;
    }
    // Looking up for long: the offset nears -0.18 and the texture frame is
    // at least 1; without a target it eases back.
    CutsceneHeadTurn turn{};
    const QoVec up = {0, 10, 10};
    int32_t frame = 0;
    // Each call leaves 7/8 of the remaining distance. After 40 calls about 0.5 percent is left, so
    // the pitch is close to -0.179, well beyond the -0.15 checked.
    for (int32_t i = 0; i < 40; ++i)
        frame = CutsceneActor_LookAt(&turn, &actor, &up, 1.0f, 0.0f, 0.05f);
    EXPECT_LT(turn.pitch, -0.15f);
    EXPECT_EQ(frame, 1);
    CutsceneActor_LookAt(&turn, &actor, nullptr, 1.0f, 0.0f, 0.05f);
    EXPECT_GT(turn.pitch, -0.18f);
    // The stepped value: up by 30 x step factor to 3, down by 10 x.
    CutsceneHeadTurn blink{};
    const QoVec ahead = {0, 0, 10};
    std::vector<int32_t> frames;
    // With a step factor of 0.05 the value rises by 1.5 and falls by 0.5. It runs 1.5, 3, 3 (held
    // at the top), 2.5, 2, 1.5, and the frames are these values rounded with halves going up: 2,
    // 3, 3, 3, 2, 2.
    for (float second : {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        frames.push_back(CutsceneActor_LookAt(&blink, &actor, &ahead, 1.0f, second, 0.05f));
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 3, 3, 3, 2, 2}));
    EXPECT_FLOAT_EQ(blink.stepped, 1.5f);
}

TEST_F(CutscenePlayTest, OldCameraRecordsCarryOneLensWordForBothApertures) {
    struct Case {
        float lens;
        float aperture;
    };
    // A lens word of zero or below is replaced by 1, and a positive one is used as it is for both
    // apertures.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{2.5f, 2.5f}, Case{-3.0f, 1.0f}}) {
        SCOPED_TRACE(c.lens);
        Writer w = CutscenePlayTest_cameras(9);
        w.cameras[0].aperture2 = c.lens;
        w.aspect = 1.5f;
        Prepared p(w.Build());
        ASSERT_NE(p.data, nullptr);
        CutsceneInst* inst = Make(p, 1.0f);
        CutsceneInst_EvalCamera(inst, 1.0f);
        EXPECT_EQ(inst->evalCamera.aperture[0], c.aperture);
        EXPECT_EQ(inst->evalCamera.aperture[1], c.aperture);
        // The camera is written with fit mode 2, but a version 9 record yields 1, as does
        // evaluation without any camera.
        EXPECT_EQ(inst->evalCamera.fitMode, 1);
        EXPECT_EQ(inst->evalCamera.aspect, 1.5f);
        EXPECT_EQ(inst->evalCamera.matrix.m[3][1], 6.0f);
    }
}

TEST_F(CutscenePlayTest, AnAnimatedCameraTakesItsChannelOfTheCameraAnimation) {
    Writer w = CutscenePlayTest_cameras(10);
    w.cameras[0].flags = kCutsceneCameraAnimated;
    w.cameras[1].flags = kCutsceneCameraAnimated;
    w.cameras[1].channel = 4;  // no such channel: the record's matrix
    // A single animation whose x rises by 1 per frame and whose y and z stay 0, so movement in x
    // comes from it and the height of 6 from the record.
    w.cameraAnims = {cutscene_test::SampledAnim({{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0)};
    Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    CutsceneInst* inst = Make(p, 1.0f);
    CutsceneInst_EvalCamera(inst, 1.0f);
    const float first = inst->evalCamera.matrix.m[3][0];
    CutsceneInst_EvalCamera(inst, 3.0f);
    EXPECT_GT(inst->evalCamera.matrix.m[3][0], first);  // the animation moves it in x
    EXPECT_EQ(inst->evalCamera.matrix.m[3][1], 6.0f);   // plus the record's translation
    // Past the switch at frame 10, so the second camera is evaluated. Its channel 4 is out of
    // range, and it falls back to the record's x of 1.
    CutsceneInst_EvalCamera(inst, 12.0f);
    EXPECT_EQ(inst->camera, 1);
    EXPECT_EQ(inst->evalCamera.matrix.m[3][0], 1.0f);
}

TEST_F(CutscenePlayTest, CameraBlocksThatNameCamerasOutsideThemAreRefused) {
    // Each entry spoils one thing in data that would otherwise load, so a refusal can be traced to
    // that one change.
    const std::pair<const char*, void (*)(Writer&)> cases[] = {
        {"initial camera", [](Writer& w) { w.initialCamera = 2; }},
        {"switch to a missing camera",
         [](Writer& w) {
             w.cameraSwitches = {{5.0f, 2}};
         }},
        {"switch keys out of order",
         [](Writer& w) {
             // Switch keys must rise in frame; here 5 is followed by 3. Both camera indices are
             // valid, so the order alone causes the refusal.
             w.cameraSwitches = {{5.0f, 1}, {3.0f, 0}};
         }},
        {"a bad camera animation",
         [](Writer& w) { w.cameraAnims = {std::vector<uint8_t>(32, 0xEE)}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Writer w = CutscenePlayTest_cameras(10);
        c.second(w);
        EXPECT_EQ(Prepared(w.Build()).data, nullptr);
    }
    Writer none = CutscenePlayTest_cameras(10);
    // Having no cameras is allowed, unlike a reference to a missing one: the data loads and
    // evaluation does nothing harmful to read. The focal length then stays 0 and does not become
    // the 35 that a camera with an empty lens word gets.
    none.cameras.clear();
    Prepared p(none.Build());
    ASSERT_NE(p.data, nullptr);
    CutsceneInst* inst = Make(p, 1.0f);
    EXPECT_FALSE(CutsceneInst_HasCamera(inst));
    CutsceneInst_EvalCamera(inst, 1.0f);
    EXPECT_EQ(inst->evalCamera.focalLength, 0.0f);
    EXPECT_EQ(inst->evalCamera.fitMode, 1);
}

TEST_F(CutscenePlayHooksTest, AnArmedTriggerBoxCallsItsHookWhileThePlayerIsStrictlyInside) {
    Cutscene_Hooks.triggerBox = [](CutsceneInst* inst) { calls.push_back(inst->name); };
    struct Case {
        const char* what;
        QoVec player;
        bool armed;
        uint8_t dataFlags;
        bool called;
    };
    // The box runs from (0, 0, 0) to (2, 4, 6). An x of 0 lies on a face and does not count as
    // inside, and a y of 5 is above the top at 4. The last two cases keep the point inside and
    // take away the armed flag or the data flag in turn, as both are needed.
    const Case cases[] = {
        {"inside", {1, 2, 3}, true, kCutsceneDataTriggerBox, true},
        {"on a face", {0, 2, 3}, true, kCutsceneDataTriggerBox, false},
        {"outside", {1, 5, 3}, true, kCutsceneDataTriggerBox, false},
        {"not armed", {1, 2, 3}, false, kCutsceneDataTriggerBox, false},
        {"data without a box", {1, 2, 3}, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Writer w;
        w.frames = 50;
        w.box = true;
        w.boxMin = {0, 0, 0};
        w.boxMax = {2, 4, 6};
        w.flags = c.dataFlags;
        Prepared p(w.Build());
        ASSERT_NE(p.data, nullptr);
        CutsceneInst* inst = Make(p, 1.0f);
        if (c.armed)
            inst->flagsB |= kCutsceneTriggerArmed;
        // The cull point stands for the player's position and is shared by all instances, which is
        // why it is set back after the loop.
        Cutscene_CullPoint = c.player;
        CutsceneInsts_StepAll(0, 1, 1.0f);  // stopped instances are tested too
        EXPECT_EQ(calls.size(), c.called ? 1u : 0u);
        // Empties the list so that the next case's StepAll does not reach this instance, whose
        // data goes away with the case.
        CutsceneInst_ClearFirstList();
    }
    Cutscene_CullPoint = {};
}

TEST_F(CutscenePlayTest, AnInstanceCulledByDistanceHoldsItsFrame) {
    Writer w;
    w.frames = 50;
    w.box = true;
    w.boxMin = {0, 0, 0};
    w.boxMax = {2, 2, 2};
    Prepared p(w.Build());
    CutsceneInst* inst = Make(p, 1.0f);
    ASSERT_NE(inst, nullptr);
    // Distance culling is switched on per instance and measured against its limit, with the data's
    // box saying where the cutscene is.
    inst->flagsA |= kCutsceneCullDistance;
    inst->distanceLimit = 10.0f;
    CutsceneInst_Play(inst);
    Cutscene_CullPoint = {1, 1, 5};
    CutsceneInsts_StepAll(0, 1, 1.0f);
    CutsceneInsts_StepAll(0, 1, 1.0f);
    EXPECT_EQ(inst->time, 2.0f);
    Cutscene_CullPoint = {1, 1, 30};  // too far: no steps
    CutsceneInsts_StepAll(0, 1, 1.0f);
    EXPECT_EQ(inst->time, 2.0f);
    EXPECT_FALSE(inst->flagsA & kCutsceneVisible);
    Cutscene_CullPoint = {1, 1, 5};
    CutsceneInsts_StepAll(0, 1, 1.0f);
    // The time continues from the held 2 to 3 straight away: being culled does not bring back the
    // held first step that follows Play.
    EXPECT_EQ(inst->time, 3.0f);
    Cutscene_CullPoint = {};
}

TEST_F(CutscenePlayTest, TheFrameSwitchesStretchTheEndCountTheStepsAndMarkAJump) {
    Prepared p(Frames(100));
    CutsceneInst* inst = Make(p, 3.0f);
    ASSERT_NE(inst, nullptr);
    CutsceneInst_Play(inst);
    CutsceneInsts_StepAll(0, 1, 1.0f);
    // A step factor of 2 doubles the advance, 1 + 3 x 2 = 7, and the step count tells how many
    // steps of the instance's rate that makes.
    CutsceneInsts_StepAll(0, 1, 2.0f);  // 6 frames at speed 3: two steps
    EXPECT_EQ(inst->time, 7.0f);
    EXPECT_EQ(CutsceneInst_StepCount, 2.0f);
    // Play to the last frame: 97 + 3 = 100 is still short of 100 + 1.
    CutsceneInst_PlayToLastSwitch = 1;
    inst->time = 97.0f;
    // Without the switch, reaching 100 would be past the end at 99 and stop the instance.
    CutsceneInsts_StepAll(0, 1, 1.0f);
    EXPECT_EQ(inst->time, 100.0f);
    EXPECT_TRUE(inst->flagsA & kCutsceneRunning);
    CutsceneInst_PlayToLastSwitch = 0;
    // A jump to the end lands one step short of the last frame.
    inst->flagsB |= kCutsceneJumpToEndAsked;
    CutsceneInst_JumpSwitch = 1;
    inst->time = 10.0f;
    // Stepped directly because StepAll begins a new frame and would clear the jump switch first.
    // The jump happens even though the call asks for no advance: 99 - 3 = 96, so the next normal
    // step lands on the end.
    CutsceneInst_Step(inst, 1, 1, 1.0f);
    EXPECT_EQ(inst->time, 96.0f);
    EXPECT_EQ(CutsceneInst_JumpDoneSwitch, 1);
    CutsceneInsts_StepAll(0, 1, 1.0f);  // a new frame clears both switches
    EXPECT_EQ(inst->time, 100.0f);      // 99 reached: stopped at its end
    EXPECT_FALSE(inst->flagsA & kCutsceneRunning);
    EXPECT_EQ(CutsceneInst_JumpDoneSwitch, 0);
    EXPECT_EQ(CutsceneInst_JumpSwitch, 0);
}

TEST_F(CutscenePlayHooksTest, StoppingAtTheEndPlacesTheActorsOnlyWhileEndEvaluationIsOn) {
    Writer w;
    w.frames = 20;
    w.characterSlots = {0};
    w.nodes = {cutscene_test::Node{}};
    Prepared p(w.Build());
    CutsceneInst* inst = Make(p, 1.0f);
    ASSERT_NE(inst, nullptr);
    CutsceneInst_EndEvalSwitch = 0;
    CutsceneInst_Play(inst);
    CutsceneInst_StopAtEnd(inst);
    // Stopping still marks the instance finished while the switch is 0; only the placing of the
    // actors is left out.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(inst->flagsA & kCutsceneFinished);
    // The switch is global, so setting it to 1 also keeps the 0 from above from carrying over into
    // later tests.
    CutsceneInst_EndEvalSwitch = 1;
    CutsceneInst_Play(inst);
    CutsceneInst_StopAtEnd(inst);
    EXPECT_EQ(calls, (std::vector<std::string>{"place 0 at 20"}));
}
