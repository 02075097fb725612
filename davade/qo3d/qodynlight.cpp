/*
 * Draws a view's light items, either straight into the current targets or into a separate light
 * image that is then combined with the scene. QoRndrDynamicLightPass is the entry and picks the
 * route from the quality setting and the item count; the helpers above it supply shader pairs,
 * texture stages, blend state and the closing quad. They share QoDynLight, whose two textures are
 * set elsewhere and must exist before the accumulating route runs. On that route the order is
 * fixed: leave the scene's target, clear, draw the lights, read them back, return to the scene's
 * target, composite.
 */
#include "davade/qo3d/qodynlight.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qorenderthread.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolightitems.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qorndrhelpers.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoscreenquad.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "platform/gfx/types.h"
#include "platform/os.h"
#include "shaders/dynlight.h"

#include <cmath>

constinit QoDynLightState QoDynLight = {nullptr, nullptr, nullptr, 0, 1.0f, nullptr, nullptr};

namespace {

namespace gfx = plat::gfx;

constexpr int32_t kDynLightMarker = 7;
constexpr int32_t kDynLightStateScene = 3;
constexpr int32_t kDynLightStateBackBuffer = 4;
constexpr uint32_t kDynLightClearLight = kQoClearColour | kQoClearStencil;  // 0x900
constexpr uint32_t kDynLightMaskRgb = 7;
constexpr uint32_t kDynLightMaskAll = 15;
constexpr int32_t kDynLightBlurKind = 5;

// A pair kept in `slot`, made from the programs when there is none yet or the
// pair pool was emptied under it (its shaders then read null).
QoShaderPair* DynLightPair(QoShaderPair*& slot, const void* vertex, size_t vertexSize,
                           const void* pixel, size_t pixelSize) {
    if (slot && slot->vertexShader && slot->pixelShader)
        return slot;
    // A failure leaves null in the slot, so the next call tries again and callers must test the
    // result before drawing.
    slot = QoShaderPairFromCode(vertex, vertexSize, pixel, pixelSize);
    if (!slot)
        QO_WARNING("QoRndrDynamicLightPass: a shader pair could not be made");
    return slot;
}

QoShaderPair* DynLightCompositePair() {
    return DynLightPair(QoDynLight.compositePair, qo_builtin::dynLightVertex,
                        sizeof qo_builtin::dynLightVertex, qo_builtin::dynLightCompositePixel,
                        sizeof qo_builtin::dynLightCompositePixel);
}
QoShaderPair* DynLightModulatePair() {
    return DynLightPair(QoDynLight.modulatePair, qo_builtin::dynLightVertex,
                        sizeof qo_builtin::dynLightVertex, qo_builtin::dynLightModulatePixel,
                        sizeof qo_builtin::dynLightModulatePixel);
}
QoShaderPair* DynLightScalePair() {
    return DynLightPair(QoDynLight.lightScalePair, qo_builtin::dynLightVertex,
                        sizeof qo_builtin::dynLightVertex, qo_builtin::dynLightScalePixel,
                        sizeof qo_builtin::dynLightScalePixel);
}

void DynLightBind(const QoShaderPair* pair) { QoShaderPairBind(pair); }

// A texture on a stage, its sampler states set only when its descriptor
// differs from the one the stage holds.
void DynLightStage(const QoTexture* texture, uint32_t stage) {
    QoRndrSetTexture(texture, stage);
    if (!texture)
        return;
    const QoSamplerDesc desc{texture->samplerDesc[0], texture->samplerDesc[1]};
    const QoSamplerDesc& held = QoRndrSamplerDescs[stage];
    if (held.packed != desc.packed || held.border != desc.border)
        QoRndrSetSamplerStates(stage, &desc);
}

// Source x destination + destination x source: twice the product.
void DynLightMultiplyBlend() {
    // A source of 0.5 leaves the scene as it is, 0.25 halves it and 1.0 doubles it, which is why
    // the light values elsewhere here are stored at half strength.
    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 1);
    QoD3DSetRenderState(gfx::rs::kBlendOp, gfx::kBlendOpAdd);
    QoD3DSetRenderState(gfx::rs::kSrcBlend, gfx::kBlendDestColour);
    QoD3DSetRenderState(gfx::rs::kDestBlend, gfx::kBlendSrcColour);
}

// The full-screen draw over colour only: pixel centres on texel centres.
void DynLightDrawQuad() {
    QoD3DSetRenderState(gfx::rs::kColourWriteEnable, kDynLightMaskRgb);
    QoRndrDrawFullScreen();
}

// Any state other than 4, the starting 0 included, goes to the scene targets.
void DynLightRestoreTargets(int32_t previous) {
    if (previous == kDynLightStateBackBuffer)
        QoRndrSetBackBufferTargets();
    else
        QoRndrSetSceneTargets(1, 0);
}

void DynLightStageResets() {
    QoPostStageReset(0);
    QoPostStageReset(1);
}

}  // namespace

uint32_t QoDynLightClearColour(float lightScale) {
    // Half strength, to be doubled by the blend: scale 1.0 gives 127.5, cut to 127, so the colour
    // is 0xFF7F7F7F; scale 2.0 reaches 255 and larger ones are held there.
    float g = lightScale * 255.0f * 0.5f;
    // Both limits come before the cast, since converting a float outside the integer's range is
    // undefined.
    if (!(g >= 0.0f))
        g = 0.0f;  // negative or not a number
    if (g > 255.0f)
        g = 255.0f;
    const uint32_t v = uint32_t(g);
    return 0xFF000000u | v << 16 | v << 8 | v;
}

