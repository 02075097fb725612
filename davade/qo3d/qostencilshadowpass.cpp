/*
 * Darkens the parts of a view that lie in stencil shadow, and uploads skinning matrices for draws.
 * The shadow pass builds the view's volumes, copies their vertices to the device buffer, counts
 * volume faces in the stencil buffer by two draws with opposite culling, then blends a dark quad
 * over the pixels whose count is not zero. The vertex and cap counts are shared globals, so the
 * pass empties them before and after its work. It is meant for the render thread, which is checked
 * but not enforced.
 */
#include "davade/qo3d/qostencilshadowpass.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qorenderthread.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qoshadowextrude.h"
#include "davade/qo3d/qostencilcaster.h"
#include "davade/qo3d/qostencilshadowinit.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qomath/qomtx.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "platform/gfx/device.h"
#include "platform/os.h"

#include <cstring>

constinit QoShadowCap QoShadowCapFans[kQoShadowCapFanMax] = {};
constinit int32_t QoShadowCapFanCount = 0;
// Running total of the vertices beyond the buffer's capacity; it grows from pass to pass until the
// test reset.
constinit int32_t QoShadowVerticesDropped = 0;

namespace {

namespace gfx = plat::gfx;

constexpr int32_t kStencilPassVertexRegisters = 256;
constexpr int32_t kStencilPassConstBlurParams = 139;      // SEMANTIC_BLUR_PARAMS
constexpr int32_t kStencilPassConstPrevSkinOffset = 142;  // SEMANTIC_PREVSKINMATRIXOFFSET
constexpr uint32_t kStencilPassBit7 = 0x80;
constexpr uint32_t kStencilPassCountMask = 0x7F;
// Black at alpha 0.4: the blend in the pass keeps 0.6 of the picture, so a channel of 200 becomes
// 120.
constexpr float kStencilPassDarkening[4] = {0.0f, 0.0f, 0.0f, 0.4f};

// The shadow programs are not generated shader objects: binding one leaves
// the shader manager without a current object, and the replay without a
// current material.
void StencilPassBind(const QoStencilShadowProgram& program) {
    QoD3DSetVertexShader(program.vertex);
    QoD3DSetPixelShader(program.pixel);
    if (QoShaderManagerPC* m = QoShaderMgr) {
        m->current = nullptr;
        m->currentIndex = -1;
    }
}

void StencilPassForgetMaterial() { QoRndrDrawState.material = nullptr; }

void StencilPassEmptyVolumes() {
    QoShadowVolumeVertexCount = 0;
    QoShadowCapFanCount = 0;
}

}  // namespace

void QoRndrCheckRenderThread(const char* pass) {
    const QoRenderThreadIdentity& self = QoRenderThreadSelf;
    // Only reports: the caller goes on either way, and while no identity is set nothing is
    // checked.
    if (self.set && self.threadId != plat::os::currentThreadId())
        QO_DEBUG_MSG("%s: called off the render thread", pass);
}

