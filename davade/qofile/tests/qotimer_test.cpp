/*
 * Checks frame timing and the recording and replay of frame times without any real waiting. The
 * timing tests run on a simulated clock that the tests and the sleep hook move forward, so sleep
 * lengths and blank counts come out as exact numbers. The recorder tests set the global frame
 * time, step the recorder, then look at its global state and at the files on disk. All of this
 * state is shared by the process, so the fixtures reset it around each test.
 */
#include "davade/qofile/qotimer.h"
#include "davade/pc/qoframetime.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qocore/qothread.h"
#include "davade/qocore/qoutil.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kMs = 1'000'000;  // ticks of the nanosecond clock

std::vector<uint32_t> g_sleeps;

// Sleeps by moving the test clock.
void RecordSleep(uint32_t ms) {
    g_sleeps.push_back(ms);
    // The clock has to move here, or a wait that sleeps until a given time would never see that
    // time arrive.
    plat::os::advanceTestClock(ms * kMs);
}

struct TimerTest : ::testing::Test {
    void SetUp() override {
        // The clock must be faked before QoTimerInit, which takes its time base from it: the
        // stopwatch test reads 0 ms while the clock stands at 1000 ms.
        plat::os::setTestClock(true, 1000 * kMs);
        QoTimerInit();
        QoFramePacingResetForTests();
        QoSettingsWordsResetForTests();
        QoUtilResetForTests();
        QoFrameSetSleeper(RecordSleep);
        g_sleeps.clear();
        g_qoJobRunning.store(0);
    }
    void TearDown() override {
        g_qoJobRunning.store(0);
        QoFramePacingResetForTests();
        QoSettingsWordsResetForTests();
        QoUtilResetForTests();
        QoTimerResetForTests();
        plat::os::setTestClock(false);
    }
};

TEST_F(TimerTest, ReadingsConvertThroughTheFrequency) {
    const uint64_t f = QoTimerGetFrequency(nullptr, nullptr);
    struct Case {
        uint64_t reading;
        float seconds, ms, us, lines;
    };
    const Case cases[] = {
        {f, 1.0f, 1000.0f, 1000000.0f, 16320.0f},
        {f / 4, 0.25f, 250.0f, 250000.0f, 4080.0f},
        {0, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QoTimerTicksToSeconds(c.reading), c.seconds);
        EXPECT_EQ(QoTimerTicksToMilliseconds(c.reading), c.ms);
        EXPECT_EQ(QoTimerTicksToMicroseconds(c.reading), c.us);
        EXPECT_EQ(QoTimerTicksToLines(c.reading), c.lines);
    }
    uint32_t low = 0, high = 0;
    plat::os::setTestClock(true, 0x1234567890ull);
    QoTimerRead(&low, &high);
    EXPECT_EQ(low, 0x34567890u);
    EXPECT_EQ(high, 0x12u);

    QoTimerResetForTests();  // no frequency
    // With no frequency to divide by, a conversion gives 0 and not an infinity or NaN.
    EXPECT_EQ(QoTimerTicksToSeconds(f), 0.0f);
    EXPECT_EQ(QoTimerTicksToMilliseconds(f), 0.0f);
}

TEST_F(TimerTest, StopwatchCountsMillisecondsFromTheTimeBase) {
    EXPECT_EQ(QoTimerNowMs(), 0);
    plat::os::advanceTestClock(1500 * kMs + kMs / 2);
    EXPECT_EQ(QoTimerStart(), 1500);
    plat::os::advanceTestClock(42 * kMs);
    EXPECT_EQ(QoTimerElapsedMs(), 42);
}

