#include "dovidaz/Memory/MemStress.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qorand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A manager over an arena whose cursor and end words lie outside the record.
class Stress : public ::testing::Test {
protected:
    static constexpr uintptr_t kArena = 24 << 20;

    void SetUp() override {
        QoRandResetForTests();
        MemStressResetForTests();
        QoSetWarningsOff(1);  // out-of-memory reports of the large passes
        arena = std::malloc(kArena);
        cursor = reinterpret_cast<uintptr_t>(arena);
        end = cursor + kArena;
        mm.SetRegion(&cursor, &end);
    }
    void TearDown() override {
        QoSetWarningsOff(0);
        std::free(arena);
    }

    void* arena = nullptr;
    uintptr_t cursor = 0;
    uintptr_t end = 0;
    MemoryManager mm{"Stressed"};
};

TEST_F(Stress, InitOrderMakesAPermutation) {
    MemStress_InitOrder(&mm);
    std::vector<int32_t> order(g_memStress.order, g_memStress.order + kMemStressSlots);
    std::sort(order.begin(), order.end());
    for (int i = 0; i < kMemStressSlots; ++i)
        ASSERT_EQ(order[i], i);
    MemStress_SetLargeSizes(&mm);
    for (const MemStressSlot& slot : g_memStress.slots)
        ASSERT_TRUE(slot.size >= 1028 && slot.size < 1028 + 0x10000);
    MemStress_SetSmallSizes(&mm);
    for (const MemStressSlot& slot : g_memStress.slots)
        ASSERT_TRUE(slot.size >= 0 && slot.size < 0x400);
}

TEST_F(Stress, TheManagerRecordIsTheSameAfterwards) {
    // Some history: blocks in buckets, in the free list and still held.
    std::vector<void*> held;
    for (int i = 0; i < 64; ++i)
        held.push_back(mm.AllocMem(8 + 12 * i, 4));
    for (int i = 0; i < 64; i += 3) {
        mm.FreeMem(held[i], 8 + 12 * i, i % 2 == 0);
        held[i] = nullptr;
    }
    for (int i = 0; i < 64; ++i)
        if (held[i])
            std::memset(held[i], 0x3C, size_t(8 + 12 * i));
    ASSERT_GT(mm.poolBlockCount, 0);
    ASSERT_GT(mm.freeListCount, 0);
    mm.PushContext("Perm");
    mm.SetTracking(true);
    uintptr_t cursorBefore = cursor;
    alignas(MemoryManager) unsigned char before[sizeof(MemoryManager)];
    std::memcpy(before, static_cast<const void*>(&mm), sizeof before);

    MemStress(&mm);

    // Byte for byte, apart from the padding inside the lock owner record.
    const auto* after = reinterpret_cast<const unsigned char*>(&mm);
    constexpr size_t kOwner = offsetof(MemoryManager, lockOwner);
    constexpr size_t kName = offsetof(MemoryManager, name);
    EXPECT_EQ(std::memcmp(before, after, kOwner), 0);
    EXPECT_EQ(std::memcmp(before + kName, after + kName, sizeof before - kName), 0);
    EXPECT_EQ(mm.lockOwner.valid, 0);
    EXPECT_EQ(mm.lockOwner.id, 0u);
    EXPECT_EQ(cursor, cursorBefore);
    EXPECT_GE(g_memStressCounter, 2 * kMemStressChurnPasses);
    EXPECT_EQ(g_memStress.live, 0);
    EXPECT_EQ(mm.lockDepth, 0);
    EXPECT_TRUE(mm.InManagerList());

    // Held blocks kept their contents, and the free blocks their links.
    for (int i = 0; i < 64; ++i)
        for (int k = 0; held[i] && k < 8 + 12 * i; ++k)
            ASSERT_EQ(static_cast<uint8_t*>(held[i])[k], 0x3C) << i;
    int32_t blocks = 0;
    for (void* b = mm.freeListHead; b && blocks <= mm.freeListCount; b = mm.FreeBlockNext(b))
        blocks++;
    EXPECT_EQ(blocks, mm.freeListCount);
    for (int i = 0; i < MemoryManager::kBucketCount; ++i) {
        uint32_t n = 0;
        for (void* b = mm.bucketHeads[i]; b && n <= mm.bucketCounts[i]; b = mm.BucketNext(b))
            n++;
        ASSERT_EQ(n, mm.bucketCounts[i]) << i;
    }
    mm.Defrag();
    EXPECT_EQ(mm.poolBlockCount, 0);
}

TEST_F(Stress, ChurnFreesEveryBlockItTakes) {
    MemStress_InitOrder(&mm);
    MemStress_SetSmallSizes(&mm);
    MemStress_SaveManager(&mm);
    MemStress_Churn(&mm);
    EXPECT_EQ(g_memStress.live, 0);
    EXPECT_GE(g_memStressCounter, kMemStressChurnPasses);
    for (const MemStressSlot& slot : g_memStress.slots)
        EXPECT_EQ(slot.block, nullptr);
    EXPECT_GT(mm.poolBlockCount + mm.freeListCount, 0);

    MemStress_RestoreManager(&mm);
    EXPECT_EQ(mm.poolBlockCount, 0);
    EXPECT_EQ(mm.freeListCount, 0);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(arena));
}

TEST_F(Stress, AFreeOrderPassFillsEachBlockWithItsSlot) {
    MemStress_InitOrder(&mm);
    MemStress_SetSmallSizes(&mm);
    mm.flags &= uint8_t(~MemoryManager::kFlagZeroFill);
    uintptr_t start = cursor;
    MemStress_SaveManager(&mm);
    MemStress_FreeOrderPass(&mm, kMemStressPermutation, true);
    // Defragmented: every block back in the free list, which is one run.
    EXPECT_EQ(mm.poolBlockCount, 0);
    EXPECT_EQ(mm.freeListCount, 1);
    // The sum block went back first, so the slots' blocks start where it
    // began; past their first two words (links now) they hold their slot.
    uintptr_t at = start;
    for (int i = 0; i < 8; ++i) {
        int32_t size = std::max(g_memStress.slots[i].size, 8);
        for (int32_t k = 8; k < size; ++k)
            ASSERT_EQ(reinterpret_cast<uint8_t*>(at)[k], i) << i << " " << k;
        at += uintptr_t((size + 3) / 4 * 4);
    }
}

// Another thread that allocates while the routine runs waits for it, so no
// block is handed out twice.
TEST_F(Stress, OtherThreadsWaitForTheWholeRun) {
    std::atomic<bool> started{false}, done{false};
    std::thread stress([&] {
        started = true;
        MemStress(&mm);
        done = true;
    });
    while (!started) {
    }
    std::vector<void*> blocks;
    while (!done && blocks.size() < 200000) {
        void* b = mm.AllocMem(16, 4);
        ASSERT_NE(b, nullptr);
        blocks.push_back(b);
    }
    stress.join();
    for (int i = 0; i < 20000; ++i)
        blocks.push_back(mm.AllocMem(16, 4));
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end());
}

}  // namespace
