/*
 * Gets alignments above 16 out of QoMemAlloc by asking for spare bytes and rounding the address
 * up.
 */
#include "davade/qocore/qomemaligned.h"

#include "davade/qocore/qomem.h"

#include <cstdint>

void* QoMemAllocAligned(size_t size, size_t alignment) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    if (alignment <= 16)
        return QoMemAlloc(size);
    if (size > SIZE_MAX - alignment)
        return nullptr;
    // Blocks already start on 16, so alignment - 16 suffices: for 64, 48 spare bytes carry 0x1010
    // to 0x1040.
    void* block = QoMemAlloc(size + alignment - 16);
    if (!block)
        return nullptr;
    uintptr_t at = (reinterpret_cast<uintptr_t>(block) + alignment - 1) & ~uintptr_t(alignment - 1);
    return reinterpret_cast<void*>(at);
}
