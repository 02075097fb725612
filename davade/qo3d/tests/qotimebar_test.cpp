// The time-bar profiler: the start-up sets, Start/Stop sums and counts on a
// clock the test moves, the switches, and releasing a row.
#include "davade/qo3d/qotimebar.h"

#include "davade/qo3d/qodebugpalette.h"
#include "davade/qo3d/qosceneinit.h"
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qocore/qothread.h"
#include "platform/os.h"

namespace {

constexpr uint64_t kTimeBarUs = 1000;  // clock ticks are nanoseconds

class TimeBar : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoTimeBarResetForTests();
        plat::os::setTestClock(true, 5000 * kTimeBarUs);
        QoTimerInit();
    }
    void TearDown() override {
        QoTimeBarResetForTests();
        plat::os::setTestClock(false);
        QoTimerResetForTests();
        MtlTest::TearDown();
    }
    static void Advance(uint64_t us) { plat::os::advanceTestClock(us * kTimeBarUs); }
};

TEST_F(TimeBar, InitMakesTheFrameAndFirstRowSetsAndTheMaterial) {
    MakeMtlDevice(64, 64, 6);
    ASSERT_EQ(QoMtlInitEx(16), 1);
    QoTimeBarInit();
    EXPECT_TRUE(QoTimeBarsOn);
    EXPECT_FALSE(QoTimeBarFrameBarOn);
    ASSERT_NE(QoTimeBarTable[0], nullptr);
    ASSERT_NE(QoTimeBarTable[1], nullptr);
    EXPECT_EQ(QoTimeBarTable[0]->columns, kQoTimeBarFrameSections);
    EXPECT_EQ(QoTimeBarTable[1]->columns, kQoTimeBarRowSections);
    for (int32_t i = 2; i < kQoTimeBarSets; ++i)
        EXPECT_EQ(QoTimeBarTable[i], nullptr);
    EXPECT_NE(QoTimeBarMaterial, nullptr);
    EXPECT_EQ(QoMtlCount(), 1);
    QoTimeBarInitEx(nullptr, nullptr);  // again: the sets made anew, one material
    EXPECT_EQ(QoMtlCount(), 1);
    EXPECT_EQ(QoTimeBarTable[1]->columns, kQoTimeBarRowSections);
}

TEST_F(TimeBar, PairsSumIntoTheWrittenCopyAndCount) {
    QoTimeBarInit();
    QoTimeBarSection& s = QoTimeBarTable[1]->sections[3];
    QoTimeBarStart(0, 3, "Physics");
    Advance(120);
    EXPECT_EQ(QoTimeBarStop(0, 3), 120);
    QoTimeBarStart(0, 3, "Physics");
    Advance(30);
    EXPECT_EQ(QoTimeBarStop(0, 3), 150);
    // Below one microsecond: nothing added, the pair still counted.
    QoTimeBarStart(0, 3, "Physics");
    plat::os::advanceTestClock(999);
    EXPECT_EQ(QoTimeBarStop(0, 3), 150);
    EXPECT_EQ(s.pairs[1], 3);
    EXPECT_EQ(s.totalUs[1], 150);
    EXPECT_EQ(s.startUs[1], 5150);
    EXPECT_STREQ(s.label, "Physics");
    EXPECT_EQ(s.pairs[0], 0);  // the read copy is untouched
    EXPECT_EQ(s.totalUs[0], 0);

    // With the selector toggled, copy 0 is written.
    s.selector = 1;
    QoTimeBarStart(0, 3, "Physics");
    Advance(7);
    EXPECT_EQ(QoTimeBarStop(0, 3), 7);
    EXPECT_EQ(s.pairs[0], 1);
    EXPECT_EQ(s.pairs[1], 3);
}

TEST_F(TimeBar, SwitchesAndRowsOutsideTheSetsDoNothing) {
    // Before start-up the bars are off.
    QoTimeBarStart(0, 0, "x");
    EXPECT_EQ(QoTimeBarStop(0, 0), 0);
    QoTimeBarInit();
    // The frame bar is off, though the time bars are on.
    QoTimeBarStart(-1, 0, "frame");
    Advance(50);
    EXPECT_EQ(QoTimeBarStop(-1, 0), 0);
    EXPECT_EQ(QoTimeBarTable[0]->sections[0].pairs[1], 0);
    QoTimeBarFrameBarOn = true;
    QoTimeBarStart(-1, 0, "frame");
    Advance(50);
    EXPECT_EQ(QoTimeBarStop(-1, 0), 50);
    EXPECT_EQ(QoTimeBarTable[0]->sections[0].label, nullptr);  // the frame bar keeps no label
    // Rows and columns without a set or a section.
    const struct {
        int32_t row, column;
    } outside[] = {{-2, 0}, {1, 0}, {23, 0}, {24, 0}, {0, -1}, {0, kQoTimeBarRowSections}};
    for (const auto& o : outside) {
        QoTimeBarStart(o.row, o.column, "x");
        EXPECT_EQ(QoTimeBarStop(o.row, o.column), 0) << o.row << ", " << o.column;
    }
}

