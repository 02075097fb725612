/*
 * Turns a material and the current draw's records into render states, sampler states and shader
 * constants. Blend, depth and alpha test depend on each other: QoMtlApplyState sets them from the
 * material, and QoMtlApplyFade then overrides parts of them for a translucent draw. Fade,
 * mirroring, environment rotation and lightmaps take the material from QoRndrDrawState, so it has
 * to be current before they run. Several constants are remembered after upload and sent again only
 * when their bytes change, so code that overwrites those registers must also invalidate the
 * remembered value. Fog keeps its own record, from which the colour can be restored after a black
 * phase.
 */
#include "davade/qo3d/qomtlstate.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qomath/qomtx.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/gfx/types.h"

#include <cmath>
#include <cstring>

namespace gfx = plat::gfx;

// Last mode accepted by QoRndrSetDepthMode, or -1 before the first one. QoMtlApplyFade also writes
// it, because it sets the states of mode 1 directly.
constinit int32_t QoRndrDepthModeInForce = -1;
// Value 5 is the one tested here: with colour writes off it can keep target 0 writable, it leaves
// the alpha reference unscaled and it skips the fade.
constinit int32_t QoRndrPassState = 0;
constinit uint8_t QoRndrPassStateColourTarget = 0;
// Multiplies the alpha reference of test mode 5 while colour writes are off, outside pass state 5.
constinit float QoRndrAlphaScale = 1.0f;
constinit uint8_t QoRndrLightmapsOff = 0;
constinit QoRndrFogState QoRndrFog = {0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 1.0f};
// Entry 0 serves a negative bias or a texture kind above 1, entry 1 the rest.
constinit int32_t QoRndrAnisotropy[2] = {1, 1};