void QoRndrDynamicLightPass(int32_t view) {
    const int32_t quality = g_pcSettings.dynamicLightQuality;
    // Both early returns come before the phase is pushed, so push and pop stay paired.
    if (quality >= 2)
        return;
    if (view < 0 || view >= kQoEngineViews)
        return;
    if (QoRenderThreadSelf.set && plat::os::currentThreadId() != QoRenderThreadSelf.threadId)
        QO_DEBUG_MSG("QoRndrDynamicLightPass: called outside the render thread");
    QoDynLightState& s = QoDynLight;
    DynLightCompositePair();
    QoPushRenderPhase(kDynLightMarker);
    QoD3DSetRenderState(gfx::rs::kFogEnable, 0);

    const bool fsaa = g_pcSettings.FSAA != 0;
    const float scale = s.lightScale;
    // Taken before targetState is overwritten below: the read-back, the restore and the choice of
    // source all depend on the state at entry.
    const int32_t previous = s.targetState;
    const QoViewLightList* list = static_cast<const QoViewLightList*>(QoEngineViews[view].lights);
    int32_t count = list ? list->count : 0;
    if (count < 0)
        count = 0;
    if (count > kQoViewLightItems)
        count = kQoViewLightItems;
    // With quality 1 but no lights there is nothing to accumulate, so the pass falls to the plain
    // scaling route.
    const bool accumulate = quality == 1 && count > 0;

    if (accumulate) {
        if (fsaa) {
            // The scene is copied out before the back buffer is cleared for the lights; the
            // composite later reads this copy.
            QoRndrReadbackTexture(s.resolvedScene, 0);
            QoRndrSetBackBufferTargets();
            s.targetState = kDynLightStateBackBuffer;
        } else if (previous == kDynLightStateBackBuffer) {
            // Without FSAA the lights go to whichever target does not hold the scene, so the clear
            // below cannot wipe it.
            QoRndrSetSceneTargets(1, 0);
            s.targetState = kDynLightStateScene;
        } else {
            QoRndrSetBackBufferTargets();
            s.targetState = kDynLightStateBackBuffer;
        }
        QoRndrApplyViewport();
        QoRndrClear(kDynLightClearLight, QoDynLightClearColour(scale), 1.0f, nullptr, 0);
    } else {
        QoRndrClear(kQoClearStencil, 0, 1.0f, nullptr, 0);
    }

    QoD3DSetRenderState(gfx::rs::kColourWriteEnable, kDynLightMaskRgb);
    // Runs on both routes; without accumulation the items are drawn straight into the current
    // targets.
    for (int32_t i = 0; i < count; ++i)
        QoLightItemDraw(list->items[i], i);
    QoD3DSetRenderState(gfx::rs::kColourWriteEnable, kDynLightMaskAll);

    if (accumulate) {
        DynLightStageResets();
        // Must mirror the switch above: lights drawn into the scene targets are captured from
        // there, in the other cases they are read from the back buffer.
        if (!fsaa && previous == kDynLightStateBackBuffer)
            QoCaptureRenderTarget(nullptr, s.lightBuffer);
        else
            QoRndrReadbackTexture(s.lightBuffer, 0);
        if (QoLightBufferBlurOn)
            QoPostBlur(s.lightBuffer, 0, s.lightBuffer, 0, kDynLightBlurKind, 1, 0, 1, 1.0f,
                       nullptr);
        DynLightStageResets();
        DynLightRestoreTargets(previous);

        // Null means the scene is in the back buffer and not available as a texture, so it has to
        // be multiplied by blending instead.
        const QoTexture* source = fsaa ? s.resolvedScene
                                  : previous == kDynLightStateBackBuffer
                                      ? nullptr
                                      : QoDeviceRecord.sceneTargets[0];
        const QoShaderPair* pair = nullptr;
        if (source) {
            QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 0);
            pair = DynLightCompositePair();
            if (pair) {
                DynLightBind(pair);
                DynLightStage(source, 0);
                DynLightStage(s.lightBuffer, 1);
            }
        } else {
            DynLightMultiplyBlend();
            pair = DynLightModulatePair();
            if (pair) {
                DynLightBind(pair);
                DynLightStage(s.lightBuffer, 0);
            }
        }
        if (pair)
            DynLightDrawQuad();
    } else if (std::fabs(scale - 1.0f) >= 0.001f) {
        // Reached when the scale is at least 0.001 away from 1.0: 0.9995 is skipped, 0.9 is
        // applied.
        DynLightStageResets();
        QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullNone);
        QoD3DSetRenderState(gfx::rs::kSeparateAlphaBlendEnable, 0);
        DynLightMultiplyBlend();
        if (const QoShaderPair* pair = DynLightScalePair()) {
            DynLightBind(pair);
            // Halved because the blend doubles: scale 1.5 is passed as 0.75, and twice 0.75 times
            // the scene is 1.5 times the scene.
            const float half = scale * 0.5f;
            const float constant[4] = {half, half, half, 1.0f};
            QoD3DSetPixelShaderConstantF(0, constant, 1);
            DynLightDrawQuad();
        }
    }

    QoD3DSetRenderState(gfx::rs::kColourWriteEnable, kDynLightMaskAll);
    QoPopRenderPhase();
}

void QoDynLightResetForTests() {
    QoDynLight = QoDynLightState{nullptr, nullptr, nullptr, 0, 1.0f, nullptr, nullptr};
}
