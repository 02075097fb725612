/*
 * Turns a material into device state before its draws. QoRndrCmdSetMaterial picks a shader object,
 * binds a built-in pair or the generated programs, uploads constants, then applies fog, blending
 * and target masks, leaving the outcome in QoRndrDrawState, whose skip flag is raised when no
 * usable pair was found. QoShaderUploadMaterialConstants feeds the generated programs by walking
 * the object's constant list. QoRndrMaterial remembers across materials what was last uploaded, so
 * code that overwrites those registers has to clear its known bits. QoBuiltinShadersCreate fills
 * the pairs that the built-in routes bind.
 */
#include "davade/qo3d/qomtlsetup.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qorndrbuiltin.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qowindmap.h"
#include "davade/qomath/qorand.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/gfx/device.h"

#include <cmath>
#include <cstring>

namespace gfx = plat::gfx;

// An empty slot is an expected state: QoBuiltinShaderBind refuses it, and the set-up then raises
// the skip flag.
constinit QoBuiltinShaderPair QoBuiltinShaders[kQoBuiltinShaderSlots] = {};
// The final -1 matches neither 0 nor 1, the two values the additive test yields, so the first
// material set up applies the fog whichever kind it is. The zero known bits likewise force the
// first upload of both extra colours.
constinit QoRndrMaterialState QoRndrMaterial = {0, {0, 0}, 0, 0.0f, -1};
// Modes 1 and 2 replace the material's shaders with the motion pair, 3 to 6 with the layer view;
// with other values the material keeps its own.
constinit int32_t QoRndrMotionMode = 0;
// Entry 0 serves materials whose shader option bits 0 and 1 are both clear, entry 1 the rest. An
// amount of 0 makes the velocity pass skip that class.
constinit float QoRndrMotionBlurAmounts[2] = {0.0f, 0.0f};
constinit uint8_t QoRndrDeferredShadowPass = 0;
constinit QoTexture* QoRndrScreenTexture2 = nullptr;
// Handed to the first material that accepts a constant block and then dropped, so the floats it
// points at must stay valid until that set-up has run.
constinit const float* QoRndrPendingConstBlock = nullptr;
// Indexed by constant id. While an entry is set, its values replace the material's own for that
// constant in the upload walk, samplers excepted.
constinit QoShaderOverride QoShaderOverrides[kQoShaderConstCount] = {};
// Indexed by constant id and counted up at each upload that finds no texture, so a count measures
// set-ups, not distinct materials.
constinit uint32_t QoShaderMissingTextures[kQoShaderConstCount] = {};

namespace {

// A handle without a table entry gives null, which callers pass on to QoRndrSetTexture so that the
// stage does not keep the previous material's texture.
const QoTexture* MtlSetupTexture(int32_t handle) {
    const QoTexTableEntry* e = QoTexTableEntryOf(handle);
    return e ? e->texture : nullptr;
}

// Address W, mip bias and anisotropy are not written here and keep whatever an earlier set-up gave
// the stage.
void MtlSetupSampler(uint32_t stage, uint32_t addressU, uint32_t addressV, uint32_t mag,
                     uint32_t min, uint32_t mip) {
    QoD3DSetSamplerState(stage, gfx::ss::kAddressU, addressU);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressV, addressV);
    QoD3DSetSamplerState(stage, gfx::ss::kMagFilter, mag);
    QoD3DSetSamplerState(stage, gfx::ss::kMinFilter, min);
    QoD3DSetSamplerState(stage, gfx::ss::kMipFilter, mip);
}

// Id 0, ids above 1000, ids past the table, a missing manager and an object with a negative index
// all come back as null, so callers have one test to make.
QoShaderObjectPC* MtlSetupObject(uint16_t id) {
    if (id == 0 || id > kQoMtlNoShader || id >= kQoShaderObjectCount || !QoShaderMgr)
        return nullptr;
    QoShaderObjectPC* o = &QoShaderMgr->objects[id];
    return o->index >= 0 ? o : nullptr;
}

bool MtlSetupReady(const QoShaderObjectPC* o) { return o && o->HasBothPrograms(); }

// The flag is only raised here and lowered at the start of QoRndrCmdSetMaterial. A later step that
// binds a pair successfully therefore does not bring back a draw that an earlier step gave up.
void MtlSetupSkip() { QoRndrDrawState.skip = 1; }

// A built-in pair, or the skip flag when its slot is empty.
void MtlSetupBuiltin(int32_t slot) {
    if (!QoBuiltinShaderBind(slot))
        MtlSetupSkip();
}