int32_t QoStencilShadowPass(const QoView* view) {
    QoRndrCheckRenderThread("QoStencilShadowPass");
    const PCSettings& s = g_pcSettings;
    if (!view || !s.ShadowsEnabled || s.shadowMethod != 1)
        return 0;
    const ptrdiff_t index = view - QoViews;
    // The index comes from the view's address, so the pointer must point into QoViews. A view
    // without casters leaves here, before any device state is changed.
    if (index < 0 || index >= kQoViews || QoStencilCastersDrawing()->viewCounts[index] == 0)
        return 0;

    // Fog goes to the device itself: the pass must not trust the cache here.
    if (gfx::Device* device = QoDeviceRecord.device)
        device->setRenderState(gfx::rs::kFogEnable, 0);
    StencilPassEmptyVolumes();
    QoShadowVolumesBuild(int32_t(index));

    int32_t count = QoShadowVolumeVertexCount;
    if (count < 0)
        count = 0;
    // The excess is added to the total, and only what fits is copied and drawn.
    if (count > kQoShadowVolumeVertices) {
        QoShadowVerticesDropped += count - kQoShadowVolumeVertices;
        count = kQoShadowVolumeVertices;
    }
    int32_t caps = QoShadowCapFanCount;
    caps = caps < 0 ? 0 : caps > kQoShadowCapFanMax ? kQoShadowCapFanMax : caps;
    if (QoShadowVolumeBuffer.device && count > 0) {
        void* data = nullptr;
        if (plat::succeeded(QoShadowVolumeBuffer.device->lock(0, 0, &data, gfx::kLockDiscard)) &&
            data) {
            // Twelve bytes are the three floats of one position. The discard lock gives up the old
            // contents, which is fine because every vertex to be drawn is written again.
            std::memcpy(data, QoShadowVolumeVerts, size_t(count) * 12);
            QoShadowVolumeBuffer.device->unlock();
        }
    }

    // Each caster's matrix was already given to the extruders, so the vertices go in as world
    // positions and the world matrix is the identity.
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    QoRndrSetViewProj(&identity, &view->cameraMtx);
    int32_t worldReg = QoRndrWorldRegister();
    // A negative register falls back to the shadow program's own c39.
    if (worldReg < 0)
        worldReg = int32_t(kQoStencilShadowWorldReg);
    QoD3DSetVertexShaderConstantF(uint32_t(worldReg), &identity.m[0][0], 4);
    StencilPassBind(QoStencilShadowVolumeProgram);
    StencilPassForgetMaterial();
    QoD3DSetPixelShaderConstantF(kQoStencilShadowColourReg, kStencilPassDarkening, 1);

    QoD3DSetRenderState(gfx::rs::kZWriteEnable, 0);
    QoD3DSetRenderState(gfx::rs::kZEnable, 1);
    QoD3DSetRenderState(gfx::rs::kZFunc, gfx::kCmpLessEqual);
    QoD3DSetRenderState(gfx::rs::kAlphaTestEnable, 0);
    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 0);
    // With colour and depth writes off, the volumes leave their marks only in the stencil buffer.
    QoD3DSetRenderState(gfx::rs::kColourWriteEnable, 0);

    QoD3DSetRenderState(gfx::rs::kStencilEnable, 1);
    QoD3DSetRenderState(gfx::rs::kTwoSidedStencilMode, 0);
    // Reference and mask are both bit 7, so not-equal passes where that bit is clear, and pixels
    // with it set are not counted. The write mask 0x7F keeps the counting from changing the bit
    // itself.
    QoD3DSetRenderState(gfx::rs::kStencilFunc, gfx::kCmpNotEqual);
    QoD3DSetRenderState(gfx::rs::kStencilPass, gfx::kStencilOpKeep);
    QoD3DSetRenderState(gfx::rs::kStencilFail, gfx::kStencilOpKeep);
    QoD3DSetRenderState(gfx::rs::kStencilZFail, gfx::kStencilOpKeep);
    QoD3DSetRenderState(gfx::rs::kStencilRef, kStencilPassBit7);
    QoD3DSetRenderState(gfx::rs::kStencilMask, kStencilPassBit7);
    QoD3DSetRenderState(gfx::rs::kStencilWriteMask, kStencilPassCountMask);

    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullCw);
    // Counting happens where a volume face fails the depth test, that is, behind the scene. One
    // winding adds 1 there and the other takes 1 off, so equal numbers of both cancel out and a
    // pixel inside a volume keeps a remainder.
    QoD3DSetRenderState(gfx::rs::kStencilZFail, gfx::kStencilOpIncrSat);
    QoShadowVolumeDraw(count, QoShadowCapFans, caps);
    // The subtracting draw must come second: decrements stop at 0, so in the other order a pixel
    // with one face of each kind would end at 1 instead of 0 and be darkened.
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullCcw);
    QoD3DSetRenderState(gfx::rs::kStencilZFail, gfx::kStencilOpDecrSat);
    QoShadowVolumeDraw(count, QoShadowCapFans, caps);

    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 0);
    // Colour writes must be back on before the full-screen quad, or it would change nothing in the
    // picture.
    QoD3DSetRenderState(gfx::rs::kColourWriteEnable, 0xF);

    StencilPassBind(QoStencilShadowFullScreenProgram);
    QoD3DSetPixelShaderConstantF(kQoStencilShadowColourReg, kStencilPassDarkening, 1);
    QoD3DSetRenderState(gfx::rs::kZEnable, 0);
    QoD3DSetRenderState(gfx::rs::kZWriteEnable, 0);
    QoD3DSetRenderState(gfx::rs::kStencilEnable, 1);
    QoD3DSetRenderState(gfx::rs::kTwoSidedStencilMode, 0);
    // Reference 0 under mask 0x7F passes where the count is not zero, whatever bit 7 holds. All
    // three outcomes write zero to all eight bits, so the quad also clears the stencil behind it,
    // bit 7 included.
    QoD3DSetRenderState(gfx::rs::kStencilFunc, gfx::kCmpNotEqual);
    QoD3DSetRenderState(gfx::rs::kStencilPass, gfx::kStencilOpZero);
    QoD3DSetRenderState(gfx::rs::kStencilFail, gfx::kStencilOpZero);
    QoD3DSetRenderState(gfx::rs::kStencilZFail, gfx::kStencilOpZero);
    QoD3DSetRenderState(gfx::rs::kStencilRef, 0);
    QoD3DSetRenderState(gfx::rs::kStencilMask, kStencilPassCountMask);
    QoD3DSetRenderState(gfx::rs::kStencilWriteMask, 0xFF);
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullNone);
    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 1);
    QoD3DSetRenderState(gfx::rs::kAlphaTestEnable, 0);
    QoD3DSetRenderState(gfx::rs::kBlendOp, gfx::kBlendOpAdd);
    QoD3DSetRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
    QoD3DSetRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    QoRndrDrawFullScreen();
    StencilPassForgetMaterial();

    QoD3DSetRenderState(gfx::rs::kZEnable, 1);
    QoD3DSetRenderState(gfx::rs::kStencilEnable, 0);
    QoD3DSetRenderState(gfx::rs::kZWriteEnable, 1);
    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 0);
    // Only the result of this last call is returned; those of the earlier calls are not looked at.
    const plat::Result last = QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullCcw);
    StencilPassEmptyVolumes();
    return int32_t(last);
}

