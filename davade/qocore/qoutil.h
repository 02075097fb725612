// Small engine helpers that belong to no larger component: the platform index
// of per-platform tables, profiling labels, the frame delta and its recorder,
// character classes of the number readers, packed date-time comparison, a
// power on the fast tables, the reference table of scene owners, offset-table
// blobs, the argument words, the quit path and a few engine switches.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Platform and profiling

constexpr int32_t kQoPlatformIndex = 4;

// The index of this platform in per-platform tables. Table readers pass -1
// to mean "this platform" and substitute it.
int32_t QoGetPlatformIndex();

// Labels around load steps; nothing is recorded on this platform.
void QoProfileBegin(const char* label);
void QoProfileEnd();

// The profiler: while it is on and an entry is current, timed code stamps
// its start on the entry, then adds the microseconds since and counts one
// call. Off (and no entry) at start-up.
struct QoProfileEntry {
    uint64_t startUs;
    uint64_t totalUs;
    uint32_t calls;
};
extern bool QoProfilerOn;
extern QoProfileEntry* QoProfileCurrent;
// The entry to time into (null: none), the one it was before.
QoProfileEntry* QoProfileSetCurrent(QoProfileEntry* entry);
void QoProfileEntryStart();
void QoProfileEntryStop();

// ---------------------------------------------------------------------------
// Frame delta and the frame-time recorder

// The time between the last two frames in seconds (QoFrameTime).
float QoTimeGetFrameDelta();

enum : int32_t {
    kQoTimeRecordIdle = 0,
    kQoTimeRecordRecord = 1,
    kQoTimeRecordPlayBack = 2,
};

// Recording stops while this many floats are still free before the end.
constexpr int32_t kQoTimeRecordReserve = 1600;

// The recorder: its owner points cursor and end at a buffer of floats and
// picks the mode.
struct QoTimeRecorder {
    float* cursor;
    float* end;
    int32_t mode;
    int32_t start;  // set by QoTimeRecordStart, cleared by the next step
};

extern QoTimeRecorder g_qoTimeRecorder;

// Once per frame. Recording stores the frame delta at the cursor (and stops
// once fewer than kQoTimeRecordReserve floats remain, or when there is no
// room at all); playing back replaces the frame delta with the float at the
// cursor, and stops at the end without changing it.
void QoTimeRecordStep();
void QoTimeRecordStart();

// ---------------------------------------------------------------------------
// Work buffers

// The engine's work-buffer sizes in bytes, 0 until QoSetDefaultBufferSizes
// gives them their defaults once during the hardware start-up. The scratch
// stack is the one work buffer so far.
struct QoWorkBufferSizes {
    uint32_t scratch;
};
extern QoWorkBufferSizes g_qoWorkBufferSizes;
void QoSetDefaultBufferSizes();

// ---------------------------------------------------------------------------
// Character classes (the character as an int, like the C classifiers)

bool QoIsDigit(int c);
bool QoIsDigitOrPoint(int c);
bool QoIsHexDigit(int c);
// 0..15 for a hex digit, 0 for anything else.
int32_t QoHexDigitValue(int c);

// ---------------------------------------------------------------------------
// Packed date-times: {time, date}, time holding day, hour, minute and second
// in bytes 3..0, date the year in its upper 16 bits and the month in its low
// byte.

// True when (time2, date2) is strictly earlier than (time1, date1).
bool QoDateTimeEarlier(uint32_t time1, uint32_t date1, uint32_t time2, uint32_t date2);

// ---------------------------------------------------------------------------
// a^b through the fast tables: QoPow10Fast(QoLog10Fast(a) * b); 0 for a = 0.
float QoPowFast(float a, float b);

// ---------------------------------------------------------------------------
// Reference table of a scene-owning record: objects with a value each.

constexpr int32_t kQoRefTableSlots = 30;

struct QoRefTableSlot {
    int32_t value;
    void* object;  // null: the slot is empty
};

struct QoRefTable {
    QoRefTableSlot slots[kQoRefTableSlots];
    int32_t count;
    int32_t highest;  // highest used slot, -1 when empty
};

// An empty table.
void QoRefTableInit(QoRefTable* table);
// Stores (value, object) in the first empty slot; the new count. A null
// object, or a full table, is refused with -1 and the table is unchanged.
int32_t QoRefTableAdd(QoRefTable* table, void* object, int32_t value);
// Empties every slot holding the object; the new count, which falls by the
// number of slots emptied (not at all for an object the table does not hold).
int32_t QoRefTableRemove(QoRefTable* table, void* object);

