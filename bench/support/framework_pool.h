// The framework pool a benchmark runs in: a heap block carved into a pool that
// becomes the global framework pool and the lists' node pool while the
// object lives. Declare it before anything that allocates from the pool, so
// it is given back last.
#pragma once

#include <cstdint>
#include <memory>

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"

struct FrameworkBenchPool {
    FrameworkBenchPool(const char* name, uint32_t bytes) : block(new uint8_t[bytes]), pool{name} {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t end = cursor + bytes;
        pool.CarveRegion(&cursor, &end, bytes - 16);
        pool.Init();
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
    }
    ~FrameworkBenchPool() {
        FrameworkMemoryResetForTests();
        CMListBase::SetDefaultNodePool(nullptr);
    }
    FrameworkBenchPool(const FrameworkBenchPool&) = delete;
    FrameworkBenchPool& operator=(const FrameworkBenchPool&) = delete;

    std::unique_ptr<uint8_t[]> block;
    MemoryManager pool;
};
