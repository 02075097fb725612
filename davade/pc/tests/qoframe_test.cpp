/*
 * Checks what the end of a frame does: it measures the frame time, runs the system tick and waits
 * while the window has no focus. Time comes from a test clock that moves only when a test, the
 * frame-end callback or the replaced sleeper advances it, so frame times can be compared with
 * fixed numbers. Engine steps are swapped for small functions that count or log. Nearly everything
 * here is global state, so the fixture resets it before and after each test.
 */
#include "davade/pc/qoframe.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qopump.h"
#include "davade/pc/qorenderthread.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qomtlanim.h"
#include "davade/qo3d/qopostaccum.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qocore/qosoundevent.h"
#include "davade/qocore/qothread.h"
#include "davade/qofile/qotimer.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundrumble.h"
#include "platform/os.h"
#include "platform/ui.h"
#include "platform/ui_headless.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace ui = plat::ui;

constexpr uint64_t kMs = 1'000'000;  // test-clock ticks (nanoseconds)

std::vector<std::string> g_frameLog;
std::vector<uint32_t> g_frameSleeps;
uint64_t g_frameAdvance = 0;
// The value -1 never equals a number of sleeps, so the focus then stays away.
int g_activateAfterSleeps = -1;

// The sleeper moves the test clock instead of sleeping; after the given
// number of sleeps it gives the window the focus back.
void FrameTestSleep(uint32_t ms) {
    // Stored before the comparison, so a value of 3 gives the focus back during the third sleep,
    // not after it.
    g_frameSleeps.push_back(ms);
    plat::os::advanceTestClock(uint64_t(ms) * kMs);
    if (int(g_frameSleeps.size()) == g_activateAfterSleeps)
        ui::headless::setActive(true);
}

// Runs as the frame-end callback, which comes before the time is measured, so the advance counts
// towards the frame being ended.
void FrameTestAdvance() { plat::os::advanceTestClock(g_frameAdvance); }