namespace {

// "vs_lightingAdjust" for normal and mirrored drawing.
constexpr float kMtlStateLightingAdjust[2][4] = {{1.0f, 1.0f, 1.0f, 0.0f},
                                                 {-1.0f, 1.0f, 1.0f, 0.0f}};

// What was last sent to three shader constants. The known flags are needed because zeros are valid
// values: without them a first upload of all zeros would look like a repeat and be skipped.
struct MtlStateRecord {
    int32_t mirroredKnown;  // -1 before the first QoMtlSetMirrored
    float envAngles[3];
    uint8_t envKnown;
    float lightmapOffset[4];
    uint8_t lightmapOffsetKnown;
};
constinit MtlStateRecord g_mtlState = {-1, {}, 0, {}, 0};

void MtlStateRs(uint32_t state, uint32_t value) { QoD3DSetRenderState(state, value); }

// Render and sampler states take 32-bit words, so a float travels as its bit pattern: 1.0f goes
// out as 0x3F800000, not as 1.
uint32_t MtlStateFloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

bool MtlStateDeferred() { return g_pcSettings.UseHires != 0; }

// Mirroring reverses the winding of triangles, so modes 0 and 1 swap their values when mirrored.
// Mode 2 culls nothing either way. Other modes give -1, which no caller may pass to the device.
int32_t MtlStateCullValue(int32_t cull, bool mirrored) {
    if (cull == 0)
        return int32_t(mirrored ? gfx::kCullCw : gfx::kCullCcw);
    if (cull == 1)
        return int32_t(mirrored ? gfx::kCullCcw : gfx::kCullCw);
    if (cull == 2)
        return int32_t(gfx::kCullNone);
    return -1;
}

void MtlStateUploadTint(const float tint[4]) {
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    // The size comes from the record's array, since `tint` is a pointer here and its own sizeof
    // would not cover four floats. The comparison is bytewise, so 0.0 and -0.0 count as different
    // and merely cost an upload.
    if (std::memcmp(s.tintUploaded, tint, sizeof s.tintUploaded) == 0)
        return;
    std::memcpy(s.tintUploaded, tint, sizeof s.tintUploaded);
    QoShaderSetConstant(QoRndrConstantId("kTint"), tint);
}

// Null both for a handle without a table entry and for an entry that holds no texture.
const QoTexture* MtlStateTexture(int32_t handle) {
    const QoTexTableEntry* e = QoTexTableEntryOf(handle);
    return e ? e->texture : nullptr;
}

// A null texture is still passed on to the stage, but the stage's sampler states then stay as they
// were.
void MtlStateBindLightmapTexture(const QoTexture* t, uint32_t stage) {
    QoRndrSetTexture(t, stage);
    if (t) {
        const QoSamplerDesc desc{t->samplerDesc[0], t->samplerDesc[1]};
        QoRndrSetSamplerStates(stage, &desc);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Blend and depth

void QoRndrSetBlendMode(int32_t mode, int32_t reference) {
    const bool backBuffer = QoRndrPassKind == kQoTargetBackBuffer;
    // Mode 10 is never skipped: it also owns the alpha-test states, which other steps overwrite,
    // and its reference may change while the mode stays the same.
    if (QoRndrStateCachingOn && mode == QoD3DStateCache.blendMode && mode != 10)
        return;
    switch (mode) {
        case 0:
        case 15:
            MtlStateRs(gfx::rs::kSeparateAlphaBlendEnable, 0);
            MtlStateRs(gfx::rs::kAlphaBlendEnable, 0);
            break;
        case 1:
        case 10:
            MtlStateRs(gfx::rs::kSeparateAlphaBlendEnable, 0);
            MtlStateRs(gfx::rs::kAlphaBlendEnable, 1);
            MtlStateRs(gfx::rs::kBlendOp, gfx::kBlendOpAdd);
            MtlStateRs(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
            MtlStateRs(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
            if (mode == 10) {
                MtlStateRs(gfx::rs::kAlphaTestEnable, 1);
                // References are stored at half scale: 64 becomes 128, 127 becomes 254, anything
                // above that 255, and negatives 0.
                MtlStateRs(gfx::rs::kAlphaRef, uint32_t(reference > 127 ? 255
                                                        : reference < 0 ? 0
                                                                        : reference * 2));
                MtlStateRs(gfx::rs::kAlphaFunc, gfx::kCmpGreaterEqual);
            }
            break;
        case 2:
            MtlStateRs(gfx::rs::kSeparateAlphaBlendEnable, 0);
            MtlStateRs(gfx::rs::kAlphaBlendEnable, 1);
            MtlStateRs(gfx::rs::kBlendOp, gfx::kBlendOpAdd);
            // Additive blending. On the back buffer the source factor is zero and the destination
            // factor one, so the draw leaves the colours there unchanged.
            MtlStateRs(gfx::rs::kSrcBlend, backBuffer ? gfx::kBlendZero : gfx::kBlendSrcAlpha);
            MtlStateRs(gfx::rs::kDestBlend, gfx::kBlendOne);
            break;
        case 3:
            MtlStateRs(gfx::rs::kSeparateAlphaBlendEnable, 0);
            MtlStateRs(gfx::rs::kAlphaBlendEnable, 1);
            // Reverse subtract gives destination minus source times alpha. On the back buffer the
            // operation turns into adding zero, which again changes nothing.
            MtlStateRs(gfx::rs::kBlendOp, backBuffer ? gfx::kBlendOpAdd : gfx::kBlendOpRevSubtract);
            MtlStateRs(gfx::rs::kSrcBlend, backBuffer ? gfx::kBlendZero : gfx::kBlendSrcAlpha);
            MtlStateRs(gfx::rs::kDestBlend, gfx::kBlendOne);
            break;
        case 17:
            MtlStateRs(gfx::rs::kSeparateAlphaBlendEnable, 0);
            MtlStateRs(gfx::rs::kAlphaBlendEnable, 1);
            MtlStateRs(gfx::rs::kBlendOp, gfx::kBlendOpMax);
            MtlStateRs(gfx::rs::kSrcBlend, gfx::kBlendOne);
            MtlStateRs(gfx::rs::kDestBlend, gfx::kBlendOne);
            break;
        // An unknown mode touches neither the device nor the cache, so the previous blend stays in
        // force.
        default:
            return;
    }
    QoD3DStateCache.blendMode = mode;
}

void QoRndrSetDepthMode(int32_t mode) {
    switch (mode) {
        case 0:
        case 1:
        case 2:
            MtlStateRs(gfx::rs::kZEnable, 1);
            // Mode 0 tests and writes, mode 1 tests without writing, mode 2 writes without a
            // comparison.
            MtlStateRs(gfx::rs::kZWriteEnable, mode == 1 ? 0 : 1);
            MtlStateRs(gfx::rs::kZFunc, mode == 2 ? gfx::kCmpAlways : gfx::kCmpLessEqual);
            break;
        case 3:
            // With the depth test off, the write and compare states have no effect, so they are
            // left alone; modes 0 to 2 set all three again.
            MtlStateRs(gfx::rs::kZEnable, 0);
            break;
        default:
            return;
    }
    QoRndrDepthModeInForce = mode;
}

// ---------------------------------------------------------------------------
// A material's states

void QoMtlApplyState(const QoMaterial* m) {
    if (!m)
        return;
    QoRndrSetDepthMode(QoMtlDepthMode(m));
    int32_t blend = QoMtlBlendMode(m);
    int32_t reference = m->alphaRef;
    const int32_t test = QoMtlAlphaTestMode(m);
    // The alpha test is chosen by priority: this attribute bit first, then the cut-out flag, then
    // the material's own test mode. Here alpha values of 3 and above pass.
    if (m->inputs.attrB & 0x10) {
        MtlStateRs(gfx::rs::kAlphaTestEnable, 1);
        MtlStateRs(gfx::rs::kAlphaRef, 2);
        MtlStateRs(gfx::rs::kAlphaFunc, gfx::kCmpGreater);
    } else if (m->flagsByte & 0x08) {
        MtlStateRs(gfx::rs::kAlphaTestEnable, 1);
        MtlStateRs(gfx::rs::kAlphaFunc, gfx::kCmpGreaterEqual);
        MtlStateRs(gfx::rs::kAlphaRef, 128);
        // A cut-out is drawn without blending whatever the material's blend mode says; alpha below
        // 128 is rejected by the test.
        blend = 0;
        reference = 128;
    } else if (test == 0 || test == 1) {
        // Not final for blend mode 10, which turns the test on again below.
        MtlStateRs(gfx::rs::kAlphaTestEnable, 0);
    } else if (test == 5) {
        uint32_t ref = m->alphaRef >= 128 ? 255u : uint32_t(m->alphaRef) * 2u;
        // While only depth matters the reference follows the alpha scale: a stored 60 gives 120
        // normally, and 60 at scale 0.5. The clamp comes before the cast, because converting an
        // out-of-range float to an unsigned integer is undefined.
        if (QoRndrColourWriteOff && QoRndrPassState != 5) {
            const float scaled = float(m->alphaRef) * 2.0f * QoRndrAlphaScale;
            ref = scaled >= 255.0f ? 255u : scaled <= 0.0f ? 0u : uint32_t(scaled);
        }
        MtlStateRs(gfx::rs::kAlphaTestEnable, 1);
        MtlStateRs(gfx::rs::kAlphaRef, ref);
        MtlStateRs(gfx::rs::kAlphaFunc, gfx::kCmpGreaterEqual);
    } else {
        // The remaining test modes reject only pixels whose alpha is zero.
        MtlStateRs(gfx::rs::kAlphaTestEnable, 1);
        MtlStateRs(gfx::rs::kAlphaRef, 0);
        MtlStateRs(gfx::rs::kAlphaFunc, gfx::kCmpGreater);
    }
    // Has to follow the alpha-test block: mode 10 sets its own enable, reference and function,
    // which that block would otherwise overwrite.
    QoRndrSetBlendMode(blend, reference);
    const int32_t cull = MtlStateCullValue(QoMtlCullMode(m), QoRndrDrawState.mirrored != 0);
    if (cull >= 0)
        MtlStateRs(gfx::rs::kCullMode, uint32_t(cull));
}

void QoMtlApplyTargetMasks(const QoMaterial* m) {
    if (!m)
        return;
    const uint8_t* o = m->inputs.options;
    const int32_t blend = QoMtlBlendMode(m);
    const int32_t depth = QoMtlDepthMode(m);
    if (!MtlStateDeferred()) {
        // Mask bits 1, 2 and 4 are red, green and blue, and 8 is alpha. The options are exclusive
        // by order: no writes wins over alpha only, which wins over all channels.
        uint32_t mask = 7;
        if (o[4] & 0x20)
            mask = 0;
        else if (o[5] & 0x20)
            mask = 8;
        else if (o[4] & 0x01)
            mask = 15;
        MtlStateRs(gfx::rs::kColourWriteEnable, mask);
        // Unmarked materials write 0 rather than leaving the stencil alone, so a surface drawn
        // over a marked one removes the mark at its pixels.
        const bool mark = (m->alphaByte & 0x08) || (o[5] & 0x20);
        MtlStateRs(gfx::rs::kStencilEnable, 1);
        MtlStateRs(gfx::rs::kStencilFunc, gfx::kCmpAlways);
        MtlStateRs(gfx::rs::kStencilPass, gfx::kStencilOpReplace);
        MtlStateRs(gfx::rs::kStencilRef, mark ? 128 : 0);
        return;
    }
    const bool extra = QoDeviceRecord.targetCount > 1;
    // masks[1] and masks[3] trade targets: with a depth texture they go to targets 1 and 3,
    // without one to targets 3 and 1.
    const uint32_t slot1 =
        QoDeviceRecord.depthTexture ? gfx::rs::kColourWriteEnable1 : gfx::rs::kColourWriteEnable3;
    const uint32_t slot3 = slot1 == gfx::rs::kColourWriteEnable1 ? gfx::rs::kColourWriteEnable3
                                                                 : gfx::rs::kColourWriteEnable1;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (QoRndrColourWriteOff) {
        masks[0] = QoRndrPassState == 5 && !QoRndrPassStateColourTarget ? 15 : 0;
    } else if ((o[4] & 0x20) || (o[5] & 0x20)) {
        masks[0] = 0;
    } else {
        // The low 24 bits of `colourWrite` work as an off switch: any bit set there removes red,
        // green and blue together. With none set, an unblended material gets 15 and a blended one
        // 7.
        uint32_t t0 = (m->colourWrite & 0xFFFFFF) == 0 ? 7 : 0;
        if (blend == 0)
            t0 |= 8;
        masks[0] = t0;
        // Shader flags count only when `m` is the material being drawn, as the current shader says
        // nothing about another one. Bind the shader first, or masks 1 to 3 fall back to those for
        // flags of 0.
        const uint32_t flags = QoRndrDrawState.material == m && QoShaderMgr && QoShaderMgr->current
                                   ? QoShaderMgr->current->flags
                                   : 0;
        masks[1] = (flags & 0x2) ? 15 : 8;
        masks[2] = !(flags & 0x8) ? 0 : blend == 0 ? 15 : 7;
        masks[3] = (flags & 0x20) ? 0 : blend == 0 ? 15 : 7;
    }
    // Depth modes 1 and 3 write no depth, so this target is closed for them too.
    if (depth == 1 || depth == 3)
        masks[3] = 0;
    MtlStateRs(gfx::rs::kColourWriteEnable, masks[0]);
    if (extra) {
        MtlStateRs(slot1, masks[1]);
        MtlStateRs(gfx::rs::kColourWriteEnable2, masks[2]);
        MtlStateRs(slot3, masks[3]);
    }
    if ((o[5] & 0x10) || QoRndrColourWriteOff) {
        MtlStateRs(gfx::rs::kStencilEnable, 0);
        return;
    }
    // Maps a percentage onto the low six bits: 50 gives 31.5, which rounds to 32.
    float value = m->inputs.stencilValue / 100.0f * 63.0f;
    int32_t v = int32_t(std::lround(value));
    if (v > 63)
        v = 63;
    if (v < 0)
        v = 0;
    // A small positive value must not round down to none: 0.5 gives 0.315, rounds to 0 and is
    // raised to 1.
    if (m->inputs.stencilValue > 0.0f && v < 1)
        v = 1;
    // Since the value is at most 63, adding 0x40 and 0x80 sets bits 6 and 7 without a carry: 32
    // with both becomes 224.
    if ((o[2] & 0x04) || (o[5] & 0x01) || (o[3] & 0x04) || (o[0] & 0x10))
        v += 0x40;
    if (o[4] & 0x01)
        v += 0x80;
    MtlStateRs(gfx::rs::kStencilEnable, 1);
    MtlStateRs(gfx::rs::kTwoSidedStencilMode, 0);
    MtlStateRs(gfx::rs::kStencilFunc, gfx::kCmpAlways);
    MtlStateRs(gfx::rs::kStencilPass, gfx::kStencilOpReplace);
    MtlStateRs(gfx::rs::kStencilFail, gfx::kStencilOpKeep);
    MtlStateRs(gfx::rs::kStencilZFail, gfx::kStencilOpKeep);
    // A marking material writes bit 7 alone; the write mask keeps the lower seven bits that
    // earlier draws left.
    const bool mark = (o[5] & 0x20) != 0;
    MtlStateRs(gfx::rs::kStencilRef, mark ? 128u : uint32_t(v));
    MtlStateRs(gfx::rs::kStencilMask, 0xFFFFFFFFu);
    MtlStateRs(gfx::rs::kStencilWriteMask, mark ? 128u : 0xFFFFFFFFu);
}

// Works on the tint inside the record: with a fade below 1 each call multiplies its alpha again,
// so the caller must supply a fresh tint for each draw.
void QoMtlApplyFade(QoMtlFadeRecord* record) {
    const QoMaterial* m = QoRndrDrawState.material;
    if (!record || !m || (QoRndrColourWriteOff && QoRndrPassState == 5))
        return;
    float* tint = record->tint;
    const float fade = record->fade;
    const int32_t blend = QoMtlBlendMode(m);
    // Mode 15 fades through the alpha test instead of blending. The tint alpha runs from 0.5 to 1,
    // for example 0.75 at a fade of 0.5, against a fixed reference of 128.
    if (blend == 15) {
        tint[3] = fade * 0.5f + 0.5f;
        MtlStateUploadTint(tint);
        if (QoD3DStateCache.blendMode != 0) {
            MtlStateRs(gfx::rs::kSeparateAlphaBlendEnable, 0);
            MtlStateRs(gfx::rs::kAlphaBlendEnable, 0);
        }
        MtlStateRs(gfx::rs::kAlphaTestEnable, 1);
        MtlStateRs(gfx::rs::kAlphaRef, 128);
        MtlStateRs(gfx::rs::kAlphaFunc, gfx::kCmpGreater);
        return;
    }
    auto faded = [&](float alpha, bool forceDepth) {
        // Translucent draws keep testing depth but stop writing it, so they do not hide what is
        // drawn behind them later. A depth byte of 192 or more opts out.
        if (forceDepth && m->depthByte < 192) {
            MtlStateRs(gfx::rs::kZEnable, 1);
            MtlStateRs(gfx::rs::kZWriteEnable, 0);
            MtlStateRs(gfx::rs::kZFunc, gfx::kCmpLessEqual);
            QoRndrDepthModeInForce = 1;
        }
        // Modes 0 and 10 would not show the tint alpha as plain translucency, so they become mode
        // 1; the others keep their own formula.
        const int32_t b = blend == 0 || blend == 10 ? 1 : blend;
        QoRndrSetBlendMode(b, m->alphaRef);
        // Comes after the blend call and scales the reference with the tint: a stored 64 at alpha
        // 0.5 gives 64 instead of 128, so the threshold falls along with the fade.
        MtlStateRs(gfx::rs::kAlphaRef, uint32_t(float(m->alphaRef) * 2.0f * alpha) & 0xFF);
    };
    if (fade < 1.0f) {
        tint[3] *= fade;
        // Fully opaque again: the material's own depth and blend modes are put back, which undoes
        // what a faded draw before this one left.
        faded(tint[3], true);
    } else if (tint[3] >= 1.0f) {
        QoRndrSetDepthMode(QoMtlDepthMode(m));
        QoRndrSetBlendMode(blend, m->alphaRef);
    } else {
        // No fade, but a translucent tint: depth writes are turned off only in fade mode 1.
        faded(tint[3], QoRndrDrawState.fadeMode == 1);
    }
    MtlStateUploadTint(tint);
}

void QoMtlSetMirrored(bool mirrored) {
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    s.mirrored = mirrored ? 1 : 0;
    if (const QoMaterial* m = s.material) {
        const int32_t cull = QoMtlCullMode(m);
        // Only modes 0 and 1 depend on winding. The state is sent on every call, while the
        // constant below goes out only when the side changes.
        if (cull == 0 || cull == 1)
            MtlStateRs(gfx::rs::kCullMode, uint32_t(MtlStateCullValue(cull, mirrored)));
    }
    if (g_mtlState.mirroredKnown != int32_t(s.mirrored)) {
        g_mtlState.mirroredKnown = s.mirrored;
        QoShaderSetConstant(QoRndrConstantId("vs_lightingAdjust"),
                            kMtlStateLightingAdjust[s.mirrored]);
    }
}

void QoMtlApplyEnvRotation() {
    const QoMaterial* m = QoRndrDrawState.material;
    if (!m)
        return;
    const float* a = m->inputs.envRotation;
    if (g_mtlState.envKnown &&
        std::memcmp(g_mtlState.envAngles, a, sizeof g_mtlState.envAngles) == 0)
        return;
    std::memcpy(g_mtlState.envAngles, a, sizeof g_mtlState.envAngles);
    g_mtlState.envKnown = 1;
    float rows[16];
    QoMtlEnvRotationRows(m, rows);
    // Three registers are enough, as the fourth row stays zero.
    QoRndrSetConstantRegisters(QoRndrConstantId("envRotation"), rows, 3);
}

void QoMtlEnvRotationRows(const QoMaterial* m, float rows[16]) {
    for (int32_t i = 0; i < 16; ++i)
        rows[i] = 0.0f;
    QoMtx rotation = QoRndrView.view;
    const float* a = m ? m->inputs.envRotation : nullptr;
    // With all angles zero, or no material, the rows hold the view rotation alone.
    if (a && (a[0] != 0.0f || a[1] != 0.0f || a[2] != 0.0f)) {
        // Degrees become units of 65536 to a full turn (65536 / 360 = 182.04445), truncated
        // towards zero: 90 gives 16384.
        const int angles[3] = {int(a[0] * 182.04445f), int(a[1] * 182.04445f),
                               int(a[2] * 182.04445f)};
        QoMtx r;
        QoMtxSetRotXYZ(&r, angles);
        QoMtxMulD3DX(&rotation, &r, &QoRndrView.view);
    }
    // Only the 3x3 part is copied, so the view's translation is left out and the fourth component
    // of each row is 0.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            rows[i * 4 + j] = rotation.m[i][j];
}

void QoMtlApplyLightmap() {
    QoRndrDrawStateRecord& s = QoRndrDrawState;
    const QoLightmapRecord* rec = s.lightmap;
    // A record is recognised by its address. One whose contents change in place is not applied
    // again until `lightmapApplied` is reset or another record comes between.
    if (QoRndrColourWriteOff || QoRndrDrawMode == kQoPassVelocity || QoRndrLightmapsOff || !rec ||
        rec == s.lightmapApplied)
        return;
    s.lightmapApplied = rec;
    const QoMaterial* m = s.material;
    // A material with this option gets no lightmap textures bound, yet still receives the offset
    // and the frame word below.
    if (!m || !(m->inputs.options[5] & 0x01)) {
        int32_t kind = rec->kind;
        // Kind 6 binds three textures and needs the deferred path; otherwise it is drawn as kind 5
        // with its first texture only.
        if (kind == 6 && !MtlStateDeferred())
            kind = 5;
        if (kind == 5) {
            const QoTexture* t = MtlStateTexture(rec->textures[0]);
            if (!t)
                t = MtlStateTexture(QoMtlDefaultTexture);
            MtlStateBindLightmapTexture(t, QoShaderLevel < 2 ? 1 : 0);
        } else {
            // Handles of zero or below are replaced by texture handle 1, so that each of the three
            // stages is given a table texture.
            for (uint32_t i = 0; i < 3; ++i)
                MtlStateBindLightmapTexture(
                    MtlStateTexture(rec->textures[i] > 0 ? rec->textures[i] : 1), i);
        }
    }
    if (!g_mtlState.lightmapOffsetKnown ||
        std::memcmp(g_mtlState.lightmapOffset, rec->offset, sizeof rec->offset) != 0) {
        std::memcpy(g_mtlState.lightmapOffset, rec->offset, sizeof rec->offset);
        g_mtlState.lightmapOffsetKnown = 1;
        QoShaderSetConstant(QoRndrConstantId("lightmapOffset"), rec->offset);
    }
    s.frameWord = rec->word > 0 ? uint32_t(rec->word) : 0;
}

// ---------------------------------------------------------------------------
// Fog

void QoRndrSetFogColour(uint32_t colour) {
    QoRndrFog.colour = colour & 0x00FFFFFFu;
    QoRndrFog.colourInForce = 1;
    QoRndrFog.black = 0;
    MtlStateRs(gfx::rs::kFogColour, colour);
}

// Leaves the stored colour untouched, which is what lets QoRndrFogRestore bring it back.
void QoRndrFogBlack() {
    QoRndrFog.black = 1;
    MtlStateRs(gfx::rs::kFogColour, 0);
}

void QoRndrFogRestore() {
    QoRndrFog.black = 0;
    MtlStateRs(gfx::rs::kFogColour, QoRndrFog.colour);
}

void QoRndrSetFogDistances(float start, float end) {
    MtlStateRs(gfx::rs::kFogStart, MtlStateFloatBits(start));
    MtlStateRs(gfx::rs::kFogEnd, MtlStateFloatBits(end));
}

void QoRndrSetFogDensity(float density) {
    MtlStateRs(gfx::rs::kFogDensity, MtlStateFloatBits(density));
}

// Returns the earlier state so that the caller can put it back; without a device that is 0.
int32_t QoRndrFogSetEnable(int32_t on) {
    uint32_t previous = 0;
    if (QoDevice && QoDevice->device)
        QoD3DGetRenderState(gfx::rs::kFogEnable, &previous);
    MtlStateRs(gfx::rs::kFogEnable, on ? 1 : 0);
    return int32_t(previous);
}

void QoRndrSetFog(float start, float end, uint32_t colour, uint32_t mode, uint32_t density) {
    QoRndrFogState& f = QoRndrFog;
    // ARGB to ABGR: red and blue swap places.
    const uint32_t abgr =
        (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFF) | ((colour & 0xFF) << 16);
    // With red and blue swapped, 0xFF102030 becomes 0xFF302010, and 0x302010 is stored.
    f.colour = abgr & 0x00FFFFFFu;
    f.start = start;
    f.end = end;
    // The mode sits in the top byte, so 0x03000000 means 3. The density argument is a float passed
    // as its bits.
    f.mode = int32_t(mode >> 24);
    std::memcpy(&f.density, &density, 4);
    // An empty range or an alpha below 3 leaves the device fog as it was; the values above are
    // remembered all the same.
    if (start == end || (colour >> 24) < 3)
        return;
    QoRndrSetFogColour(abgr);
    QoRndrSetFogDistances(start, end);
    QoRndrSetFogDensity(f.density);
}

// Below shader level 3 the colour goes to the fog render state, from level 3 on to a constant.
// Either dark flag makes the colour black, but the distances are still uploaded.
void QoRndrApplyFog(bool black, bool black2, const QoFogRecord* record) {
    const bool dark = black || black2;
    QoRndrFogState& f = QoRndrFog;
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (record && !dark) {
        QoShaderColourToFloats(record->colour, colour);
        for (int32_t i = 0; i < 3; ++i)
            colour[i] *= f.factor;
    }
    if (QoShaderLevel < 3) {
        const QoMaterial* m = QoRndrDrawState.material;
        MtlStateRs(gfx::rs::kFogEnable, !m || (m->inputs.furtherFlags & 0x10) ? 1 : 0);
        uint32_t word = 0;
        if (record && !dark) {
            // Clamps before converting, then truncates: 0.5 gives 127.
            const auto byte = [](float v) {
                return uint32_t(v <= 0.0f ? 0 : v >= 1.0f ? 255 : v * 255.0f);
            };
            word = 0xFF000000u | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
        }
        MtlStateRs(gfx::rs::kFogColour, word);
    } else {
        QoShaderSetConstant(QoRndrConstantId("fog_color"), colour);
    }
    f.black = dark ? 1 : 0;
    // Without a record the previous fog parameters stay in the constant.
    if (record) {
        const float params[4] = {record->start, record->end, record->extra[0], record->extra[1]};
        QoShaderSetConstant(QoRndrConstantId("fog_params"), params);
    }
}

// ---------------------------------------------------------------------------
// Sampler states

void QoRndrSetSamplerAddress(uint32_t sampler, int32_t modeU, int32_t modeV) {
    // Mode 0 and any unknown mode wrap.
    auto address = [](int32_t mode) {
        return mode == 1   ? gfx::kAddressClamp
               : mode == 2 ? gfx::kAddressMirror
               : mode == 3 ? gfx::kAddressBorder
                           : gfx::kAddressWrap;
    };
    QoD3DSetSamplerState(sampler, gfx::ss::kAddressU, address(modeU));
    QoD3DSetSamplerState(sampler, gfx::ss::kAddressV, address(modeV));
}

// Anisotropic filtering needs both shader level 6 and the device's capability bit; minification
// and magnification have separate bits, so one may fall back to linear alone.
uint32_t QoRndrMinFilterBest() {
    return QoShaderLevel >= 6 &&
                   (QoDeviceRecord.caps.textureFilterCaps & gfx::kFilterCapsMinAnisotropic)
               ? gfx::kFilterAnisotropic
               : gfx::kFilterLinear;
}

uint32_t QoRndrMagFilterBest() {
    return QoShaderLevel >= 6 &&
                   (QoDeviceRecord.caps.textureFilterCaps & gfx::kFilterCapsMagAnisotropic)
               ? gfx::kFilterAnisotropic
               : gfx::kFilterLinear;
}

uint32_t QoLodBiasBits(float bias) {
    // Written as a negated comparison so that NaN, like a negative bias, ends up as 0.
    if (!(bias >= 0.0f))
        bias = 0.0f;
    if (bias > 15.96875f)
        bias = 15.96875f;
    return MtlStateFloatBits(bias);
}

void QoRndrSetSamplerFilter(uint32_t sampler, const QoMaterial* m) {
    if (!m)
        return;
    // Bits 4 and 5 choose the filter: 0 is point throughout, 1 linear within a level but point
    // between levels, 2 linear throughout, 3 the best available.
    const int32_t mode = (m->blendByte >> 4) & 3;
    uint32_t minF = gfx::kFilterPoint, magF = gfx::kFilterPoint, mipF = gfx::kFilterPoint;
    if (mode == 1) {
        minF = magF = gfx::kFilterLinear;
    } else if (mode == 2) {
        minF = magF = mipF = gfx::kFilterLinear;
    } else if (mode == 3) {
        minF = QoRndrMinFilterBest();
        magF = QoRndrMagFilterBest();
        mipF = gfx::kFilterLinear;
    }
    QoD3DSetSamplerState(sampler, gfx::ss::kMinFilter, minF);
    QoD3DSetSamplerState(sampler, gfx::ss::kMagFilter, magF);
    QoD3DSetSamplerState(sampler, gfx::ss::kMipFilter, mipF);
    QoD3DSetSamplerState(sampler, gfx::ss::kMipMapLodBias, QoLodBiasBits(m->setup.filterLevel));
}

void QoRndrSetSamplerAnisotropy(uint32_t sampler, int32_t textureKind, float bias) {
    int32_t level = bias < 0.0f || textureKind > 1 ? QoRndrAnisotropy[0] : QoRndrAnisotropy[1];
    uint32_t value = 1;
    if (level > 0) {
        const uint32_t most = QoDeviceRecord.caps.maxAnisotropy;
        // Kept between 1 and the device limit: a setting of 16 on a limit of 8 gives 8, and a
        // reported limit of 0 gives 1.
        value = uint32_t(level) < most ? uint32_t(level) : (most ? most : 1);
    }
    QoD3DSetSamplerState(sampler, gfx::ss::kMaxAnisotropy, value);
}

// Fills `a` with width, height, anisotropy and 1, and `b` with the bias, 0, 13 and 1. The defaults
// stay for any mode outside 3 to 6, and the size of 128 also stays when the texture cannot be
// found.
void QoMtlLayerSamplingConstants(int32_t mode, const QoMaterial* m, float a[4], float b[4]) {
    a[0] = 128.0f;
    a[1] = 128.0f;
    a[2] = float(QoRndrAnisotropy[1]);
    a[3] = 1.0f;
    b[0] = 0.0f;
    b[1] = 0.0f;
    b[2] = 13.0f;
    b[3] = 1.0f;
    if (!m || mode < 3 || mode > 6)
        return;
    const int32_t layer = mode - 3;
    int32_t texture = m->shaderAttr.layerTexture[layer];
    // The override replaces layer 0 only; modes 4 to 6 show the material's own layers.
    if (layer == 0 && m->overrideTexture)
        texture = m->overrideTexture;
    const float bias = m->inputs.layerBias[layer];
    b[0] = bias;
    if (texture) {
        if (const QoTexture* t = MtlStateTexture(texture)) {
            a[0] = float(t->width);
            a[1] = float(t->height);
        }
    }
    // The same choice as in QoRndrSetSamplerAnisotropy, but passed on without the limit of the
    // device.
    a[2] = float(bias < 0.0f || m->inputs.layerKind[layer] > 1 ? QoRndrAnisotropy[0]
                                                               : QoRndrAnisotropy[1]);
}

// Restores the starting values above, so the next mirrored, rotation and offset uploads go out
// again. QoRndrDrawState and the blend cache are not reset here.
void QoMtlStateResetForTests() {
    QoRndrDepthModeInForce = -1;
    QoRndrPassState = 0;
    QoRndrPassStateColourTarget = 0;
    QoRndrAlphaScale = 1.0f;
    QoRndrLightmapsOff = 0;
    QoRndrFog = QoRndrFogState{0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 1.0f};
    QoRndrAnisotropy[0] = QoRndrAnisotropy[1] = 1;
    g_mtlState = MtlStateRecord{-1, {}, 0, {}, 0};
}