// The blend state of the depth shaders from the two 2-bit blend fields.
void MtlSetupBlendFields(uint8_t fields) {
    // Bits 0-1 index the source and bits 2-3 the destination. 0x0E gives source alpha with inverse
    // source alpha, the usual transparency. 0x04 gives one and zero, which is no blending. 0x00 is
    // not "off": it gives one and one, so the colours add.
    static constexpr uint32_t kFactors[4] = {gfx::kBlendOne, gfx::kBlendZero, gfx::kBlendSrcAlpha,
                                             gfx::kBlendInvSrcAlpha};
    const uint32_t src = kFactors[fields & 3];
    const uint32_t dst = kFactors[(fields >> 2) & 3];
    const bool off = src == gfx::kBlendOne && dst == gfx::kBlendZero;
    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, off ? 0 : 1);
    // With blending off the factors have no effect, so the two further state calls are saved.
    if (!off) {
        QoD3DSetRenderState(gfx::rs::kSrcBlend, src);
        QoD3DSetRenderState(gfx::rs::kDestBlend, dst);
    }
}

// Step 4: the built-in shader path.
void MtlSetupBuiltinPath(const QoMaterial* m) {
    const QoMtlSetupInputs& s = m->setup;
    QoD3DSetVertexDeclaration(QoDeviceRecord.vertexDecls[1]);
    const uint8_t features = s.builtinFeatures;
    // The screen texture kind reads the scene target and a second global texture, never its own,
    // so it returns before the handle is looked up. The scene is clamped so that sampling at the
    // border does not wrap to the opposite edge.
    if (m->kind == 151) {
        MtlSetupBuiltin(kQoBuiltinScreenTexture);
        QoRndrSetTexture(QoDeviceRecord.sceneTargets[0], 0);
        MtlSetupSampler(0, gfx::kAddressClamp, gfx::kAddressClamp, gfx::kFilterLinear,
                        gfx::kFilterLinear, gfx::kFilterNone);
        QoRndrSetTexture(QoRndrScreenTexture2, 1);
        MtlSetupSampler(1, gfx::kAddressWrap, gfx::kAddressWrap, gfx::kFilterLinear,
                        gfx::kFilterLinear, gfx::kFilterNone);
        return;
    }
    if (m->kind == 176) {
        QoD3DSetVertexDeclaration(QoDeviceRecord.vertexDecls[1]);
        MtlSetupBuiltin(kQoBuiltinKind176 + ((features & 0x08) ? 1 : 0));
        return;
    }
    // The material's own texture wins; the second handle is used when the first is 0.
    const int32_t handle = m->textureHandle ? m->textureHandle : m->setup.texture2;
    QoRndrSetTexture(MtlSetupTexture(handle), 0);
    MtlSetupSampler(0, gfx::kAddressWrap, gfx::kAddressWrap, gfx::kFilterLinear, gfx::kFilterLinear,
                    gfx::kFilterPoint);
    // Up to shader level 2 neither feature bit 0x02 nor 0x04 has an effect, and the plain variant
    // is taken.
    const bool high = QoShaderLevel > 2;
    const bool extraMap = high && (features & 0x02);
    if (extraMap) {
        QoRndrSetTexture(MtlSetupTexture(s.extraMap), 2);
        MtlSetupSampler(2, gfx::kAddressWrap, gfx::kAddressWrap, gfx::kFilterLinear,
                        gfx::kFilterAnisotropic, gfx::kFilterLinear);
    }
    // Bit 0x02 takes precedence over 0x04, while bit 0x08 picks the set independently of the
    // level. Features 0x0A at level 3 give set 1, variant 2; the same byte at level 2 gives set 1,
    // variant 0.
    const int32_t which = extraMap ? 2 : (high && (features & 0x04)) ? 1 : 0;
    const int32_t set = (features & 0x08) ? 1 : 0;
    // The device manager's layer-175 switch: off without "UseHires" and at
    // shader levels without the depth-effect pairs.
    if (m->kind == 175 && g_pcSettings.softParticlesAvailable) {
        // Stage 1 holds scene depth here, so it is point-sampled: blending neighbouring depths
        // would produce a distance that belongs to neither surface.
        QoRndrBindDepthEffectSource();
        MtlSetupSampler(1, gfx::kAddressClamp, gfx::kAddressClamp, gfx::kFilterPoint,
                        gfx::kFilterPoint, gfx::kFilterNone);
        MtlSetupBuiltin(kQoBuiltinDepthEffectSlots[set][which]);
    } else {
        MtlSetupBuiltin(kQoBuiltinPlainSlots[set][which]);
    }
}