// ---------------------------------------------------------------------------
// Offset-table blobs: a block addressed by offsets from its own start, all
// words little-endian 32-bit.
//
//   0   magic     one of the three variants below
//   4   count     directory entries
//   8   size      bytes in the whole blob
//   12  checksum  (variants 2 and 3) 0x12345678 + byte sum, this word as 0
//   16  flags     (variants 2 and 3) bit 0: the payload is scrambled
//
// The directory of `count` 28-byte entries starts at 12 (variant 1), 20
// (variant 2) or 24 (variant 3). An entry's word 0 is the offset of its data
// from the blob start; word 6 holds its flags (bit 0 on, bit 1 locked). The
// scrambled payload starts at 20 (variant 2) or 24.
//
// Scrambling hides bytes from a casual look; it protects nothing.

constexpr uint32_t kQoBlobMagic1 = 0x12345678;
constexpr uint32_t kQoBlobMagic2 = 0x12345679;
constexpr uint32_t kQoBlobMagic3 = 0x1234567A;
constexpr int32_t kQoBlobEntrySize = 28;
constexpr int32_t kQoBlobEntryFlagsAt = 24;  // byte of the flags word in an entry
constexpr uint32_t kQoBlobEntryOn = 1u << 0;
constexpr uint32_t kQoBlobEntryLocked = 1u << 1;
constexpr uint32_t kQoBlobScrambled = 1u << 0;

// 0x12345678 plus the sum of the first `length` bytes, the checksum word
// counted as zero; 0x12345678 alone for a null blob, a length below 4 or a
// magic below variant 2.
uint32_t QoBlobChecksum(const void* blob, int32_t length);
// From variant 2 on: adds the key bytes in turn to each payload byte before
// `length` and sets flag bit 0. Nothing happens without a key or when
// `length` does not reach the payload.
void QoBlobScramble(void* blob, int32_t length, const uint8_t* key, int32_t keyLength);
// The data of entry `index` (from 0): blob + its offset. Null when the index
// is not below the count, for an unknown magic, or when the entry or its
// offset lies outside the size word (reported).
void* QoBlobGetEntry(void* blob, int32_t index);
// Sets or clears bit 0 of entry `index` (from 1) unless the entry is locked.
// False, changing nothing, for an index outside 1..count (or an entry beyond
// the size word); true otherwise.
bool QoBlobSetEntryFlag(void* blob, int32_t index, bool on);
uint32_t QoBlobGetSize(const void* blob);  // the size word, 0 for null
// Copies size-word bytes of the blob to the destination.
void QoBlobCopy(const void* blob, void* destination);

// `tableWord` holds the offset of a table from the word's own address; the
// table is {count, count words each holding the offset of its target from
// that word's own address}. True when one of them points at `address`.
bool QoOffsetTableContains(const int32_t* tableWord, const void* address);

// Reverses the byte order of the word in place when `swap` is set.
void QoSwap32If(uint32_t* word, int32_t swap);

// Reverse the order of the 2, 4 or 8 bytes at the address in place (any
// alignment) and return the address; null changes nothing.
void* QoSwap16(void* bytes);
void* QoSwap32(void* bytes);
void* QoSwap64(void* bytes);

// ---------------------------------------------------------------------------
// Process

// Runs QoShutdown, then ends the process with exit code 0.
[[noreturn]] void QoQuit();

// The program's argument words, as the entry point and the framework start-up
// hand them over.
extern int32_t g_qoArgCount;
extern const char* const* g_qoArgWords;
void QoArgsSet(int32_t count, const char* const* words);

// ---------------------------------------------------------------------------
// Engine words that the framework sets

extern void* g_qoHook;             // installed by the framework
extern int32_t g_qoSwitch;         // read by two engine queries
extern float g_qoTimeStepScale;    // read by the timing code (1 at start)
extern int32_t g_qoTimeStepCount;  // read by the timing code
extern int32_t g_qoFrameBegun;     // set by every framework frame

void QoSetHook(void* hook);
void QoSetSwitch(int32_t on);
void QoTimeSetStepScale(float scale);
void QoTimeSetStepCount(int32_t count);
void QoFrameMarkBegun(int32_t begun);

// Puts the recorder, the work-buffer sizes, the argument words and the engine
// words back to their start values.
void QoUtilResetForTests();