void QoSkinPaletteUpload(const QoSkinPaletteRecord* palette) {
    if (!palette)
        return;
    const int32_t c = palette->count;
    const int32_t f = palette->prevOffset;
    const bool velocity = QoRndrDrawMode == kQoPassVelocity;
    // The velocity pass sends all c matrices if they are within kQoSkinVelocityMax; otherwise the
    // first c - f go. With c = 60 and f = 30 that is 60 or 30.
    int32_t n = velocity && c <= kQoSkinVelocityMax ? c : c - f;
    if (c == 0)
        return;
    // An offset above the count would give a negative number; then no matrices are sent, though
    // the velocity constants still are.
    if (n < 0)
        n = 0;
    const float* m = palette->Matrices();
    QoShaderObjectPC* object = QoShaderMgr ? QoShaderMgr->CurrentShader() : nullptr;
    if (object) {
        if (velocity) {
            // Past the limit only the first c - f matrices are sent, so the offset goes to 0
            // instead of pointing beyond them, and the second blur factor goes to 0 with it.
            const bool wide = c > kQoSkinVelocityMax;
            const float blur[4] = {QoPostMotionBlurFactors[0],
                                   wide ? 0.0f : QoPostMotionBlurFactors[1], 0.0f, 0.0f};
            QoShaderSetConstant(kStencilPassConstBlurParams, blur);
            const float offset[4] = {wide ? 0.0f : float(f), 0.0f, 0.0f, 0.0f};
            QoShaderSetConstant(kStencilPassConstPrevSkinOffset, offset);
        }
        if (n > 0)
            QoShaderObjectSetConstant(object, kQoConstIdSkinMatrix, 0, n, m);
        return;
    }
    const int32_t reg = QoRndrSkinMatrixRegister();
    if (reg < 0 || reg >= kStencilPassVertexRegisters)
        return;
    // A matrix takes four registers: starting at register 100, (256 - 100) / 4 = 39 fit, and the
    // rest are left out.
    const int32_t most = (kStencilPassVertexRegisters - reg) / 4;
    if (n > most)
        n = most;
    if (n > 0)
        QoD3DSetVertexShaderConstantF(uint32_t(reg), m, uint32_t(4 * n));
}

void QoStencilShadowPassResetForTests() {
    QoShadowCapFanCount = 0;
    QoShadowVerticesDropped = 0;
}
