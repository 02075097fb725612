// The device-buffer side of a model's mesh: a part shared between meshes, two
// arrays of vertex buffers, the shared geometry whose use count the meshes
// keep under the geometry lock, an owned block and a list of items. The
// model code fills the record; QoMeshBuffersRelease gives it all back.
#pragma once

#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qoarray.h"
#include "davade/qocore/qolist.h"

#include <cstdint>

// Reference-counted; released through its own operation when the last mesh
// lets go.
struct QoMeshShared {
    int32_t refCount;
    void (*release)(QoMeshShared* self);  // null: nothing to do
};

enum : int32_t { kQoMeshGeometryUnused = 2 };

// Shared geometry: how many meshes use it and its state (kQoMeshGeometryUnused
// once the last mesh let go).
struct QoMeshGeometry {
    int32_t useCount;
    int32_t state;
};

// An item of a mesh's list; the memory it holds is emptied with it.
struct QoMeshItem : CSListLinkBase {
    QoArray<uint8_t> contents;
};

struct QoMeshBuffers {
    QoMeshShared* shared;
    QoArray<QoVtxBuffer> buffers[2];
    QoMeshGeometry* geometry;
    void* block;  // from the allocator record the mesh is released with
    CSListHeaderBase items;
};

// Lock-table index guarding every QoMeshGeometry's use count and state (0:
// none; the model code makes it).
extern int32_t QoGeometryLock;

// In order: drops the mesh's reference on the shared part (releasing the
// part at 0); frees the vertex buffer of every element of both buffer arrays
// and both arrays' data; lowers the geometry's use count under the geometry
// lock (state kQoMeshGeometryUnused at 0); frees the owned block through the
// allocator when the allocator is active (callbacks, not an arena); unlinks
// every item, empties it and frees it through an active allocator. Every
// pointer it let go of is cleared, so a second call does nothing. Nothing
// for a null mesh.
void QoMeshBuffersRelease(QoMeshBuffers* mesh, const QoAllocator* allocator);
