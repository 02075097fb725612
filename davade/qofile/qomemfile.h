// Memory files: a block of memory that the file layer reads and writes like a
// file. The caller owns the memory; a slot of the memory-file table records
// where it is and where the cursor stands. Handles are kQoMemFileHandleBase
// plus the slot number.
#pragma once

#include <cstdint>

constexpr int32_t kQoMemFileHandleBase = 1024;
constexpr int32_t kQoMemFileSlotCount = 20;

struct QoMemFileSlot {
    uint8_t* start;
    uint8_t* end;  // one past the last byte
    uint8_t* cursor;
    int32_t extra;  // 0 when the slot is filled
    int32_t inUse;
};

// Opens a memory file over size bytes at data in the first free slot; the
// handle, or 0 when no slot is free, data is null or size is negative. Reads
// and writes are both allowed whatever the mode; writes beyond the end are
// not stored.
int32_t QoMemFileOpen(void* data, int32_t size, int32_t mode);

// The slot of an open memory-file handle, or null.
QoMemFileSlot* QoMemFileGetSlot(int32_t handle);

// Copies min(count, end - cursor) bytes at the cursor and advances it; the
// bytes written (0 for a full file, a negative count or a bad handle).
int32_t QoMemFileWrite(int32_t handle, const void* buffer, int32_t count);
// The cursor of an open memory file (null for a bad handle).
uint8_t* QoMemFileGetCursor(int32_t handle);
// end - start of an open memory file (0 for a bad handle).
int32_t QoMemFileGetCapacity(int32_t handle);
// Copies min(count, end - cursor) bytes from the cursor and advances it.
int32_t QoMemFileRead(int32_t handle, void* buffer, int32_t count);
// Moves the cursor to start + offset, cursor + offset or end + offset (origin
// 0, 1, 2), held within the file; the new position, or -1 for a bad handle or
// origin.
int64_t QoMemFileSeek(int32_t handle, int32_t offset, int32_t origin);
int64_t QoMemFileTell(int32_t handle);  // cursor - start, -1 for a bad handle
int32_t QoMemFileSize(int32_t handle);  // end - start, 0 for a bad handle
void QoMemFileClose(int32_t handle);

void QoMemFileResetForTests();
