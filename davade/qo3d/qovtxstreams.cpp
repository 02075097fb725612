#include "davade/qo3d/qovtxstreams.h"

#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qovtxdecl.h"

#include <cstring>

bool QoVtxStreamAccess::Element(int32_t slot, QoVtxElementRef* out) const {
    *out = QoVtxElementRef{};
    if (slot < 0 || slot >= 16 || !slots)
        return false;
    for (int32_t s = 0; s < streamCount; ++s) {
        const QoVtxElement& e = slots[s].elements[slot];
        if (e.type == 0)
            continue;
        if (!data[s] || uint32_t(e.offset) + uint32_t(QoVtxTypeSize(e.type)) > strides[s])
            return false;
        *out = QoVtxElementRef{data[s] + e.offset, strides[s], counts[s], e.type};
        return true;
    }
    return false;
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
    access->slots = mesh->layout->slots;
    for (int32_t s = 0; s < n; ++s) {
        QoVtxBuffer* b = mesh->streams[uint32_t(s)].buffer;
        void* p = b && b->stride ? QoRndrBufferLock(b) : nullptr;
        if (!p) {
            QoVtxStreamsEnd(access);
            return false;
        }
        access->buffers[s] = b;
        access->data[s] = static_cast<uint8_t*>(p);
        access->strides[s] = b->stride;
        access->counts[s] = b->size / b->stride;
        access->streamCount = s + 1;
    }
    return true;
}

void QoVtxStreamsEnd(QoVtxStreamAccess* access) {
    for (int32_t s = 0; s < access->streamCount; ++s)
        if (access->data[s])
            QoRndrBufferUnlock(access->buffers[s]);
    std::memset(static_cast<void*>(access), 0, sizeof *access);
}
