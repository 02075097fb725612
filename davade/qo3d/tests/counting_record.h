// An allocator record over the C heap that counts its allocations and frees,
// for tests that check what a release gives back.
#pragma once

#include "davade/qocore/qomem.h"

#include <cstdlib>

namespace counting_record {

inline int allocs = 0;
inline int frees = 0;

inline void* Alloc(uint32_t size, uint32_t alignment) {
    ++allocs;
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
inline void Free(void* block) {
    ++frees;
    std::free(block);
}
inline void Reset() { allocs = frees = 0; }

inline constexpr QoAllocator kRecord = QoAllocatorCallbacks(Alloc, Free);

}  // namespace counting_record
