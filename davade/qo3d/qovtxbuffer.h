// Vertex and index buffer records: their own device buffers, slices of the
// two shared buffers filled from memory shadows, or plain system memory;
// their locks, stream binding and draws; the list of dynamic buffers that a
// device reset recreates; and the conversion of vertices between layouts.
//
// Every creation, lock, unlock and release of a device buffer takes the
// device lock (QoDeviceLock): the main thread fills buffers while the render
// thread draws. Draws and binds go through the device layer's state cache.
//
// A record whose device buffer could not be made (no device, or the device
// refused) locks to null and draws nothing; each such refusal is counted in
// QoRndrBufferRefusals.
#pragma once

#include "davade/qo3d/qovtxdecl.h"

#include <atomic>
#include <cstdint>

namespace plat::gfx {
class VertexBuffer;
class IndexBuffer;
}  // namespace plat::gfx

// Creation flags of vertex and index buffers. Without system, shared or
// dynamic a buffer is a managed device buffer.
enum : uint32_t {
    kQoVtxBufferSystem = 1u << 0,   // plain memory, never bound
    kQoVtxBufferShared = 1u << 2,   // a slice of the shared buffer's shadow
    kQoVtxBufferNoGrow = 1u << 3,   // a shared slice that leaves the used count to its writer
    kQoVtxBufferDynamic = 1u << 6,  // dynamic, write-only, default pool, recreated after a reset
};

struct QoVtxBuffer {
    uint8_t shared;   // a slice of the shared vertex buffer
    uint8_t dynamic;  // a dynamic device buffer
    uint8_t system;   // plain memory, never bound to the device
    int32_t offset;   // the slice's offset in the shared buffer
    uint16_t stride;
    int32_t size;                     // bytes
    plat::gfx::VertexBuffer* device;  // null for shared and system buffers, and once freed
    uint8_t* memory;                  // the data of a system buffer
};

// Indices are 16-bit when the index size is 2, else 32-bit. Shared slices are
// always 16-bit.
struct QoIdxBuffer {
    int32_t offset;                  // into the shared index buffer
    int32_t size;                    // bytes
    plat::gfx::IndexBuffer* device;  // null for a shared slice
    uint8_t shared;
    uint8_t indexSize;  // 2 or 4
};

// One of the two shared buffers: its device buffer (default pool), the
// memory shadow that writers fill, the bytes used this frame, the shadow's
// capacity, its stated maximum, and whether the device buffer must be made
// again at the shadow's size.
struct QoRndrSharedBuffer {
    plat::gfx::VertexBuffer* vertices;  // the vertex buffer's device buffer
    plat::gfx::IndexBuffer* indices;    // the index buffer's device buffer
    uint8_t* shadow;
    uint32_t used;
    uint32_t capacity;
    uint32_t maximum;
    uint32_t deviceSize;  // the size the device buffer was made with
    uint8_t resizeRequested;
    uint8_t dynamic;  // made dynamic: uploads lock with DISCARD
};

constexpr uint32_t kQoSharedVertexMax = 16u << 20;
constexpr uint32_t kQoSharedIndexMax = 4u << 20;
constexpr int32_t kQoDynamicBufferSlots = 32;
constexpr int32_t kQoBoundStreams = 4;

extern QoRndrSharedBuffer QoRndrSharedVertices;
extern QoRndrSharedBuffer QoRndrSharedIndices;
// The records listed for recreation after a device reset.
extern QoVtxBuffer* QoRndrDynamicBuffers[kQoDynamicBufferSlots];
// Per stream, the record last bound through QoVtxBufferBind (or a mesh draw).
extern const QoVtxBuffer* QoRndrStreamBindings[kQoBoundStreams];
// Bytes of device buffers and textures made by the renderer (textures are
// made on the main and decode threads).
extern std::atomic<int64_t> QoRndrMemoryTotal;
// Locks, binds and draws refused because a record has no device buffer (or
// a declaration or morph target is missing).
extern std::atomic<uint32_t> QoRndrBufferRefusals;

