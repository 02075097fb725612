// The passes of the effect filters that work on the finished frame: ambient
// occlusion, edge anti-aliasing, the lens distortion and the generated
// speed blur, with their constants. Render thread, under the device lock
// the frame replay holds.
#include "davade/qo3d/qopostfilter.h"

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qomath/qoproj.h"
#include "platform/gfx/types.h"

#include <cmath>

namespace {

namespace gfx = plat::gfx;

constexpr int32_t kPostScreenConstViewport = 121;
constexpr uint32_t kPostScreenRenderTargetMips = 0x401;  // a render target with automatic levels
// Strengths from -0.005 to 0.005 count as no distortion, and QoLensFilterGen::Render then copies
// the frame instead of bending it.
constexpr float kPostScreenLensCopy = 0.005f;
// QoSpeedBlurConstants multiplies the block's amount by one of these two factors: an amount of
// 0.005 becomes 500 for the generated pass and 200 for the concrete one.
constexpr float kPostScreenSpeedFactor = 100000.0f;
constexpr float kPostScreenConcreteSpeedFactor = 40000.0f;

// The viewport fractions as the viewport scale-bias constant (x, y, width,
// height), loaded as constant 121.
void PostScreenViewport(float out[4]) {
    QoRndrGetViewportFractions(&out[0], &out[1], &out[2], &out[3]);
    QoShaderSetConstant(kPostScreenConstViewport, out);
}

// The scene depth the passes read: the device's depth texture, else the
// scene pass's depth target.
QoTexture* PostScreenSceneDepth() {
    const QoD3DDeviceManager& d = QoDeviceRecord;
    return d.depthTexture ? d.depthTexture : d.sceneTargets[3];
}

}  // namespace

// The stage's sampler: clamped in u and v, the filter for magnification and
// minification, no mip filtering; then the texture (or none).
void QoPostBindClamped(uint32_t stage, const QoTexture* texture, uint32_t filter) {
    QoD3DSetSamplerState(stage, gfx::ss::kAddressU, gfx::kAddressClamp);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressV, gfx::kAddressClamp);
    QoD3DSetSamplerState(stage, gfx::ss::kMagFilter, filter);
    QoD3DSetSamplerState(stage, gfx::ss::kMinFilter, filter);
    QoD3DSetSamplerState(stage, gfx::ss::kMipFilter, gfx::kFilterNone);
    QoD3DSetSamplerState(stage, gfx::ss::kMaxMipLevel, 0);
    // The argument order turns round here: QoRndrSetTexture takes the texture first and the stage
    // second.
    QoRndrSetTexture(texture, stage);
}