TEST_F(TimerTest, FrameSleepFillsTheSixtiethOnlyWhileBackgroundWorkIsPending) {
    QoFrameStartStamp = plat::os::clockNow();
    plat::os::advanceTestClock(5 * kMs);
    QoFrameSleep();  // nothing running, nothing queued
    EXPECT_TRUE(g_sleeps.empty());

    // The sleep is what is left of 1/60 s after the stamp. With 5 ms gone, 11.67 ms remain and 11
    // are slept; with 20 ms gone nothing remains, yet pending work still gets a sleep of 1 ms.
    g_qoJobRunning.store(1);
    QoFrameSleep();
    QoFrameStartStamp = plat::os::clockNow();
    plat::os::advanceTestClock(20 * kMs);
    QoFrameSleep();
    EXPECT_EQ(g_sleeps, (std::vector<uint32_t>{11, 1}));

    // A queued job counts as pending work too.
    g_qoJobRunning.store(0);
    QoBgProcJob job{};
    ASSERT_EQ(bgProcPost(&job), 1);
    QoFrameSleep();
    EXPECT_EQ(QoJobsFlushPending(), 1);
    // The flush has emptied the queue, so this call adds no sleep and the count stays at three:
    // two from the running job and one from the queued one.
    QoFrameSleep();
    EXPECT_EQ(g_sleeps.size(), 3u);
}

TEST_F(TimerTest, FrameRateModeSetsTheRateAndRefusesOtherModes) {
    // The call returns the mode it replaces: 1 after a reset, then 3. A refused mode returns the
    // current one, 2, and leaves it in force.
    EXPECT_EQ(QoFrameRateSetMode(3), 1);
    EXPECT_EQ(g_qoSettingsWords.frameRateMode, 3);
    EXPECT_EQ(g_qoSettingsWords.frameRate, 30.0f);
    EXPECT_EQ(QoFrameRateSetMode(2), 3);
    EXPECT_EQ(g_qoSettingsWords.frameRate, 60.0f);
    for (int32_t bad : {0, 4, -1}) {
        EXPECT_EQ(QoFrameRateSetMode(bad), 2);
        EXPECT_EQ(g_qoSettingsWords.frameRateMode, 2);
    }
}

TEST_F(TimerTest, FrameRateWaitHoldsToTheBlanksOfItsMode) {
    // The clock starts on a blank; mode 1 never waits.
    QoFrameRateWait();
    EXPECT_TRUE(g_sleeps.empty());

    // Mode 2: one blank (1/60 s) per wait. A frame of 16 ms lies within 0.9
    // to 1.1 periods of the stamp and is held to 1.1 periods (18.33 ms).
    QoFrameRateSetMode(2);
    QoFrameStartStamp = plat::os::clockNow();
    plat::os::advanceTestClock(17 * kMs);
    QoFrameRateWait();
    // From 17 ms the first sleep reaches 18, still short of 18.33, so a second one is needed and
    // the frame ends at 19.
    EXPECT_EQ(g_sleeps, (std::vector<uint32_t>{1, 1}));
    EXPECT_GE(plat::os::clockNow() - QoFrameStartStamp, 18 * kMs + kMs / 3);

    // Right after a wait no blank has passed: wait for the next one.
    g_sleeps.clear();
    // The clock stands 19 ms after its start, past the blank at 16.67 ms and short of the one at
    // 33.33, so the wait crosses just one blank.
    uint64_t blank = QoFrameBlankCount();
    QoFrameRateWait();
    EXPECT_FALSE(g_sleeps.empty());
    EXPECT_EQ(QoFrameBlankCount(), blank + 1);
}

// ---------------------------------------------------------------------------
// Recorder

struct FrameRecordTest : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        QoMemResetForTests();
        QoUtilResetForTests();
        QoFramePacingResetForTests();
    }
    void TearDown() override {
        QoMemResetForTests();
        QoUtilResetForTests();
        QoFramePacingResetForTests();
        QoFrameTime = 0.0f;
        FileLayerTest::TearDown();
    }
    static void Frames(std::initializer_list<float> times) {
        for (float t : times) {
            // The step works on QoFrameTime in both directions: it stores the value while
            // recording and overwrites it while playing back, so the value has to be set before
            // the step.
            QoFrameTime = t;
            QoTimeRecordStep();
        }
    }
};

