/*
 * Exercises a growable array whose blocks come from a pluggable allocator record. A counting
 * record lets the tests compare blocks taken and given back with what growth, shrinking and
 * release should cost. An arena record, which cannot give memory back, covers alignment and
 * refused growth, and small element types check that new and moved elements are constructed and
 * ended properly. The two counters are shared globals, which the fixture zeroes before each test.
 */
#include "davade/qocore/qoarray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A callback record that counts its calls.
int g_allocs = 0;
int g_frees = 0;
void* CountingAlloc(uint32_t size, uint32_t alignment) {
    g_allocs++;
    // aligned_alloc expects a size that is a multiple of the alignment, so the request is rounded
    // up: 20 bytes at alignment 16 ask for 35 / 16 * 16 = 32.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void CountingFree(void* block) {
    g_frees++;
    std::free(block);
}
const QoAllocator kCounting = QoAllocatorCallbacks(CountingAlloc, CountingFree);

class Array : public ::testing::Test {
protected:
    void SetUp() override { g_allocs = g_frees = 0; }
};

TEST_F(Array, DefaultArrayIsEmptyOverTheDefaultRecord) {
    QoArray<int32_t> a;
    EXPECT_EQ(a.allocator, &g_qoDefaultAllocator);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.capacity, 0u);
    // Nothing to grow into: null, and nothing is allocated.
    a.allocator = &kCounting;
    EXPECT_EQ(a.GetAtGrow(3), nullptr);
    EXPECT_EQ(g_allocs, 0);
    EXPECT_EQ(a.Count(), 0u);
}

TEST_F(Array, ResizeTakesTheLargerCapacityAndKeepsTheCountWithoutANewBlock) {
    QoArray<int32_t> a;
    // The capacity asked for is below the count, so the larger of the two is used: count 5 with
    // capacity 2 gives capacity 5.
    ASSERT_TRUE(a.Init(&kCounting, 5, 2));
    EXPECT_EQ(a.Count(), 5u);
    EXPECT_EQ(a.capacity, 5u);
    for (uint32_t i = 0; i < 5; ++i)
        a[i] = int32_t(i * 10);
    EXPECT_TRUE(a.Resize(2, 5));  // same capacity: the count stays
    EXPECT_EQ(a.Count(), 5u);
    EXPECT_TRUE(a.Resize(2, 3));  // a new capacity keeps only two
    EXPECT_EQ(a.Count(), 2u);
    EXPECT_EQ(a.capacity, 3u);
    EXPECT_EQ(a[1], 10);
    EXPECT_EQ(g_allocs, 2);
    EXPECT_EQ(g_frees, 1);
    a.Release(&kCounting);
    EXPECT_EQ(g_frees, 2);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.capacity, 0u);
}

TEST_F(Array, GrowingDoublesFromTheNewCount) {
    QoArray<int32_t> a;
    a.allocator = &kCounting;
    ASSERT_TRUE(a.Grow(0));
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_EQ(a.capacity, 2u);
    // Index 2 lies just past capacity 2, so the new count is 3 and the capacity twice that, 6,
    // rather than twice the old capacity.
    ASSERT_TRUE(a.Grow(2));
    EXPECT_EQ(a.Count(), 3u);
    EXPECT_EQ(a.capacity, 6u);
    ASSERT_TRUE(a.Grow(1));  // already valid
    EXPECT_EQ(a.Count(), 3u);
    a.Free();

    // Element 5 of an array of count 3 and capacity 4.
    ASSERT_TRUE(a.Resize(3, 4));
    int32_t* fifth = a.GetAtGrow(5);
    EXPECT_EQ(fifth, a.data + 5);
    EXPECT_EQ(a.Count(), 6u);
    EXPECT_EQ(a.capacity, 12u);
    a.Free();

    std::vector<uint32_t> capacities;
    for (uint32_t i = 0; i < 30; ++i) {
        ASSERT_TRUE(a.Grow(i));
        a[i] = int32_t(i);
        if (capacities.empty() || capacities.back() != a.capacity)
            capacities.push_back(a.capacity);
    }
    // A step happens when the index reaches the capacity: index 2 gives count 3 and capacity 6,
    // index 6 gives 7 and 14, index 14 gives 15 and 30.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{2, 6, 14, 30}));
    for (uint32_t i = 0; i < 30; ++i)
        EXPECT_EQ(a[i], int32_t(i));
    int32_t* grown = a.GetAtGrow(30);
    EXPECT_EQ(grown, a.data + 30);
    EXPECT_EQ(a.Count(), 31u);
    EXPECT_EQ(a.capacity, 62u);
    a.Free();
}

