/*
 * Checks the pool through its public functions: size classes, reuse order, chunk remainders,
 * large-block hooks, contact joints, poisoning and locking. The pool is library-wide state, so the
 * fixture empties it around each test, which makes the exact free-byte counts below predictable.
 * The hook functions share one static block and one size log. Expected addresses rest on free
 * lists being last in, first out.
 */
#include "physics/pholmpool.h"

#include "davade/qocore/qomem.h"

#include <gtest/gtest.h>

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

struct PholmPool : ::testing::Test {
    void SetUp() override {
        QoMemResetForTests();
        PholmPool_ResetForTests();
    }
    // Gives the chunks back and restores the default hooks, so blocks a test keeps need no free of
    // their own and its hooks do not reach the next test.
    void TearDown() override { PholmPool_ResetForTests(); }
};

std::vector<uint32_t> g_hookSizes;
// Holds the 4112 bytes of a class-256 block; every HookAlloc call returns this same block, so only
// one may be in use at a time.
alignas(16) unsigned char g_hookBlock[8192];
void* HookAlloc(uint32_t size) {
    g_hookSizes.push_back(size);
    return g_hookBlock;
}
void HookFree(void* block, uint32_t size) {
    EXPECT_EQ(block, g_hookBlock);
    g_hookSizes.push_back(size);
}
void* HookFail(uint32_t) { return nullptr; }

TEST_F(PholmPool, ClassesFromSizesAndAlignedBlocksOfTheirSize) {
    // The class is (bytes - 1) / 16: 16 gives 0, 17 gives 1, and 4096, the largest pooled size,
    // gives 4095 / 16 = 255.
    EXPECT_EQ(PholmPoolClassOf(1), 0u);
    EXPECT_EQ(PholmPoolClassOf(16), 0u);
    EXPECT_EQ(PholmPoolClassOf(17), 1u);
    EXPECT_EQ(PholmPoolClassOf(4096), 255u);
    for (uint32_t c : {0u, 1u, 5u, 100u, 255u}) {
        auto* p = static_cast<unsigned char*>(PholmPool_Alloc(c));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        std::memset(p, 0xAB, PholmPoolClassBytes(c));  // the whole block is usable
        PholmPool_Free(p, c);
    }
}

TEST_F(PholmPool, FreedBlockComesBackFirstAndIsCountedFree) {
    void* a = PholmPool_Alloc(0);
    void* b = PholmPool_Alloc(0);
    void* big = PholmPool_Alloc(9);
    EXPECT_EQ(PholmPool_FreeBytes(), 0u);
    PholmPool_Free(a, 0);
    PholmPool_Free(big, 9);
    // Class 0 holds 16 bytes and class 9 holds (9 + 1) * 16 = 160; b is still in use and not
    // counted.
    EXPECT_EQ(PholmPool_FreeBytes(), 16u + 160u);
    EXPECT_EQ(PholmPool_Alloc(0), a);
    // The class-0 list is empty again, so this block is carved from the chunk; the free 160-byte
    // block is not split for it.
    void* fresh = PholmPool_Alloc(0);
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    EXPECT_EQ(PholmPool_FreeBytes(), 160u);
    PholmPool_Free(nullptr, 3);  // nothing
    EXPECT_EQ(PholmPool_FreeBytes(), 160u);
}

TEST_F(PholmPool, ChunkRemainderGoesToTheLargestClassItHolds) {
    // A 64 KB chunk holds fifteen 4096-byte blocks after its header; the
    // sixteenth takes a new chunk and the 4080 bytes left become a class-254
    // block.
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(PholmPool_Alloc(255), nullptr);
    // 65536 - 16 leaves 65520 bytes after the header; fifteen blocks use 61440, and the remaining
    // 4080 go to class 4080 / 16 - 1 = 254.
    EXPECT_EQ(PholmPool_FreeBytes(), 4080u);
    EXPECT_NE(PholmPool_Alloc(254), nullptr);
    EXPECT_EQ(PholmPool_FreeBytes(), 0u);
}

