// A memory buffer owned by an editor part: where it is, how big and how much
// of it is used. Its owner fills it; Reset forgets it.
#pragma once

#include <cstdint>

class MemBufferAllocator {
public:
    constexpr MemBufferAllocator() = default;

    void Reset() {
        buffer = nullptr;
        size = 0;
        used = 0;
    }

    void* buffer = nullptr;
    int32_t size = 0;
    int32_t used = 0;
};
