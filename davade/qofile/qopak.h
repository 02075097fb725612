// Streamed .pak archives: an archive file stays on disk, its directory is read
// into memory once, and its members are opened by name and read through file
// handles from kQoPakHandleBase (the file layer's pak seam, qopaklist.h).
//
// Archive file (32-bit little-endian words; positions from the start of the
// archive plus the process-wide base offset):
//   header     {directory position: >= 0 bytes, < 0 the negated position in
//               units of 256 bytes; directory size in bytes}
//   directory  version (>= -1 plain form; -2 hashed, sorted at load; <= -3
//              hashed and already sorted), member count n, n entries
//              {data offset, stored size, size, storage mode} (offsets in
//              units of 256 bytes in the hashed forms), name-pair count e,
//              e pairs {member index, name offset}, name-block size s, the
//              name block; the hashed forms then hold n name hashes (the
//              k-th for entry k), the fallback count h, the fallback-block
//              size f and the fallback block: h entries of a zero-terminated
//              name, a pad byte when needed to make the offset from the
//              block's start even, and a 16-bit member index.
// In the plain form, pair 0 names nothing; pairs 1.. map names to members.
//
// A member of storage mode 2 is compressed: its stored bytes are a run of
// blocks, each {packed size, unpacked size} (32-bit little-endian) and the
// packed bytes. A block unpacks to 1 .. kQoPakBlockMax bytes; when both sizes
// are equal its bytes are stored as they stand, otherwise they are one raw
// LZ2K stream. The unpacked sizes add up to the member's size.
//
// Every count, offset, size and index of a directory is checked against the
// directory and the archive file when the archive is opened; a malformed
// archive is refused. Each open member keeps its own position and, when
// compressed, its own decode buffers (the current block and the last 4 KB
// before it, so short steps back decode nothing again), so members may be
// read interleaved. A read that meets damaged data (a block that is missing,
// has impossible sizes or does not decode, or an archive cut short since it
// was opened) fails with -1 instead of ending the member early.
// The archive code takes no locks: one thread at a time.
#pragma once

#include "davade/qofile/qopaklist.h"

#include <cstdint>

constexpr int32_t kQoPakReadSlots = 8;      // members of one archive open at once
constexpr int32_t kQoPakMemberSlots = 256;  // members open at once in all
constexpr int32_t kQoPakBlockMax = 65536;   // largest unpacked block of a compressed member
constexpr int32_t kQoPakModeCompressed = 2;

struct QoPakEntry {
    int32_t offset;  // bytes, or units of 256 bytes in the hashed forms
    int32_t storedSize;
    int32_t size;
    int32_t mode;  // 2: compressed
};
static_assert(sizeof(QoPakEntry) == 16);

struct QoPakNamePair {
    int32_t word;        // the member the name belongs to
    int32_t nameOffset;  // into the name block; -1 once cleared
};
static_assert(sizeof(QoPakNamePair) == 8);

struct QoPakReadSlot {
    int32_t handle;    // 0: none yet
    int32_t member;    // member slot reading through it, -1 when free
    int64_t position;  // where the handle stands
};

// The in-memory record of an open archive, placed at the caller's cursor and
// followed by the host path and the directory image.
struct QoPak {
    int32_t version;
    int32_t count;
    QoPakEntry* entries;
    int32_t pairCount;
    QoPakNamePair* pairs;  // null for the hashed forms
    int32_t nameBlockSize;
    const char* names;  // null for the hashed forms
    uint32_t* hashes;   // hashed forms: ascending once open
    int32_t fallbackCount;
    int32_t fallbackSize;
    const uint8_t* fallback;
    QoPakReadSlot slots[kQoPakReadSlots];
    uint16_t reserved;
    uint16_t mode;  // open mode of the archive
    void* user;
    const char* hostPath;
    int64_t fileLength;  // of the archive file, base offset included
};

// The name hash of the hashed forms: from 0x811C9DC5, each byte (signed,
// widened) is xor-ed in and the hash multiplied by 0x199933.
uint32_t QoPakHashName(const char* name);

// Opens the archive name in the given mode and builds its record at *cursor
// rounded up to 16, never past end. The cursor moves past the record (for
// the hashed forms, to the end of the compacted directory), and the record's
// full size goes to sizeOut when given. Null when the file cannot be opened,
// the cursor is null, the room is too small or the archive is malformed (the
// file is then closed and the cursor left alone).
QoPak* QoPakOpen(const char* name, uintptr_t* cursor, uintptr_t end, int32_t* sizeOut,
                 int32_t mode);
// Closes the archive's file handles and every member open in it. The record's
// memory stays the caller's.
void QoPakClose(QoPak* pak);

// The member index of name in a hashed directory, or -1: binary search of
// the hashes, then the fallback names (exact, case counts).
int32_t QoPakHashLookup(const QoPak* pak, const char* name);
// The member index of name in an archive of either form, or -1. The plain
// form compares names without case.
int32_t QoPakLookup(const QoPak* pak, const char* name);
// The first archive of the list holding name, with the member index in
// *member; null when none does.
QoPak* QoPakListFind(const QoPakList* list, const char* name, int32_t* member);

// Where the named file lies among the archives of the global pak list:
// the index of the first archive holding it in the list's upper 32 bits and
// the member's data offset as its directory stores it in the lower 32 (the
// name is normalised as member opens do). Ordering by it reads the archives
// front to back. -1 when no listed archive holds it, or without a list.
int64_t QoPakLocate(const char* path);

// The member operations behind handles 2048 and up, as installed in the file
// layer (QoPakOpen installs them).
int32_t QoPakMemberOpen(QoPakList* list, const char* name, int32_t mode);
// The bytes read (short only at the member's end, 0 there), or -1 when damaged
// data stands in the way.
int32_t QoPakMemberRead(int32_t handle, void* buffer, int32_t count);
// The new position, held within the member; -1 for a bad handle or origin, or
// when damaged data stands between a compressed member's decoded bytes and the
// target.
int64_t QoPakMemberSeek(int32_t handle, int32_t offset, int32_t origin);
int64_t QoPakMemberTell(int32_t handle);
int64_t QoPakMemberLength(int32_t handle);
void QoPakMemberClose(int32_t handle);
// The recorded size of name in the first archive of the list holding it, or -1.
int64_t QoPakMemberSize(QoPakList* list, const char* name);
void QoPakInstallFileOps();
int32_t QoPakOpenMemberCount();

// The process-wide base offset added to every position in every archive.
int32_t QoPakSetBaseOffset(int32_t offset);  // returns the previous value
int32_t QoPakGetBaseOffset();

// Closes every open member and forgets the base offset.
void QoPakResetForTests();