TEST_F(PholmPool, LargeClassesGoToTheHooks) {
    g_hookSizes.clear();
    PholmPool_SetLargeBlockHooks(HookAlloc, HookFree);
    void* p = PholmPool_Alloc(256);
    EXPECT_EQ(p, g_hookBlock);
    PholmPool_Free(p, 256);
    // Both hooks are given the whole block size, (256 + 1) * 16 = 4112, once for the allocation
    // and once for the free.
    EXPECT_EQ(g_hookSizes, (std::vector<uint32_t>{4112, 4112}));
    // Large blocks go straight back through the hook and never sit on a free list.
    EXPECT_EQ(PholmPool_FreeBytes(), 0u);

    PholmPool_SetLargeBlockHooks(HookFail, nullptr);
    EXPECT_EQ(PholmPool_Alloc(300), nullptr);
    // (0x20000000 + 1) * 16 does not fit in 32 bits, so the pool returns null before it asks the
    // hook.
    EXPECT_EQ(PholmPool_Alloc(0x20000000u), nullptr);  // beyond 32 bits of size

    PholmPool_SetLargeBlockHooks(nullptr, nullptr);  // engine memory
    void* q = PholmPool_Alloc(1000);
    ASSERT_NE(q, nullptr);
    std::memset(q, 1, PholmPoolClassBytes(1000));
    PholmPool_Free(q, 1000);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(PholmPool, ContactJointsHaveTheirOwnFreeList) {
    void* a = PholmContactJoint_Alloc();
    void* b = PholmContactJoint_Alloc();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    PholmContactJoint_Free(nullptr);  // ignored
    const uint32_t freeBefore = PholmPool_FreeBytes();
    PholmContactJoint_Free(a);
    EXPECT_GT(PholmPool_FreeBytes(), freeBefore);
    // Class 0 looks only at its own list, so a stays free for the next contact joint.
    void* small = PholmPool_Alloc(0);  // another class does not take it
    EXPECT_NE(small, a);
    EXPECT_EQ(PholmContactJoint_Alloc(), a);
    PholmPool_Free(small, 0);
    PholmContactJoint_Free(a);
    PholmContactJoint_Free(b);
}

// Class 2 is 48 bytes, so offsets 0 and 47 are its two ends. The link to the next free block lies
// inside the poisoned part, and the pool reads it with an unchecked load.
TEST_F(PholmPool, FreeBlocksArePoisonedInTheSanitizerBuild) {
    auto* p = static_cast<unsigned char*>(PholmPool_Alloc(2));
    EXPECT_FALSE(__asan_region_is_poisoned(p, 48));
    PholmPool_Free(p, 2);
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 47));
    EXPECT_EQ(PholmPool_Alloc(2), p);
    EXPECT_FALSE(__asan_region_is_poisoned(p, 48));
    PholmPool_Free(p, 2);
}
#endif

TEST_F(PholmPool, ThreadsShareThePoolUnderTheLock) {
    constexpr int kThreads = 4, kRounds = 2000;
    // Sized before the threads start; each thread then appends only to its own entry, so this
    // needs no lock.
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &kept] {
            for (int i = 0; i < kRounds; ++i) {
                const uint32_t c = uint32_t(i % 3);
                void* p = PholmPool_Alloc(c);
                // Odd rounds free their block, which another thread may then receive; even rounds
                // keep theirs, 1000 per thread.
                if (i % 2)
                    PholmPool_Free(p, c);
                else
                    kept[t].push_back(p);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    std::set<void*> distinct;
    for (const auto& k : kept)
        distinct.insert(k.begin(), k.end());
    // A block given to two holders would collapse into one set entry and leave fewer than 4 * 2000
    // / 2 = 4000.
    EXPECT_EQ(distinct.size(), size_t(kThreads * kRounds / 2));  // no block handed out twice
    PholmLock_Enter();
    // The same thread already holds the lock; without recursion this second enter would wait
    // forever.
    PholmLock_Enter();  // recursive
    PholmLock_Leave();
    PholmLock_Leave();
}

}  // namespace