// Step 5, first case: the depth shaders of a family.
void MtlSetupDepthShaders(const QoMaterial* m) {
    const QoMtlSetupInputs& s = m->setup;
    const int32_t low = m->inputs.furtherFlags & 3;
    // Swaps the two low bits: 1 becomes 2, 2 becomes 1 and 3 stays 3. With both clear the family
    // is 4, so the test for family 3 or below asks whether either bit was set.
    const int32_t family = low ? ((low & 1) << 1 | (low >> 1)) : 4;
    // The special pass option comes first and gives 0. Otherwise option bit 0x02 gives 1 with a
    // depth family and 2 without one, and a material with neither setting keeps 3.
    int32_t which = 3;
    if (s.specialPassOption)
        which = 0;
    else if ((s.shaderOptions & 0x02) && family <= 3)
        which = 1;
    else if (s.shaderOptions & 0x02)
        which = 2;
    // A textured material needs its texture in the depth pass too, with its filters and blending;
    // an untextured one takes row 0 of the slots and leaves stage 0 and the blend state as they
    // are.
    if (m->inputs.textured) {
        const int32_t handle = m->textureHandle ? m->textureHandle : s.texture2;
        QoRndrSetTexture(MtlSetupTexture(handle), 0);
        QoD3DSetSamplerState(0, gfx::ss::kMipMapLodBias, QoLodBiasBits(s.filterLevel));
        QoRndrSetSamplerAnisotropy(0, s.filterLevel2 > 1.0f ? 2 : 0, s.filterLevel);
        const uint32_t caps = QoDeviceRecord.caps.textureFilterCaps;
        // Minification and magnification are checked against separate capability bits, so a device
        // that offers anisotropy for just one of them gets linear for the other.
        QoD3DSetSamplerState(
            0, gfx::ss::kMinFilter,
            (caps & gfx::kFilterCapsMinAnisotropic) ? gfx::kFilterAnisotropic : gfx::kFilterLinear);
        QoD3DSetSamplerState(
            0, gfx::ss::kMagFilter,
            (caps & gfx::kFilterCapsMagAnisotropic) ? gfx::kFilterAnisotropic : gfx::kFilterLinear);
        QoD3DSetSamplerState(0, gfx::ss::kMipFilter, gfx::kFilterLinear);
        MtlSetupBlendFields(s.blendFields);
        MtlSetupBuiltin(kQoBuiltinDepthSlots[1][which]);
    } else {
        MtlSetupBuiltin(kQoBuiltinDepthSlots[0][which]);
    }
}

// Step 5: the generated shader path.
void MtlSetupGeneratedPath(QoMaterial* m, QoShaderObjectPC* object) {
    const QoMtlSetupInputs& s = m->setup;
    // This test precedes the video one, so in the deferred shadow pass a video material also draws
    // with the depth shaders, and its texture is still bound to stage 0 further down.
    if (QoRndrDeferredShadowPass || s.forceDepthShader) {
        MtlSetupDepthShaders(m);
    } else if (m->kind == 168) {
        // A video material with a render list uses the first video slot, one without a list the
        // slot after it.
        MtlSetupBuiltin(kQoBuiltinVideo + (m->renderList ? 0 : 1));
    } else if (MtlSetupReady(object)) {
        // The programs are bound before their constants are uploaded from the same object, whose
        // list says which registers and stages they use.
        QoShaderBind(object);
        QoShaderUploadMaterialConstants(object, m);
        // Those constants may have rewritten the extra colours' registers.
        QoRndrMaterial.extrasKnown = 0;
    } else {
        // Reached when the object is missing or lacks one of its two programs. The surface is
        // still drawn, in an opaque random colour picked anew at each set-up, so it stands out on
        // screen. The colour's register depends on the level: 31 below level 6, 133 from there on.
        MtlSetupBuiltin(kQoBuiltinFallback);
        const float colour[4] = {QoRandFloat(), QoRandFloat(), QoRandFloat(), 1.0f};
        QoD3DSetPixelShaderConstantF(QoShaderLevel < 6 ? 31 : 133, colour, 1);
    }
    // Runs whichever pair was chosen above and replaces what that branch bound to stage 0.
    // Clamping keeps the frame's opposite edges from bleeding into each other.
    if (m->kind == 168) {
        QoRndrSetTexture(MtlSetupTexture(s.texture2), 0);
        QoD3DSetSamplerState(0, gfx::ss::kAddressU, gfx::kAddressClamp);
        QoD3DSetSamplerState(0, gfx::ss::kAddressV, gfx::kAddressClamp);
    }
    // Comes after the constant upload, so from level 6 on these two handles decide what stages 1
    // and 2 hold.
    if (QoShaderLevel > 5) {
        QoRndrSetTexture(MtlSetupTexture(s.stageTextures[0]), 1);
        QoRndrSetTexture(MtlSetupTexture(s.stageTextures[1]), 2);
    }
}

