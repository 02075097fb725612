// Two passes of the filter chain on the render thread, under the device
// lock the frame replay holds: the deferred filter's light pass with the
// binding of a deferred light for a lit draw, and the speed-blur pass.
#include "davade/qo3d/qopostfilter.h"

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "platform/gfx/types.h"

constinit QoDeferredFilterGen* QoDeferredFilterCurrent = nullptr;

namespace {

namespace gfx = plat::gfx;

constexpr int32_t kPostPassesMarker = 7;
constexpr uint32_t kPostPassesShadowClear = 0xFFFFFFFFu;  // nothing in shadow
constexpr uint32_t kPostPassesSourceStage = 5;
// Sampler descriptor indices of QoTexSetAddressUV and QoTexSetFilters.
constexpr uint32_t kPostPassesClamp = 2;
constexpr uint32_t kPostPassesLinear = 2;

// The light slots of QoDeferredBindLight.
constexpr uint32_t kPostPassesLightStage[2] = {15, 14};
constexpr uint32_t kPostPassesShadowRegister[2] = {150, 197};
constexpr uint32_t kPostPassesLightRegister[2] = {180, 190};
constexpr int32_t kPostPassesShadowFloats = 12;      // 3 registers
constexpr int32_t kPostPassesLightFloats = 12;       // 3 registers
constexpr int32_t kPostPassesLightFloatsKind2 = 28;  // 7 registers
// No shadow: fully lit. No light: nothing added.
constexpr float kPostPassesDefaultShadow[kPostPassesShadowFloats] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kPostPassesDefaultLight[kPostPassesLightFloatsKind2] = {};

// The lighting state's four fog values, kept over the inner passes.
struct PostPassesFog {
    uint32_t colour;
    float start, end, density;
};

PostPassesFog PostPassesSaveFog() {
    const QoRndrFogState& f = QoRndrFog;
    return {f.colour, f.start, f.end, f.density};
}

// The fog values and the viewport as the pass found them.
void PostPassesRestore(const PostPassesFog& fog, const QoViewportFraction& viewport) {
    QoRndrFogState& f = QoRndrFog;
    f.colour = fog.colour;
    f.start = fog.start;
    f.end = fog.end;
    f.density = fog.density;
    QoRndrViewportFraction = viewport;
    QoRndrApplyViewport();
}

void PostPassesForgetDeclaration() { QoD3DStateCache.vertexDeclaration = kQoCacheNone; }

// The texture (or none) on the stage with its sampler descriptor.
void PostPassesBind(const QoTexture* texture, uint32_t stage) {
    if (texture) {
        const QoSamplerDesc desc{texture->samplerDesc[0], texture->samplerDesc[1]};
        QoRndrSetSamplerStates(stage, &desc);
    }
    QoRndrSetTexture(texture, stage);
}

// The texture's descriptor clamped and linearly filtered, then bound.
void PostPassesBindClamped(QoTexture* texture, uint32_t stage) {
    if (texture) {
        QoTexSetAddressUV(texture, kPostPassesClamp, kPostPassesClamp);
        QoTexSetFilters(texture, kPostPassesLinear, kPostPassesLinear, 0);
    }
    PostPassesBind(texture, stage);
}

// The pass-4 copy of a texture: the chain's copy shader drawn with it on
// stage 0 (skipped without the shader).
void PostPassesVelocityCopy(const QoTexture* texture) {
    const QoShaderPair* copy = QoFilterChain.passCopy;
    if (!copy)
        return;
    QoShaderPairBind(copy);
    QoRndrSetTexture(texture, 0);
    QoFilterDrawPass();
}

// A shadow rendered into the filter's shadow target, the target cleared
// before the first.
void PostPassesShadow(QoDeferredFilterGen* filter, const QoDeferredLight* light, bool& first,
                      const PostPassesFog& fog, const QoViewportFraction& viewport) {
    QoDeferredSetShadowTarget(filter);
    PostPassesRestore(fog, viewport);
    if (first)
        QoRndrClear(kQoClearColour, kPostPassesShadowClear, 1.0f, nullptr, 0);
    QoDeferredLightRenderShadow(light, first ? 1 : 0);
    first = false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Deferred lights

void QoDeferredFilterGen::Render() {
    if (frameLightCount <= 0)
        return;
    const int32_t count =
        frameLightCount < kQoDeferredFrameLights ? frameLightCount : kQoDeferredFrameLights;
    QoRndrMarkerPush(kPostPassesMarker);

    const QoD3DDeviceManager& d = QoDeviceRecord;
    working[0] = d.sceneTargets[0];
    working[1] = d.sceneTargets[1];
    working[2] = d.sceneTargets[2];
    working[3] = d.depthTexture ? d.depthTexture : d.sceneTargets[3];
    const PostPassesFog fog = PostPassesSaveFog();
    const QoViewportFraction viewport = QoRndrViewportFraction;
    const int32_t passKind = QoRndrPassKind;

    QoD3DSetTexture(14, nullptr);
    QoD3DSetTexture(15, nullptr);
    QoRndrClear(kQoClearStencil, 0, 1.0f, nullptr, 0);

    litOnlyCount = shadowedOnlyCount = bothCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const QoDeferredLight* l = frameLights[i];
        if (!l)
            continue;
        if (l->lit && l->shadowed)
            ++bothCount;
        else if (l->lit)
            ++litOnlyCount;
        else if (l->shadowed)
            ++shadowedOnlyCount;
    }

    // The lights that only cast a shadow, into the shadow target.
    bool first = true;
    for (int32_t i = 0; i < count; ++i) {
        const QoDeferredLight* l = frameLights[i];
        if (!l || l->lit || !l->shadowed)
            continue;
        QoDeferredLightPrepare(this, l);
        PostPassesForgetDeclaration();
        PostPassesShadow(this, l, first, fog, viewport);
    }

    QoFilterSetPass(passKind);
    if (passKind == kQoTargetBackBuffer)
        PostPassesVelocityCopy(working[0]);

    // Their shadows darken the scene.
    if (shadowedOnlyCount > 0) {
        QoRndrSetBlendMode(1, 0);
        if (shadowComposite)
            QoShaderPairBind(shadowComposite);
        PostPassesBindClamped(shadowTarget, kPostPassesSourceStage);
        QoFilterDrawPass();
        QoD3DSetTexture(kPostPassesSourceStage, nullptr);
    }

    // The lights that are both, each with its sub-lights' shadows.
    for (int32_t i = 0; i < count; ++i) {
        const QoDeferredLight* l = frameLights[i];
        if (!l || !l->lit || !l->shadowed)
            continue;
        bool subFirst = true;
        const int32_t subs = l->subLightCount < 0                      ? 0
                             : l->subLightCount > kQoDeferredSubLights ? kQoDeferredSubLights
                                                                       : l->subLightCount;
        if (subs == 0)
            QoDeferredLightPrepare(this, l);
        for (int32_t s = 0; s < subs; ++s) {
            const QoDeferredLight* sub = l->subLights[s];
            if (!sub)
                continue;
            QoDeferredLightPrepare(this, sub);
            PostPassesShadow(this, sub, subFirst, fog, viewport);
        }
        QoFilterSetPass(passKind);
        QoRndrViewportFraction = viewport;
        QoRndrApplyViewport();
        QoDeferredLightApply(l, 1, subFirst ? 0 : 1);
    }

    for (int32_t i = 0; i < count; ++i) {
        const QoDeferredLight* l = frameLights[i];
        if (l && l->lit && !l->shadowed)
            QoDeferredLightApply(l, 0, 0);
    }

    PostPassesForgetDeclaration();
    QoFilterResetDrawState();
    QoRndrMarkerPop();
}

void QoDeferredBindLight(const QoDeferredLight* light, int32_t index) {
    if (index != 0 && index != 1)
        return;
    const uint32_t stage = kPostPassesLightStage[index];
    const uint32_t shadowRegister = kPostPassesShadowRegister[index];
    if (light && light->shadowed) {
        for (QoSamplerDesc& desc : QoRndrSamplerDescs)
            desc = QoSamplerDesc{0xFFFFFFFFu, 0xFFFFFFFFu};
        QoD3DSetTexture(stage, nullptr);
        const int32_t passKind = QoRndrPassKind;
        QoDeferredLightPrepare(QoDeferredFilterCurrent, light);
        QoFilterResetDrawState();
        if (passKind != 0 && passKind != 5)
            QoFilterSetPass(passKind);
        QoFilterRefreshConstants();
        QoRndrSetPSConstants(shadowRegister, light->shadowConstants, kPostPassesShadowFloats);
    } else {
        QoRndrSetPSConstants(shadowRegister, kPostPassesDefaultShadow, kPostPassesShadowFloats);
        const QoDeferredFilterGen* filter = QoDeferredFilterCurrent;
        PostPassesBind(filter ? filter->defaultShadows[index] : nullptr, stage);
    }
    const uint32_t lightRegister = kPostPassesLightRegister[index];
    if (light)
        QoRndrSetPSConstants(
            lightRegister, light->lightConstants,
            light->kind == 2 ? kPostPassesLightFloatsKind2 : kPostPassesLightFloats);
    else
        QoRndrSetPSConstants(lightRegister, kPostPassesDefaultLight, kPostPassesLightFloatsKind2);
}

// ---------------------------------------------------------------------------
// Speed blur

void QoSpeedBlurFilter::Render() {
    strength = speedAmount * 40000.0f;
    const QoVec4 blur = QoSpeedBlurCameraVector(this);
    const int32_t passKind = QoRndrPassKind;
    QoTexture* colour = QoFilterChain.sceneColour;

    QoRndrUnbindSceneSource(colour, 0);
    QoFilterResetDrawState();
    if (passKind == kQoTargetBackBuffer && QoFilterChain.velocity)
        PostPassesVelocityCopy(QoFilterChain.velocity);

    if (shader)
        QoShaderPairBind(shader);
    const float constants[8] = {blur.x, blur.y, blur.z, blur.w, strength, 0.0f, 0.0f, 0.0f};
    QoD3DSetVertexShaderConstantF(constantRegister, constants, 2);

    PostPassesBindClamped(colour, 0);
    if (QoShaderLevel < 3)
        for (uint32_t stage = 1; stage <= 3; ++stage)
            PostPassesBind(colour, stage);

    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 1);
    QoD3DSetRenderState(gfx::rs::kAlphaTestEnable, 0);
    QoD3DSetRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
    QoD3DSetRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    QoD3DSetRenderState(gfx::rs::kBlendOp, gfx::kBlendOpAdd);

    QoFilterSetPass(passKind);
    QoFilterDrawPass();
    QoFilterResetDrawState();
}
