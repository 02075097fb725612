/*
 * Holds two separate helpers, each ending in one device call: a quad built on the stack and drawn
 * from memory, and a stretch between two surfaces. Neither sets shaders, textures or render states
 * for the quad, so the caller does that first.
 */
#include "davade/qo3d/qoscreenquad.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qorndrtarget.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

// {x, y, z, 1} in screen pixels, the colour word, u, v.
struct ScreenQuadVertex {
    float x, y, z, w;
    uint32_t colour;
    float u, v;
};
// The size doubles as the vertex stride of the draw call, so padding or a new member would shift
// what the declaration reads.
static_assert(sizeof(ScreenQuadVertex) == 28);

}  // namespace

void QoRndrDrawScreenQuad(float x, float y, float z, float width, float height, float u0, float v0,
                          float u1, float v1, uint32_t colour) {
    gfx::VertexDeclaration* decl = QoDeviceRecord.vertexDecls[1];
    if (!decl)
        return;
    const float x1 = x + width;
    const float y1 = y + height;
    // A triangle list shares no vertices, so the corners (x1, y) and (x, y1) on the diagonal
    // appear twice.
    const ScreenQuadVertex quad[6] = {
        {x, y, z, 1.0f, colour, u0, v0},   {x1, y, z, 1.0f, colour, u1, v0},
        {x, y1, z, 1.0f, colour, u0, v1},  {x1, y, z, 1.0f, colour, u1, v0},
        {x1, y1, z, 1.0f, colour, u1, v1}, {x, y1, z, 1.0f, colour, u0, v1},
    };
    QoD3DSetVertexDeclaration(decl);
    QoD3DDrawPrimitiveUP(gfx::kPrimitiveTriangleList, 2, quad, sizeof(ScreenQuadVertex));
}

plat::Result QoRndrTargetCopy(const QoRenderTarget* source, const QoRenderTarget* destination) {
    if (!source || !destination || !source->surface || !destination->surface)
        return plat::kInvalidCall;
    const bool same = source->width == destination->width && source->height == destination->height;
    return QoD3DStretchRect(source->surface, nullptr, destination->surface, nullptr,
                            same ? gfx::kFilterNone : gfx::kFilterLinear);
}
