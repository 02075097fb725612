/*
 * Gives access to a mesh's vertex elements while locking only the streams that are asked for.
 * QoVtxStreamsBegin fills the access with each stream's buffer, stride and slot bits; Element or
 * Lock then locks a stream on first use, and QoVtxStreamsEnd unlocks what was locked and clears
 * the access. A stream record's data pointer doubles as its lock state: non-null means the stream
 * is already held. Begin overwrites the access without unlocking, so an access in use must go
 * through End first.
 */
#include "davade/qo3d/qovtxstreams.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qovtxdecl.h"
#include "davade/qocore/qocritsect.h"

#include <cstring>

constinit QoVtxBuffer QoVtxStreamEmpty = {};

namespace {

// A failed lock leaves data null, so the next request tries again; a successful one is reused,
// which keeps locks and unlocks paired.
uint8_t* VtxStreamsLock(QoVtxStreamRecord* stream) {
    if (!stream->data)
        stream->data = static_cast<uint8_t*>(QoRndrBufferLock(stream->buffer));
    return stream->data;
}

}  // namespace

void QoVtxStreamRecordReset(QoVtxStreamRecord* stream) {
    *stream = QoVtxStreamRecord{};
    stream->buffer = &QoVtxStreamEmpty;
}

uint8_t* QoVtxStreamLockByFlag(QoVtxStreamRecord* stream, uint32_t flag) {
    if (!(stream->flags & flag))
        return nullptr;
    return VtxStreamsLock(stream);
}

void QoVtxStreamUnlock(QoVtxStreamRecord* stream) {
    if (stream->data && !stream->shared && !stream->persistent)
        QoRndrBufferUnlock(stream->buffer);
    stream->data = nullptr;
}

int32_t QoVtxStreamUnlockBuffer(QoVtxStreamRecord* stream, int32_t otherwise) {
    int32_t result = otherwise;
    QoVtxBuffer* b = stream->buffer;
    // A shared or system buffer can have data here without a device lock behind it, so it only
    // loses its pointer and the caller gets `otherwise`.
    if (stream->data && b && b->device && !b->shared && !b->system) {
        QoRndrBufferUnlock(b);  // under the device lock
        result = QoDeviceLock;
    }
    stream->data = nullptr;
    return result;
}

plat::Result QoVtxBufferLockRange(QoVtxBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                  uint32_t flags) {
    *data = nullptr;
    if (!buffer || !buffer->device)
        return plat::kInvalidCall;
    // The critical section covers the lock call alone, not the time the caller writes; the buffer
    // stays locked after return and the caller must unlock it.
    QoCritSectEnter(QoDeviceLock);
    const plat::Result r = QoD3DLockVertexBuffer(buffer->device, offset, size, data, flags);
    QoCritSectLeave(QoDeviceLock);
    return r;
}

bool QoVtxStreamAccess::Element(int32_t slot, QoVtxElementRef* out) {
    *out = QoVtxElementRef{};
    if (slot < 0 || slot >= 16 || !slots)
        return false;
    for (int32_t s = 0; s < streamCount; ++s) {
        const QoVtxElement& e = slots[s].elements[slot];
        if (e.type == 0)
            continue;
        // Tested before locking, so a refused element costs no device call. At offset 12 with type
        // 2 (8 bytes) and stride 16, the end is 20 and the element is refused; later streams are
        // not searched.
        if (uint32_t(e.offset) + uint32_t(QoVtxTypeSize(e.type)) > strides[s])
            return false;
        uint8_t* base = QoVtxStreamLockByFlag(&streams[s], 1u << slot);
        if (!base)
            return false;
        *out = QoVtxElementRef{base + e.offset, strides[s], counts[s], e.type};
        return true;
    }
    return false;
}

uint8_t* QoVtxStreamAccess::Lock(int32_t stream) {
    if (stream < 0 || stream >= streamCount)
        return nullptr;
    return VtxStreamsLock(&streams[stream]);
}

void QoVtxStreamAccess::Unlock(int32_t stream) {
    if (stream >= 0 && stream < streamCount)
        QoVtxStreamUnlock(&streams[stream]);
}

bool QoVtxStreamsBegin(QoVtxStreamAccess* access, QoRenderMesh* mesh) {
    std::memset(static_cast<void*>(access), 0, sizeof *access);
    if (!mesh || !mesh->layout || !mesh->layout->slots)
        return false;
    int32_t n = mesh->layout->slotStreams;
    // The count is cut to the smallest of slot tables, mesh streams and record array, since the
    // loop indexes all three.
    if (n > int32_t(mesh->streams.Count()))
        n = int32_t(mesh->streams.Count());
    if (n > kQoVtxAccessStreams)
        n = kQoVtxAccessStreams;
    for (int32_t s = 0; s < n; ++s) {
        const QoMeshStream& m = mesh->streams[uint32_t(s)];
        QoVtxBuffer* b = m.buffer;
        if (!b || !b->stride) {
            std::memset(static_cast<void*>(access), 0, sizeof *access);
            return false;
        }
        QoVtxStreamRecord& r = access->streams[s];
        r.buffer = b;
        // Either the buffer or the mesh stream can mark the slice as shared, and one mark is
        // enough to suppress the unlock.
        r.shared = b->shared || m.shared ? 1 : 0;
        r.persistent = b->system;
        for (int32_t slot = 0; slot < 16; ++slot)
            if (mesh->layout->slots[s].elements[slot].type)
                r.flags |= 1u << slot;
        access->strides[s] = b->stride;
        // Division drops a partial vertex at the end: 100 bytes at stride 32 give 3.
        access->counts[s] = b->size / b->stride;
        access->stride += b->stride;
        access->slotMask |= r.flags;
    }
    access->mesh = mesh;
    access->slots = mesh->layout->slots;
    access->streamCount = n;
    access->vertexCount = n ? access->counts[0] : 0;
    return true;
}

void QoVtxStreamsEnd(QoVtxStreamAccess* access) {
    for (int32_t s = 0; s < access->streamCount; ++s)
        access->Unlock(s);
    // Clearing streamCount makes a second End harmless.
    std::memset(static_cast<void*>(access), 0, sizeof *access);
}
