// The file layer: the engine's only way to files.
//
// Every open file has one int handle from a single handle space:
//   0             no file; every open gives 0 on failure
//   1 .. 1023     host files (slot = handle - 1; 64 slots, handles 1 to 64)
//   1024 .. 2047  memory files (qomemfile.h; 20 slots, handles 1024 to 1043)
//   2048 .. 4095  members of streamed archives (qopaklist.h)
//   4096          the null device: every operation accepts it and does nothing
//   above 4096    treated like 4096
//
// Names are mapped to host paths through a file device (qofiledevice.h); the
// archives of a pak list are searched before the disk, and a fixed set of data
// extensions is only ever read from archives. The layer takes no locks:
// callers that share a handle or change a switch across threads serialise
// themselves.
#pragma once

#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qofile/qopaklist.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kQoFileOsSlotCount = 64;
constexpr int32_t kQoFileNullHandle = 4096;
constexpr int32_t kQoFileLastHandle = 4095;  // handles above it do nothing
constexpr int32_t kQoFindSlotCount = 16;
constexpr int32_t kQoFilePrintfMax = 1024;  // buffer of QoFilePrintf, terminator included

enum : int32_t {
    kQoFileModeRead = 0,
    kQoFileModeWrite = 1,     // create or truncate
    kQoFileModeAppend = 2,    // open or create, position at the end
    kQoFileModeReadWait = 3,  // read; waits until nothing is pending
};

// The record of an open host file.
struct QoFileOsSlot {
    int32_t slot;  // handle - 1
    int64_t size;  // measured at open: 0 for writes and for slots above 16
    uint32_t flags;
    int32_t mode;
};

// ---------------------------------------------------------------------------
// Start-up

// Starts the file system once: the host device becomes the default device,
// rooted at the process's working folder, and the extension table is built.
// The memory range and the three option words are accepted for the start-up's
// sake; the layer takes no memory from them. Returns 1.
int32_t QoFileInitEx(uintptr_t* cursor, const uintptr_t* end, int32_t option0, int32_t option1,
                     int32_t option2);
bool QoFileIsStarted();
// Run by the hardware start-up before the file system starts: makes the file
// system's lock once (its index stays in g_qoFileSysLock; the layer itself
// takes no locks) and clears the records of the host-file slots that hold no
// open file. An open file keeps its slot.
void QoFileSysPrepare();
extern int32_t g_qoFileSysLock;
// The packed-name switch: the game sets it at start-up when its data names
// are those of packed archives (0 at start). Kept for the file layer; no
// lookup reads it yet.
void QoFileSetPackedNames(int32_t on);
int32_t QoFileGetPackedNames();

// Closes every handle and search and puts every table, switch and device back
// as it was before start-up.
void QoFileResetForTests();

// ---------------------------------------------------------------------------
// Opening and closing

// Opens name in one of the modes. With a pak list and a reading mode, the
// list's archives are asked first, and names whose upper-cased extension
// starts with a pak-only extension (TXT, PAK, ANM, ...) fail when no archive
// holds them. Gives a handle, or 0.
int32_t QoFileOpenEx(const char* name, int32_t mode, QoPakList* paks);
// QoFileOpenEx with the global pak list.
int32_t QoFileOpen(const char* name, int32_t mode);
// Handles above 4095 and 0 are ignored.
void QoFileClose(int32_t handle);

// Non-zero when the file is found: the member's recorded size when an
// archive of the global list holds it (an empty member counts as absent),
// else 1 when it opens for reading. 0 for a null or empty name.
int32_t QoFileExists(const char* name);
bool QoFileExistsBool(const char* name);
// The size of the file, or -1 when it is missing (or the name null or empty).
int64_t QoFileSize(const char* name);
// Asks the device that serves the name (archives are not searched): the size
// of its file plus 1, 0 when there is no such file (or the name cannot be
// mapped), 4096 at once on a null device. On a device of kind 2 the mapped
// name takes the ";1" suffix first.
int64_t QoFileQuerySize(const char* name);

// ---------------------------------------------------------------------------
// Reading. Counts are bytes; a negative count gives -1.

// The bytes read: 0 at the end (and when a host read fails); -1 for a negative
// count and for an archive member whose data is damaged, so that damage never
// passes for the end of the file.
int32_t QoFileRead(int32_t handle, void* buffer, int32_t count);
// Reads the host file of a slot (handle - 1); 0 when the read fails.
int32_t QoFileReadOS(int32_t slot, void* buffer, int32_t count);
// Memory files and archive members (-1 for a damaged member).
int32_t QoFileReadMemOrPak(int32_t handle, void* buffer, int32_t count);
// Moves to the absolute offset, then reads; 0 (-1 for a negative count) when
// the move fails, as it does for an offset the handle cannot address.
int32_t QoFileReadAt(int32_t handle, void* buffer, int32_t count, int64_t offset);

// Typed reads: the value's bytes in memory order, reversed when the read
// switch is set. Bytes that could not be read count as 0; a handle above
// 4095 reads nothing and gives 0.
int32_t QoFileReadInt(int32_t handle);
float QoFileReadFloat(int32_t handle);
int16_t QoFileReadShort(int32_t handle);
int16_t QoFileReadShortRaw(int32_t handle);  // never swapped
uint8_t QoFileReadChar(int32_t handle);      // never swapped

// ---------------------------------------------------------------------------
// Writing. Each gives the bytes written, 0 on failure or for a handle above
// 4095. Memory files take what fits before their end.

