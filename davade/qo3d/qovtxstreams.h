// Writing a mesh's vertices by element: its streams locked together, and
// each element slot (qovtxdecl.h: 0 position, 2 colour 0, 4 colour 1, 5
// texture coordinates 0, ...) found in the stream that holds it, through the
// slot tables the mesh's layout was made from.
#pragma once

#include <cstdint>

struct QoRenderMesh;
struct QoVtxBuffer;
struct QoVtxDecl;

constexpr int32_t kQoVtxAccessStreams = 4;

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
// stream's vertex count) and each stream's buffer, locked only once one of
// its elements is asked for.
struct QoVtxStreamAccess {
    QoRenderMesh* mesh;
    uint32_t slotMask;    // bit i: some stream holds element slot i
    uint32_t stride;      // bytes per vertex over all streams
    int32_t vertexCount;  // whole vertices of the first stream
    QoVtxBuffer* buffers[kQoVtxAccessStreams];
    uint8_t* data[kQoVtxAccessStreams];  // null: not locked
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
// Unlocks every stream that was locked (shared slices and system buffers
// need no device call) and forgets them; a mesh none of whose streams was
// locked makes no device call.
void QoVtxStreamsEnd(QoVtxStreamAccess* access);