TEST_F(TimeBar, FreeReleasesARowAndIgnoresRowsOutsideTheTable) {
    QoTimeBarInit();
    for (int32_t row : {-2, 23, 24, 1000, -1000})
        QoTimeBarFree(row);
    EXPECT_NE(QoTimeBarTable[0], nullptr);
    EXPECT_NE(QoTimeBarTable[1], nullptr);
    QoTimeBarFree(0);
    EXPECT_EQ(QoTimeBarTable[1], nullptr);
    QoTimeBarStart(0, 0, "x");
    EXPECT_EQ(QoTimeBarStop(0, 0), 0);
    QoTimeBarFree(-1);
    EXPECT_EQ(QoTimeBarTable[0], nullptr);
}

// Marks both copies of every section of a set so that the exchange shows.
void TimeBarFill(QoTimeBarSet* set) {
    for (int32_t c = 0; c < set->columns; ++c)
        for (int32_t k = 0; k < 2; ++k) {
            QoTimeBarSection& s = set->sections[c];
            s.startUs[k] = 10 + k;
            s.totalUs[k] = 20 + k;
            s.pairs[k] = 30 + k;
        }
}

TEST_F(TimeBar, SwapExchangesAColumnOrTheWholeSet) {
    EXPECT_EQ(QoTimeBarSwap(0, 0), nullptr);  // the bars are off
    QoTimeBarInit();
    QoTimeBarSet* frame = QoTimeBarTable[0];
    QoTimeBarSet* row = QoTimeBarTable[1];
    TimeBarFill(frame);
    TimeBarFill(row);

    // The frame bar: any column but 0 returns its set unchanged.
    EXPECT_EQ(QoTimeBarSwap(-1, 3), frame);
    EXPECT_EQ(QoTimeBarSwap(-1, -1), frame);
    for (int32_t c = 0; c < frame->columns; ++c)
        EXPECT_EQ(frame->sections[c].selector, 0);
    // Column 0 exchanges every column: copy 1 becomes the read copy and copy
    // 0 is cleared for writing.
    EXPECT_EQ(QoTimeBarSwap(-1, 0), frame);
    for (int32_t c = 0; c < frame->columns; ++c) {
        const QoTimeBarSection& s = frame->sections[c];
        EXPECT_EQ(s.selector, 1);
        EXPECT_EQ(s.totalUs[1], 21);
        EXPECT_EQ(s.startUs[0], 0);
        EXPECT_EQ(s.totalUs[0], 0);
        EXPECT_EQ(s.pairs[0], 0);
    }

    // Another row: one column, returning its written pair count.
    EXPECT_EQ(QoTimeBarSwap(0, 2), &row->sections[2].pairs[0]);
    EXPECT_EQ(row->sections[2].selector, 1);
    EXPECT_EQ(row->sections[1].selector, 0);
    EXPECT_EQ(row->sections[3].pairs[0], 30);
    // A negative column: every column.
    EXPECT_EQ(QoTimeBarSwap(0, -1), row);
    EXPECT_EQ(row->sections[2].selector, 0);
    EXPECT_EQ(row->sections[1].selector, 1);
    // Outside the table or the set: nothing.
    EXPECT_EQ(QoTimeBarSwap(0, kQoTimeBarRowSections), nullptr);
    EXPECT_EQ(QoTimeBarSwap(1, 0), nullptr);
    EXPECT_EQ(QoTimeBarSwap(-2, 0), nullptr);
    EXPECT_EQ(QoTimeBarSwap(kQoTimeBarSets, 0), nullptr);
    EXPECT_EQ(row->sections[5].selector, 1);
}

// What a frame wrote is read after one exchange; a second exchange leaves the
// read copy cleared.
TEST_F(TimeBar, TwoExchangesLeaveTheReadCopyCleared) {
    QoTimeBarInit();
    QoTimeBarSection& s = QoTimeBarTable[1]->sections[4];
    QoTimeBarStart(0, 4, "AI");
    Advance(300);
    QoTimeBarStop(0, 4);
    QoTimeBarSwap(0, 4);
    EXPECT_EQ(s.totalUs[s.selector], 300);
    EXPECT_EQ(s.pairs[s.selector], 1);
    QoTimeBarSwap(0, 4);
    EXPECT_EQ(s.totalUs[s.selector], 0);
    EXPECT_EQ(s.pairs[s.selector], 0);
    EXPECT_EQ(s.startUs[s.selector], 0);
}

// A section timed elsewhere (the render thread's frame) counts as a pair.
TEST_F(TimeBar, RecordAddsAPairTimedElsewhere) {
    QoTimeBarInit();
    const uint64_t start = 7000 * kTimeBarUs, end = 7250 * kTimeBarUs;
    QoTimeBarRecord(-1, kQoTimeBarRenderColumn, start, end);  // the frame bar is off
    QoTimeBarSection& s = QoTimeBarTable[0]->sections[kQoTimeBarRenderColumn];
    EXPECT_EQ(s.pairs[1], 0);
    QoTimeBarFrameBarOn = true;
    QoTimeBarRecord(-1, kQoTimeBarRenderColumn, start, end);
    QoTimeBarRecord(-1, kQoTimeBarRenderColumn, end, start);  // backwards: no time
    EXPECT_EQ(s.pairs[1], 2);
    EXPECT_EQ(s.totalUs[1], 250);
    EXPECT_EQ(s.startUs[1], 7250);
    // New sets take the debug palette's colours.
    EXPECT_EQ(QoTimeBarTable[1]->sections[5].colour, QoDebugPaletteColour(5));
}

}  // namespace
