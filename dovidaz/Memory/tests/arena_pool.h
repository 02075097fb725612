// A MemoryManager over a malloc'd arena of its own, for tests that check that
// every block taken from the pool comes back.
#pragma once

#include "dovidaz/Memory/MemoryManager.h"

#include <cstdint>
#include <cstdlib>

struct TestArenaPool {
    explicit TestArenaPool(const char* name, uintptr_t bytes = 1 << 16)
        : arena(std::malloc(bytes)), pool(name) {
        cursor = start = reinterpret_cast<uintptr_t>(arena);
        end = cursor + bytes;
        pool.SetRegion(&cursor, &end);
    }
    ~TestArenaPool() { std::free(arena); }
    TestArenaPool(const TestArenaPool&) = delete;
    TestArenaPool& operator=(const TestArenaPool&) = delete;

    // True when every block taken from the pool has been given back: with
    // the buckets flushed, the free list covers all that the cursor passed.
    bool AllReturned() { return InUse() == 0; }
    // Bytes of the pool in use: what the cursor passed less the free list,
    // the buckets flushed.
    int64_t InUse() {
        pool.FlushBuckets();
        uintptr_t free = 0;
        for (void* b = pool.freeListHead; b; b = pool.FreeBlockNext(b))
            free += pool.FreeBlockSize(b);
        return int64_t(cursor - start) - int64_t(free);
    }

    void* arena;
    uintptr_t cursor = 0, start = 0, end = 0;
    MemoryManager pool;
};