// A full-screen copy of the texture with the chain's one-tap copy, its
// sampler point or linear (skipped without the shader).
void QoPostCopyFullScreen(const QoTexture* texture, uint32_t filter) {
    QoShaderPair* copy = QoPostCopyShader(1, 0);
    if (!copy || !texture)
        return;
    // This pair and its constants are still set on return, so a pass that copies the frame first
    // binds its own shader afterwards.
    QoShaderPairBind(copy);
    const float tap[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const float scaleBias[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float viewport[4];
    PostScreenViewport(viewport);
    // PostScreenViewport has already loaded these four values as constant 121; the copy's vertex
    // shader gets them at 57 as well.
    QoRndrSetVSConstants(57, viewport, 4);
    QoRndrSetVSConstants(160, tap, 4);
    QoRndrSetVSConstants(173, scaleBias, 4);
    QoRndrSetPSConstants(30, tint, 4);
    QoPostBindClamped(0, texture, filter);
    QoRndrDrawFullScreen();
}

// ---------------------------------------------------------------------------
// Ambient occlusion

void QoSSAOConstants(const float w[8], float fovDeg, float aspect, float width, float height,
                     float out[20]) {
    // Multiplying by pi / 360 halves the angle and turns it into radians in one step: 90 degrees
    // gives tan(45 degrees), so t is 1.
    const float t = std::tan(fovDeg * 3.14159265f / 360.0f);
    // Each row fills one four-float register. w[0], w[5], w[7], the aspect, the tangent and both
    // sizes are divisors, so none of them may be zero. In c112, w[4] = 10 and w[5] = 5 give 10, 15
    // and 0.2. The last two values of c114 are the reciprocals of its first two.
    const float values[20] = {
        w[0],       w[1],        w[2],         1.0f / w[0],   // c110
        w[4],       w[4] + w[5], 1.0f / w[5],  0.0f,          // c112
        w[6],       w[6],        1.0f / w[7],  0.0f,          // c113
        aspect / t, 1.0f / t,    t / aspect,   t,             // c114
        width,      height,      1.0f / width, 1.0f / height  // c115
    };
    for (int32_t i = 0; i < 20; ++i)
        out[i] = values[i];
}

void QoSSAOFilterGen::Render() {
    const QoPostSSAOBlock* block = QoPostSSAOBlockInUse;
    const QoD3DDeviceManager& d = QoDeviceRecord;
    if (!block || !occlusion || !QoDevice || !QoDevice->device)
        return;
    QoTexture* depth = PostScreenSceneDepth();
    QoTexture* normals = d.sceneTargets[1];
    QoRndrSetPassMode(0);
    const int32_t state = QoRndrPassKind;
    QoRndrSetTargetState(state);
    // Into the back buffer the occlusion is blended over the frame colour,
    // which is not there yet.
    if (state == kQoTargetBackBuffer)
        QoPostCopyFullScreen(d.sceneTargets[0], gfx::kFilterPoint);

    QoShaderPairBind(occlusion);
    float fov = 0.0f, aspect = 0.0f, n = 0.0f, f = 0.0f;
    // The field of view and aspect are recovered from the view's projection matrix, so the
    // occlusion follows the camera the scene used; n and f only receive the remaining outputs.
    QoMtxProjDecompose(&QoRndrView.projection, &fov, &aspect, &n, &f);
    uint32_t width = 0, height = 0;
    // This asks for the size of the target in use, so it has to come after QoRndrSetTargetState.
    QoRndrCurrentTargetSize(&width, &height);
    float c[20];
    QoSSAOConstants(block->word, fov, aspect, float(width), float(height), c);
    // The rows of c are not consecutive registers: row 0 goes to 110, and rows 1 to 4 go to 112 to
    // 115 because 111 is skipped. Counts are in floats, so 16 means four registers. Row 3, the
    // projection terms, is also given to the vertex shader at 114.
    QoRndrSetPSConstants(110, c, 4);
    QoRndrSetPSConstants(112, c + 4, 16);
    QoRndrSetVSConstants(114, c + 12, 4);

    QoPostBindClamped(1, normals, gfx::kFilterPoint);
    QoPostBindClamped(2, depth, gfx::kFilterPoint);
    QoRndrSetBlendMode(1, 0);
    QoRndrDrawFullScreen();
    QoRndrSetBlendMode(0, 0);
    QoRndrSetStencilMode(0);
    QoRndrSetPassMode(0);
    // The normals come from a scene target. Emptying the stages keeps that texture from being both
    // sampled and drawn into when a later pass renders to it, which Direct3D leaves undefined.
    QoRndrSetTexture(nullptr, 1);
    QoRndrSetTexture(nullptr, 2);
}

// ---------------------------------------------------------------------------
// Edge anti-aliasing

void QoEdgeAAFilter::Render() {
    if (!shader || !QoDevice || !QoDevice->device)
        return;
    // The early return lies before this push, so each push is matched by the pop at the end. A new
    // return in between would have to pop first.
    QoPushRenderPhase(kQoEdgeAAPhase);
    float viewport[4];
    QoRndrGetViewportFractions(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    QoRndrSetPassMode(0);
    QoRndrSetBlendMode(0, 0);
    QoShaderPairBind(shader);
    uint32_t w = 0, h = 0;
    QoRndrCurrentTargetSize(&w, &h);
    // A size of zero is replaced by one, which keeps the divisions below defined.
    const float fw = w ? float(w) : 1.0f, fh = h ? float(h) : 1.0f;
    // Half a texel to either side of the centre: a 1280 x 720 target gives about 0.00039 across
    // and 0.00069 down.
    const float offsets[4] = {-0.5f / fw, 0.5f / fh, 0.5f / fw, 0.5f / fh};
    const float params[4] = {12.0f, 0.0f, 0.99f, 1.0f};
    QoRndrSetVSConstants(20, offsets, 4);
    QoRndrSetPSConstants(0, params, 4);
    QoShaderSetConstant(kPostScreenConstViewport, viewport);
    QoPostBindClamped(0, QoDeviceRecord.sceneTargets[0], gfx::kFilterLinear);
    QoRndrDrawFullScreen();
    QoRndrSetTexture(nullptr, 0);
    QoPopRenderPhase();
}

// ---------------------------------------------------------------------------
// Lens

void QoLensParams(float k, float out[4]) {
    // QoLensUndistort moves the point in place, and the reciprocal is the scale that brings it
    // back to 1: a point moved to 0.8 gives 1.25. A negative k measures the middles of the right
    // and top edges, (1, 0) and (0, 1), each giving one axis. Zero and positive k measure the
    // corner (1, 1) for both.
    if (k < 0.0f) {
        float x1 = 1.0f, y1 = 0.0f, x2 = 0.0f, y2 = 1.0f;
        QoLensUndistort(&x1, &y1, k);
        QoLensUndistort(&x2, &y2, k);
        out[0] = 1.0f / x1;
        out[1] = 1.0f / y2;
        out[2] = -k;
    } else {
        float x = 1.0f, y = 1.0f;
        QoLensUndistort(&x, &y, k);
        out[0] = 1.0f / x;
        out[1] = 1.0f / y;
        out[2] = k;
    }
    out[3] = 0.0f;
}

QoShaderPair* QoLensFilterGen::BindLens() {
    // QoLensParams passes on only the size of the strength, so the choice of pair is what carries
    // its sign. A null result means nothing was bound or loaded, and Render then falls back to the
    // copy.
    QoShaderPair* pair = strength < 0.0f ? negative : positive;
    if (!pair)
        return nullptr;
    float c0[4];
    QoLensParams(strength, c0);
    QoShaderPairBind(pair);
    QoRndrSetVSConstants(0, c0, 4);
    return pair;
}

void QoLensFilterGen::Render() {
    if (!QoDevice || !QoDevice->device)
        return;
    const int32_t state = QoRndrPassKind;
    // Taken before the swap below, so that it keeps naming the texture that holds the frame. Read
    // afterwards, it could be the target this pass draws into.
    QoTexture* source = QoDeviceRecord.sceneTargets[0];
    QoRndrSetPassMode(0);
    QoRndrSetBlendMode(0, 0);
    if (state != kQoTargetBackBuffer)
        QoRndrSwapSceneTargets();
    QoRndrSetTargetState(state);
    // A strength this small, or no pair for it, gives a plain copy: the
    // other target never stays without the frame.
    if (std::fabs(strength) <= kPostScreenLensCopy || !BindLens()) {
        QoPostCopyFullScreen(source, gfx::kFilterPoint);
        return;
    }
    // BindLens ran inside the condition above, so the lens pair and its constant are already in
    // place here.
    QoPostBindClamped(0, source, gfx::kFilterLinear);
    QoRndrDrawFullScreen2();
    QoRndrSetTexture(nullptr, 0);
}

// ---------------------------------------------------------------------------
// Speed blur (the generated pass)

void QoSpeedBlurConstants(const QoSpeedBlurFilterGen* g, float factor, float out[8]) {
    const QoVec4 v = QoSpeedBlurCameraVector(g);
    const float strength = g && g->settings ? g->settings->amount : 0.0f;
    // The first register holds the scaled strength in its y, the second the camera vector. Without
    // a filter or its settings the strength is 0.
    const float values[8] = {0.0f, strength * factor, 0.0f, 0.0f, v.x, v.y, v.z, 0.0f};
    for (int32_t i = 0; i < 8; ++i)
        out[i] = values[i];
}

void QoSpeedBlurFilterGen::CreateTargets(uint32_t width, uint32_t height, uintptr_t*) {
    // Releasing first lets this be called again for a new size without losing the earlier target.
    ReleaseTargets();
    // Integer division rounds down: 1365 x 768 gives 682 x 384.
    const int32_t w = int32_t(width / 2), h = int32_t(height / 2);
    halfTarget = QoRndrCreateRenderTexture(w, h, 1, kPostScreenRenderTargetMips,
                                           kQoTexFormatArgbTarget, nullptr);
    if (halfTarget) {
        QoTexSetAddressUV(halfTarget, 2, 2);
        QoTexSetFilters(halfTarget, 2, 2, 0);
    }
}

void QoSpeedBlurFilterGen::ReleaseTargets() {
    if (halfTarget)
        QoRndrTargetFree(halfTarget);
    halfTarget = nullptr;
}

void QoSpeedBlurFilterGen::Render() {
    if (!settings || !shader || !QoDevice || !QoDevice->device)
        return;
    // The state and the viewport fractions are noted before the half-size copy draws into another
    // target, and both are put back before the blur is drawn.
    const int32_t state = QoRndrPassKind;
    QoTexture* scene = QoDeviceRecord.sceneTargets[0];
    QoTexture* depth = PostScreenSceneDepth();
    float vx = 0.0f, vy = 0.0f, vw = 1.0f, vh = 1.0f;
    QoRndrGetViewportFractions(&vx, &vy, &vw, &vh);
    float constants[8];
    QoSpeedBlurConstants(this, kPostScreenSpeedFactor, constants);

    // The copy comes before the blur's shader, constants and samplers are set, so nothing it sets
    // can replace them.
    if (halfTarget && scene)
        QoPostFilteredCopy(scene, 0, halfTarget, 0, 4, 0, 1.0f, 1.0f, 1.0f);

    QoShaderPairBind(shader);
    QoRndrSetPassMode(0);
    QoRndrSetBlendMode(0, 0);
    QoRndrSetVSConstants(128, constants, 8);
    QoPostBindClamped(0, scene, gfx::kFilterLinear);
    QoPostBindClamped(4, depth, gfx::kFilterLinear);
    // Without a half-size target the shader reads the full-size scene here, and the pass still
    // draws.
    QoPostBindClamped(9, halfTarget ? halfTarget : scene, gfx::kFilterLinear);

    QoRndrSetTargetState(state);
    QoRndrSetViewportFractions(vx, vy, vw, vh);
    float viewport[4];
    // Called for its side effect of loading constant 121; it must follow the restored fractions,
    // and the local array is not read again.
    PostScreenViewport(viewport);
    QoRndrDrawFullScreen();
    for (uint32_t stage : {0u, 1u, 4u, 9u})
        QoRndrSetTexture(nullptr, stage);
}

// ---------------------------------------------------------------------------
// Speed blur (the concrete pass)

void QoSpeedBlurFilter::Render() {
    if (!settings || !shader || !QoDevice || !QoDevice->device)
        return;
    QoTexture* colour = QoDeviceRecord.sceneTargets[0];
    QoTexture* working = QoRndrWorkingTargets.targets[0];
    if (!colour || !working)
        return;
    float constants[8];
    QoSpeedBlurConstants(this, kPostScreenConcreteSpeedFactor, constants);
    const int32_t state = QoRndrPassKind;

    // The frame grabbed into the first working target, which the pass
    // samples; into the back buffer the frame goes first, the blur over it.
    QoRndrSetPassMode(0);
    QoRndrSetBlendMode(0, 0);
    // The blur is blended over the frame, so it reads from this grabbed copy rather than from a
    // texture that may be the target itself.
    QoPostFilteredCopy(colour, 0, working, 0, 1, 0, 1.0f, 1.0f, 1.0f);
    QoRndrSetTargetState(state);
    if (state == kQoTargetBackBuffer)
        QoPostCopyFullScreen(colour, gfx::kFilterPoint);

    QoShaderPairBind(shader);
    QoRndrSetVSConstants(constantBase, constants, 8);
    float viewport[4];
    PostScreenViewport(viewport);
    QoPostBindClamped(0, working, gfx::kFilterLinear);
    // Below shader level 3 the grabbed frame is bound to stages 0 to 3; from level 3 on it is
    // bound to stages 0 and 9.
    if (QoShaderLevel < 3) {
        for (uint32_t stage = 1; stage <= 3; ++stage)
            QoPostBindClamped(stage, working, gfx::kFilterLinear);
    } else {
        QoPostBindClamped(9, working, gfx::kFilterLinear);
    }
    // With the alpha test left on, pixels of low alpha could be dropped before they are blended.
    // The blend operation is set too, since one left by an earlier draw would combine the blur
    // differently.
    QoD3DSetRenderState(gfx::rs::kAlphaTestEnable, 0);
    QoRndrSetBlendMode(1, 0);
    QoD3DSetRenderState(gfx::rs::kBlendOp, gfx::kBlendOpAdd);
    QoRndrDrawFullScreen();
    QoRndrSetBlendMode(0, 0);
    // The list covers the stages of both shader levels, so the level need not be tested again.
    for (uint32_t stage : {0u, 1u, 2u, 3u, 9u})
        QoRndrSetTexture(nullptr, stage);
}
