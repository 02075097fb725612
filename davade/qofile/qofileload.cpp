/*
 * Reads whole files into memory the caller owns. QoFileLoad fills a fixed buffer and records in
 * g_qoFileLoadStatus whether the file was longer, and QoFileReadToBuffer builds on it for
 * zero-terminated text. QoFileLoadAt asks for the size first, so it refuses a file that does not
 * fit before it reads a byte; QoFileLoadHigh picks an address near the top of a region and leaves
 * the load to QoFileLoadAt.
 */
#include "davade/qofile/qofileload.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"

#include <algorithm>

namespace {
int32_t g_qoFileLoadStatus = 0;
}  // namespace

int32_t QoFileGetLastLoadStatus() { return g_qoFileLoadStatus; }

void QoFileLoadResetForTests() { g_qoFileLoadStatus = 0; }

int32_t QoFileLoad(const char* name, void* destination, int32_t capacity) {
    g_qoFileLoadStatus = 0;
    if (!destination || capacity <= 0)
        return 0;
    const int32_t handle = QoFileOpen(name, kQoFileModeRead);
    if (!handle)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t total = 0;
    while (total < capacity) {
        // A read may give fewer bytes than asked for, so the loop goes on until the buffer is full
        // or a read returns 0.
        const int32_t n = QoFileRead(handle, out + total, capacity - total);
        if (n < 0) {
            total = 0;  // damaged: the file cannot be read
            break;
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total == capacity) {
        // A full buffer: one more byte tells whether the file had more.
        uint8_t more;
        if (QoFileRead(handle, &more, 1) > 0)
            g_qoFileLoadStatus = -1;
    }
    QoFileClose(handle);
    return total;
}

int32_t QoFileReadToBuffer(const char* name, char* buffer, int32_t maximum) {
    g_qoFileLoadStatus = 0;
    if (!buffer || maximum < 1)
        return 0;
    buffer[0] = 0;
    if (maximum < 2)
        return 0;
    // One byte is held back for the terminator: with maximum 8 at most 7 bytes are read, and the
    // zero lands at index 7 or lower.
    const int32_t n = QoFileLoad(name, buffer, maximum - 1);
    buffer[n > 0 ? n : 0] = 0;
    return n;
}

int64_t QoFileLoadAt(const char* name, uintptr_t* address, uintptr_t limit, int32_t alignment) {
    if (!name || !address || alignment <= 0 || (alignment & (alignment - 1)))
        return -1;
    const int64_t size = QoFileSize(name);
    if (size < 0)
        return -1;
    const uintptr_t at = (*address + uintptr_t(alignment) - 1) & ~uintptr_t(alignment - 1);
    // Address 4101 with alignment 16 becomes 4112. Near the top of the address range the rounding
    // wraps to a small value, which the first test catches. The second test must come before limit
    // - at, which would wrap for an at beyond limit.
    if (at < *address || at > limit || uint64_t(size) > limit - at) {
        QO_WARNING("\"%s\": %lld bytes do not fit", name, static_cast<long long>(size));
        return -1;
    }
    const int32_t handle = QoFileOpen(name, kQoFileModeRead);
    if (!handle)
        return -1;
    auto* image = reinterpret_cast<uint8_t*>(at);
    int64_t done = 0;
    while (done < size) {
        const int64_t want = std::min<int64_t>(size - done, INT32_MAX);
        const int32_t n = QoFileRead(handle, image + done, int32_t(want));
        if (n <= 0)
            break;
        done += n;
    }
    QoFileClose(handle);
    if (done != size) {
        QO_WARNING("\"%s\": read %lld of %lld bytes", name, static_cast<long long>(done),
                   static_cast<long long>(size));
        return -1;
    }
    *address = at;
    return size;
}

void* QoFileLoadHigh(const char* name, uintptr_t low, uintptr_t end, int32_t alignment,
                     int64_t* size) {
    if (size)
        *size = 0;
    if (!name || alignment <= 0 || (alignment & (alignment - 1)) || end <= low)
        return nullptr;
    const int64_t bytes = QoFileSize(name);
    if (bytes <= 0)
        return nullptr;
    const uint64_t align = uint64_t(alignment);
    const uint64_t room = end - low;
    // The size rounded up plus one more step of alignment, below end (more
    // than the size, so a file that fills the room does not fit).
    const uint64_t need = ((uint64_t(bytes) + align - 1) & ~(align - 1)) + align;
    if (need > room)
        return nullptr;
    // With end 4100, 100 bytes and alignment 16, need is 128 and 3972 rounds down to 3968. This
    // rounding can pass below low even when need fits the room, hence the test that follows.
    const uintptr_t at = (end - uintptr_t(need)) & ~uintptr_t(align - 1);
    if (at < low)
        return nullptr;
    uintptr_t address = at;
    // at is aligned already: a load that succeeds leaves the address there.
    if (QoFileLoadAt(name, &address, end, alignment) != bytes)
        return nullptr;
    if (size)
        *size = bytes;
    return reinterpret_cast<void*>(at);
}
