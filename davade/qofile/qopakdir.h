// Loaded .pak archives: a whole archive read into one memory block, searched
// through its in-memory directory, its members used in place.
//
// The image (32-bit little-endian words):
//   word 0  magic: 0x12345678 puts the entries at byte 12, 0x1234567A at
//           byte 24, any other value at byte 20
//   word 1  entry count (unsigned)
//   word 2  total size of the image in bytes
//   entries of 28 bytes: {name offset, data offset, data size, reserved,
//           flags, reserved, reserved}, offsets from the image's start. Flag
//           bit 0 is a mark its users set and clear; bit 1 excludes the
//           entry (never found, its mark never changes, its data may go).
// Entry numbers given to and returned by these calls count from 1.
//
// Every call stays inside the image's own size word; the loader checks the
// whole directory against the bytes actually read before handing it out.
#pragma once

#include <cstdint>

constexpr uint32_t kQoPakDirMagic = 0x12345678u;      // entries at byte 12
constexpr uint32_t kQoPakDirMagicLong = 0x1234567Au;  // entries at byte 24
constexpr int32_t kQoPakDirEntrySize = 28;
constexpr uint32_t kQoPakDirMarked = 1u << 0;
constexpr uint32_t kQoPakDirExcluded = 1u << 1;

// The byte at which the entries start for a magic word.
int32_t QoPakDirEntriesAt(uint32_t magic);

// The entry number (from 1) of the first entry named name, comparing without
// case and also with '/' and '\' swapped; 0 when there is none or it is
// excluded. Clears the pak status word.
int32_t QoPakDirFind(const void* directory, const char* name);
// Sets the mark (flag bit 0) of entry number entry to bit, unless the entry
// is excluded. 0 for an entry number outside 1..count, else 1. Clears the
// pak status word.
int32_t QoPakDirSetMark(void* directory, int32_t entry, int32_t bit);
// The directory's total-size word. Clears the pak status word.
int32_t QoPakDirGetSize(const void* directory);
// Packs the data of the entries that are not excluded, in data order, from
// the lowest data offset onwards (each member starting on 16 bytes), drops
// the data of excluded entries (their size becomes 0), sets the total size to
// the new end and returns the bytes saved. 0 for a directory without entries,
// and, with nothing changed, for one whose data overlap or whose names
// (terminators included) reach into the data, the entry table or the
// total-size word.
int32_t QoPakDirCompact(void* directory);

// The bytes and size of entry number entry (from 1); null when it is out of
// range or excluded.
const uint8_t* QoPakDirGetMember(const void* directory, int32_t entry, int32_t* size);

// The bytes and size of entry number entry (from 1), as QoPakDirGetMember
// gives them: true with *data inside the image and *size bytes that end
// inside its total-size word; false (null and 0) for an entry out of range,
// excluded, or whose data would pass the image. Sound for an image whose
// total-size word QoPakDirValidate has checked against the bytes loaded.
bool QoPakMemberData(const void* image, int32_t entry, const uint8_t** data, int32_t* size);

// True when the size bytes at image hold a whole, consistent directory: the
// total size within size, the entries within the total size, every name
// terminated and every member's data inside the image.
bool QoPakDirValidate(const void* image, int64_t size);

// Reads the whole archive name into the block at *cursor rounded up to
// alignment (a power of two), never past end, and returns its directory; the
// cursor moves past it. Null (cursor unchanged) when the file is missing or
// empty, the block too small or the directory inconsistent.
void* QoPakDirLoad(const char* name, uintptr_t* cursor, uintptr_t end, int32_t alignment);

// The process-wide pak status word: cleared by the calls above, set by the
// users of loaded archives to their own codes.
int32_t QoPakGetStatus();
void QoPakSetStatus(int32_t status);