TEST_F(FrameRecordTest, RecordingIsSavedAndReplayed) {
    // 6400 bytes of the size are a reserve, which leaves room for 400 frame times of 4 bytes. Only
    // the frames taken reach the file: three floats, 12 bytes.
    QoFrameRecordStart(kQoFrameRecordRecord, "run.rec", 0, 0, 400 * 4 + 6400);
    Frames({0.5f, 0.25f, 0.125f});
    QoFrameRecordStop();
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);
    const float expected[3] = {0.5f, 0.25f, 0.125f};
    EXPECT_EQ(disk("RUN.REC"), std::string(reinterpret_cast<const char*>(expected), 12));

    QoFrameRecordStart(kQoFrameRecordReplay, "run.rec", 0, 0, 0);
    ASSERT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordPlayBack);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        // 9.0 is not in the recording, so a step that replays nothing can be told from one that
        // does.
        QoFrameTime = 9.0f;
        QoTimeRecordStep();
        seen.push_back(QoFrameTime);
    }
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.25f, 0.125f, 9.0f}));  // the end stops it

    QoFrameRecordStop();  // rewinds
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);
    EXPECT_EQ(*g_qoTimeRecorder.cursor, 0.5f);
}

TEST_F(FrameRecordTest, ARecordingThatStoppedItselfIsStillSaved) {
    // Room for one frame beyond the reserve: the second frame stops it.
    QoFrameRecordStart(kQoFrameRecordRecord, "full.rec", 0, 0, 6400 + 4);
    Frames({0.5f, 0.25f, 0.125f});
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);
    QoFrameRecordStop();
    // The frame that stops the recorder is itself kept, and the third arrives when it is already
    // idle: two floats, 8 bytes.
    EXPECT_EQ(disk("FULL.REC").size(), 8u);
}

TEST_F(FrameRecordTest, UnusableStartsLeaveTheRecorderOff) {
    QoFrameRecordStart(kQoFrameRecordReplay, "missing.rec", 0, 0, 0);
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);
    QoFrameRecordStart(kQoFrameRecordRecord, "x.rec", 0, 0, -4);
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);
    // More than a recording may hold.
    QoFrameRecordStart(kQoFrameRecordRecord, "x.rec", 0, 0, int32_t(kQoFrameRecordMaxBytes) + 4);
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);
    QoFrameRecordStop();
    EXPECT_FALSE(onDisk("X.REC"));
}

TEST_F(FrameRecordTest, RecordingsHoldingNoFrameTimeAreRefused) {
    // Frame times from 0 to 1, both ends included, are accepted, and one bad value refuses the
    // whole file, even after a good one as in nan.rec. An empty file still starts playback.
    const struct {
        const char* name;
        std::vector<float> times;
        bool played;
    } cases[] = {
        {"nan.rec", {1.0f / 30.0f, NAN}, false},
        {"negative.rec", {-1e30f}, false},
        {"inf.rec", {INFINITY}, false},
        {"long.rec", {0.5f, 1.5f}, false},
        {"below.rec", {-0.001f}, false},
        {"edges.rec", {0.0f, 1.0f}, true},
        {"empty.rec", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.name, std::string(reinterpret_cast<const char*>(c.times.data()),
                                c.times.size() * sizeof(float)));
        QoFrameRecordStart(kQoFrameRecordReplay, c.name, 0, 0, 0);
        EXPECT_EQ(g_qoTimeRecorder.mode, c.played ? kQoTimeRecordPlayBack : kQoTimeRecordIdle);
        QoFrameTime = 0.25f;
        QoTimeRecordStep();
        if (!c.played) {
            EXPECT_EQ(QoFrameTime, 0.25f);  // nothing replayed
        }
    }
}

TEST_F(FrameRecordTest, EachStartGivesBackTheBufferBeforeIt) {
    // Under the sanitizers a buffer left behind is reported as a leak.
    put("one.rec", std::string(4, '\0'));
    for (int i = 0; i < 3; ++i) {
        // No stop comes before either start in this loop, so each start must itself release the
        // buffer of the recording or playback it replaces.
        QoFrameRecordStart(kQoFrameRecordRecord, "a.rec", 0, 0, 400 * 4 + 6400);
        Frames({0.5f});
        QoFrameRecordStart(kQoFrameRecordReplay, "one.rec", 0, 0, 0);
        EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordPlayBack);
    }
    QoFrameRecordStart(kQoFrameRecordReplay, "missing.rec", 0, 0, 0);  // frees, then fails
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);
    EXPECT_EQ(g_qoTimeRecorder.cursor, nullptr);
    QoFrameRecordStart(kQoFrameRecordRecord, "b.rec", 0, 0, 400 * 4 + 6400);
}

}  // namespace