// Makes the record a buffer of count vertices of stride bytes (the
// kQoVtxBuffer* flags). A shared slice starts at the shadow's used count
// aligned up to 4 and, unless kQoVtxBufferNoGrow, takes its bytes from the
// shadow (which grows up to its maximum). A dynamic device buffer is listed
// for recreation. False, with a report, for a negative count, a stride above
// 16 bits, a size beyond 31 bits, a slice beyond the shadow's maximum, memory
// that cannot be had, a full dynamic list, or a device buffer the device
// refuses (the record then has no device buffer).
bool QoVtxBufferInit(QoVtxBuffer* buffer, int32_t count, int32_t stride, uint32_t flags);
// A vertex stream of the per-frame kind: a buffer record taken from the
// allocator and made a buffer of vertexCount vertices of the declaration's
// size with the flags. Null when the allocator has no room or the buffer
// cannot be made.
struct QoAllocator;
QoVtxBuffer* QoVtxStreamCreate(const QoAllocator* allocator, const QoVtxDecl* declaration,
                               int32_t vertexCount, uint32_t flags);
// Index buffers: a shared slice (kQoVtxBufferShared, 16-bit indices only)
// takes the index shadow's used count as its offset; otherwise a managed
// device buffer. False, with a report, as for vertex buffers and for an index
// size other than 2 or 4.
bool QoIdxBufferInit(QoIdxBuffer* buffer, int32_t count, int32_t indexSize, uint32_t flags);

// The writable data: a shared slice's place in the shadow, a system buffer's
// memory, or the whole device buffer locked (with DISCARD when dynamic).
// Null for an empty or freed record or one without its device buffer.
void* QoRndrBufferLock(QoVtxBuffer* buffer);
// Unlocks a device buffer; nothing for shared and system buffers.
void QoRndrBufferUnlock(QoVtxBuffer* buffer);
void* QoIdxBufferLock(QoIdxBuffer* buffer);
void QoIdxBufferUnlock(QoIdxBuffer* buffer);

// Sets stream `stream` (0 to 3) to the record through the cache: a shared
// slice at its offset in the shared buffer, an own buffer at `offset`, with
// the record's stride, and records it in QoRndrStreamBindings. A system
// buffer is not bound; a record without a device buffer unbinds the stream
// and is refused. True when bound.
bool QoVtxBufferBind(const QoVtxBuffer* buffer, int32_t stream, uint32_t offset);
// Sets the stream to none and clears its binding.
void QoVtxBufferUnbind(int32_t stream);

// Primitive types of the engine's draws.
enum : int32_t {
    kQoPrimTriangleList = 0,
    kQoPrimTriangleStrip = 1,
    kQoPrimLineList = 2,
    kQoPrimLineStrip = 3,
};
// Draws from vertex 0 of the bound streams: count / 3 triangles, count - 2
// strip triangles, count / 2 lines or count - 1 strip lines. Other types, and
// counts that make no primitive, draw nothing; with nothing bound at stream
// 0 the draw is refused.
void QoRndrDraw(int32_t type, int32_t vertexCount);
// Binds the record's indices (a shared slice: the shared index buffer, its
// offset added to the start index) and draws indexed primitives counted from
// the index count as QoRndrDraw counts them from vertices.
void QoIdxBufferDraw(const QoIdxBuffer* indices, int32_t type, int32_t baseVertex,
                     int32_t startIndex, int32_t indexCount, int32_t vertexCount);

// Takes the record off the dynamic list and the stream bindings, gives a
// system buffer's memory back, releases a device buffer, and empties the
// record. A shared slice leaves the shadow alone.
void QoVtxBufferFree(QoVtxBuffer* buffer);
void QoIdxBufferFree(QoIdxBuffer* buffer);
// The record was copied from `from` to `to` (its owner moved it): the
// dynamic list and the stream bindings name the new place.
void QoVtxBufferMoved(const QoVtxBuffer* from, QoVtxBuffer* to);