// Uploads a colour when the object's flags ask for it and the register is not known to hold it
// already. The stamps are compared across materials: an equal stamp is taken as the same colour,
// so a changed colour needs a new stamp. After the generated path the known bits are 0, so both
// colours are sent again; the saving applies on the other routes. Without an object nothing is
// uploaded.
void MtlSetupExtraColours(const QoMaterial* m, const QoShaderObjectPC* object) {
    QoRndrMaterialState& r = QoRndrMaterial;
    const QoMtlSetupInputs& s = m->setup;
    const uint32_t flags = object ? object->flags : 0;
    const bool high = QoShaderLevel > 2;
    if ((flags & kQoShaderFlagAmbient) &&
        (!(r.extrasKnown & 1) || s.extraColourStamps[0] != r.lastStamps[0])) {
        r.extrasKnown |= 1;
        r.lastStamps[0] = s.extraColourStamps[0];
        float v[4];
        QoShaderColourToFloats(s.extraColours[0], v);
        QoShaderSetConstant(high ? 0 : 146, v);
    }
    // The parameter travels in the fourth component of this colour, so a change of its stamp or of
    // its value forces an upload even when the colour itself is unchanged.
    if ((flags & kQoShaderFlagIncandescent) &&
        (!(r.extrasKnown & 2) || s.extraColourStamps[1] != r.lastStamps[1] ||
         s.paramStamp != r.lastParamStamp || s.param != r.lastParam)) {
        r.extrasKnown |= 2;
        r.lastStamps[1] = s.extraColourStamps[1];
        r.lastParamStamp = s.paramStamp;
        r.lastParam = s.param;
        float v[4];
        QoShaderColourToFloatsAlpha(s.extraColours[1], s.param, v);
        if (high) {
            QoShaderSetConstant(2, v);
        } else {
            // At low levels the fourth component is the parameter times 1.25: 0.8 is sent as 1.0.
            // Constant 2, when also wanted, gets the vector from the conversion instead of this
            // scaled one.
            float low[4] = {v[0], v[1], v[2], s.param * 10.0f * 0.125f};
            QoShaderSetConstant(145, low);
            if (s.paramToConst2)
                QoShaderSetConstant(2, v);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Built-in pairs

bool QoBuiltinShadersCreate() {
    // Releasing first lets this run again, for instance after a device change, without leaking the
    // declarations and textures of the previous run.
    QoBuiltinShadersRelease();
    QoRndrCreateBuiltinShaders();
    const QoBuiltinShaderPair& p = QoBuiltinShaders[kQoBuiltinFallback];
    // Only the fallback pair decides success, because materials without ready programs depend on
    // it. Any other pair that is missing merely costs the draws that want it.
    if (!p.vertex || !p.pixel) {
        QO_WARNING("QoBuiltinShadersCreate: the fallback shaders could not be made");
        return false;
    }
    return true;
}

void QoBuiltinShadersRelease() {
    // The slots are cleared before the pair cache is released at the end, so none is left pointing
    // at a shader that is gone.
    for (QoBuiltinShaderPair& p : QoBuiltinShaders)
        p = QoBuiltinShaderPair{};
    for (plat::gfx::VertexDeclaration*& d : QoBuiltinVertexDecls) {
        // Each handle is tested and then zeroed, so a second release finds nothing to give back.
        if (d)
            QoD3DReleaseResource(d);
        d = nullptr;
    }
    for (int32_t& t : QoBuiltinTextures) {
        if (t)
            QoTexReleaseDDS(t);
        t = 0;
    }
    // The shaders belong to the pair cache.
    QoShaderPairsRelease();
}

bool QoBuiltinShaderBind(int32_t slot) {
    if (slot < 0 || slot >= kQoBuiltinShaderSlots)
        return false;
    const QoBuiltinShaderPair& p = QoBuiltinShaders[slot];
    // Both halves are checked before the device is touched, so a refused bind leaves the
    // previously bound shaders in place.
    if (!p.vertex || !p.pixel)
        return false;
    QoD3DSetVertexShader(p.vertex);
    QoD3DSetPixelShader(p.pixel);
    return true;
}

void QoRndrBindDepthEffectSource() { QoRndrSetTexture(QoDeviceRecord.depthTexture, 1); }

// ---------------------------------------------------------------------------
// The set-up

void QoRndrCmdSetMaterial(QoMaterial* m) {
    QoRndrDrawStateRecord& ds = QoRndrDrawState;
    // With a null material the draw state keeps its earlier material pointer, so readers have to
    // look at skip first.
    if (!m) {
        ds.skip = 1;
        return;
    }
    const QoMtlSetupInputs& s = m->setup;
    const bool velocity = QoRndrDrawMode == kQoPassVelocity;
    // 1. The shader object.
    const bool special = !s.specialPassOption || m->renderList;
    // The velocity pass takes the second shader id, except for a material with the special pass
    // option and no render list, which stays on the first. Other passes take the first id.
    QoShaderObjectPC* object =
        MtlSetupObject(velocity && special ? m->shaderIds[1] : m->shaderIds[0]);
    // 2. The velocity pass draws only materials with a shader and motion.
    ds.skip = 0;
    // Both conditions are needed: a material marked for motion but without a shader object is
    // skipped as well. This return comes before the material is recorded in the draw state.
    if (velocity && !(object && s.motion)) {
        ds.skip = 1;
        return;
    }
    // 3.
    ds.material = m;
    ds.declIndex = -1;
    if (velocity) {
        // Options 0x01, 0x02 and 0x03 pick the second amount, 0 the first. The return for a zero
        // amount saves the whole device set-up for a pass that would show no movement.
        const float amount = QoRndrMotionBlurAmounts[(s.shaderOptions & 3) ? 1 : 0];
        if (amount == 0.0f) {
            ds.skip = 1;
            return;
        }
    }
    // 4 and 5.
    if (s.shaderOptions & 0x10)
        MtlSetupBuiltinPath(m);
    else
        MtlSetupGeneratedPath(m, object);
    // 6. Constant 65 is "uvOffset01": the material's uv offsets of sets 0
    // and 1, read by generated shaders with uv sets and by the video and
    // textured depth pairs. Uploaded at every set-up: the depth table's
    // material command writes the same register. (The material's colour
    // reaches generated shaders through their layer-0 diffuse, step 5.)
    QoShaderSetConstant(kQoConstIdUvOffset01, m->constValues.uvOffset01);
    // The frame's water table, for shaders that read "waterTable".
    QoRndrUploadWaterTable(object);
    QoRndrMaterialState& r = QoRndrMaterial;
    // 7. The extra colours.
    MtlSetupExtraColours(m, object);
    // 8. The fog of additive materials.
    const int32_t additive = QoMtlBlendMode(m) == 2 ? 1 : 0;
    // Fog is reapplied only when the material changes between additive and not additive, so a run
    // of materials of one kind costs a single call. The lighting record is passed only while it is
    // marked current, otherwise null goes in its place.
    if (additive != r.lastAdditive) {
        r.lastAdditive = additive;
        if (additive)
            QoRndrApplyFog(true, true, ds.lightingCurrent ? &ds.lighting : nullptr);
        else
            QoRndrApplyFog(false, false, ds.lightingCurrent ? &ds.lighting : nullptr);
    }
    // 9. Fixed states.
    QoMtlApplyState(m);
    QoMtlApplyTargetMasks(m);
    // 10. Motion.
    if ((QoRndrMotionMode == 1 || QoRndrMotionMode == 2) && s.motionAmount > 0.0f) {
        // Replaces the pair bound in steps 4 and 5. A material that blends in any mode is then
        // switched to blend mode 2, which has to follow the material's own state in step 9 or that
        // state would override it.
        MtlSetupBuiltin(kQoBuiltinMotion);
        float v[4];
        QoMotionConstant(QoRndrMotionMode, s.motionAmount, v);
        QoD3DSetPixelShaderConstantF(133, v, 1);
        if (QoMtlBlendMode(m) != 0)
            QoRndrSetBlendMode(2, m->alphaRef);
    } else if (QoRndrMotionMode >= 3 && QoRndrMotionMode <= 6 && special) {
        // The two constants describe the material's layer sampling for the chosen mode, so they
        // are computed anew at each set-up and sent straight to pixel registers 200 and 201.
        float a[4], b[4];
        QoMtlLayerSamplingConstants(QoRndrMotionMode, m, a, b);
        MtlSetupBuiltin(kQoBuiltinLayerView);
        QoD3DSetPixelShaderConstantF(200, a, 1);
        QoD3DSetPixelShaderConstantF(201, b, 1);
    }
    // 11. The draw handlers' per-material state.
    ds.drawFlags[0] = s.drawFlags[0];
    ds.drawFlags[1] = s.drawFlags[1];
    // A material that does not accept the block leaves it pending for a later one. Clearing the
    // pointer after the upload makes sure it is given out once.
    if (QoRndrPendingConstBlock && s.acceptsConstBlock) {
        QoShaderSetConstant(72, QoRndrPendingConstBlock);
        QoRndrPendingConstBlock = nullptr;
    }
    // 12.
    if (QoShaderLevel <= 2)
        QoD3DSetRenderState(gfx::rs::kFogEnable, (m->inputs.furtherFlags & 0x10) ? 1 : 0);
}

void QoMotionConstant(int32_t mode, float amount, float out[4]) {
    const float a = amount < 3.0f ? amount : 3.0f;
    // Mode 2 limits the amount to 3 and scales it by 0.2, so 2 gives 0.4 and 5 gives 0.6. The
    // other branch passes the amount through unlimited: 5 stays 5.
    if (mode == 2) {
        out[0] = out[1] = out[2] = a * 0.2f;
        out[3] = 1.0f;
    } else {
        out[0] = out[1] = out[2] = amount;
        out[3] = 1.0f;
    }
}

// ---------------------------------------------------------------------------
// Per-material constants

constinit uint8_t QoRndrZuboParamsOn = 0;
// All null at the start; the upload walk accepts that, unbinding the stage and counting the miss.
constinit QoRndrShaderTextureSet QoRndrShaderTextures = {};

namespace {

// Binds a global texture (or none, counted) with its address modes; the
// filters: linear without mips when `linearNoMips`, else left as they are.
void MtlSetupBindGlobal(const QoShaderConstSlot* c, int32_t kind, const QoTexture* t,
                        uint32_t addressU, uint32_t addressV, bool linearNoMips) {
    // For a sampler constant the register number is the texture stage.
    const uint32_t stage = uint32_t(c->reg);
    if (!t)
        ++QoShaderMissingTextures[kind];
    QoRndrSetTexture(t, stage);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressU, addressU);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressV, addressV);
    if (linearNoMips) {
        QoD3DSetSamplerState(stage, gfx::ss::kMinFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(stage, gfx::ss::kMagFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(stage, gfx::ss::kMipFilter, gfx::kFilterNone);
    }
}

// The wind constant: the active wind map's phase and size (what the
// vertex programs read), its strength and speed; zeros without wind.
void MtlSetupWind(float f[4]) {
    const QoWindMap* w = QoWindMapActive;
    // Leaving early keeps the caller's zeros. The index is range-checked before it is used to look
    // up the current texture.
    if (!w || w->current < 0 || w->current >= kQoWindMapTextures || w->textures[w->current] < 0)
        return;
    f[0] = w->phase;
    f[1] = w->size;
    f[2] = w->strength;
    f[3] = w->speed;
}

void MtlSetupBindTexture(const QoShaderConstSlot* c, int32_t kind, int32_t handle, uint32_t address,
                         bool clampW, float bias, bool lodBias) {
    const uint32_t stage = uint32_t(c->reg);
    // Handles of 0 and below mean no texture and are not looked up. The stage is still written
    // with null, and the miss is counted.
    const QoTexture* t = handle > 0 ? MtlSetupTexture(handle) : nullptr;
    if (!t)
        ++QoShaderMissingTextures[kind];
    QoRndrSetTexture(t, stage);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressU, address);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressV, address);
    if (clampW)
        QoD3DSetSamplerState(stage, gfx::ss::kAddressW, gfx::kAddressClamp);
    // With the flag off the stage keeps its present bias; callers that pass false either run the
    // shared filter step afterwards or leave the bias alone.
    if (lodBias)
        QoD3DSetSamplerState(stage, gfx::ss::kMipMapLodBias, QoLodBiasBits(bias));
}

// The material's filters on a stage (the shared filter step).
void MtlSetupMaterialFilters(const QoShaderConstSlot* c, const QoMaterial* m) {
    QoRndrSetSamplerFilter(uint32_t(c->reg), m);
}

}  // namespace

// Goes through the constants the object's programs declare, not through the material's fields, so
// a value that no program reads costs nothing. For each id one case gathers the value, and the
// common exit uploads it as one vector unless the case did its own work.
int32_t QoShaderUploadMaterialConstants(QoShaderObjectPC* object, const QoMaterial* m) {
    if (!object || !m)
        return plat::kInvalidCall;
    // Holds the result of the latest constant write; it stays kOk when the walk writes none.
    // Texture binds do not change it.
    int32_t result = plat::kOk;
    const QoShaderConstValues& v = m->constValues;
    const QoShaderAttr& attr = m->shaderAttr;
    for (const QoShaderConstSlot* c = object->constantList; c; c = c->next) {
        // The id indexes the override and missing-texture tables below, so ids outside them are
        // passed over before either is read.
        const int32_t kind = QoShaderDescId(c->descriptor);
        if (kind < 0 || kind >= kQoShaderConstCount)
            continue;
        const int32_t cls = QoShaderDescClass(c->descriptor);
        const QoShaderOverride& o = QoShaderOverrides[kind];
        if (o.set && cls != kQoConstClassSampler) {
            // Matrices take four registers and the count is rounded up: 3 registers make one
            // matrix, 6 make two. Vectors send at least one register even when the descriptor says
            // 0.
            const int32_t registers = QoShaderDescRegisters(c->descriptor);
            result = cls == kQoConstClassMatrix
                         ? QoShaderConstSetMatrices(c, 0, (registers + 3) / 4, o.values)
                         : QoShaderConstSetVectors(c, 0, registers > 0 ? registers : 1, o.values);
            continue;
        }
        // Zeroed anew for each constant, so components a case does not fill reach the shader as 0
        // and not as leftovers of the previous constant.
        float f[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Cases that upload several registers themselves, or bind a texture, set this to false so
        // that the zeros in f are not written over their register.
        bool vector = true;
        switch (kind) {
            case 0:
            case 146:
                QoShaderColourToFloats(v.ambientColor, f);
                break;
            case 2:
            case 145:
                QoShaderColourToFloatsAlpha(v.incandescentGlow, v.incandescentIntensity, f);
                break;
            case 52:
            case 147:
            case 53:
            case 54:
            case 55: {
                // Id 147 is a second id for layer 0; ids 52 to 55 map to layers 0 to 3.
                const int32_t layer = kind == 147 ? 0 : kind - 52;
                QoShaderColourToFloats(v.diffuseColor[layer], f);
                // Reads four floats starting at r, so r, g, b and alpha must stay next to each
                // other in QoMaterial, in that order. A layer red of 0.5 with a material red of
                // 0.5 is sent as 0.25.
                if (layer == 0)  // the material's colour and alpha scale layer 0
                    for (int32_t i = 0; i < 4; ++i)
                        f[i] *= (&m->r)[i];
                break;
            }
            case 58:
            case 59:
                QoShaderColourToFloats(v.specularColor, f);
                break;
            case 60:
                QoShaderColourToFloatsAlpha(v.refractColor, v.refractiveIndex, f);
                break;
            case 10:
                f[0] = v.binormalFlip ? -1.0f : 1.0f;
                break;
            case 11:
                f[0] = v.surfaceP;
                // The products are formed here so that the shader does not repeat them per pixel
                // or vertex: surfaceK 2 and surfaceS 0.5 give 0.035.
                f[1] = 0.035f * v.surfaceK * v.surfaceS;
                f[2] = 0.035f * v.surfaceK * v.surfaceP;
                f[3] = v.surfaceG - 1.0f;
                break;
            case 12:
                f[0] = v.surfaceS;
                break;
            case 13:
                f[0] = v.specularParams[0];
                f[1] = v.specularParams[1] * 0.05f;
                break;
            case 14:
                f[0] = v.envmapParams[0];
                f[1] = v.envmapParams[1];
                break;
            case 17:
                f[0] = v.brdfParams[0];
                f[1] = v.brdfParams[1] * 0.3346f;
                break;
            case 120:
            case 148:
                // Sends each factor with a value derived from it: 0.2 and 0.5 go out as 0.2, 0.8,
                // 0.5 and 1.0.
                f[0] = v.fresnelFactor;
                f[1] = 1.0f - v.fresnelFactor;
                f[2] = v.fresnelSecond;
                f[3] = 2.0f * v.fresnelSecond;
                break;
            case 16:
                f[0] = v.vtfNormal;
                break;
            case 61:
                // An index of 1 gives 0, so no offset remains; 1.5 gives 0.05.
                f[0] = (v.refractiveIndex - 1.0f) * 0.1f;
                break;
            case 65:
                // The copy takes sixteen bytes, so the source array must hold four floats; the
                // other copies of this size below rely on the same.
                std::memcpy(f, v.uvOffset01, sizeof f);
                break;
            case 66:
                std::memcpy(f, v.uvOffset23, sizeof f);
                break;
            case 71:
                // Switched on, the constant is 1000, 1000, 0, 0; switched off, it is 0, 0.5, 0.3,
                // 1. Neither depends on the material.
                if (QoRndrZuboParamsOn) {
                    f[0] = f[1] = 1000.0f;
                } else {
                    f[1] = 0.5f;
                    f[2] = 0.3f;
                    f[3] = 1.0f;
                }
                break;
            case 15:
                f[0] = v.vtfHeight;
                break;
            case 109:
                f[0] = v.vtfOffset;
                break;
            case 81:
                f[0] = v.dappleLimit;
                break;
            case 79:
                f[0] = v.fxAttributes[0];
                f[1] = v.fxAttributes[1];
                f[2] = v.fxAttributes[2];
                // A derived product in the free fourth component: attributes 2 and 3 give 0.2 x 2
                // x 3 = 1.2.
                f[3] = 0.2f * v.fxAttributes[1] * v.fxAttributes[2];
                break;
            case 83:
                std::memcpy(f, v.carPaintParams, sizeof f);
                break;
            case 91:
                std::memcpy(f, v.diffEnvParams, sizeof f);
                break;
            case 92:
                std::memcpy(f, v.fractalParams, sizeof f);
                f[0] *= 0.1f;
                break;
            case 84: {
                float tints[16];
                for (int32_t i = 0; i < 4; ++i)
                    QoShaderColourToFloats(v.carPaintTints[i], tints + 4 * i);
                // A descriptor of 1 to 3 registers gets that many tints; any other count gets
                // four, so the upload never reads past the sixteen floats.
                const int32_t registers = QoShaderDescRegisters(c->descriptor);
                result = QoShaderConstSetVectors(
                    c, 0, registers > 0 && registers < 4 ? registers : 4, tints);
                vector = false;
                break;
            }
            case 87:
                MtlSetupWind(f);
                break;
            case 107: {
                float rows[16];
                QoMtlEnvRotationRows(m, rows);
                // Three registers are sent, the first twelve of the sixteen floats.
                result = QoShaderConstSetVectors(c, 0, 3, rows);
                vector = false;
                break;
            }
            case 24:
                // The set-up also makes this call after the shaders are bound; having it here
                // covers callers that upload constants without going through QoRndrCmdSetMaterial.
                QoRndrUploadWaterTable(object);
                vector = false;
                break;
            case 46:
            case 97:
            case 98: {
                const int32_t handle = kind == 46   ? v.vertexFetchTexture
                                       : kind == 97 ? attr.texAnimFrames
                                                    : attr.texAnimCurves;
                // The curve texture is clamped so that a lookup at its end does not blend with its
                // start; the other two repeat.
                const uint32_t address = kind == 98 ? gfx::kAddressClamp : gfx::kAddressWrap;
                MtlSetupBindTexture(c, kind, handle, address, false, 0.0f, false);
                vector = false;
                break;
            }
            case 47:
            case 82:
                // Cube maps are addressed with three coordinates, so W is clamped as well. The
                // bias flag is off because the material filter step follows.
                MtlSetupBindTexture(c, kind, kind == 47 ? v.envCubeTexture : v.diffEnvCubeTexture,
                                    gfx::kAddressClamp, true, 0.0f, false);
                MtlSetupMaterialFilters(c, m);
                vector = false;
                break;
            case 49:
                MtlSetupBindTexture(c, kind, v.shineTexture, gfx::kAddressClamp, false, 0.0f,
                                    false);
                MtlSetupMaterialFilters(c, m);
                vector = false;
                break;
            case 50:
                // Takes its mip bias from the material's filter level and skips the shared filter
                // step, so the stage's filters stay as they are.
                MtlSetupBindTexture(c, kind, v.vtfNormalTexture, gfx::kAddressWrap, false,
                                    m->setup.filterLevel, true);
                vector = false;
                break;
            case 93:
            case 94:
                MtlSetupBindGlobal(
                    c, kind,
                    kind == 93 ? QoRndrShaderTextures.perm : QoRndrShaderTextures.permGradient,
                    gfx::kAddressWrap, kind == 93 ? gfx::kAddressWrap : gfx::kAddressClamp, false);
                vector = false;
                break;
            case 62:
                MtlSetupBindGlobal(c, kind, QoRndrShaderTextures.backBufferCopy, gfx::kAddressClamp,
                                   gfx::kAddressClamp, true);
                vector = false;
                break;
            case 140:
            case 141:
                MtlSetupBindGlobal(c, kind,
                                   kind == 140 ? QoRndrShaderTextures.stencilTarget
                                               : QoRndrShaderTextures.colourTarget,
                                   gfx::kAddressClamp, gfx::kAddressClamp, true);
                vector = false;
                break;
            case 37:
            case 38:
            case 39:
            case 40: {
                const int32_t layer = kind - 37;
                int32_t handle = attr.layerTexture[layer];
                // The material's own texture stands in for layer 0, so replacing that handle shows
                // without a change to the attribute block. Layers 1 to 3 come from the block
                // alone.
                if (layer == 0 && m->textureHandle)
                    handle = m->textureHandle;
                MtlSetupBindTexture(c, kind, handle, gfx::kAddressWrap, false, 0.0f, false);
                MtlSetupMaterialFilters(c, m);
                vector = false;
                break;
            }
            case 41:
            case 42:
                // These two maps use plain linear filtering at all times, whatever filter mode the
                // material has, and take just the mip bias from it.
                MtlSetupBindTexture(c, kind,
                                    kind == 41 ? attr.specularTexture : attr.reflectivityTexture,
                                    gfx::kAddressWrap, false, m->setup.filterLevel, true);
                QoD3DSetSamplerState(uint32_t(c->reg), gfx::ss::kMinFilter, gfx::kFilterLinear);
                QoD3DSetSamplerState(uint32_t(c->reg), gfx::ss::kMagFilter, gfx::kFilterLinear);
                QoD3DSetSamplerState(uint32_t(c->reg), gfx::ss::kMipFilter, gfx::kFilterLinear);
                vector = false;
                break;
            case 43:
            case 44:
                // Both ids read the same surface texture; they differ in the stage their
                // descriptor names and in the counter used for a miss.
                MtlSetupBindTexture(c, kind, attr.surfaceTexture, gfx::kAddressWrap, false, 0.0f,
                                    false);
                MtlSetupMaterialFilters(c, m);
                vector = false;
                break;
            default:
                // An id without a case that is not a sampler is left untouched, so its register
                // keeps the value given elsewhere. A sampler is unbound, otherwise the stage would
                // show an earlier material's texture.
                if (cls == kQoConstClassSampler) {
                    // Textures this walk does not own: nothing bound, counted.
                    ++QoShaderMissingTextures[kind];
                    QoRndrSetTexture(nullptr, uint32_t(c->reg));
                }
                vector = false;
                break;
        }
        if (vector)
            result = QoShaderConstSetVector(c, f);
    }
    return result;
}

// A second name for the upload walk, with the same arguments and result.
int32_t QoShaderSetMaterialParams(QoShaderObjectPC* object, const QoMaterial* material) {
    return QoShaderUploadMaterialConstants(object, material);
}

void QoMtlSetupResetForTests() {
    QoBuiltinShadersRelease();
    // Back to the starting values, with -1 again so that the next material applies its fog.
    QoRndrMaterial = QoRndrMaterialState{0, {0, 0}, 0, 0.0f, -1};
    QoRndrMotionMode = 0;
    QoRndrMotionBlurAmounts[0] = QoRndrMotionBlurAmounts[1] = 0.0f;
    QoRndrDeferredShadowPass = 0;
    QoRndrScreenTexture2 = nullptr;
    QoRndrPendingConstBlock = nullptr;
    std::memset(QoShaderOverrides, 0, sizeof QoShaderOverrides);
    std::memset(QoShaderMissingTextures, 0, sizeof QoShaderMissingTextures);
    QoRndrZuboParamsOn = 0;
    QoRndrShaderTextures = {};
}
