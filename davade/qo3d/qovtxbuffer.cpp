/*
 * Provides the memory that draws read vertices and indices from. A buffer is plain engine memory,
 * a device buffer of its own, or a slice of one of two shared buffers. Shared slices are handed
 * out one after another from a memory shadow; QoRndrSharedBuffersFlush copies the shadow to the
 * device and rewinds it, so slices are filled before a flush and drawn after it. Dynamic device
 * buffers are also listed, so that they can be released and made again together. Device buffers
 * are made, locked and released under QoDeviceLock, and refused uses are counted in
 * QoRndrBufferRefusals.
 */
#include "davade/qo3d/qovtxbuffer.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qomem.h"
#include "platform/gfx/device.h"

#include <cstring>
#include <new>

// Neither shared buffer has memory at the start: the first reserve or QoRndrStagingInit gives it a
// shadow, and a device buffer of the shadow's capacity follows.
constinit QoRndrSharedBuffer QoRndrSharedVertices = {
    nullptr, nullptr, nullptr, 0, 0, kQoSharedVertexMax, 0, 0, 0};
constinit QoRndrSharedBuffer QoRndrSharedIndices = {nullptr,           nullptr, nullptr, 0, 0,
                                                    kQoSharedIndexMax, 0,       0,       0};
// The list and the stream bindings hold the addresses of the callers' records. A record that
// changes place must be reported through QoVtxBufferMoved, and one that ends must go through
// QoVtxBufferFree, or these would point at dead memory.
constinit QoVtxBuffer* QoRndrDynamicBuffers[kQoDynamicBufferSlots] = {};
constinit const QoVtxBuffer* QoRndrStreamBindings[kQoBoundStreams] = {};
// Bytes of device buffers only; the shadows and system buffers are not counted.
constinit std::atomic<int64_t> QoRndrMemoryTotal = 0;
constinit std::atomic<uint32_t> QoRndrBufferRefusals = 0;

namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kVtxBufferShadowStart = 64u << 10;

// Records on the dynamic list: with none, nothing needs taking off it.
constinit int32_t g_vtxBufferListed = 0;

QoCacheWord VtxBufferWord(const void* p) { return QoCacheWord(reinterpret_cast<uintptr_t>(p)); }

// The device's usage and pool of a default-pool dynamic buffer or a managed
// one.
uint32_t VtxBufferUsage(bool dynamic) {
    return dynamic ? gfx::kUsageDynamic | gfx::kUsageWriteOnly : 0;
}
// Direct3D wants default-pool buffers released before a device reset and made again after it,
// while it restores managed ones itself. That is why dynamic buffers are listed and managed ones
// are not.
gfx::Pool VtxBufferPool(bool dynamic) { return dynamic ? gfx::kPoolDefault : gfx::kPoolManaged; }

// A device vertex buffer of `size` bytes under the device lock; null when
// the device refuses (or there is none).
gfx::VertexBuffer* VtxBufferMake(uint32_t size, uint32_t usage, gfx::Pool pool) {
    gfx::VertexBuffer* vb = nullptr;
    QoCritSectEnter(QoDeviceLock);
    if (plat::failed(QoD3DCreateVertexBuffer(size, usage, 0, pool, &vb)))
        vb = nullptr;
    QoCritSectLeave(QoDeviceLock);
    // The total is atomic, so it may be changed after the lock is left.
    if (vb)
        QoRndrMemoryTotal += size;
    return vb;
}

gfx::IndexBuffer* VtxBufferMakeIndices(uint32_t size, uint32_t usage, gfx::Format format,
                                       gfx::Pool pool) {
    gfx::IndexBuffer* ib = nullptr;
    QoCritSectEnter(QoDeviceLock);
    if (plat::failed(QoD3DCreateIndexBuffer(size, usage, format, pool, &ib)))
        ib = nullptr;
    QoCritSectLeave(QoDeviceLock);
    if (ib)
        QoRndrMemoryTotal += size;
    return ib;
}

