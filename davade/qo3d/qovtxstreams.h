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

struct QoVtxStreamAccess {
    QoVtxBuffer* buffers[kQoVtxAccessStreams];
    uint8_t* data[kQoVtxAccessStreams];  // null: not locked
    uint32_t strides[kQoVtxAccessStreams];
    int32_t counts[kQoVtxAccessStreams];  // whole vertices the buffer holds
    const QoVtxDecl* slots;
    int32_t streamCount;

    // The first stream whose table gives the slot a type; false (out
    // cleared) when none does or the slot is outside 0 to 15. An element
    // that would reach past its stream's stride is not given.
    bool Element(int32_t slot, QoVtxElementRef* out) const;
};

// Locks the mesh's streams (as many as its layout has slot tables, at most
// kQoVtxAccessStreams) for writing. False, with nothing left locked, for a
// mesh without slot tables, a stream without a buffer record or a buffer that
// does not lock.
bool QoVtxStreamsBegin(QoVtxStreamAccess* access, QoRenderMesh* mesh);
// Unlocks every stream the access locked.
void QoVtxStreamsEnd(QoVtxStreamAccess* access);
