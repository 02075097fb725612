#include "davade/qo3d/qovtxstreams.h"

#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qovtxdecl.h"

#include <cstring>

bool QoVtxStreamAccess::Element(int32_t slot, QoVtxElementRef* out) {
    *out = QoVtxElementRef{};
    if (slot < 0 || slot >= 16 || !slots)
        return false;
    for (int32_t s = 0; s < streamCount; ++s) {
        const QoVtxElement& e = slots[s].elements[slot];
        if (e.type == 0)
            continue;
        if (uint32_t(e.offset) + uint32_t(QoVtxTypeSize(e.type)) > strides[s])
            return false;
        uint8_t* base = Lock(s);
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
    if (!data[stream])
        data[stream] = static_cast<uint8_t*>(QoRndrBufferLock(buffers[stream]));
    return data[stream];
}

void QoVtxStreamAccess::Unlock(int32_t stream) {
    if (stream < 0 || stream >= streamCount || !data[stream])
        return;
    QoRndrBufferUnlock(buffers[stream]);
    data[stream] = nullptr;
}

bool QoVtxStreamsBegin(QoVtxStreamAccess* access, QoRenderMesh* mesh) {
    std::memset(static_cast<void*>(access), 0, sizeof *access);
    if (!mesh || !mesh->layout || !mesh->layout->slots)
        return false;
    int32_t n = mesh->layout->slotStreams;
    if (n > int32_t(mesh->streams.Count()))
        n = int32_t(mesh->streams.Count());
    if (n > kQoVtxAccessStreams)
        n = kQoVtxAccessStreams;
    for (int32_t s = 0; s < n; ++s) {
        QoVtxBuffer* b = mesh->streams[uint32_t(s)].buffer;
        if (!b || !b->stride) {
            std::memset(static_cast<void*>(access), 0, sizeof *access);
            return false;
        }
        access->buffers[s] = b;
        access->strides[s] = b->stride;
        access->counts[s] = b->size / b->stride;
        access->stride += b->stride;
        for (int32_t slot = 0; slot < 16; ++slot)
            if (mesh->layout->slots[s].elements[slot].type)
                access->slotMask |= 1u << slot;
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
    std::memset(static_cast<void*>(access), 0, sizeof *access);
}
