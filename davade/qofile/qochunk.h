// Chunked binary files: nested, tagged chunks written and read through any
// file handle, pointer fields stored as distances patched once the whole
// file is written, and relocatable images whose pointer fields are checked
// after loading.
//
// A chunk in a file:
//   0   4  id, written with QoFileWriteInt (swapped when the write switch is set)
//   4   4  size from the id to the end of the padding, in memory order,
//          negated when the chunk was begun with the negative-size flag
//   8   .. the payload, which may hold chunks
//   ..  0 to 15 zero bytes: the chunk ends on a multiple of 16 from its start
//
// A relocatable image (in a memory file, from its cursor): word 0 is the
// distance from the image's start to its relocation table {count, count
// words}; word k is the distance from itself to a pointer field; a pointer
// field holds the distance from itself to its target, 0 for none. Pointer
// fields stay distances (a 32-bit field cannot hold an address here):
// readers resolve them with QoRelPtr.
//
// The stacks and tables are process-wide: one chunked file is written or
// read at a time. Both stacks hold kQoChunkMaxDepth chunks, and the fix-up
// tables the capacity given to QoChunkFixupReset; what does not fit is
// refused and reported.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int32_t kQoChunkMaxDepth = 32;
constexpr int32_t kQoChunkAlignment = 16;
constexpr int32_t kQoChunkHeaderSize = 8;

struct QoChunkFixup {
    uint64_t key;
    int64_t position;
};
static_assert(sizeof(QoChunkFixup) == 16);

// Starts a file's fix-ups: with a capacity other than the present one both
// tables are given back and made anew with capacity entries (none for 0).
// Both counts become 0. False when the tables cannot be had (the capacity is
// then 0).
bool QoChunkFixupReset(int32_t capacity);
// Begins a chunk at the current position: the id, then the id again in the
// place of the size. Flag 1 marks the size to be stored negated. False when
// kQoChunkMaxDepth chunks are open or the position cannot be told.
bool QoChunkBegin(int32_t handle, int32_t id, int32_t flag);
// Ends the innermost chunk: pads it with zeros to 16 bytes and patches its
// size. False when no chunk is open or the size does not fit 31 bits.
bool QoChunkEnd(int32_t handle);
// Records {key, position} for a key other than 0, then writes a zero word.
// False when the pointer table is full (the word is written all the same).
bool QoChunkWritePointer(int32_t handle, uint64_t key);
// Records the current position as the target of a key other than 0. False
// when the target table is full.
bool QoChunkWriteTarget(int32_t handle, uint64_t key);
// Writes into every recorded pointer the distance from it to the target of
// its key, then moves to the end of the file. The pointers patched.
int32_t QoChunkResolve(int32_t handle);

// Begins reading the next chunk: its id, or 0 when the enclosing chunk (the
// file at the top level) has no more (fewer than 8 bytes left, or an id of 0:
// the zero padding after the last chunk), or when the chunk is refused and
// reported (a size below its header or reaching past the enclosing chunk or
// the file, or the stack full). On 0 the position is left where it was.
int32_t QoChunkReadBegin(int32_t handle);
// Moves to the end of the chunk being read. Nothing when none is being read.
void QoChunkReadEnd(int32_t handle);

// Checks a relocatable image held by a memory file from its cursor: the
// table and every word and pointer field inside the image, every target
// inside it. The image's data (just after its first word), or null.
void* QoMemFileRelocate(int32_t handle);

// The target of a pointer field (the field's address plus its value), null
// for 0.
inline void* QoRelPtr(void* field) {
    int32_t value;
    std::memcpy(&value, field, sizeof value);
    return value ? static_cast<uint8_t*>(field) + value : nullptr;
}
inline const void* QoRelPtr(const void* field) { return QoRelPtr(const_cast<void*>(field)); }

// Empties both stacks, gives the tables back and sets the capacity to 0.
void QoChunkResetForTests();