// Under the device lock (the render thread draws holding it and binds
// through the same state cache): takes a device buffer out of the cache's
// streams and indices (the device keeps what is bound alive), then releases
// it.
void VtxBufferDrop(gfx::Resource* resource, uint32_t size) {
    // Nothing was counted for a buffer that was never made, so the total must stay as it is too.
    if (!resource)
        return;
    const QoCacheWord word = VtxBufferWord(resource);
    QoCritSectEnter(QoDeviceLock);
    // Unbinding comes before the release, so that neither the device nor the cache still refers to
    // the buffer afterwards.
    for (int32_t s = 0; s < kQoCachedStreams; ++s)
        if (QoD3DStateCache.streamBuffer[s] == word)
            QoD3DSetStreamSource(uint32_t(s), nullptr, 0, 0);
    if (QoD3DStateCache.indexBuffer == word)
        QoD3DSetIndices(nullptr);
    resource->release();
    QoCritSectLeave(QoDeviceLock);
    // The size must be the one the buffer was made with, or the total drifts.
    QoRndrMemoryTotal -= size;
}

// Compares addresses only and never reads the record, which lets QoVtxBufferInit call it on a
// record that has not been filled in yet. The device's own stream binding is not touched here;
// VtxBufferDrop sees to that.
void VtxBufferUnlist(const QoVtxBuffer* buffer) {
    if (g_vtxBufferListed > 0)
        for (QoVtxBuffer*& slot : QoRndrDynamicBuffers)
            if (slot == buffer) {
                slot = nullptr;
                --g_vtxBufferListed;
            }
    for (int32_t s = 0; s < kQoBoundStreams; ++s)
        if (QoRndrStreamBindings[s] == buffer)
            QoRndrStreamBindings[s] = nullptr;
}

QoVtxBuffer** VtxBufferFreeSlot() {
    for (QoVtxBuffer*& slot : QoRndrDynamicBuffers)
        if (!slot)
            return &slot;
    return nullptr;
}

// Device type and primitive count of an engine primitive type over `count`
// vertices or indices; false when it makes no primitive.
bool VtxBufferPrimitives(int32_t type, int32_t count, uint32_t* d3dType, uint32_t* primitives) {
    // Wide enough that taking 1 or 2 from any count cannot overflow. Seven indices make 2
    // triangles as a list, with one index left over, and 5 as a strip; a strip of two makes none
    // and is refused below.
    int64_t n;
    switch (type) {
        case kQoPrimTriangleList:
            *d3dType = gfx::kPrimitiveTriangleList;
            n = count / 3;
            break;
        case kQoPrimTriangleStrip:
            *d3dType = gfx::kPrimitiveTriangleStrip;
            n = int64_t(count) - 2;
            break;
        case kQoPrimLineList:
            *d3dType = gfx::kPrimitiveLineList;
            n = count / 2;
            break;
        case kQoPrimLineStrip:
            *d3dType = gfx::kPrimitiveLineStrip;
            n = int64_t(count) - 1;
            break;
        default:
            return false;
    }
    if (n <= 0)
        return false;
    *primitives = uint32_t(n);
    return true;
}

// Decides how the shared device buffers are made, and through that how they are filled: dynamic
// ones are locked with discard, which hands out fresh memory instead of waiting for draws that
// still read the old contents.
bool VtxBufferSharedDynamic() { return QoShaderLevel < 6 || g_pcSettings.gpuCount > 1; }

void VtxBufferUpload(QoRndrSharedBuffer& s, gfx::Buffer* buffer) {
    // An empty shadow has to stop here, because Direct3D takes a lock size of 0 as the whole
    // buffer.
    if (!s.used || !buffer)
        return;
    void* data = nullptr;
    QoCritSectEnter(QoDeviceLock);
    // Held to the device buffer's size, which stays behind the shadow's until a grown buffer has
    // been made again.
    const uint32_t bytes = s.used < s.deviceSize ? s.used : s.deviceSize;
    if (plat::succeeded(
            buffer->lock(0, bytes, &data, s.dynamic ? uint32_t(gfx::kLockDiscard) : 0u))) {
        std::memcpy(data, s.shadow, bytes);
        buffer->unlock();
    }
    QoCritSectLeave(QoDeviceLock);
}

// A slice's place in a shadow; null when the shadow does not hold it.
void* VtxBufferSlice(const QoRndrSharedBuffer& s, int32_t offset, int32_t size) {
    // The sum is taken in 64 bits so it cannot wrap, and a negative offset turns into a huge one
    // and is refused. The address returned holds only until the shadow is next replaced.
    if (!s.shadow || uint64_t(uint32_t(offset)) + uint32_t(size) > s.capacity)
        return nullptr;
    return s.shadow + offset;
}

