// The speed-blur pass of the filter chain on the render thread, under the
// device lock the frame replay holds.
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

namespace {

namespace gfx = plat::gfx;

// Sampler descriptor indices of QoTexSetAddressUV and QoTexSetFilters.
constexpr uint32_t kPostPassesClamp = 2;
constexpr uint32_t kPostPassesLinear = 2;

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

}  // namespace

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
