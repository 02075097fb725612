/*
 * Serves file-style reads, writes and seeks from memory blocks that callers own, tracked in one
 * fixed table of slots. Opening claims a slot and turns its index into a handle; the calls that
 * take a handle go back through QoMemFileGetSlot, which turns away closed or foreign ones. Reads
 * and writes share one routine and one cursor, so a read after a write goes on where the write
 * stopped. Opening, transfers and seeks keep start <= cursor <= end, which the length arithmetic
 * relies on.
 */
#include "davade/qofile/qomemfile.h"

#include <cstring>

namespace {

QoMemFileSlot g_slots[kQoMemFileSlotCount] = {};

// Lets copy move min(count, end - cursor) bytes at the cursor of an open
// memory file, then advances the cursor; the bytes moved.
template <class Copy>
int32_t moveAtCursor(int32_t handle, int32_t count, Copy copy) {
    QoMemFileSlot* s = QoMemFileGetSlot(handle);
    if (!s || count <= 0)
        return 0;
    // With 10 bytes left and a count of 32, n is 10 and the cursor lands on end; the next call
    // then returns 0 without calling copy.
    const int64_t left = s->end - s->cursor;
    const int64_t n = count < left ? count : left;
    if (n <= 0)
        return 0;
    copy(s->cursor, size_t(n));
    s->cursor += n;
    return int32_t(n);
}

}  // namespace

int32_t QoMemFileOpen(void* data, int32_t size, int32_t) {
    if (!data || size < 0)
        return 0;
    for (int32_t i = 0; i < kQoMemFileSlotCount; ++i) {
        QoMemFileSlot& s = g_slots[i];
        if (s.inUse)
            continue;
        s.start = static_cast<uint8_t*>(data);
        s.end = s.start + size;
        s.cursor = s.start;
        s.extra = 0;
        s.inUse = 1;
        return kQoMemFileHandleBase + i;
    }
    return 0;
}

QoMemFileSlot* QoMemFileGetSlot(int32_t handle) {
    const int32_t slot = handle - kQoMemFileHandleBase;
    if (slot < 0 || slot >= kQoMemFileSlotCount || !g_slots[slot].inUse)
        return nullptr;
    return &g_slots[slot];
}

int32_t QoMemFileWrite(int32_t handle, const void* buffer, int32_t count) {
    if (!buffer)
        return 0;
    return moveAtCursor(handle, count,
                        [buffer](uint8_t* at, size_t n) { std::memcpy(at, buffer, n); });
}

uint8_t* QoMemFileGetCursor(int32_t handle) {
    QoMemFileSlot* s = QoMemFileGetSlot(handle);
    return s ? s->cursor : nullptr;
}

int32_t QoMemFileGetCapacity(int32_t handle) { return QoMemFileSize(handle); }

int32_t QoMemFileRead(int32_t handle, void* buffer, int32_t count) {
    if (!buffer)
        return 0;
    return moveAtCursor(handle, count,
                        [buffer](uint8_t* at, size_t n) { std::memcpy(buffer, at, n); });
}

int64_t QoMemFileSeek(int32_t handle, int32_t offset, int32_t origin) {
    QoMemFileSlot* s = QoMemFileGetSlot(handle);
    if (!s)
        return -1;
    const int64_t size = s->end - s->start;
    int64_t base;
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = s->cursor - s->start;
            break;
        case 2:
            base = size;
            break;
        default:
            return -1;
    }
    // The sum is 64-bit, so a large offset cannot wrap before it is clamped. In a 100-byte file,
    // origin 2 with offset -30 gives 70, and with offset 10 it gives 100.
    int64_t position = base + offset;
    if (position < 0)
        position = 0;
    if (position > size)
        position = size;
    s->cursor = s->start + position;
    return position;
}

int64_t QoMemFileTell(int32_t handle) {
    QoMemFileSlot* s = QoMemFileGetSlot(handle);
    return s ? s->cursor - s->start : -1;
}

int32_t QoMemFileSize(int32_t handle) {
    QoMemFileSlot* s = QoMemFileGetSlot(handle);
    return s ? int32_t(s->end - s->start) : 0;
}

void QoMemFileClose(int32_t handle) {
    // Clearing inUse frees the slot, so a later open may hand out the same handle number again.
    // The caller's memory is not touched.
    if (QoMemFileSlot* s = QoMemFileGetSlot(handle))
        *s = QoMemFileSlot{};
}

void QoMemFileResetForTests() {
    for (QoMemFileSlot& s : g_slots)
        s = QoMemFileSlot{};
}