struct FrameTest : ::testing::Test {
    void SetUp() override {
        ResetAll();
        // The test clock has to be on before QoTimerInit, so that the timer starts from it and not
        // from the real clock.
        plat::os::setTestClock(true, 1'000'000'000ull);
        QoTimerInit();
        QoFrameSetSleeper(FrameTestSleep);
        QoSetFrameEndCallback(FrameTestAdvance);
    }
    void TearDown() override {
        ResetAll();
        plat::os::setTestClock(false);
    }
    // Static and callable in the middle of a test: the frame time cases start afresh with it, and
    // set the callback again afterwards.
    static void ResetAll() {
        QoFrameResetForTests();
        QoRenderThreadResetForTests();
        QoFramePacingResetForTests();
        QoInitResetForTests();
        QoDeviceResetForTests();
        QoWindowResetForTests();
        ui::resetWindowingForTests("headless");
        PCSettingsResetForTests();
        QoEntryResetForTests();
        g_frameLog.clear();
        g_frameSleeps.clear();
        g_frameAdvance = 0;
        g_activateAfterSleeps = -1;
    }

    // Ends a frame that lasted `ms` milliseconds of the test clock.
    static float EndFrame(uint64_t ms) {
        // The callback reads this value inside QoFrameEnd, so it must be set first. It has no
        // effect on the short path, which makes no callback.
        g_frameAdvance = ms * kMs;
        QoFrameBegin();
        return QoFrameEnd();
    }

    // A shown game window (so active), with its first messages taken.
    static void MakeWindow() {
        g_pcSettings = PCSettings();
        // The size is put in the device record before the window is created.
        QoDeviceRecord.displayWidth = 1280;
        QoDeviceRecord.displayHeight = 720;
        ASSERT_EQ(QoCreateAppWindow(nullptr, ui::kSwShowNormal, 0), 1);
        // QoWindowActive follows the messages, so it is checked only after a pump. A failed ASSERT
        // here leaves just this helper, and the calling test runs on.
        ASSERT_EQ(QoPumpMessages(), 1);
        ASSERT_EQ(QoWindowActive, 1);
    }
};

TEST_F(FrameTest, FrameTimesAreCappedUnlessOneShotOrFixed) {
    struct Case {
        const char* name;
        uint64_t ms;
        uint8_t noCap;
        float fixed;
        float expect;
    };
    // 250 ms is cut to 0.1 s unless the one-shot switch is set, which gives 0.25 s. A fixed time
    // wins over the measurement, the cap and the switch: 5 ms still gives 1/30 s.
    const Case cases[] = {
        {"a long frame", 250, 0, 0.0f, 0.1f},
        {"a short frame", 20, 0, 0.0f, 0.02f},
        {"one-shot no cap", 250, 1, 0.0f, 0.25f},
        {"fixed", 250, 0, 1.0f / 30.0f, 1.0f / 30.0f},
        {"fixed over the one-shot", 5, 1, 1.0f / 30.0f, 1.0f / 30.0f},
    };
    for (const Case& c : cases) {
        ResetAll();
        QoSetFrameEndCallback(FrameTestAdvance);
        EXPECT_EQ(EndFrame(7), 0.0f) << "the first frame end has nothing to measure from";
        QoFrameNoCapOnce = c.noCap;
        QoFixedFrameTime = c.fixed;
        EXPECT_FLOAT_EQ(EndFrame(c.ms), c.expect) << c.name;
        EXPECT_FLOAT_EQ(QoFrameTime, c.expect) << c.name;
        EXPECT_EQ(QoFrameNoCapOnce, 0) << c.name;
        // The same length again with the switch used up: 250 ms now gives 0.1 s, 20 ms stays 0.02
        // s and a fixed time stays fixed.
        EXPECT_FLOAT_EQ(EndFrame(c.ms), c.fixed != 0.0f ? c.fixed : (c.ms > 100 ? 0.1f : c.expect))
            << c.name << ": the one-shot switch holds for one frame";
    }
    EXPECT_TRUE(g_frameSleeps.empty()) << "no background job: the limiter never sleeps";
}

TEST_F(FrameTest, TheMotionAccumulationStepQueryGivesTheFrameTimeAndTheGrab) {
    int grabs = 0;
    // Steps are plain function pointers, so the lambda cannot capture the local counter. It
    // reaches it through this static pointer, which is set anew on each run of the test.
    static int* s_grabs = nullptr;
    s_grabs = &grabs;
    // Starts from the steps in place and changes one, so the rest of the tick works as usual.
    QoFrameSteps steps = QoGetFrameSteps();
    steps.movieGrabFrame = [] { ++*s_grabs; };
    QoSetFrameSteps(&steps);

    struct Case {
        const char* name;
        uint8_t present, pending;
        float captureStep;
        int32_t pendingOutput;
        float expect;
        int grabs;
        uint8_t filterTime;
    };
    // Filter, pending step and a capture step other than zero are all needed for the query to
    // replace the measured time: 0.02 s over 4 samples gives 0.005 s. Pending output then holds
    // back the grab, but not the time.
    const Case cases[] = {
        {"no filter: the measured time, the grab runs", 0, 1, 0.02f, 0, 0.02f, 1, 0},
        {"no step pending", 1, 0, 0.02f, 0, 0.02f, 1, 0},
        {"a quarter of the capture step", 1, 1, 0.02f, 0, 0.005f, 1, 1},
        {"output pending: no grab", 1, 1, 0.02f, 1, 0.005f, 0, 1},
        {"no capture running: the measured time", 1, 1, 0.0f, 0, 0.02f, 1, 0},
    };
    // Gives the first case a frame end to measure from, since the first one returns 0.
    EndFrame(1);
    QoMotionAccumFilter filter;
    filter.samplesPerFrame = 4;
    for (const Case& c : cases) {
        grabs = 0;
        QoFilterTimeSwitch = 0;
        QoPostFilters.motionAccum = c.present ? &filter : nullptr;
        QoMotionAccumStepPending = c.pending;
        QoMotionAccumCaptureStep = c.captureStep;
        filter.pendingOutput = c.pendingOutput;
        EXPECT_FLOAT_EQ(EndFrame(20), c.expect) << c.name;
        EXPECT_EQ(grabs, c.grabs) << c.name;
        EXPECT_EQ(QoFilterTimeSwitch, c.filterTime) << c.name;
        // With a filter present the pending mark is used up, even when no capture is running.
        // Without a filter it stays as it was.
        EXPECT_EQ(QoMotionAccumStepPending, c.present ? 0 : c.pending) << c.name;
        EXPECT_EQ(QoRndrDeviceLockCount, 0) << c.name << ": the locks are given back";
    }
    // The filter is a local, so the global pointer must be cleared before it goes out of scope.
    QoPostFilters.motionAccum = nullptr;
    QoMotionAccumStepPending = 0;
    QoMotionAccumCaptureStep = 0.0f;
}

TEST_F(FrameTest, OnlyTheNormalPathCountsClosesAndCallsBack) {
    int calls = 0;
    static int* s_calls = nullptr;
    s_calls = &calls;
    // Takes over the clock advance from FrameTestAdvance, which it replaces. Without it each frame
    // would last 0 ms.
    QoSetFrameEndCallback([] {
        ++*s_calls;
        plat::os::advanceTestClock(g_frameAdvance);
    });
    EndFrame(10);
    // Set to a value other than zero, so the check below shows that the frame end clears it.
    QoFrameDrawCount = 9;
    EXPECT_FLOAT_EQ(EndFrame(40), 0.04f);
    EXPECT_EQ(QoFrameCount, 2u);
    EXPECT_EQ(QoOpenFrameCount, 0);
    EXPECT_EQ(QoFrameDrawCount, 0);
    // The first frame adds nothing, as it had no time to measure, so only the 40 ms of the second
    // count.
    EXPECT_FLOAT_EQ(QoUnpausedTime, 0.04f);
    QoTimePaused = 1;
    EndFrame(40);
    EXPECT_FLOAT_EQ(QoUnpausedTime, 0.04f) << "paused frames do not count";
    EXPECT_EQ(calls, 3);

    // The short path: uncapped, not counted, not closed, no callback.
    QoFrameBackgroundMode = 1;
    QoFrameBegin();
    // The short path makes no callback, so the clock is moved by hand between begin and end.
    plat::os::advanceTestClock(300 * kMs);
    EXPECT_FLOAT_EQ(QoFrameEnd(), 0.3f);
    EXPECT_EQ(QoFrameCount, 3u);
    // Begin opened a frame and the short path did not close it, so one stays open. The count of 3
    // comes from the normal frames before.
    EXPECT_EQ(QoOpenFrameCount, 1);
    EXPECT_EQ(calls, 3);
    QoFixedFrameTime = 0.25f;
    EXPECT_FLOAT_EQ(QoFrameEnd(), 0.25f);
}

TEST_F(FrameTest, TheTickMovesMaterialAnimationsOnByTheFrameTime) {
    QoMtlAnimResetForTests();
    // The tick is called directly, so no frame end overwrites this time. Two ticks of 0.125 s add
    // up to 0.25 s.
    QoFrameTime = 0.125f;
    QoSystemTick(0);
    QoSystemTick(0);
    EXPECT_FLOAT_EQ(QoMtlAnimTime, 0.25f);
    QoMtlAnimResetForTests();
}

// The light pass reads the settings' shadow switch and method as the tick
// left them.
TEST_F(FrameTest, TheTickGivesTheLightPassTheShadowSettings) {
    const uint8_t enabled = g_pcSettings.ShadowsEnabled;
    const int32_t method = g_pcSettings.shadowMethod;
    // The two pairs differ in both values, so a tick that copied nothing could not match both.
    for (const auto& [on, m] : {std::pair<uint8_t, int32_t>{1, 2}, {0, 1}}) {
        g_pcSettings.ShadowsEnabled = on;
        g_pcSettings.shadowMethod = m;
        QoSystemTick(0);
        EXPECT_EQ(QoLightSettings.shadowsEnabled, on);
        EXPECT_EQ(QoLightSettings.shadowMethod, m);
    }
    g_pcSettings.ShadowsEnabled = enabled;
    g_pcSettings.shadowMethod = method;
    QoLightResetForTests();
}

// The tick's steps in order, with what holds at each.
TEST_F(FrameTest, TheTickHandsOverUnderTheLocksAndWakesAfterThem) {
    auto note = [](const char* name) {
        g_frameLog.push_back(std::string(name) +
                             " holders=" + std::to_string(QoRndrDeviceLockCount) +
                             " handed=" + std::to_string(QoRenderBufferRecord.handed.load()));
    };
    // The note takes its numbers from globals and captures nothing, but the steps below still need
    // a static way to reach it.
    static decltype(note)* s_note = nullptr;
    s_note = &note;
    // Begins with an empty table, unlike the other tests, so that the log holds just the steps
    // named here.
    QoFrameSteps steps = {};
    steps.controllerFrameStart = [] { (*s_note)("controller"); };
    steps.postTick = [] { (*s_note)("postTick"); };
    steps.postTiming = [] { (*s_note)("postTiming"); };
    steps.streamedReads = [] { (*s_note)("streamedReads"); };
    steps.handOver = [] { (*s_note)("handOver"); };
    steps.wake = [] { (*s_note)("wake"); };
    steps.endOfTick[0] = [] { (*s_note)("endOfTick0"); };
    steps.endOfTick[1] = [] { (*s_note)("endOfTick1"); };
    steps.movieGrabFrame = [] { (*s_note)("movieGrab"); };
    QoSetFrameSteps(&steps);
    QoSetFrameEndCallback([] { (*s_note)("callback"); });
    QoSetFrameEndDrawHook([] { (*s_note)("drawHook"); });
    // Both fields get values that the tick must clear, to -1 and 0.
    QoDrawListFrameState.currentMaterial = 12;
    QoDrawListFrameState.frameRecords[15] = 3;

    QoFrameBegin();
    QoFrameEnd();
    // The lock is held for the streamed reads and the hand-over alone. The hand-over step still
    // sees -1 and the wake sees 0, so the buffer is handed on between them, with the lock given
    // back before anyone is woken.
    const std::vector<std::string> expected = {
        "callback holders=0 handed=-1",   "drawHook holders=0 handed=-1",
        "controller holders=0 handed=-1", "streamedReads holders=1 handed=-1",
        "handOver holders=1 handed=-1",   "wake holders=0 handed=0",
        "endOfTick0 holders=0 handed=0",  "endOfTick1 holders=0 handed=0",
        "postTick holders=0 handed=0",    "postTiming holders=0 handed=0",
        "movieGrab holders=0 handed=0",
    };
    EXPECT_EQ(g_frameLog, expected);
    EXPECT_EQ(QoRenderBufferRecord.limits[0], 0x8000u);
    EXPECT_EQ(QoRenderBufferRecord.limits[1], 0x1000u);
    EXPECT_EQ(QoRenderBufferRecord.current.load(), 1);
    EXPECT_EQ(QoDrawListFrameState.currentMaterial, -1);
    EXPECT_EQ(QoDrawListFrameState.frameRecords[15], 0);

    int calls = 0;
    static int* s_calls = nullptr;
    s_calls = &calls;
    QoTickWithCallback(0, [] { ++*s_calls; });
    EXPECT_EQ(calls, 1);
    // The first tick handed over buffer 0 and made 1 current, so the second tick hands over 1.
    EXPECT_EQ(QoRenderBufferRecord.handed.load(), 1);
}

// The window loses the focus in pause mode: the game stops (rumble, streams,
// mouse), pumps every 10 ms until the focus is back, and the time away is no
// frame time.
TEST_F(FrameTest, AnInactiveWindowPausesTheGameUntilItIsBack) {
    MakeWindow();
    QoHardwareStarted = 1;
    QoSoundEventManager sound;
    QoMusicStream streams[2];
    sound.streams = streams;
    sound.streamCount = 2;
    sound.music[0] = &streams[0];
    sound.music[1] = &streams[1];
    QoSoundEventManager::SetInstance(&sound);
    static std::vector<int32_t> s_mouse;
    s_mouse.clear();
    QoFrameSteps steps = QoGetFrameSteps();
    // The -1 marks a release in the log. The 1 returned here is expected back as the argument of
    // the set call once the focus returns, which gives -1, 1.
    steps.mouseExclusiveRelease = [] {
        s_mouse.push_back(-1);
        return int32_t(1);
    };
    steps.mouseExclusiveSet = [](int32_t exclusive) { s_mouse.push_back(exclusive); };
    QoSetFrameSteps(&steps);
    // A running rumble, so that the stop shows in its strength and its remaining time.
    QoPadRumbleStates[1] = {0.0f, 0.0f, 2.0f, 5.0f, 0.5f, 128};

    EndFrame(5);
    ui::headless::setActive(false);
    ASSERT_EQ(QoPumpMessages(), 1);
    ASSERT_EQ(QoWindowActive, 0);
    // Three sleeps of 10 ms move the clock by 30 ms, yet the frame time is 0: measuring starts
    // again after the wait, and the next frame of 16 ms gives 0.016 s.
    g_activateAfterSleeps = 3;
    EXPECT_EQ(EndFrame(5), 0.0f) << "the time away is not counted";
    EXPECT_EQ(g_frameSleeps, (std::vector<uint32_t>{10, 10, 10}));
    EXPECT_EQ(QoWindowActive, 1);
    EXPECT_EQ(QoPadRumbleStops, 1);
    EXPECT_EQ(QoPadRumbleStates[1].strength, 0);
    EXPECT_EQ(QoPadRumbleStates[1].remaining, 0.0f);
    EXPECT_EQ(s_mouse, (std::vector<int32_t>{-1, 1}));
    for (QoMusicStream& stream : streams) {
        // The messages queue in order, the pause in the first slot and the resume in the second.
        EXPECT_EQ(stream.slots[0].message.type, kQoMusicMessagePause);
        EXPECT_EQ(stream.slots[1].message.type, kQoMusicMessageResume);
    }
    EXPECT_FLOAT_EQ(EndFrame(16), 0.016f);

    // The quit message ends the wait with the window still inactive.
    g_frameSleeps.clear();
    g_activateAfterSleeps = -1;
    ui::headless::setActive(false);
    ASSERT_EQ(QoPumpMessages(), 1);
    // No sleep gives the focus back this time, so the quit message has to end the wait. The pump
    // takes it after one sleep, and the rumble was stopped before the wait began.
    ui::postQuitMessage(0);
    EndFrame(5);
    EXPECT_EQ(g_frameSleeps, (std::vector<uint32_t>{10}));
    EXPECT_EQ(QoWindowActive, 0);
    EXPECT_EQ(QoPadRumbleStops, 2);
}

TEST_F(FrameTest, WithoutTheFocusInProcessModeTheGameRunsOnSleeping1Ms) {
    MakeWindow();
    QoHardwareStarted = 1;
    QoNoFocusMode = 1;
    ui::headless::setActive(false);
    ASSERT_EQ(QoPumpMessages(), 1);
    EndFrame(5);
    // The tick sleeps after the time is measured, so the 1 ms of the previous frame falls into
    // this one: 1 + 20 = 21 ms.
    EXPECT_FLOAT_EQ(EndFrame(20), 0.021f) << "the tick's 1 ms sleep is frame time";
    EXPECT_EQ(g_frameSleeps, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(QoPadRumbleStops, 0);

    // Before the hardware has started, or with the pump suppressed, nothing
    // waits.
    g_frameSleeps.clear();
    QoNoFocusMode = 0;
    QoHardwareStarted = 0;
    // The window is still inactive and nothing here would bring the focus back, so a wait started
    // by either of these two frames would not end.
    EndFrame(5);
    QoHardwareStarted = 1;
    g_pcSettings.pumpSuppression = 1;
    EndFrame(5);
    EXPECT_TRUE(g_frameSleeps.empty());
}

}  // namespace
