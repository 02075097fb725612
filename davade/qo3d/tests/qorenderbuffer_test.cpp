#include "davade/qo3d/qorenderbuffer.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoengineview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_renderBufferWarnings;

struct RenderBufferTest : ::testing::Test {
    void SetUp() override {
        Reset();
        QoSetWarningHook([](const char* line) { g_renderBufferWarnings.push_back(line); });
    }
    void TearDown() override {
        Reset();
        QoSetWarningHook(nullptr);
    }
    static void Reset() {
        QoRenderBufferResetForTests();
        QoEngineViewResetForTests();
        g_renderBufferWarnings.clear();
    }

    // Two halves of `half` bytes carved from the block, with the rest of the
    // block after them as a guard that must stay untouched.
    void Carve(uint32_t half) {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block) + 3;
        const uintptr_t end = reinterpret_cast<uintptr_t>(block) + sizeof block;
        ASSERT_EQ(QoRenderBufferInit(&cursor, &end, half), 1);
        ASSERT_EQ(QoRenderBufferRecord.base[0], reinterpret_cast<uintptr_t>(block) + 16);
        ASSERT_EQ(QoRenderBufferRecord.base[1], QoRenderBufferRecord.base[0] + half);
        ASSERT_EQ(cursor, QoRenderBufferRecord.base[1] + half);
    }

    alignas(16) uint8_t block[1024] = {};
};

TEST_F(RenderBufferTest, ABlockTooSmallForBothHalvesIsRefused) {
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block);
    const uintptr_t end = cursor + sizeof block;
    EXPECT_EQ(QoRenderBufferInit(&cursor, &end, 513), 0);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(block));
    EXPECT_EQ(QoRenderBufferInit(nullptr, &end, 16), 0);
    EXPECT_EQ(g_renderBufferWarnings.size(), 2u);
    // Without memory every allocation is refused, and the halves still
    // alternate.
    EXPECT_EQ(QoRenderBufferAlloc(4, 4), nullptr);
    QoRenderBufferFlip();
    EXPECT_EQ(QoRenderBufferRecord.handed.load(), 0);
    EXPECT_EQ(QoRenderBufferRecord.current.load(), 1);
}

// A frame that outgrows its half: the command that does not fit and every
// later one of that frame are refused, reported once; nothing lands outside
// the half; the next frame starts again.
TEST_F(RenderBufferTest, AFrameThatOutgrowsItsHalfIsRefusedFromThereOn) {
    Carve(256);
    const uintptr_t half0 = QoRenderBufferRecord.base[0];
    auto* first = static_cast<uint8_t*>(QoRenderBufferAlloc(100, 1));
    auto* aligned = static_cast<uint8_t*>(QoRenderBufferAlloc(16, 64));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first), half0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    EXPECT_EQ(QoRenderBufferAlloc(200, 4), nullptr);
    EXPECT_EQ(QoRenderBufferAlloc(4, 4), nullptr) << "the frame's later commands are refused";
    EXPECT_EQ(g_renderBufferWarnings.size(), 1u);
    EXPECT_EQ(QoRenderBufferRecord.framesRefused, 1u);

    // The whole half can be used, not a byte more.
    QoRenderBufferFlip();
    EXPECT_EQ(QoRenderBufferRecord.lastUse, uint32_t(aligned + 16 - first));
    auto* whole = static_cast<uint8_t*>(QoRenderBufferAlloc(256, 16));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(whole), QoRenderBufferRecord.base[1]);
    std::fill(whole, whole + 256, 0xAB);
    EXPECT_EQ(QoRenderBufferAlloc(1, 1), nullptr);
    QoRenderBufferFlip();
    EXPECT_EQ(QoRenderBufferRecord.largestUse, 256u);
    EXPECT_EQ(g_renderBufferWarnings.size(), 2u);
    const uint8_t* guard = reinterpret_cast<const uint8_t*>(QoRenderBufferRecord.base[1] + 256);
    for (const uint8_t* p = guard; p < block + sizeof block; ++p)
        ASSERT_EQ(*p, 0) << "written past the half";
    EXPECT_NE(QoRenderBufferAlloc(4, 4), nullptr) << "a new frame";
}

// Each half has its own set of the views' draw-list slots: the set being
// built is the one the render thread does not read, and a set is emptied
// before it is built again.
TEST_F(RenderBufferTest, TheViewsSlotsFollowTheirHalf) {
    int listA = 0, listB = 0;
    auto* a = reinterpret_cast<QoDrawList*>(&listA);
    auto* b = reinterpret_cast<QoDrawList*>(&listB);
    EXPECT_EQ(QoEngineViewBuildSlots(3), nullptr);

    QoEngineViewBuildSlots(1)[4] = a;  // frame 1, half 0
    QoRenderBufferStartArea();
    QoRenderBufferFlip();
    EXPECT_EQ(QoEngineViewRenderSlots(1)[4], a);
    EXPECT_EQ(QoEngineViewBuildSlots(1)[4], nullptr);

    QoEngineViewBuildSlots(1)[2] = b;  // frame 2, half 1
    QoRenderBufferFlip();              // no area started: the flip starts it
    EXPECT_EQ(QoEngineViewRenderSlots(1)[2], b);
    EXPECT_EQ(QoEngineViewRenderSlots(1)[4], nullptr);
    EXPECT_EQ(QoEngineViewBuildSlots(1)[4], nullptr) << "frame 1's list is gone from half 0";
}

// Frames alternate between the halves, each starting at its base; the
// frame end keeps the last use and the largest one.
TEST_F(RenderBufferTest, FramesAlternateHalvesAndThePeakIsKept) {
    Carve(256);
    const uintptr_t* base = QoRenderBufferRecord.base;
    ASSERT_NE(QoRenderBufferAlloc(100, 1), nullptr);
    QoRndrFrameBufEnd();
    EXPECT_EQ(QoRenderBufferRecord.lastUse, 100u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(QoRenderBufferAlloc(50, 1)), base[1]);
    QoRndrFrameBufEnd();
    EXPECT_EQ(QoRenderBufferRecord.lastUse, 50u);
    EXPECT_EQ(QoRenderBufferRecord.largestUse, 100u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(QoRenderBufferAlloc(4, 1)), base[0]);
    // Beginning the half again starts it over.
    QoRndrFrameBufBegin();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(QoRenderBufferAlloc(4, 1)), base[0]);
}

TEST_F(RenderBufferTest, TheEngineLimitsAreSetOnce) {
    EXPECT_EQ(QoRndrResetFrameLimits(), 8192);
    const uint32_t want[kQoRndrEngineLimits] = {16384, 16384, 8192, 1, 0, 32768, 4096, 8192};
    for (int32_t i = 0; i < kQoRndrEngineLimits; ++i)
        EXPECT_EQ(QoRndrEngineLimits[i], want[i]) << i;
    EXPECT_EQ(QoRenderBufferRecord.limits[0], 32768u);
    EXPECT_EQ(QoRenderBufferRecord.limits[1], 4096u);
}

TEST_F(RenderBufferTest, TheRenderListLocksAreTwoLocksMadeOnce) {
    const int32_t first = QoRenderListLock(0);
    const int32_t second = QoRenderListLock(1);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(QoRenderListLock(0), first);
    EXPECT_EQ(QoRenderListLock(2), 0);
}

}  // namespace
