// Once InitStreaks has reserved the pools, feeding, ageing and drawing the
// trails takes nothing from the heap: a counting operator new for this
// program (it has no other tests).
#include "game/flow/gameflow.h"
#include "game/interactions/MotionTrails.h"

#include "davade/qo3d/qoprimshape.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Counts the calls made through the operator new forms below, wherever in the program they come
// from, gtest included. The test therefore compares two readings instead of expecting a total of
// zero.
std::atomic<int64_t> g_trailHeapNews{0};

void* TrailHeap_take(std::size_t n) {
    g_trailHeapNews.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes asks malloc for one, because malloc(0) may return null while plain
    // operator new must not. A real failure aborts, so none of the replaced forms throws or
    // returns null.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    std::abort();
}

int32_t g_trailHeapStrips = 0;
// Draws nothing; its count shows the test that strips were really handed over.
int32_t TrailHeap_strip(const QoPrimVertex*, int32_t, const QoMtx*, QoMaterial*) {
    ++g_trailHeapStrips;
    return 1;
}

}  // namespace

// The replaced set is malloc and free underneath.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return TrailHeap_take(n); }
void* operator new[](std::size_t n) { return TrailHeap_take(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return TrailHeap_take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return TrailHeap_take(n); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(MotionTrailsHeapTest, FeedingAgeingAndDrawingTakeNothingFromTheHeap) {
    std::vector<uint8_t> block(kTrailBlockBytes + 16);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
    uintptr_t end = cursor + block.size();
    ASSERT_TRUE(InitStreaks(nullptr, &cursor, &end));
    // Only the address of tag matters: it serves as a non-null material, and the strip function
    // above ignores that argument.
    static int32_t tag = 0;
    Streak_Materials[0] = reinterpret_cast<QoMaterial*>(&tag);
    Trail_SetStripDrawer(TrailHeap_strip);
    GameFrameTime = 1.0f / 30.0f;
    TrailRecord* slots[kTrailRecords] = {};
    int32_t keys[kTrailRecords] = {};

    // Read after the setup, so the vector and the pools lie outside the measured span, which
    // covers 120 frames of 1/30 s, or four seconds.
    const int64_t before = g_trailHeapNews.load();
    for (int32_t frame = 0; frame < 120; ++frame) {
        for (int32_t t = 0; t < kTrailRecords; ++t) {
            const float y = float(frame) * 0.1f;
            const QoVec sample[2] = {{float(t), y, 0.0f}, {float(t), y + 1.0f, 0.0f}};
            Trail_AddPoint(sample, 0.18f, 0xFF8080FFu, &slots[t], 0, &keys[t]);
        }
        Trail_Update(GameFrameTime);
        Trail_DrawAll();
    }
    Trail_ResetAll();
    EXPECT_EQ(g_trailHeapNews.load() - before, 0);
    // Without this check the zero above would also hold if no trail had been drawn.
    EXPECT_GT(g_trailHeapStrips, 0);
    MotionTrailsResetForTests();
}

}  // namespace