// Makes the device buffers of both shared buffers at their shadows'
// capacities (those that have a capacity and no buffer yet), dynamic and
// write-only below shader level 6 or with more than one GPU, write-only
// otherwise.
void QoRndrSharedBuffersCreate();
// The start of the shared buffers: each shadow made (at least)
// kQoStagingBytes long with nothing used, then the device buffers made
// (QoRndrSharedBuffersCreate; a device buffer already made smaller is made
// again at the next flush). False, with a report, when a shadow cannot be
// had; that buffer is then left as it was.
constexpr uint32_t kQoStagingBytes = 0x240000;
bool QoRndrStagingInit();
// Releases both device buffers (a device reset or shut-down).
void QoRndrSharedBuffersRelease();
// Once per frame, before drawing: device buffers made again at the shadows'
// sizes when one grew (or has none), each shadow's used bytes copied in with
// one lock, and both used counts back to 0.
void QoRndrSharedBuffersFlush();
// Room for `bytes` more after the used count: the shadow grows (doubling, up
// to its maximum) and asks for a larger device buffer at the next flush.
// False, with a report and the shadow unchanged, beyond the maximum.
bool QoRndrSharedShadowReserve(QoRndrSharedBuffer* shared, uint32_t bytes);

// Releases the device buffers of the listed dynamic records (before a
// device reset), and makes a new one of each record's size after it.
void QoRndrDynamicBuffersRelease();
void QoRndrDynamicBuffersRecreate();

// The same creators under the engine core's names.
inline bool QoVertexBufferCreate(QoVtxBuffer* buffer, int32_t count, int32_t vertexSize,
                                 uint32_t flags) {
    return QoVtxBufferInit(buffer, count, vertexSize, flags);
}
inline bool QoIndexBufferCreate(QoIdxBuffer* buffer, int32_t count, int32_t indexSize,
                                uint32_t flags) {
    return QoIdxBufferInit(buffer, count, indexSize, flags);
}

// ---------------------------------------------------------------------------
// Buffer objects in allocator blocks

struct QoAllocator;

// An index buffer in a record of its own: {reserved 0, the creation flags,
// the index count, the index size, owner null, the buffer}.
struct QoIndexBufferObject {
    uint32_t reserved;
    uint32_t flags;
    int32_t count;
    int32_t elementSize;
    void* owner;
    QoIdxBuffer buffer;
};

// The record in a 16-aligned block of the allocator with its index buffer
// made (QoIdxBufferInit); null when the allocator has no block, or when the
// buffer cannot be made (the block then goes back to the allocator). Its
// owner frees the buffer (QoIdxBufferFree) before the block.
QoIndexBufferObject* QoIndexBufferObjectCreate(const QoAllocator* allocator, int32_t count,
                                               int32_t indexSize, uint32_t flags);
// A vertex buffer record of `count` vertices of the description's stride
// (QoVtxDeclSize) in a 16-aligned block of the allocator, made with the
// QoVtxBufferInit flags; null, the block given back, as for the index
// record (and for a null description). Its owner frees the buffer
// (QoVtxBufferFree) before the block.
QoVtxBuffer* QoVertexStreamCreate(const QoAllocator* allocator, const QoVtxDecl* description,
                                  int32_t count, uint32_t flags);

// Carving from the frame's shared shadows. QoRegionAlloc takes `bytes` from
// the vertex shadow at its used count; QoRegionAllocAligned first aligns the
// index shadow's used count up to 4. The shadow grows as needed
// (QoRndrSharedShadowReserve); null, with a report, beyond its maximum or
// when it cannot grow. The address holds until the next carving of the same
// shadow: one that grows it moves what was written there into the larger
// block.
void* QoRegionAlloc(uint32_t bytes);
void* QoRegionAllocAligned(uint32_t bytes);

// The engine's layout for vertices stored in a file's layout: the elements of
// the types the engine knows (1 to 9) in the file's element slots, laid out
// in element order (QoVtxLayoutOffsets); elements of other types are dropped.
void QoVtxLayoutToEngine(const QoVtxDecl* file, QoVtxDecl* engine);
// Converts count vertices from one layout to another (strides from
// QoVtxDeclSize): each element of the destination takes the element of the
// same slot in the source through QoVtxElementConvert, and zeros where that
// writes nothing. Elements that do not fit inside their layout's stride are
// left out.
void QoVtxConvert(const QoVtxDecl* to, void* destination, const QoVtxDecl* from, const void* source,
                  int32_t count);

// Releases every device buffer and the shadows, empties the lists and
// counters. Run while the device that made the buffers still exists.
void QoBuffersResetForTests();
