#include "davade/qo3d/qovtxbuffer.h"

#include "davade/qocore/qomem.h"

#include <cstring>

bool QoVtxBufferInit(QoVtxBuffer* buffer, int32_t count, int32_t stride, uint32_t flags) {
    (void)flags;  // every buffer is a system buffer for now
    *buffer = QoVtxBuffer{};
    buffer->system = 1;
    if (count < 0 || stride < 0 || stride > UINT16_MAX)
        return false;
    const int64_t size = int64_t(count) * stride;
    if (size > INT32_MAX)
        return false;
    buffer->stride = uint16_t(stride);
    if (size == 0)
        return true;
    auto* memory =
        static_cast<uint8_t*>(QoMemArenaAlloc(&g_qoDefaultAllocator, uint32_t(size), 16));
    if (!memory)
        return false;
    std::memset(memory, 0, size_t(size));
    buffer->memory = memory;
    buffer->size = int32_t(size);
    return true;
}

void* QoRndrBufferLock(QoVtxBuffer* buffer) { return buffer->memory; }

void QoRndrBufferUnlock(QoVtxBuffer*) {}

void QoVtxBufferFree(QoVtxBuffer* buffer) {
    if (buffer->memory)
        QoMemArenaFree(buffer->memory, &g_qoDefaultAllocator);
    *buffer = QoVtxBuffer{};
}

void QoVtxLayoutToEngine(const QoVtxDecl* file, QoVtxDecl* engine) {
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
        for (int i = 0; i < 16; ++i) {
            const QoVtxElement& d = to->elements[i];
            const int size = QoVtxTypeSize(d.type);
            if (size == 0 || d.usage + size > toStride)
                continue;
            const QoVtxElement& s = from->elements[i];
            if (s.type == d.type && s.usage + size <= fromStride)
                std::memcpy(out + d.usage, in + s.usage, size_t(size));
            else
                std::memset(out + d.usage, 0, size_t(size));
        }
    }
}
