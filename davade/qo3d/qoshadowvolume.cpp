/*
 * Owns the device buffer for the shadow-volume vertices and draws from it, first as a plain
 * triangle list and then, for the caps, through a wider stride over the same data.
 */
#include "davade/qo3d/qoshadowvolume.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qorndrdecl.h"
#include "platform/gfx/device.h"

constinit QoVtxBuffer QoShadowVolumeBuffer = {};

namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kShadowVolumeStride = 12;
// Six positions of 12 bytes, the size of one extruded edge quad. Stepping by it reads only the
// first vertex of each quad, which is the outline point.
constexpr uint32_t kShadowVolumeCapStride = 72;

}  // namespace

bool QoShadowVolumeBufferCreate() {
    QoVtxBufferFree(&QoShadowVolumeBuffer);
    return QoVtxBufferInit(&QoShadowVolumeBuffer, kQoShadowVolumeVertices, kShadowVolumeStride,
                           kQoVtxBufferDynamic);
}

void QoShadowVolumeDraw(int32_t vertexCount, const QoShadowCap* caps, int32_t capCount) {
    gfx::VertexBuffer* vb = QoShadowVolumeBuffer.device;
    if (!vb)
        return;
    gfx::VertexDeclaration* decl = QoRndrVertexDecl(kQoVtxFmtPosition, nullptr);
    if (!decl)
        return;
    if (vertexCount > kQoShadowVolumeVertices)
        vertexCount = kQoShadowVolumeVertices;
    QoD3DSetVertexDeclaration(decl);
    QoD3DSetStreamSource(0, vb, 0, kShadowVolumeStride);
    if (vertexCount >= 3)
        QoD3DDrawPrimitive(gfx::kPrimitiveTriangleList, 0, uint32_t(vertexCount / 3));
    if (!caps || capCount <= 0)
        return;
    QoD3DSetStreamSource(0, vb, 0, kShadowVolumeCapStride);
    const int64_t wide = vertexCount / 6;
    for (int32_t i = 0; i < capCount; ++i) {
        const QoShadowCap& c = caps[i];
        // Cap positions are counted in quads: start 24 becomes 4, and a cap of 4 then needs at
        // least 48 vertices. The 64-bit sum cannot overflow.
        const int64_t first = c.start / 6;
        if (c.start < 0 || c.count < 3 || first + c.count > wide)
            continue;
        QoD3DDrawPrimitive(gfx::kPrimitiveTriangleFan, uint32_t(first), uint32_t(c.count - 2));
    }
}

void QoShadowVolumeResetForTests() { QoVtxBufferFree(&QoShadowVolumeBuffer); }
