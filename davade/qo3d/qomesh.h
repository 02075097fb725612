// Render meshes: index source, vertex layout, streams bound by declaration
// mode (some advancing per animation frame) and morph targets, drawn through
// the device layer's caches.
#pragma once

#include "davade/qocore/qoarray.h"

#include <cstdint>

namespace plat::gfx {
class VertexBuffer;
class VertexDeclaration;
}  // namespace plat::gfx

struct QoVtxBuffer;
struct QoIdxBuffer;
struct QoVtxDecl;
struct QoBlendShape;

// A mesh's vertex layout: decls[0] is drawn in declaration mode 1, decls[1]
// in every other mode. A layout made from element slots keeps them, one
// table per stream (QoRndrVertexDeclFromSlots), for the writers that reach
// vertices by element (qovtxstreams.h); null for layouts of format words.
struct QoMeshLayout {
    plat::gfx::VertexDeclaration* decls[2];
    const QoVtxDecl* slots;
    int32_t slotStreams;
};

// One stream of a mesh: bound in the declaration modes whose bit (1 << mode)
// is in modeMask, at baseOffset, advancing by step x vertex count bytes per
// animation frame when its bit is in the mesh's animated-stream mask. With a
// buffer record the record's current buffer is bound; without one the
// copied fields say what to bind (a shared slice at sharedOffset, or the
// device buffer).
struct QoMeshStream {
    QoVtxBuffer* buffer;
    uint32_t baseOffset;
    uint32_t modeMask;
    uint32_t step;
    uint8_t shared;
    uint8_t system;
    uint32_t sharedOffset;
    uint16_t stride;
    plat::gfx::VertexBuffer* device;
};

struct QoRenderMesh {
    const QoAllocator* allocator;  // the block and its lists come from it
    QoIdxBuffer* indices;          // null: drawn without indices
    int32_t baseVertex;
    int32_t indexCount;
    int32_t startIndex;
    const QoMeshLayout* layout;
    uint32_t animatedMask;  // bit i: stream record i advances per frame
    QoArray<QoMeshStream> streams;
    int32_t primitiveType;  // kQoPrim* (qovtxbuffer.h)
    int32_t vertexCount;
    // When not empty, streams 0 and 1 carry the morph targets chosen by
    // QoRndrMorphTargets and the mesh's own streams start at stream 2.
    QoArray<QoVtxBuffer*> morphs;
    // The mesh's blend shapes (qoblendshape.h), null for none; not copied.
    QoBlendShape* blendShapes = nullptr;
};

// What a mesh is made from; streams and morph targets are copied.
struct QoMeshArgs {
    QoIdxBuffer* indices;
    int32_t baseVertex;
    int32_t indexCount;
    int32_t startIndex;
    const QoMeshLayout* layout;
    uint32_t animatedMask;
    int32_t primitiveType;
    int32_t vertexCount;
    const QoMeshStream* streams;
    uint32_t streamCount;
    QoVtxBuffer* const* morphs;
    uint32_t morphCount;
};

// The declaration mode the renderer draws in (set per pass).
extern int32_t QoRndrDeclMode;
// The two morph targets (indices into a mesh's morph list) of the next
// morphing draws.
extern int32_t QoRndrMorphTargets[2];

// A mesh in a 16-aligned block of the allocator, with its lists from the
// same allocator; null (the block given back) when the allocator cannot hold
// the mesh or its lists.
QoRenderMesh* QoMeshCreate(const QoAllocator* allocator, const QoMeshArgs* args);
// The creation arguments that draw what the mesh draws: its index record,
// layout, counts, and its stream and morph lists (pointing into the mesh).
QoMeshArgs QoMeshArgsOf(const QoRenderMesh* mesh);
// A mesh in a 16-aligned block of the allocator drawing what the source
// draws: the same index record, layout, counts and buffers (meshes own none
// of them), with its own copies of the stream and morph lists. Null (the
// block given back) as for QoMeshCreate, and for a null source.
QoRenderMesh* QoMeshCreateCopy(const QoAllocator* allocator, const QoRenderMesh* source);
// Appends a stream of a buffer record (its fields copied); false when the
// list cannot grow.
bool QoMeshAddStream(QoRenderMesh* mesh, QoVtxBuffer* buffer, uint32_t baseOffset,
                     uint32_t modeMask, uint32_t step);
// Gives the lists and the block back to the mesh's allocator (an arena only
// forgets them).
void QoMeshDestroy(QoRenderMesh* mesh);

// Sets the layout's declaration for the mode through the cache.
void QoMeshSetDecl(const QoMeshLayout* layout, int32_t mode);
// Binds the layout's declaration for the current mode (QoRndrDeclMode)
// unless the state cache holds it already (qod3dapi.h). Null does nothing.
void QoRndrBindVertexDecl(const QoMeshLayout* layout);
// Draws the mesh at animation frame `frame`: its declaration for the current
// mode, the morph targets, its streams of the mode, the higher streams
// unbound, then the indexed or plain draw. Refused (counted in
// QoRndrBufferRefusals, nothing drawn) without a declaration for the mode,
// with a morph target outside the list, a stream without its device buffer,
// an animated offset beyond 32 bits or more streams than the device has.
void QoMeshDraw(QoRenderMesh* mesh, uint32_t frame);

// No remembered layout, mode 0, morph targets 0 and 1.
void QoMeshResetForTests();