// Two overloads, so that VtxBufferLockDevice can serve both buffer types; offset and size 0 lock
// the whole buffer.
plat::Result VtxBufferLockCall(gfx::VertexBuffer* b, void** data, uint32_t flags) {
    return QoD3DLockVertexBuffer(b, 0, 0, data, flags);
}
plat::Result VtxBufferLockCall(gfx::IndexBuffer* b, void** data, uint32_t flags) {
    return QoD3DLockIndexBuffer(b, 0, 0, data, flags);
}

// The whole device buffer locked under the device lock; null (counted) for a
// record without its device buffer.
template <class B>
void* VtxBufferLockDevice(B* device, uint32_t flags) {
    if (!device) {
        ++QoRndrBufferRefusals;
        return nullptr;
    }
    void* data = nullptr;
    QoCritSectEnter(QoDeviceLock);
    if (plat::failed(VtxBufferLockCall(device, &data, flags)))
        data = nullptr;
    QoCritSectLeave(QoDeviceLock);
    return data;
}

void VtxBufferUnlockDevice(gfx::Buffer* device) {
    if (!device)
        return;
    QoCritSectEnter(QoDeviceLock);
    device->unlock();
    QoCritSectLeave(QoDeviceLock);
}

void VtxBufferShadowFree(QoRndrSharedBuffer& s) {
    QoMemArenaFree(s.shadow, &g_qoDefaultAllocator);
    s.shadow = nullptr;
    s.used = s.capacity = 0;
    s.resizeRequested = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

bool QoVtxBufferInit(QoVtxBuffer* buffer, int32_t count, int32_t stride, uint32_t flags) {
    // Takes the record off the list first, or initialising a listed record again could enter it
    // twice. What the record held is forgotten rather than released, so a record in use must go
    // through QoVtxBufferFree beforehand.
    VtxBufferUnlist(buffer);
    *buffer = QoVtxBuffer{};
    buffer->dynamic = (flags & kQoVtxBufferDynamic) ? 1 : 0;
    // Multiplied in 64 bits so the check below sees the true size: 70000 vertices of 40000 bytes
    // make 2800000000, above INT32_MAX, and are refused.
    const int64_t size = int64_t(count) * stride;
    if (count < 0 || stride < 0 || stride > UINT16_MAX || size > INT32_MAX) {
        QO_WARNING("vertex buffer of %d vertices of %d bytes refused", count, stride);
        return false;
    }
    buffer->stride = uint16_t(stride);
    buffer->size = int32_t(size);

    if (flags & kQoVtxBufferSystem) {
        buffer->system = 1;
        // An empty system buffer is a success without memory, so locking it returns null.
        if (size == 0)
            return true;
        auto* memory =
            static_cast<uint8_t*>(QoMemArenaAlloc(&g_qoDefaultAllocator, uint32_t(size), 16));
        if (!memory) {
            QO_WARNING("no memory for a vertex buffer of %d bytes", buffer->size);
            buffer->size = 0;
            return false;
        }
        std::memset(memory, 0, size_t(size));
        buffer->memory = memory;
        return true;
    }

    if (flags & kQoVtxBufferShared) {
        QoRndrSharedBuffer& s = QoRndrSharedVertices;
        // Slices start on multiples of 4. With 10 bytes used and 32 wanted the offset is 12, the
        // reserve asks for 2 + 32 = 34, and used ends at 44.
        const uint32_t offset = (s.used + 3u) & ~3u;
        // With kQoVtxBufferNoGrow the slice claims no bytes: used stops at its offset and the next
        // slice may start at the same place. Its size is still recorded, so a lock returns null
        // when offset plus size passes the capacity.
        const uint32_t need = (flags & kQoVtxBufferNoGrow) ? 0u : uint32_t(size);
        if (!QoRndrSharedShadowReserve(&s, offset - s.used + need)) {
            buffer->size = 0;
            return false;
        }
        buffer->shared = 1;
        buffer->offset = int32_t(offset);
        s.used = offset + need;
        return true;
    }

    QoVtxBuffer** slot = nullptr;
    // The slot is looked up before the device is asked, so a full list costs no device buffer. It
    // is filled in only after the buffer exists, which leaves the list unchanged when the device
    // refuses.
    if (buffer->dynamic && !(slot = VtxBufferFreeSlot())) {
        QO_WARNING("dynamic buffer list full (%d): vertex buffer not made", kQoDynamicBufferSlots);
        return false;
    }
    buffer->device = VtxBufferMake(uint32_t(size), VtxBufferUsage(buffer->dynamic),
                                   VtxBufferPool(buffer->dynamic));
    if (!buffer->device) {
        QO_WARNING("the device refused a vertex buffer of %d bytes", buffer->size);
        return false;
    }
    if (slot) {
        *slot = buffer;
        ++g_vtxBufferListed;
    }
    return true;
}

bool QoIdxBufferInit(QoIdxBuffer* buffer, int32_t count, int32_t indexSize, uint32_t flags) {
    *buffer = QoIdxBuffer{};
    const int64_t size = int64_t(count) * indexSize;
    if (count < 0 || (indexSize != 2 && indexSize != 4) || size > INT32_MAX) {
        QO_WARNING("index buffer of %d indices of %d bytes refused", count, indexSize);
        return false;
    }
    buffer->indexSize = uint8_t(indexSize);
    buffer->size = int32_t(size);
    if (flags & kQoVtxBufferShared) {
        QoRndrSharedBuffer& s = QoRndrSharedIndices;
        // The shared device buffer is made with the 16-bit index format, so 32-bit indices cannot
        // live in it.
        if (indexSize != 2 || !QoRndrSharedShadowReserve(&s, uint32_t(size))) {
            if (indexSize != 2)
                QO_WARNING("shared index slices hold 16-bit indices only");
            buffer->size = 0;
            return false;
        }
        buffer->shared = 1;
        buffer->offset = int32_t(s.used);
        s.used += uint32_t(size);
        return true;
    }
    // Index buffers outside the shared one are managed whatever the flags say, so they need no
    // place on a list.
    buffer->device = VtxBufferMakeIndices(
        uint32_t(size), 0, indexSize == 2 ? gfx::kFormatIndex16 : gfx::kFormatIndex32,
        gfx::kPoolManaged);
    if (!buffer->device) {
        QO_WARNING("the device refused an index buffer of %d bytes", buffer->size);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Locks

void* QoRndrBufferLock(QoVtxBuffer* buffer) {
    if (!buffer)
        return nullptr;
    // System and shared buffers hand out ordinary memory without locking the device, so
    // QoRndrBufferUnlock has nothing to do for them. For a shared slice the address is good until
    // the shadow grows or is flushed.
    if (buffer->system)
        return buffer->memory;
    if (buffer->shared)
        return VtxBufferSlice(QoRndrSharedVertices, buffer->offset, buffer->size);
    // Discard gives up the old contents, so whoever locks a dynamic buffer has to write again
    // everything that will be drawn.
    return VtxBufferLockDevice(buffer->device, buffer->dynamic ? gfx::kLockDiscard : 0u);
}

void QoRndrBufferUnlock(QoVtxBuffer* buffer) {
    if (buffer && !buffer->system && !buffer->shared)
        VtxBufferUnlockDevice(buffer->device);
}

void* QoIdxBufferLock(QoIdxBuffer* buffer) {
    if (!buffer)
        return nullptr;
    if (buffer->shared)
        return VtxBufferSlice(QoRndrSharedIndices, buffer->offset, buffer->size);
    return VtxBufferLockDevice(buffer->device, 0);
}

void QoIdxBufferUnlock(QoIdxBuffer* buffer) {
    if (buffer && !buffer->shared)
        VtxBufferUnlockDevice(buffer->device);
}

// ---------------------------------------------------------------------------
// Binds and draws

bool QoVtxBufferBind(const QoVtxBuffer* buffer, int32_t stream, uint32_t offset) {
    if (!buffer || stream < 0 || stream >= kQoBoundStreams || buffer->system)
        return false;
    // Shared slices bind the common device buffer. A flush may replace it, so the bind belongs
    // after the flush.
    gfx::VertexBuffer* device = buffer->shared ? QoRndrSharedVertices.vertices : buffer->device;
    if (!device) {
        ++QoRndrBufferRefusals;
        // The stream is emptied as well, so a following draw cannot pick up the buffer bound
        // before; on stream 0, QoRndrDraw then refuses.
        QoVtxBufferUnbind(stream);
        return false;
    }
    // For a shared slice the caller's offset is ignored and the slice's own place is used.
    QoD3DSetStreamSource(uint32_t(stream), device,
                         buffer->shared ? uint32_t(buffer->offset) : offset, buffer->stride);
    QoRndrStreamBindings[stream] = buffer;
    return true;
}

void QoVtxBufferUnbind(int32_t stream) {
    if (stream < 0 || stream >= kQoBoundStreams)
        return;
    QoD3DSetStreamSource(uint32_t(stream), nullptr, 0, 0);
    QoRndrStreamBindings[stream] = nullptr;
}

void QoRndrDraw(int32_t type, int32_t vertexCount) {
    uint32_t d3dType = 0, primitives = 0;
    if (!VtxBufferPrimitives(type, vertexCount, &d3dType, &primitives))
        return;
    if (QoD3DStateCache.streamBuffer[0] == 0) {
        ++QoRndrBufferRefusals;
        return;
    }
    QoD3DDrawPrimitive(d3dType, 0, primitives);
}

void QoIdxBufferDraw(const QoIdxBuffer* indices, int32_t type, int32_t baseVertex,
                     int32_t startIndex, int32_t indexCount, int32_t vertexCount) {
    uint32_t d3dType = 0, primitives = 0;
    if (!indices || !VtxBufferPrimitives(type, indexCount, &d3dType, &primitives))
        return;
    gfx::IndexBuffer* device = indices->shared ? QoRndrSharedIndices.indices : indices->device;
    if (!device || vertexCount < 0 || startIndex < 0) {
        ++QoRndrBufferRefusals;
        return;
    }
    // Kept in 64 bits so the sum cannot overflow. A slice at byte 600 begins at index 300, so a
    // start index of 6 becomes 306.
    int64_t start = startIndex;
    if (indices->shared)
        start += indices->offset / 2;
    if (start > INT32_MAX) {
        ++QoRndrBufferRefusals;
        return;
    }
    QoD3DSetIndices(device);
    QoD3DDrawIndexedPrimitive(d3dType, baseVertex, 0, uint32_t(vertexCount), uint32_t(start),
                              primitives);
}

// ---------------------------------------------------------------------------
// Release

void QoVtxBufferFree(QoVtxBuffer* buffer) {
    if (!buffer)
        return;
    // A shared slice gives no space back here; it returns when the flush rewinds the shadow.
    // Resetting the record at the end makes a second free do nothing. The record's own memory
    // stays with the caller.
    VtxBufferUnlist(buffer);
    if (buffer->system && buffer->memory)
        QoMemArenaFree(buffer->memory, &g_qoDefaultAllocator);
    else if (!buffer->shared && buffer->device)
        VtxBufferDrop(buffer->device, uint32_t(buffer->size));
    *buffer = QoVtxBuffer{};
}

// Only redirects the addresses kept in the list and the bindings; the caller moves the contents.
// Entries are replaced one for one, so the listed count stays right.
void QoVtxBufferMoved(const QoVtxBuffer* from, QoVtxBuffer* to) {
    if (!from || !to || from == to)
        return;
    for (QoVtxBuffer*& slot : QoRndrDynamicBuffers)
        if (slot == from)
            slot = to;
    for (const QoVtxBuffer*& bound : QoRndrStreamBindings)
        if (bound == from)
            bound = to;
}

void QoIdxBufferFree(QoIdxBuffer* buffer) {
    if (!buffer)
        return;
    if (!buffer->shared && buffer->device)
        VtxBufferDrop(buffer->device, uint32_t(buffer->size));
    *buffer = QoIdxBuffer{};
}

// ---------------------------------------------------------------------------
// Shared buffers

bool QoRndrSharedShadowReserve(QoRndrSharedBuffer* shared, uint32_t bytes) {
    // Makes room but does not claim it: the caller moves used forward. On failure the old shadow
    // and its contents stay as they were.
    QoRndrSharedBuffer& s = *shared;
    const uint64_t need = uint64_t(s.used) + bytes;
    if (need <= s.capacity)
        return true;
    if (need > s.maximum) {
        QO_WARNING("shared buffer full: %llu bytes asked, at most %u",
                   static_cast<unsigned long long>(need), s.maximum);
        return false;
    }
    // Doubling keeps the number of copies low. The first shadow is 65536 bytes; from there, with
    // 60000 used and 100001 more asked, the need of 160001 passes the doubled 131072 and is
    // rounded up to 160016, if the maximum allows. The cap cannot fall below the need, which was
    // checked above.
    uint64_t capacity = uint64_t(s.capacity) * 2;
    if (capacity < kVtxBufferShadowStart)
        capacity = kVtxBufferShadowStart;
    if (capacity < need)
        capacity = (need + 15) & ~uint64_t(15);
    if (capacity > s.maximum)
        capacity = s.maximum;
    auto* shadow =
        static_cast<uint8_t*>(QoMemArenaAlloc(&g_qoDefaultAllocator, uint32_t(capacity), 16));
    if (!shadow) {
        QO_WARNING("no memory to grow a shared buffer to %llu bytes",
                   static_cast<unsigned long long>(capacity));
        return false;
    }
    // Slices keep their offsets in the new shadow, but addresses taken from the old one are dead
    // once it is freed.
    if (s.used)
        std::memcpy(shadow, s.shadow, s.used);
    QoMemArenaFree(s.shadow, &g_qoDefaultAllocator);
    s.shadow = shadow;
    s.capacity = uint32_t(capacity);
    // The device buffer is now smaller than the shadow; the next flush sees this and makes it
    // again.
    s.resizeRequested = 1;
    return true;
}

void QoRndrSharedBuffersCreate() {
    // Fills in only what is missing. A device buffer that exists is left alone whatever its size,
    // so a resize needs QoRndrSharedBuffersRelease first.
    const bool dynamic = VtxBufferSharedDynamic();
    const uint32_t usage = gfx::kUsageWriteOnly | (dynamic ? gfx::kUsageDynamic : 0u);
    QoRndrSharedBuffer& v = QoRndrSharedVertices;
    if (v.capacity && !v.vertices) {
        v.vertices = VtxBufferMake(v.capacity, usage, gfx::kPoolDefault);
        // Stays 0 when the device refuses, so the size never speaks for a buffer that does not
        // exist.
        v.deviceSize = v.vertices ? v.capacity : 0;
        v.dynamic = dynamic ? 1 : 0;
    }
    QoRndrSharedBuffer& i = QoRndrSharedIndices;
    if (i.capacity && !i.indices) {
        i.indices = VtxBufferMakeIndices(i.capacity, usage, gfx::kFormatIndex16, gfx::kPoolDefault);
        i.deviceSize = i.indices ? i.capacity : 0;
        i.dynamic = dynamic ? 1 : 0;
    }
}

bool QoRndrStagingInit() {
    bool ok = true;
    for (QoRndrSharedBuffer* s : {&QoRndrSharedVertices, &QoRndrSharedIndices}) {
        if (s->capacity < kQoStagingBytes) {
            // The new shadow is allocated before the old one is freed, so a failure leaves this
            // side as it was and the loop still tries the other. Nothing is copied, because the
            // contents are given up anyway.
            auto* shadow =
                static_cast<uint8_t*>(QoMemArenaAlloc(&g_qoDefaultAllocator, kQoStagingBytes, 16));
            if (!shadow) {
                QO_WARNING("no memory for a shared buffer of %u bytes", kQoStagingBytes);
                ok = false;
                continue;
            }
            QoMemArenaFree(s->shadow, &g_qoDefaultAllocator);
            s->shadow = shadow;
            s->capacity = kQoStagingBytes;
        }
        s->used = 0;
        // The create call below skips a device buffer that already exists, so a too small one is
        // left for the next flush to replace.
        if (s->deviceSize < s->capacity && (s->vertices || s->indices))
            s->resizeRequested = 1;
    }
    QoRndrSharedBuffersCreate();
    return ok;
}

// Gives up the device buffers only. The shadows keep their contents and capacity, so the buffers
// can be made again from them.
void QoRndrSharedBuffersRelease() {
    QoRndrSharedBuffer& v = QoRndrSharedVertices;
    VtxBufferDrop(v.vertices, v.deviceSize);
    v.vertices = nullptr;
    v.deviceSize = 0;
    QoRndrSharedBuffer& i = QoRndrSharedIndices;
    VtxBufferDrop(i.indices, i.deviceSize);
    i.indices = nullptr;
    i.deviceSize = 0;
    // Only records of shared slices lose their binding; buffers with a device buffer of their own
    // stay bound.
    for (int32_t s = 0; s < kQoBoundStreams; ++s)
        if (QoRndrStreamBindings[s] && QoRndrStreamBindings[s]->shared)
            QoRndrStreamBindings[s] = nullptr;
}

void QoRndrSharedBuffersFlush() {
    QoRndrSharedBuffer& v = QoRndrSharedVertices;
    QoRndrSharedBuffer& i = QoRndrSharedIndices;
    const bool missing = (v.capacity && !v.vertices) || (i.capacity && !i.indices);
    // A request or a missing buffer on either side remakes both. A side the device refused is
    // still missing at the next flush, so it is tried again even though the request flags are
    // cleared.
    if (v.resizeRequested || i.resizeRequested || missing) {
        QoRndrSharedBuffersRelease();
        QoRndrSharedBuffersCreate();
        v.resizeRequested = i.resizeRequested = 0;
    }
    // The upload follows any remake, so the data lands in the buffers that will be drawn from.
    // Used is rewound last, since the upload takes its length from it; from then on new slices
    // reuse the same offsets.
    VtxBufferUpload(v, v.vertices);
    VtxBufferUpload(i, i.indices);
    v.used = 0;
    i.used = 0;
}

// ---------------------------------------------------------------------------
// Dynamic buffers

void QoRndrDynamicBuffersRelease() {
    // The records stay listed and keep their size, which is all QoRndrDynamicBuffersRecreate needs
    // to make them again.
    for (QoVtxBuffer* b : QoRndrDynamicBuffers)
        if (b && b->device) {
            VtxBufferDrop(b->device, uint32_t(b->size));
            b->device = nullptr;
        }
}

void QoRndrDynamicBuffersRecreate() {
    for (QoVtxBuffer* b : QoRndrDynamicBuffers) {
        if (!b)
            continue;
        if (b->device) {
            VtxBufferDrop(b->device, uint32_t(b->size));
            b->device = nullptr;
        }
        // The new buffer does not have the old contents and must be filled again. If the device
        // refuses, the pointer is null, and later locks and binds count a refusal.
        b->device = VtxBufferMake(uint32_t(b->size), VtxBufferUsage(true), gfx::kPoolDefault);
    }
}

// ---------------------------------------------------------------------------
// Buffer objects in allocator blocks

QoIndexBufferObject* QoIndexBufferObjectCreate(const QoAllocator* allocator, int32_t count,
                                               int32_t indexSize, uint32_t flags) {
    if (!allocator)
        return nullptr;
    void* block = QoMemArenaAlloc(allocator, sizeof(QoIndexBufferObject), 16);
    if (!block)
        return nullptr;
    auto* object = new (block) QoIndexBufferObject{};
    object->flags = flags;
    object->count = count;
    object->elementSize = indexSize;
    // On failure the block goes back to the allocator it came from, so the caller gets either a
    // working object or null with nothing to clean up.
    if (!QoIdxBufferInit(&object->buffer, count, indexSize, flags)) {
        object->~QoIndexBufferObject();
        QoMemArenaFree(block, allocator);
        return nullptr;
    }
    return object;
}

QoVtxBuffer* QoVertexStreamCreate(const QoAllocator* allocator, const QoVtxDecl* description,
                                  int32_t count, uint32_t flags) {
    if (!allocator || !description)
        return nullptr;
    void* block = QoMemArenaAlloc(allocator, sizeof(QoVtxBuffer), 16);
    if (!block)
        return nullptr;
    auto* stream = new (block) QoVtxBuffer{};
    // With the dynamic flag the list now holds the block's address, so QoVtxBufferFree must run
    // before the block is given back.
    if (!QoVtxBufferInit(stream, count, QoVtxDeclSize(description), flags)) {
        stream->~QoVtxBuffer();
        QoMemArenaFree(block, allocator);
        return nullptr;
    }
    return stream;
}

// Hands out raw bytes from the vertex shadow with no alignment of its own. The address is good
// until the shadow is replaced or a flush rewinds it.
void* QoRegionAlloc(uint32_t bytes) {
    QoRndrSharedBuffer& s = QoRndrSharedVertices;
    if (!QoRndrSharedShadowReserve(&s, bytes))
        return nullptr;
    uint8_t* at = s.shadow + s.used;
    s.used += bytes;
    return at;
}

void* QoRegionAllocAligned(uint32_t bytes) {
    QoRndrSharedBuffer& s = QoRndrSharedIndices;
    // Unlike QoRegionAlloc this takes from the index shadow and aligns to 4. With 6 bytes used and
    // 10 asked the offset is 8, the need 12, and used ends at 18.
    const uint64_t offset = (uint64_t(s.used) + 3u) & ~uint64_t(3);
    const uint64_t need = offset - s.used + bytes;
    if (need > UINT32_MAX) {
        QO_WARNING("shared buffer full: %llu bytes asked", static_cast<unsigned long long>(need));
        return nullptr;
    }
    if (!QoRndrSharedShadowReserve(&s, uint32_t(need)))
        return nullptr;
    s.used = uint32_t(offset) + bytes;
    return s.shadow + offset;
}

// ---------------------------------------------------------------------------
// Layout conversion

void QoVtxLayoutToEngine(const QoVtxDecl* file, QoVtxDecl* engine) {
    // Built aside and assigned at the end, so both arguments may name the same declaration. Types
    // without a size are dropped, and offsets are worked out afresh instead of being taken from
    // the file.
    QoVtxDecl out = {};
    for (int i = 0; i < 16; ++i)
        if (QoVtxTypeSize(file->elements[i].type) > 0)
            out.elements[i].type = file->elements[i].type;
    QoVtxLayoutOffsets(&out);
    *engine = out;
}

void QoVtxConvert(const QoVtxDecl* to, void* destination, const QoVtxDecl* from, const void* source,
                  int32_t count) {
    const int toStride = QoVtxDeclSize(to);
    const int fromStride = QoVtxDeclSize(from);
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    for (int32_t v = 0; v < count; ++v, out += toStride, in += fromStride) {
        // Elements are matched by their index in the two declarations, not by type or offset.
        for (int i = 0; i < 16; ++i) {
            const QoVtxElement& d = to->elements[i];
            const int size = QoVtxTypeSize(d.type);
            // An element that would run past the destination's stride is skipped, so it cannot
            // spill into the next vertex.
            if (size == 0 || d.offset + size > toStride)
                continue;
            const QoVtxElement& s = from->elements[i];
            const int written = QoVtxElementConvertSize(s.type, d.type);
            // An element that has no conversion, would not fit, or lies beyond the source's stride
            // becomes zeros rather than stale bytes.
            if (written == 0 || written > size || s.offset + QoVtxTypeSize(s.type) > fromStride) {
                std::memset(out + d.offset, 0, size_t(size));
                continue;
            }
            // When the conversion fills only part of the element, say 8 bytes of 12, the last 4
            // are zeroed.
            if (written < size)
                std::memset(out + d.offset + written, 0, size_t(size - written));
            const QoVtxElementMove move{in + s.offset, s.type, out + d.offset, d.type};
            QoVtxElementConvert(&move);
        }
    }
}

void QoBuffersResetForTests() {
    for (QoVtxBuffer*& b : QoRndrDynamicBuffers)
        b = nullptr;
    g_vtxBufferListed = 0;
    // The release needs the device pointers and lowers the memory total, so it runs before the
    // total is set to 0. Listed dynamic buffers are only forgotten here, not released.
    QoRndrSharedBuffersRelease();
    VtxBufferShadowFree(QoRndrSharedVertices);
    VtxBufferShadowFree(QoRndrSharedIndices);
    QoRndrSharedVertices.dynamic = QoRndrSharedIndices.dynamic = 0;
    for (const QoVtxBuffer*& b : QoRndrStreamBindings)
        b = nullptr;
    QoRndrMemoryTotal = 0;
    QoRndrBufferRefusals = 0;
}

QoVtxBuffer* QoVtxStreamCreate(const QoAllocator* allocator, const QoVtxDecl* declaration,
                               int32_t vertexCount, uint32_t flags) {
    if (!allocator || !declaration)
        return nullptr;
    auto* buffer = static_cast<QoVtxBuffer*>(QoMemArenaAlloc(allocator, sizeof(QoVtxBuffer), 16));
    if (!buffer)
        return nullptr;
    *buffer = QoVtxBuffer{};
    // As in QoVertexStreamCreate, a dynamic stream's address enters the list here, so the block
    // must stay in place until it is freed or reported as moved.
    if (!QoVtxBufferInit(buffer, vertexCount, QoVtxDeclSize(declaration), flags)) {
        QoMemArenaFree(buffer, allocator);
        return nullptr;
    }
    return buffer;
}
