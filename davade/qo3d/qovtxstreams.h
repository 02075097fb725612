// Writing a mesh's vertices by element: its streams locked together, and
// each element slot (qovtxdecl.h: 0 position, 2 colour 0, 4 colour 1, 5
// texture coordinates 0, ...) found in the stream that holds it, through the
// slot tables the mesh's layout was made from.
#pragma once

#include "platform/result.h"

#include <cstdint>

struct QoRenderMesh;
struct QoVtxBuffer;
struct QoVtxDecl;

constexpr int32_t kQoVtxAccessStreams = 4;

// One vertex stream opened for writing: its buffer record, the element slots
// it carries (its flags, bit i for slot i), whether it is a slice of a shared
// buffer or kept locked for good (neither is ever unlocked here), and its data
// while it is locked (null while not).
struct QoVtxStreamRecord {
    QoVtxBuffer* buffer;
    uint32_t flags;
    uint8_t shared;
    uint8_t persistent;
    uint8_t* data;
};

// The empty buffer record every reset stream record points at: no device
// buffer and no bytes, so it locks to null and binds nothing.
extern QoVtxBuffer QoVtxStreamEmpty;
// Zeroes the record and points its buffer at QoVtxStreamEmpty.
void QoVtxStreamRecordReset(QoVtxStreamRecord* stream);
// Null unless the stream carries one of the flag's slots; else its data,
// locked (QoRndrBufferLock) when it is not yet, and kept.
uint8_t* QoVtxStreamLockByFlag(QoVtxStreamRecord* stream, uint32_t flag);
// A locked stream unlocked (not a shared or persistent one) and its data
// pointer cleared.
void QoVtxStreamUnlock(QoVtxStreamRecord* stream);
// The form for a record of one buffer of its own: when its buffer has a
// device buffer and is locked, unlocks it under the device lock and answers
// the device lock's index; else answers `otherwise`. The data pointer is
// cleared either way.
int32_t QoVtxStreamUnlockBuffer(QoVtxStreamRecord* stream, int32_t otherwise);
// Locks `size` bytes from `offset` of the record's device buffer (0 and 0:
// all of it) with the device lock flags, under the device lock. kInvalidCall,
// *data null, for a record without a device buffer.
plat::Result QoVtxBufferLockRange(QoVtxBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                  uint32_t flags);

// Where one element of every vertex lies: vertex i's element at
// base + i * stride, `count` vertices, of element type `type`.
struct QoVtxElementRef {
    uint8_t* base;
    uint32_t stride;
    int32_t count;
    int32_t type;
};

// A mesh's streams opened for writing: what the streams hold together (the
// union of their element slots as bits, the sum of their strides, the first
// stream's vertex count) and each stream's record, locked only once one of
// its elements is asked for.
struct QoVtxStreamAccess {
    QoRenderMesh* mesh;
    uint32_t slotMask;    // bit i: some stream holds element slot i
    uint32_t stride;      // bytes per vertex over all streams
    int32_t vertexCount;  // whole vertices of the first stream
    QoVtxStreamRecord streams[kQoVtxAccessStreams];
    uint32_t strides[kQoVtxAccessStreams];
    int32_t counts[kQoVtxAccessStreams];  // whole vertices the buffer holds
    const QoVtxDecl* slots;
    int32_t streamCount;

    // The first stream whose table gives the slot a type, locked when it is
    // not yet; false (out cleared) when none does, the slot is outside 0 to
    // 15 or the stream's buffer does not lock. An element that would reach
    // past its stream's stride is not given.
    bool Element(int32_t slot, QoVtxElementRef* out);
    // The stream's data, locked when it is not yet (null when it does not
    // lock or there is no such stream); Unlock gives a locked stream back.
    uint8_t* Lock(int32_t stream);
    void Unlock(int32_t stream);
};

// Opens the mesh's streams (as many as its layout has slot tables, at most
// kQoVtxAccessStreams) without locking any. False, with nothing open, for a
// mesh without slot tables or a stream without a buffer record.
bool QoVtxStreamsBegin(QoVtxStreamAccess* access, QoRenderMesh* mesh);
// Unlocks every stream that was locked but for shared slices and system
// buffers (kept locked for good), and forgets them; a mesh none of whose
// streams was locked makes no device call.
void QoVtxStreamsEnd(QoVtxStreamAccess* access);
