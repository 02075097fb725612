/*
 * Hands out aligned blocks from one shared buffer by moving a cursor up and back down. A push
 * writes the old cursor's offset behind its block and a pop reads that word back, so blocks must
 * be released in reverse order. The cursor takes no lock.
 */
#include "davade/qocore/qoscratch.h"

#include "davade/pc/qoreport.h"

#include <cstring>

alignas(16) uint8_t g_qoScratchBuffer[kQoScratchSize];
constinit uint8_t* g_qoScratchCursor = g_qoScratchBuffer;

namespace {

// With the cursor at offset 4, 10 bytes at alignment 16 land at 16; the saved 4 goes to 28 and the
// cursor moves to 32.
void* push(size_t bytes, uintptr_t alignment) {
    uintptr_t base = reinterpret_cast<uintptr_t>(g_qoScratchBuffer);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_qoScratchCursor);
    uintptr_t block = (cursor + alignment - 1) & ~(alignment - 1);
    // In the test below, comparing bytes alone first keeps bytes + 3 from wrapping on huge sizes.
    uintptr_t limit = base + kQoScratchSize;
    // Room for the block, the saved-cursor word behind it and nothing more.
    if (block > limit || bytes > limit - block || ((bytes + 3) & ~size_t(3)) + 4 > limit - block) {
        QO_WARNING("scratch stack full: %zu bytes refused at offset %u", bytes,
                   unsigned(cursor - base));
        return nullptr;
    }
    uintptr_t word = block + ((bytes + 3) & ~size_t(3));
    uint32_t saved = uint32_t(cursor - base);
    std::memcpy(reinterpret_cast<void*>(word), &saved, sizeof saved);
    g_qoScratchCursor = reinterpret_cast<uint8_t*>(word + 4);
    return reinterpret_cast<void*>(block);
}

}  // namespace

void QoScratchReset() { g_qoScratchCursor = g_qoScratchBuffer; }

void* QoScratchPush(size_t bytes) { return push(bytes, 4); }
void* QoScratchPush8(size_t bytes) { return push(bytes, 8); }
void* QoScratchPush16(size_t bytes) { return push(bytes, 16); }

void QoScratchPop() {
    uint32_t offset = uint32_t(g_qoScratchCursor - g_qoScratchBuffer);
    if (offset < 4)
        return;
    uint32_t saved;
    std::memcpy(&saved, g_qoScratchCursor - 4, sizeof saved);
    // A saved cursor can only lie below the word that holds it.
    if (saved > offset - 4) {
        QO_WARNING("scratch stack corrupt: saved offset %u at offset %u", saved, offset);
        // An unusable offset empties the whole stack.
        saved = 0;
    }
    g_qoScratchCursor = g_qoScratchBuffer + saved;
}