int32_t QoFileWrite(int32_t handle, const void* buffer, int32_t count);
int32_t QoFileWriteOS(int32_t slot, const void* buffer, int32_t count);
// Typed writes, swapped first when the write switch is set.
int32_t QoFileWriteInt(int32_t handle, int32_t value);
int32_t QoFileWriteFloat(int32_t handle, float value);
int32_t QoFileWriteShort(int32_t handle, int16_t value);
int32_t QoFileWriteByte(int32_t handle, uint8_t value);
// Four ints written one after the other with QoFileWriteInt (the bytes
// written in all), and the int at a pointer (0 for null).
int32_t QoFileWriteInt4(int32_t handle, int32_t a, int32_t b, int32_t c, int32_t d);
int32_t QoFileWriteIntAt(const int32_t* value, int32_t handle);
// printf-style; text beyond kQoFilePrintfMax-1 characters is cut off.
int32_t QoFilePrintf(int32_t handle, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------------------
// Positioning

// Origin 0 from the start, 1 from the current position, 2 from the end. Gives
// the new position: 0 above 4095, -1 for a bad handle or a failed move. Memory
// files and archive members take 32-bit offsets: a larger offset fails with -1
// and leaves the position alone.
int64_t QoFileSeek(int32_t handle, int64_t offset, int32_t origin);
// The position: 0 above 4095, -1 for a bad handle.
int64_t QoFileTell(int32_t handle);
// The file's length in bytes (0 above 4095 and for a bad handle).
int64_t QoFileGetLength(int32_t handle);
// 1 when the position is at or past the length (and for handles that read
// nothing), else 0.
int32_t QoFileEof(int32_t handle);

// ---------------------------------------------------------------------------
// Byte-swap switches of the typed reads and writes; setters give the previous
// value.

int32_t QoFileSetSwapRead(int32_t value);
int32_t QoFileSetSwapWrite(int32_t value);
int32_t QoFileGetSwapRead();
int32_t QoFileGetSwapWrite();

// ---------------------------------------------------------------------------
// File information

struct QoFileTime {
    uint8_t second, minute, hour, day, month;
    uint8_t pad;
    uint16_t year;
};
static_assert(sizeof(QoFileTime) == 8);

enum : uint32_t {
    kQoFileInfoReadable = 1,
    kQoFileInfoWritable = 2,
    kQoFileInfoDirectory = 8,
    kQoFileInfoAttribute4000 = 16,  // never set on this host
};

struct QoFileInfo {
    uint32_t mode;
    uint32_t size;        // low 32 bits
    QoFileTime accessed;  // last access
    QoFileTime written;   // last write
    uint8_t zero;
    uint8_t rest[255];
};
static_assert(sizeof(QoFileInfo) == 280);
static_assert(offsetof(QoFileInfo, accessed) == 8 && offsetof(QoFileInfo, written) == 16 &&
              offsetof(QoFileInfo, zero) == 24);

// Fills info (zeroed first) from the host file; 0 when there is no such file.
int32_t QoFileGetInfo(const char* name, QoFileInfo* info);
// 1 when a was last written later than b, or when b is null; 0 when a is null.
int32_t QoFileInfoNewer(const QoFileInfo* a, const QoFileInfo* b);
// Seconds from the engine's epoch (20 July 1979, 16:24:00) to the time stamp,
// in 32 bits (time stamps before the epoch wrap).
uint32_t QoFileTimeToCount(const QoFileTime* time);

// ---------------------------------------------------------------------------
// Directory searches over a pattern whose last component may hold '*' and '?'

// A search handle (slot + 1), 4096 on a null device, or 0 when the folder is
// missing, nothing matches or every search slot is taken.
int32_t QoFindFirst(const char* name);
// Gives the next entry's name (cut to capacity-1 characters) and whether it is
// a folder, and returns 1; 0 at the end or for a bad handle.
int32_t QoFindNext(int32_t handle, char* name, int32_t capacity, int32_t* isDirectory);
// Ends a search; handles above 4095 are ignored.
void QoFindClose(int32_t handle);
int32_t QoFindOpenCount();
// The same: handles below 4096 name search slot handle - 1; a slot not in
// use, and any other handle, is left alone.
inline void QoFileFindClose(int32_t handle) { QoFindClose(handle); }

// One entry of a search as QoFileFindRead gives it. Each time is local time
// as {second, minute, hour, day, month, low byte of the year, 0}.
enum : uint32_t {
    kQoFindEntryMode = 0x100,     // always set
    kQoFindEntryReadOnly = 0x80,  // write-protected, or the process may not write it
    kQoFindEntryDirectory = 0x2000,
};
struct QoFileFindEntry {
    uint32_t mode;
    uint32_t size;  // low 32 bits
    uint32_t zero;
    char name[kQoPathMax];  // cut to kQoPathMax - 1 characters
    uint8_t created[7];     // the birth time where the file system keeps one, else the last write
    uint8_t accessed[7];
    uint8_t written[7];
};
// Fills the entry from the search's current entry and moves the search on.
// The name's length; 0 (entry untouched) once the search is exhausted, for
// a handle without a search and for a null entry. An entry that can no
// longer be looked at keeps its name and folder bit with size and times 0.
int32_t QoFileFindRead(int32_t handle, QoFileFindEntry* entry);

// Gives the source file the target's name, replacing a target file in one
// step (both names mapped through their devices). 1 when renamed; 0, with
// both files as they were, when the rename fails, a name does not map or is
// on the null device.
int32_t QoFileReplace(const char* target, const char* source);
// Moves the file from one name to the other, an older file of the target
// name going first (QoFileReplace with the names the other way round).
int32_t QoFileMoveReplace(const char* from, const char* to);
// A byte switch of the file layer that the load page sets to 1; nothing in
// the layer reads it on this platform. 0 at start.
extern uint8_t QoFileSwitch;
void QoFileSetSwitch(int32_t value);
