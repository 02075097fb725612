/*
 * Keeps small engine services around a handful of global words, most of them plain values that
 * setters store for other code to read. The frame recorder runs one step per frame and either
 * saves QoFrameTime or overwrites it, so it must run before code that should see the replayed
 * delta. The blob functions work on raw bytes: entry access goes through entryAt, which checks
 * index, magic and size word before an entry is touched. The reference table keeps count and
 * highest in step with its slots on each add and remove. No function here takes a lock.
 */
#include "davade/qocore/qoutil.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qoshutdown.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qofastlog.h"
#include "platform/os.h"

#include <bit>
#include <cstring>

// word and setWord copy bytes straight into a host integer, so the little-endian blob words come
// out right only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "blob words are read in place order");

// constinit gives these words their start values before any constructor of a static object runs,
// so such a constructor may already use them. QoUtilResetForTests repeats the same values, so the
// two lists must change together.
constinit QoTimeRecorder g_qoTimeRecorder = {nullptr, nullptr, kQoTimeRecordIdle, 0};
constinit QoWorkBufferSizes g_qoWorkBufferSizes = {0};
constinit int32_t g_qoArgCount = 0;
constinit const char* const* g_qoArgWords = nullptr;
constinit void* g_qoHook = nullptr;
constinit int32_t g_qoSwitch = 0;
constinit float g_qoTimeStepScale = 1.0f;
constinit int32_t g_qoTimeStepCount = 0;
constinit int32_t g_qoFrameBegun = 0;

// ---------------------------------------------------------------------------
// Platform and profiling

int32_t QoGetPlatformIndex() { return kQoPlatformIndex; }

void QoProfileBegin(const char*) {}

void QoProfileEnd() {}

constinit bool QoProfilerOn = false;
constinit QoProfileEntry* QoProfileCurrent = nullptr;

namespace {

uint64_t UtilProfileNowUs() { return plat::os::clockNow() / 1000u; }

}  // namespace

// Returning the entry that was current lets a caller time a nested section and then put the outer
// entry back.
QoProfileEntry* QoProfileSetCurrent(QoProfileEntry* entry) {
    QoProfileEntry* before = QoProfileCurrent;
    QoProfileCurrent = entry;
    return before;
}

void QoProfileEntryStart() {
    if (QoProfilerOn && QoProfileCurrent)
        QoProfileCurrent->startUs = UtilProfileNowUs();
}

// Adds to the entry that is current now, so the same entry must be current at start and stop.
void QoProfileEntryStop() {
    QoProfileEntry* e = QoProfileCurrent;
    if (!QoProfilerOn || !e)
        return;
    const uint64_t now = UtilProfileNowUs();
    // A clock reading at or before the start adds 0, since the unsigned difference would otherwise
    // wrap to a huge total. The call is still counted.
    e->totalUs += now > e->startUs ? now - e->startUs : 0;
    ++e->calls;
}

// ---------------------------------------------------------------------------
// Frame delta and the frame-time recorder

float QoTimeGetFrameDelta() { return QoFrameTime; }

void QoTimeRecordStep() {
    QoTimeRecorder& r = g_qoTimeRecorder;
    // The start mark lasts until the next step whatever the mode, idle included.
    r.start = 0;
    // A null cursor counts as no room, so a mode set without a buffer falls back to idle at the
    // next step.
    const bool room = r.cursor && r.cursor < r.end;
    if (r.mode == kQoTimeRecordRecord) {
        if (!room) {
            r.mode = kQoTimeRecordIdle;
            return;
        }
        *r.cursor++ = QoFrameTime;
        // Tested after the store, so the float that crosses the limit is kept. With a buffer of
        // 2000 floats, recording stops after 401 of them, when 1599 remain.
        if (r.end - r.cursor < kQoTimeRecordReserve)
            r.mode = kQoTimeRecordIdle;
    } else if (r.mode == kQoTimeRecordPlayBack) {
        // Playback ignores the reserve and runs up to end itself. The step that finds no room
        // leaves QoFrameTime as it was measured.
        if (!room) {
            r.mode = kQoTimeRecordIdle;
            return;
        }
        QoFrameTime = *r.cursor++;
    }
}

void QoTimeRecordStart() { g_qoTimeRecorder.start = 1; }