TEST_F(Array, DataIsSixteenByteAlignedAndArenaFreeOnlyForgets) {
    alignas(16) static uint8_t block[1024];
    // Starts 4 bytes off a 16-byte boundary, so an allocation that skipped alignment would show.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block) + 4;
    QoAllocator arena =
        QoAllocatorArena(&cursor, reinterpret_cast<uintptr_t>(block) + sizeof block);
    QoArray<uint8_t> a;
    ASSERT_TRUE(a.Init(&arena, 3, 0));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data) % 16, 0u);
    uintptr_t after = cursor;
    a.Free();
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.Count(), 0u);  // no count is left without data
    EXPECT_EQ(cursor, after);

    // An arena that cannot hold the growth leaves the array as it was.
    QoArray<uint64_t> b;
    ASSERT_TRUE(b.Init(&arena, 4, 4));
    b[3] = 99;
    // 200 elements of 8 bytes are 1600, more than the whole 1024-byte block.
    EXPECT_FALSE(b.Resize(200, 200));
    EXPECT_EQ(b.GetAtGrow(500), nullptr);
    EXPECT_EQ(b.Count(), 4u);
    EXPECT_EQ(b.capacity, 4u);
    EXPECT_EQ(b[3], 99u);
    // The count for this index would be UINT32_MAX + 1, which wraps to 0 in 32 bits, so the call
    // must fail instead.
    EXPECT_FALSE(b.Grow(UINT32_MAX));
}

// The engine's 40-byte record whose new elements start as a default record.
struct Record40 {
    int32_t words[8] = {6, 0, -1, -1, -1, -1, 0, 0};
    float scale[2] = {1.0f, 1.0f};
};
static_assert(sizeof(Record40) == 40);

TEST_F(Array, NewElementsOfConstructedTypesStartAsTheirDefault) {
    QoArray<Record40> a;
    a.allocator = &kCounting;
    ASSERT_TRUE(a.Grow(0));
    a[0].words[0] = 42;
    ASSERT_TRUE(a.Grow(2));
    EXPECT_EQ(a[0].words[0], 42);
    // Index 1 already fitted in the first capacity of 2 and index 2 arrives with a new block; both
    // must start from the defaults.
    for (uint32_t i : {1u, 2u}) {
        EXPECT_EQ(a[i].words[0], 6);
        EXPECT_EQ(a[i].words[2], -1);
        EXPECT_EQ(a[i].words[7], 0);
        EXPECT_EQ(a[i].scale[1], 1.0f);
    }
    a.Destroy();
    EXPECT_EQ(g_frees, g_allocs);
}

// Elements that count their lives.
int g_live = 0;
struct Counted {
    Counted() : value(new int(1)) { g_live++; }
    // The source gives up its pointer but still counts as live until its own destructor runs, so a
    // move that skips ending the old element leaves g_live too high.
    Counted(Counted&& other) noexcept : value(other.value) {
        other.value = nullptr;
        g_live++;
    }
    ~Counted() {
        delete value;
        g_live--;
    }
    int* value;
};

TEST_F(Array, ElementsOfClassTypeMoveAndEndExactlyOnce) {
    g_live = 0;
    {
        QoArray<Counted> a;
        a.allocator = &kCounting;
        for (uint32_t i = 0; i < 20; ++i) {
            ASSERT_TRUE(a.Grow(i));
            *a[i].value = int(i);
        }
        EXPECT_EQ(g_live, 20);
        EXPECT_TRUE(a.Resize(5, 8));  // drops fifteen
        EXPECT_EQ(g_live, 5);
        EXPECT_EQ(*a[4].value, 4);
        a.Destroy(&kCounting);
        EXPECT_EQ(g_live, 0);
        EXPECT_EQ(a.capacity, 0u);
    }
    EXPECT_EQ(g_frees, g_allocs);
}

// An element holding an array of its own.
struct Holder {
    QoArray<int32_t> inner;
    void Release(const QoAllocator* record) { inner.Release(record); }
};

TEST_F(Array, ReleaseElementsReleasesEachElementsOwnArrays) {
    QoArray<Holder> a;
    ASSERT_TRUE(a.Init(&kCounting, 3, 3));
    for (uint32_t i = 0; i < 3; ++i) {
        a[i].inner.allocator = &kCounting;
        // Each inner array starts empty and takes one block whatever its index, so with the outer
        // block there are 1 + 3 = 4 allocations.
        ASSERT_TRUE(a[i].inner.Grow(i));
    }
    a.ReleaseElements(&kCounting);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(g_allocs, 4);
    EXPECT_EQ(g_frees, 4);
}

}  // namespace
