/*
 * Draws a decoded video frame as one textured rectangle and reports how far its stream has got.
 * The draw checks its inputs first, then sets samplers, render states, planes, shader constants
 * and blending, and last submits the vertices from the stack, so a refused frame leaves the device
 * state as it was. The status query shares nothing with the draw apart from the player types; it
 * asks the stream to update itself and maps the answer to the caller's numbers.
 */
#include "davade/qo3d/qomovieframe.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qovideo/qofmv.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

// BT.601 video-range YCbCr to RGB as dot products with (Y, Cr, Cb, 1).
constexpr float kMovieFrameYuvRows[3][4] = {
    {1.164124f, 1.595795f, 0.0f, -0.870655f},
    {1.164124f, -0.813477f, -0.391449f, 0.529705f},
    {1.164124f, 0.0f, 2.017822f, -1.081669f},
};

constexpr int32_t kMovieFrameStatusColumn = 8;
constexpr float kMovieFrameOpaque = 0.999f;

enum : int32_t { kMovieFramePlain = 0, kMovieFrameAlpha = 1 };

}  // namespace

void QoMovieDrawFrame(gfx::Device* device, const QoFmvFrameBufferSet* textures, int32_t width,
                      int32_t height, float x, float y, float xScale, float yScale, float alpha) {
    // The QoD3D calls below take no device argument, so a frame meant for another device has to be
    // turned away here.
    if (!device || device != QoDeviceRecord.device || !textures || !QoFmvVertexDecl)
        return;
    const bool hasAlpha = textures->info.hasAlpha != 0;
    gfx::PixelShader* shader = QoFmvPixelShaders[hasAlpha ? kMovieFrameAlpha : kMovieFramePlain];
    if (!shader || !textures->video[0] || !textures->video[1] || !textures->video[2] ||
        (hasAlpha && !textures->video[3]))
        return;

    for (uint32_t s = 0; s < 4; ++s) {
        QoD3DSetSamplerState(s, gfx::ss::kMagFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(s, gfx::ss::kMinFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(s, gfx::ss::kAddressU, gfx::kAddressClamp);
        QoD3DSetSamplerState(s, gfx::ss::kAddressV, gfx::kAddressClamp);
        QoD3DSetSamplerState(s, gfx::ss::kAddressW, gfx::kAddressClamp);
    }
    QoD3DSetRenderState(gfx::rs::kZEnable, 0);
    QoD3DSetRenderState(gfx::rs::kZWriteEnable, 0);
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullNone);

    for (uint32_t p = 0; p < 3; ++p)
        QoD3DSetTexture(p, textures->video[p]);
    float constants[4][4] = {};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c)
            constants[r][c] = kMovieFrameYuvRows[r][c];
    constants[3][0] = 1.0f;
    constants[3][3] = alpha;
    QoD3DSetPixelShaderConstantF(0, &constants[0][0], 4);

    // An alpha plane varies per pixel, so such a frame blends even at alpha 1. Without one, alpha
    // 0.5 blends, while 0.9995 counts as opaque and turns blending off.
    bool blend = true;
    if (hasAlpha)
        QoD3DSetTexture(3, textures->video[3]);
    else
        blend = alpha < kMovieFrameOpaque;
    QoD3DSetPixelShader(shader);
    if (blend) {
        QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 1);
        QoD3DSetRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
        QoD3DSetRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    } else {
        QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 0);
    }

    // With x = 100, a width of 640 and xScale 0.5 the right edge lies at 420.
    const float right = x + float(width) * xScale;
    const float bottom = y + float(height) * yScale;
    // The corners go top left, top right, bottom left, bottom right, the order in which a strip's
    // two triangles fill the rectangle.
    const float strip[4][6] = {
        {x, y, 0.0f, 1.0f, 0.0f, 0.0f},
        {right, y, 0.0f, 1.0f, 1.0f, 0.0f},
        {x, bottom, 0.0f, 1.0f, 0.0f, 1.0f},
        {right, bottom, 0.0f, 1.0f, 1.0f, 1.0f},
    };
    // Four position floats and two texture coordinates make 24 bytes, which is also the stride
    // handed to the draw.
    static_assert(sizeof strip[0] == 24);
    QoD3DSetVertexDeclaration(QoFmvVertexDecl);
    QoD3DDrawPrimitiveUP(gfx::kPrimitiveTriangleStrip, 2, strip, sizeof strip[0]);

    for (uint32_t p = 0; p < 4; ++p)
        QoD3DSetTexture(p, nullptr);
}

int32_t QoMovieStreamStatus(QoFmvPlayer* holder) {
    if (!holder || !holder->stream)
        return 0;
    // Row -1 counts only while the time bars and the frame bar are on.
    QoTimeBarStart(-1, kMovieFrameStatusColumn, nullptr);
    const int32_t state = holder->stream->UpdateState();
    QoTimeBarStop(-1, kMovieFrameStatusColumn);
    switch (state) {
        case 4:
            return 2;
        case 3:
            return 4;
        case 2:
            return 1;
        default:
            return 0;
    }
}