// ---------------------------------------------------------------------------
// Work buffers

void QoSetDefaultBufferSizes() { g_qoWorkBufferSizes.scratch = kQoScratchSize; }

// ---------------------------------------------------------------------------
// Character classes

bool QoIsDigit(int c) { return c >= '0' && c <= '9'; }

bool QoIsDigitOrPoint(int c) { return QoIsDigit(c) || c == '.'; }

bool QoIsHexDigit(int c) {
    return QoIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The result 0 is shared by '0' and by characters that are no hex digit, so a caller that must
// tell them apart asks QoIsHexDigit first. 'B' gives 66 - 65 + 10 = 11.
int32_t QoHexDigitValue(int c) {
    if (QoIsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// ---------------------------------------------------------------------------
// Date-times

bool QoDateTimeEarlier(uint32_t time1, uint32_t date1, uint32_t time2, uint32_t date2) {
    // Year, month, day, hour, minute, second: the first that differs decides.
    const uint32_t a[] = {date1 >> 16,          date1 & 0xFF,        time1 >> 24,
                          (time1 >> 16) & 0xFF, (time1 >> 8) & 0xFF, time1 & 0xFF};
    // Both arrays list the fields from most to least significant. Bits 8 to 15 of the date word
    // are left out, so they never affect the order.
    const uint32_t b[] = {date2 >> 16,          date2 & 0xFF,        time2 >> 24,
                          (time2 >> 16) & 0xFF, (time2 >> 8) & 0xFF, time2 & 0xFF};
    for (int i = 0; i < 6; ++i) {
        // March 2000 (0x07D00003) against February 2000 (0x07D00002) first differs at i = 1, where
        // 2 < 3 gives true. Equal date-times run through the loop and give false.
        if (a[i] != b[i])
            return b[i] < a[i];
    }
    return false;
}

float QoPowFast(float a, float b) {
    // Zero is handled apart because it has no logarithm; the result is 0 even when b is 0.
    // Otherwise a = 100 and b = 0.5 go through 2 * 0.5 = 1 to about 10.
    if (a == 0.0f)
        return 0.0f;
    return QoPow10Fast(QoLog10Fast(a) * b);
}

// ---------------------------------------------------------------------------
// Reference table

namespace {

// Scans down from the last slot, so the first hit is the answer; -1 stays when no slot is used.
// With slots 0, 1 and 4 in use, emptying slot 4 moves highest from 4 to 1.
void recomputeHighest(QoRefTable* table) {
    table->highest = -1;
    for (int32_t i = kQoRefTableSlots - 1; i >= 0; --i) {
        if (table->slots[i].object) {
            table->highest = i;
            return;
        }
    }
}

}  // namespace

void QoRefTableInit(QoRefTable* table) {
    for (QoRefTableSlot& s : table->slots)
        s = QoRefTableSlot{0, nullptr};
    table->count = 0;
    table->highest = -1;
}

int32_t QoRefTableAdd(QoRefTable* table, void* object, int32_t value) {
    if (!object)
        return -1;
    // Duplicates are not looked for: adding an object twice takes two slots and counts twice, and
    // one QoRefTableRemove empties both.
    for (QoRefTableSlot& s : table->slots) {
        if (s.object)
            continue;
        s = QoRefTableSlot{value, object};
        recomputeHighest(table);
        return ++table->count;
    }
    QO_WARNING("reference table full (%d slots)", kQoRefTableSlots);
    return -1;
}

int32_t QoRefTableRemove(QoRefTable* table, void* object) {
    // Empty slots hold null, so a null object would match each of them and drive count down.
    if (object) {
        for (QoRefTableSlot& s : table->slots) {
            if (s.object == object) {
                s = QoRefTableSlot{0, nullptr};
                --table->count;
            }
        }
    }
    recomputeHighest(table);
    return table->count;
}

// ---------------------------------------------------------------------------
// Offset-table blobs

namespace {

constexpr uint32_t kMagicAt = 0;
constexpr uint32_t kCountAt = 4;
constexpr uint32_t kSizeAt = 8;
// Variant 1 has neither of the next two words: its directory starts at 12, so these bytes belong
// to its first entry. That is why QoBlobChecksum and QoBlobScramble turn that magic away.
constexpr uint32_t kChecksumAt = 12;
constexpr uint32_t kFlagsAt = 16;

// memcpy lets the blob sit at any alignment. The caller must know that the four bytes at the
// offset exist.
uint32_t word(const void* blob, uint32_t at) {
    uint32_t w;
    std::memcpy(&w, static_cast<const uint8_t*>(blob) + at, sizeof w);
    return w;
}

void setWord(void* blob, uint32_t at, uint32_t w) {
    std::memcpy(static_cast<uint8_t*>(blob) + at, &w, sizeof w);
}

// Where the directory starts, 0 for an unknown magic.
uint32_t directoryAt(uint32_t magic) {
    switch (magic) {
        case kQoBlobMagic1:
            return 12;
        case kQoBlobMagic2:
            return 20;
        case kQoBlobMagic3:
            return 24;
        default:
            return 0;
    }
}

uint32_t payloadAt(uint32_t magic) { return magic == kQoBlobMagic2 ? 20 : 24; }

// The offset of entry `index` (from 0) in the blob, or 0 when the index is
// not below the count or the entry lies outside the size word.
uint32_t entryAt(const void* blob, int32_t index) {
    if (!blob || index < 0 || uint32_t(index) >= word(blob, kCountAt))
        return 0;
    // Offset 0 can stand for failure because it holds the magic, and no directory starts before
    // 12.
    const uint32_t dir = directoryAt(word(blob, kMagicAt));
    if (!dir)
        return 0;
    // Computed in 64 bits so that a large index cannot wrap and pass the size test. Entry 2 of a
    // variant 3 blob lies at 24 + 2 * 28 = 80 and needs a size word of at least 108.
    const uint64_t at = dir + uint64_t(index) * kQoBlobEntrySize;
    if (at + kQoBlobEntrySize > word(blob, kSizeAt)) {
        QO_WARNING("blob entry %d lies outside the blob's %u bytes", index, word(blob, kSizeAt));
        return 0;
    }
    return uint32_t(at);
}

}  // namespace

uint32_t QoBlobChecksum(const void* blob, int32_t length) {
    uint32_t sum = kQoBlobMagic1;
    if (!blob || length < 4 || word(blob, kMagicAt) < kQoBlobMagic2)
        return sum;
    const uint8_t* bytes = static_cast<const uint8_t*>(blob);
    for (int32_t i = 0; i < length; ++i) {
        // Skipping the checksum's own bytes gives the same sum before and after the result is
        // stored there.
        if (i >= int32_t(kChecksumAt) && i < int32_t(kChecksumAt + 4))
            continue;
        sum += bytes[i];
    }
    return sum;
}

void QoBlobScramble(void* blob, int32_t length, const uint8_t* key, int32_t keyLength) {
    if (!blob || length < 4 || !key || keyLength <= 0)
        return;
    const uint32_t magic = word(blob, kMagicAt);
    if (magic < kQoBlobMagic2)
        return;
    // The payload starts behind the flags word at 16, so scrambling leaves the header readable.
    const int32_t from = int32_t(payloadAt(magic));
    if (length < from)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(blob);
    for (int32_t i = from; i < length; ++i)
        bytes[i] = uint8_t(bytes[i] + key[(i - from) % keyLength]);
    setWord(blob, kFlagsAt, word(blob, kFlagsAt) | kQoBlobScrambled);
}

void* QoBlobGetEntry(void* blob, int32_t index) {
    const uint32_t at = entryAt(blob, index);
    if (!at)
        return nullptr;
    const uint32_t offset = word(blob, at);
    const uint32_t size = word(blob, kSizeAt);
    if (offset >= size) {
        QO_WARNING("blob entry %d points at %u, outside the blob's %u bytes", index, offset, size);
        return nullptr;
    }
    return static_cast<uint8_t*>(blob) + offset;
}

bool QoBlobSetEntryFlag(void* blob, int32_t index, bool on) {
    if (index < 1)
        return false;
    const uint32_t at = entryAt(blob, index - 1);
    if (!at)
        return false;
    // The caller's index counts from 1 and entryAt's from 0, hence the step down above. A locked
    // entry keeps its bit yet still reports true.
    const uint32_t flagsAt = at + kQoBlobEntryFlagsAt;
    uint32_t flags = word(blob, flagsAt);
    if (flags & kQoBlobEntryLocked)
        return true;
    flags = on ? flags | kQoBlobEntryOn : flags & ~kQoBlobEntryOn;
    setWord(blob, flagsAt, flags);
    return true;
}

uint32_t QoBlobGetSize(const void* blob) { return blob ? word(blob, kSizeAt) : 0; }

void QoBlobCopy(const void* blob, void* destination) {
    if (!blob || !destination)
        return;
    // The destination must have room for as many bytes as the size word says; memmove also allows
    // it to overlap the blob.
    std::memmove(destination, blob, QoBlobGetSize(blob));
}

bool QoOffsetTableContains(const int32_t* tableWord, const void* address) {
    if (!tableWord)
        return false;
    // Offsets are added as integers: the words may point anywhere.
    const uintptr_t table =
        reinterpret_cast<uintptr_t>(tableWord) + uintptr_t(intptr_t(*tableWord));
    int32_t count;
    std::memcpy(&count, reinterpret_cast<const void*>(table), sizeof count);
    const uintptr_t target = reinterpret_cast<uintptr_t>(address);
    for (int32_t i = 0; i < count; ++i) {
        // Each offset counts from its own word, not from the table start. With the table at
        // 0x1000, word 2 lies at 0x100C, and an offset of -12 there points back to 0x1000.
        // Widening through intptr_t keeps negative offsets negative.
        const uintptr_t at = table + 4 + uintptr_t(i) * 4;
        int32_t offset;
        std::memcpy(&offset, reinterpret_cast<const void*>(at), sizeof offset);
        if (at + uintptr_t(intptr_t(offset)) == target)
            return true;
    }
    return false;
}

void QoSwap32If(uint32_t* word, int32_t swap) {
    if (word && swap)
        QoSwap32(word);
}

namespace {

// Reverses the bytes of a T at the address (any alignment).
template <class T, T (*Reverse)(T)>
void* QoUtilSwapBytes(void* bytes) {
    if (bytes) {
        T v;
        std::memcpy(&v, bytes, sizeof v);
        v = Reverse(v);
        std::memcpy(bytes, &v, sizeof v);
    }
    return bytes;
}

uint16_t QoUtilBswap16(uint16_t v) { return __builtin_bswap16(v); }
uint32_t QoUtilBswap32(uint32_t v) { return __builtin_bswap32(v); }
uint64_t QoUtilBswap64(uint64_t v) { return __builtin_bswap64(v); }

}  // namespace

void* QoSwap16(void* bytes) { return QoUtilSwapBytes<uint16_t, QoUtilBswap16>(bytes); }
void* QoSwap32(void* bytes) { return QoUtilSwapBytes<uint32_t, QoUtilBswap32>(bytes); }
void* QoSwap64(void* bytes) { return QoUtilSwapBytes<uint64_t, QoUtilBswap64>(bytes); }

// ---------------------------------------------------------------------------
// Process and engine words

void QoQuit() {
    QoShutdown();
    plat::os::exitProcess(0);
}

// Stores the pointer without copying the words, so the array must outlive its readers.
void QoArgsSet(int32_t count, const char* const* words) {
    g_qoArgCount = count;
    g_qoArgWords = words;
}

void QoSetHook(void* hook) { g_qoHook = hook; }

void QoSetSwitch(int32_t on) { g_qoSwitch = on; }

void QoTimeSetStepScale(float scale) { g_qoTimeStepScale = scale; }

void QoTimeSetStepCount(int32_t count) { g_qoTimeStepCount = count; }

void QoFrameMarkBegun(int32_t begun) { g_qoFrameBegun = begun; }

void QoUtilResetForTests() {
    g_qoTimeRecorder = QoTimeRecorder{nullptr, nullptr, kQoTimeRecordIdle, 0};
    g_qoWorkBufferSizes = QoWorkBufferSizes{0};
    g_qoArgCount = 0;
    g_qoArgWords = nullptr;
    g_qoHook = nullptr;
    g_qoSwitch = 0;
    g_qoTimeStepScale = 1.0f;
    g_qoTimeStepCount = 0;
    g_qoFrameBegun = 0;
    QoProfilerOn = false;
    QoProfileCurrent = nullptr;
}
