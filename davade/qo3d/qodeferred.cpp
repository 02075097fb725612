// The deferred shadow and light filter on the render thread: its targets,
// the slice and face tables of the shadow targets, the shadow-map pass, the
// per-light shadow mask, the composite, the light pass, the forward-light
// set-up and the ring of light-volume meshes.
#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qolightint.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qoprimmesh.h"
#include "davade/qo3d/qorndrlight.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexmgr.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qomem.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "platform/gfx/types.h"

#include <cstring>

// Set by the shadow-map pass and by RenderShadowMask, and read by BeginShadowView, which has no
// light argument. It is not cleared after a light is done, so between passes it still points at
// the last one handled.
constinit const QoRndrLight* QoDeferredCurrentLight = nullptr;
// A one-shot request: Reset raises it, and the next atlas view of the shadow-map pass clears the
// whole atlas and lowers it. Cube views leave it raised.
constinit uint8_t QoDeferredAtlasClearAll = 0;
constinit uint8_t QoDeferredCubeShadows = 1;
// Decides two things that must agree: DeferredShadowMap samples the colour or the depth atlas by
// it, and the shadow-map pass keeps colour writes on or turns them off.
constinit uint8_t QoDeferredShadowMapsInColour = 1;
// Is 1 only from the start of a shadow view until its casters are drawn, the clears of that view
// included.
constinit uint8_t QoRndrDrawingShadowCasters = 0;

namespace {

namespace gfx = plat::gfx;

constexpr int32_t kDeferredPhase = 7;
constexpr int32_t kDeferredConstViewport = 121;
constexpr uint32_t kDeferredVendorAmd = 0x1002;
// These two codes are written as the mip LOD bias of a sampler. AMD's Direct3D 9 drivers take them
// as switches for four-sample fetch: GET4 turns it on, GET1 off again.
constexpr uint32_t kDeferredGet4 = 0x34544547;  // "GET4"
constexpr uint32_t kDeferredGet1 = 0x31544547;  // "GET1"
constexpr uint32_t kDeferredWhite = 0xFFFFFFFFu;
constexpr int32_t kDeferredDefaultSize = 4;
constexpr uint32_t kDeferredForwardStage[2] = {14, 15};
// Registers hold four floats. A light's full block of 28 floats is seven registers, so slot 0
// fills 180 to 186 and slot 1 fills 190 to 196, and slot 1's shadow block starts right after it at
// 197.
constexpr uint32_t kDeferredShadowRegister[2] = {150, 197};
constexpr uint32_t kDeferredForwardRegister[2] = {180, 190};
constexpr uint32_t kDeferredLightRegister = 180;
// The first register past the seven that a spot light's constants can take from 180 on.
constexpr uint32_t kDeferredLightCommonRegister = 187;
// No shadow: fully lit. No light: nothing added.
constexpr float kDeferredDefaultShadow[12] = {0.0f, 1.0f, 1.0f, 1.0f};
constexpr float kDeferredDefaultForward[28] = {};
// The frustum's twelve triangles over corners near 0-3, far 4-7.
constexpr uint16_t kDeferredVolumeIndices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6,
                                                 0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2,
                                                 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0};

// The mesh is built over the slot's own two buffers, so all three are dropped and remade together.
// The corners are kept as well, after transform and clipping, for QoLightVolumeCorners.
struct DeferredVolumeSlot {
    QoRenderMesh* mesh;
    QoVtxBuffer vertices;
    QoIdxBuffer indices;
    QoVec corners[8];
};
struct DeferredVolumeRing {
    DeferredVolumeSlot slots[kQoDeferredVolumeRing];
    // The slot the next build overwrites; the volume built last is therefore one step behind it,
    // wrapping at 0.
    int32_t cursor;
};
constinit DeferredVolumeRing g_deferredRing = {};

// Marks every area as used over its full extent in -1 to 1 coordinates. GetShadowViewRect then
// returns the whole slice or face, so the next pass with casters clears all of it rather than a
// remembered part.
void DeferredResetAreas(QoDeferredFilterGen* f) {
    for (QoDeferredShadowArea& a : f->slices)
        a = QoDeferredShadowArea{1, {-1.0f, -1.0f, 1.0f, 1.0f}};
    for (QoDeferredShadowArea& a : f->faces)
        a = QoDeferredShadowArea{1, {-1.0f, -1.0f, 1.0f, 1.0f}};
}

// The texture (or none) on the stage with its sampler descriptor.
void DeferredBind(const QoTexture* texture, uint32_t stage) {
    // Without a texture the sampler states stay as they were and only the stage is emptied.
    if (texture) {
        const QoSamplerDesc desc{texture->samplerDesc[0], texture->samplerDesc[1]};
        QoRndrSetSamplerStates(stage, &desc);
    }
    QoRndrSetTexture(texture, stage);
}

// Point filtering without mips, addressing kept, then bound.
void DeferredBindPoint(QoTexture* texture, uint32_t stage) {
    // The filters are set on the texture itself and not just on the stage. This has to come before
    // the bind, because DeferredBind reads the texture's sampler descriptor at that moment.
    if (texture)
        QoTexSetFilters(texture, 1, 1, 0);
    DeferredBind(texture, stage);
}

// Both ends of the range are included.
void DeferredUnbind(uint32_t first, uint32_t last) {
    for (uint32_t s = first; s <= last; ++s)
        QoRndrSetTexture(nullptr, s);
}

// The value goes through as raw bits, which the four-character codes rely on.
void DeferredSetLodBias(uint32_t stage, uint32_t value) {
    QoD3DSetSamplerState(stage, gfx::ss::kMipMapLodBias, value);
}

bool DeferredVendorAmd() { return QoDeviceRecord.vendorId == kDeferredVendorAmd; }

// The record's shadow map: the cube target for projection 3, else the atlas
// (the colour form while shadow maps live in colour targets).
QoTexture* DeferredShadowMap(const QoDeferredFilterGen* f, const QoRndrLight* l) {
    // Without the cube colour target the cube's depth target stands in. Either can be null, and
    // DeferredBind then empties the stage.
    if (l->projection == 3)
        return f->cubeShadow ? f->cubeShadow : f->cubeDepth;
    return QoDeferredShadowMapsInColour ? f->atlasColour : f->atlasDepth;
}

// Chooses by light type first, then by projection and variant. Combinations without a mask give
// null, for example a directional light of projection 1 and variant 2, and the caller then draws
// nothing for that light.
QoShaderPair* DeferredMaskShader(const QoDeferredFilterGen* f, const QoRndrLight* l) {
    switch (l->type) {
        case kQoLightDirectional:
            if (l->projection == 0) {
                if (l->variant == 0)
                    return f->masks[kQoDeferredMaskParallel0];
                if (l->variant == 1)
                    return f->masks[kQoDeferredMaskParallel1];
                if (l->variant == 2)
                    return f->masks[kQoDeferredMaskLispsm];
            } else if (l->projection == 1) {
                if (l->variant == 0 || l->variant == 3)
                    return f->masks[kQoDeferredMaskCascade0];
                if (l->variant == 1)
                    return f->masks[kQoDeferredMaskCascade1];
            }
            return nullptr;
        case kQoLightPoint:
            return f->masks[l->projection == 3 ? kQoDeferredMaskPointCube : kQoDeferredMaskPoint];
        case kQoLightSpot:
            // The plain flag wins over a spot texture: a light with both gets the plain mask.
            if (l->plainSpot)
                return f->masks[kQoDeferredMaskSpotFlag];
            return f->masks[l->spotTexture > 0 ? kQoDeferredMaskSpotTexture : kQoDeferredMaskSpot];
        default:
            return nullptr;
    }
}

void DeferredSpotTexture(const QoRndrLight* l) {
    const QoTexture* t = nullptr;
    const QoTexManager& m = QoTexMgr;
    // spotTexture counts from one and 0 means none, so 3 is manager entry 2 and 0 becomes -1,
    // which fails the range test. An entry that is out of range or not in use binds null, so stage
    // 7 never keeps an earlier light's texture.
    const int32_t i = l->spotTexture - 1;
    if (l->type == kQoLightSpot && i >= 0 && i < m.capacity && m.registered && m.inUse &&
        m.inUse[i])
        t = m.registered[i];
    DeferredBind(t, 7);
}

void DeferredRestoreViewport(const float v[4]) {
    // The saved array holds width and height first, then x and y, while the setter wants the
    // position first.
    QoRndrSetViewportFractions(v[2], v[3], v[0], v[1]);
    QoRndrApplyViewport();
}

void DeferredIdentityWorld() {
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    QoRndrSetWorldConstant(&identity.m[0][0]);
}

// Draws the light's volume with the current shader: the sphere mesh placed
// at a point light, the frustum of a spot (reuse: the one built last).
void DeferredDrawVolume(const QoRndrLight* l, int32_t reuse) {
    if (l->type == kQoLightPoint) {
        QoMtx world;
        QoMtxSetIdentity(&world);
        // The sphere is scaled by the light's far distance and moved by the matrix's last row, so
        // the mesh needs no rebuild and reuse has no effect here.
        const float r = l->volumeFar;
        world.m[0][0] = world.m[1][1] = world.m[2][2] = r;
        world.m[3][0] = l->position.x;
        world.m[3][1] = l->position.y;
        world.m[3][2] = l->position.z;
        QoRndrSetWorldConstant(&world.m[0][0]);
        QoRndrDrawTableMesh(0);
        // The world constant is shared with later draws, so the light's scale and position must
        // not stay in it.
        DeferredIdentityWorld();
        return;
    }
    // QoLightVolumeDraw expects this order: far, angle, near, aspect.
    const float values[4] = {l->volumeFar, l->volumeAngle, l->volumeNear, l->volumeAspect};
    QoLightVolumeDraw(&l->volumeMatrix, values, reuse, l->clipPlane);
}

// A cube target of the render-target pool (null when none can be made).
QoTexture* DeferredCubeTarget() {
    QoTexture* t = QoRndrTargetAlloc();
    if (!t)
        return nullptr;
    t->samplerDesc[0] = kQoTexDefaultSamplerDesc;
    if (!QoTexCreate(kQoTexFormatArgbTarget, kQoDeferredCubeSize, kQoDeferredCubeSize, 0, 1, 1, 0,
                     kQoTexUsageRenderTarget, t)) {
        // The pool entry was taken before the texture was made, so a failed creation has to hand
        // it back or the entry would stay taken.
        QoRndrTargetFree(t);
        return nullptr;
    }
    return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// The filter object

QoDeferredFilterGen::QoDeferredFilterGen() { DeferredResetAreas(this); }

// Only what is missing is made, so repeated calls are harmless to targets that exist. A zero width
// or height skips the mask target but still makes the default shadow maps.
void QoDeferredFilterGen::CreateTargets(uint32_t width, uint32_t height, uintptr_t*) {
    if (!maskTarget && width && height)
        maskTarget =
            QoRndrTargetCreate(int32_t(width), int32_t(height), 1, kQoTexFormatArgbTarget, 0);
    for (QoTexture*& t : defaultShadows) {
        if (t)
            continue;
        // A lit shadow map: the farthest depth everywhere.
        t = QoRndrTargetCreate(kDeferredDefaultSize, kDeferredDefaultSize, 1,
                               kQoTexFormatArgbTarget, 0);
        // A failed target or a failed lock skips the fill. Otherwise all 16 texels become white,
        // which reads as 1.0 in each channel.
        if (uint32_t* texels = t ? static_cast<uint32_t*>(QoTexLock(t, 0, 0)) : nullptr) {
            for (int32_t i = 0; i < kDeferredDefaultSize * kDeferredDefaultSize; ++i)
                texels[i] = kDeferredWhite;
            QoTexUnlock(t);
        }
    }
}

void QoDeferredFilterGen::ReleaseTargets() {
    // The list holds addresses of the members and not their values, so each member can be set to
    // null after its target goes back to the pool; CreateTargets depends on that null to make it
    // again.
    QoTexture** owned[] = {&atlasColour, &atlasDepth,        &cubeShadow,
                           &cubeDepth,   &defaultShadows[0], &defaultShadows[1]};
    for (QoTexture** t : owned) {
        if (!*t)
            continue;
        QoRndrTargetFree(*t);
        *t = nullptr;
    }
}

void QoDeferredFilterGen::Reset(uint32_t, uint32_t) {
    // The remembered rectangles and the atlas contents go together: once the areas are back at
    // full size, the whole atlas is due for a clear.
    DeferredResetAreas(this);
    QoDeferredAtlasClearAll = 1;
}

void QoDeferredFilterGen::ClearFrameData() {
    // The list is only forgotten, not freed. Until a new one is set, IsActive returns 0 and Render
    // returns at once.
    lights = nullptr;
    lightCount = 0;
}

uint8_t QoDeferredFilterGen::IsActive() { return enabled && lightCount > 0 ? 1 : 0; }

void QoDeferredFilter::CreateTargets(uint32_t width, uint32_t height, uintptr_t* cursor) {
    if (g_pcSettings.shadowMethod == 2) {
        if (!atlasColour)
            atlasColour = QoRndrTargetCreate(kQoDeferredAtlasWidth, kQoDeferredAtlasHeight, 1,
                                             kQoTexFormatDeviceDepthColour, 0);
        if (!atlasDepth)
            atlasDepth = QoRndrTargetCreate(kQoDeferredAtlasWidth, kQoDeferredAtlasHeight, 1,
                                            kQoTexFormatDeviceDepthStencil, 0);
        if (QoDeferredCubeShadows) {
            if (!cubeShadow)
                cubeShadow = DeferredCubeTarget();
            // One flat depth target of the cube's size serves all the faces, as BeginShadowView
            // pairs it with whichever face it selects.
            if (!cubeDepth)
                cubeDepth = QoRndrTargetCreate(kQoDeferredCubeSize, kQoDeferredCubeSize, 1,
                                               kQoTexFormatDepth, 0);
        }
        // The atlas needs both its colour and its depth target. If either is missing the global
        // shadow setting is turned off; a missing cube target does not do that.
        if (!atlasColour || !atlasDepth)
            g_pcSettings.ShadowsEnabled = 0;
    }
    QoDeferredFilterGen::CreateTargets(width, height, cursor);
}

// ---------------------------------------------------------------------------
// Slices and faces

void QoDeferredFilterGen::BeginShadowView(int32_t index) {
    // The light comes from the global, so QoDeferredCurrentLight must be set before this call, as
    // the shadow-map pass does.
    const QoRndrLight* l = QoDeferredCurrentLight;
    if (!l || index < 0)
        return;
    if (l->projection == 3) {
        const QoShadowView* v = index < l->shadowViewCount ? l->shadowViews[index] : nullptr;
        QoRndrSetTargets(cubeShadow, cubeDepth, v ? v->faceIndex : 0, 0);
        QoRndrSetViewportFractions(0.0f, 0.0f, 1.0f, 1.0f);
    } else {
        // The atlas is four full-width slices stacked downwards, each a quarter of the height:
        // view 2 covers the fractions 0.5 to 0.75. A cube view instead takes a whole face.
        QoRndrSetTargets(atlasColour, atlasDepth, 0, 0);
        QoRndrSetViewportFractions(0.0f, float(index) * 0.25f, 1.0f, 0.25f);
    }
    QoRndrApplyViewport();
}

void QoDeferredFilterGen::SetShadowViewRect(const QoRndrLight* l, int32_t index, uint8_t inUse) {
    if (!l)
        return;
    // The same test in GetShadowViewRect picks the table, so a light's rectangle is stored and
    // looked up in the same place.
    const bool cube = l->projection == 3;
    if (index < 0 || index >= (cube ? kQoDeferredFaces : kQoDeferredSlices))
        return;
    QoDeferredShadowArea& a = cube ? faces[index] : slices[index];
    a.inUse = inUse;
    // Without a view only the flag changes and the earlier rectangle stays.
    const QoShadowView* v = index < l->shadowViewCount ? l->shadowViews[index] : nullptr;
    if (v)
        std::memcpy(a.rect, v->casterRect, sizeof a.rect);
}

bool QoDeferredFilterGen::GetShadowViewRect(const QoRndrLight* l, int32_t index,
                                            float out[4]) const {
    // Turns the stored rectangle, in -1 to 1 with y up, into viewport fractions with y down: x, y,
    // width, height. Returns false for a null light, an index out of range, an unused area or a
    // rectangle without extent, and in the first three cases leaves the output untouched.
    if (!l)
        return false;
    const bool cube = l->projection == 3;
    if (index < 0 || index >= (cube ? kQoDeferredFaces : kQoDeferredSlices))
        return false;
    const QoDeferredShadowArea& a = cube ? faces[index] : slices[index];
    if (!a.inUse)
        return false;
    float x0 = a.rect[0], y0 = a.rect[1], x1 = a.rect[2], y1 = a.rect[3];
    if (!cube) {
        // Squeezes y into the view's slice of the atlas. For index 1 the base is 0.25, so a full
        // rectangle runs from 0 to 0.5, which becomes top 0.25 and height 0.25 below, matching the
        // viewport BeginShadowView sets for that slice.
        const float base = 0.75f - 0.5f * float(index);
        y0 = base + 0.25f * y0;
        y1 = base + 0.25f * y1;
    }
    const float u = x0 * 0.5f + 0.5f;
    // The top edge comes from the larger y, since y changes direction here.
    const float v = 0.5f - y1 * 0.5f;
    out[0] = u;
    out[1] = v;
    out[2] = (x1 * 0.5f + 0.5f) - u;
    out[3] = (0.5f - y0 * 0.5f) - v;
    return out[2] > 0.0f && out[3] > 0.0f;
}

// ---------------------------------------------------------------------------
// The mask pass

void QoDeferredFilterGen::RenderShadowMask(const QoRndrLight* l, uint8_t first) {
    if (!l)
        return;
    QoDeferredCurrentLight = l;
    QoRndrSetViewProj(&l->lightView, &l->lightProj);
    QoShaderBindForget();
    QoShaderPair* shader = DeferredMaskShader(this, l);
    if (!shader)
        return;  // no mask for the combination: nothing is drawn
    QoShaderPairBind(shader);
    // Render fills savedViewport before any mask is drawn; this pass relies on it.
    QoShaderSetConstant(kDeferredConstViewport, savedViewport);

    DeferredBindPoint(sceneRefs[3], 0);
    // Render leaves this entry null, so the bind empties stage 1.
    DeferredBind(sceneRefs[4], 1);
    DeferredBindPoint(sceneRefs[1], 2);
    DeferredBind(DeferredShadowMap(this, l), 4);
    // Four-sample fetch is switched on only when the depth atlas is being sampled, not the colour
    // one.
    if (!QoDeferredShadowMapsInColour && DeferredVendorAmd())
        DeferredSetLodBias(4, kDeferredGet4);
    DeferredSpotTexture(l);
    QoRndrSetTexture(nullptr, 6);
    QoRndrSetTexture(nullptr, 8);

    QoRndrSetPassMode(0);
    QoD3DSetRenderState(gfx::rs::kSeparateAlphaBlendEnable, 0);
    // The first light overwrites the mask. Later ones keep the larger value, so shadows overlap
    // without adding up: 0.3 and 0.7 give 0.7, not 1.0, and the order of the lights does not
    // matter.
    if (first) {
        QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 0);
    } else {
        QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 1);
        QoD3DSetRenderState(gfx::rs::kBlendOp, gfx::kBlendOpMax);
        QoD3DSetRenderState(gfx::rs::kSrcBlend, gfx::kBlendOne);
        QoD3DSetRenderState(gfx::rs::kDestBlend, gfx::kBlendOne);
    }
    QoLightSetShaderConsts(l, 150);

    // A directional light has no bounds and covers the screen; the others touch only the pixels of
    // their volume.
    if (l->type == kQoLightDirectional) {
        QoRndrDrawFullScreen();
    } else {
        QoRndrSetCullMode(1);
        DeferredIdentityWorld();
        const float values[4] = {l->volumeFar, l->volumeAngle, l->volumeNear, l->volumeAspect};
        QoLightVolumeDraw(&l->volumeMatrix, values, 0, l->clipPlane);
        QoRndrSetCullMode(2);
    }
    QoRndrSetPassMode(0);
    // The shadow map on stage 4 may be the render target of the next light's views, and a texture
    // must not be sampled while it is drawn into.
    DeferredUnbind(0, 7);
    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 0);
    // The blend operation would otherwise stay at maximum and spoil later draws that only enable
    // blending.
    QoD3DSetRenderState(gfx::rs::kBlendOp, gfx::kBlendOpAdd);
}

// ---------------------------------------------------------------------------
// Render

void QoDeferredFilterGen::Render() {
    if (!lights || lightCount <= 0)
        return;
    // Lights past the limit are ignored for this frame.
    const int32_t count = lightCount < kQoDeferredViewLights ? lightCount : kQoDeferredViewLights;
    QoPushRenderPhase(kDeferredPhase);
    const QoD3DDeviceManager& d = QoDeviceRecord;
    sceneRefs[0] = d.sceneTargets[0];
    sceneRefs[1] = d.sceneTargets[1];
    sceneRefs[2] = d.sceneTargets[2];
    // The device's depth texture is preferred; the fourth scene target is the fallback.
    sceneRefs[3] = d.depthTexture ? d.depthTexture : d.sceneTargets[3];
    sceneRefs[4] = nullptr;  // this renderer keeps no stencil-values target
    const QoViewportFraction& vp = QoRndrViewportFraction;
    // As the viewport scale-bias constant: scale x, y, then bias x, y.
    savedViewport[0] = vp.width;
    savedViewport[1] = vp.height;
    savedViewport[2] = vp.x;
    savedViewport[3] = vp.y;
    // Remembered before the masks change the render targets, so that backToFrame can return to the
    // same state.
    const int32_t passKind = QoRndrPassKind;

    lightPassOnly = shadowOnly = shadowedLit = 0;
    for (int32_t i = 0; i < count; ++i) {
        const QoRndrLight* l = lights[i];
        if (!l)
            continue;
        // Sorts the lights into three groups, matching the three loops below. A light that neither
        // casts shadows nor has a light pass falls in none of them.
        if (l->castsShadows && l->lightPass)
            ++shadowedLit;
        else if (l->castsShadows)
            ++shadowOnly;
        else if (l->lightPass)
            ++lightPassOnly;
    }

    // One mask: its shadow views, then its mask into the mask target.
    auto mask = [&](const QoRndrLight* l, bool first) {
        // The shadow views set their own targets and viewport, so the mask target and the frame's
        // viewport can only be set after them.
        QoDeferredShadowMapPass(this, l);
        QoRndrSetTargets(maskTarget, nullptr, 0, 0);
        DeferredRestoreViewport(savedViewport);
        // Zero means no shadow. Only the first mask of a group clears; the rest build on it.
        if (first)
            QoRndrClear(kQoClearColour, 0, 1.0f, nullptr, 0);
        RenderShadowMask(l, first ? 1 : 0);
    };
    auto backToFrame = [&]() {
        QoRndrSetTargetState(passKind);
        DeferredRestoreViewport(savedViewport);
    };

    bool first = true;
    // Lights that only cast shadows share one mask, which is then laid over the frame in a single
    // draw.
    for (int32_t i = 0; i < count; ++i) {
        const QoRndrLight* l = lights[i];
        if (!l || !l->castsShadows || l->lightPass)
            continue;
        mask(l, first);
        first = false;
    }
    backToFrame();
    if (shadowOnly > 0 && maskTarget) {
        // Frame colour x (1 - shadow): the composite writes alpha = the mask.
        QoRndrSetPassMode(0);
        QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 1);
        QoD3DSetRenderState(gfx::rs::kBlendOp, gfx::kBlendOpAdd);
        QoD3DSetRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
        QoD3DSetRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
        if (composite) {
            QoShaderPairBind(composite);
            DeferredBind(maskTarget, 5);
            QoRndrDrawFullScreen();
            // The mask target is drawn into again by the next loop, so it must leave the stage
            // first.
            QoRndrSetTexture(nullptr, 5);
        }
        QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 0);
    }

    // Each lit light with shadows gets a mask of its own, used up by its light pass before the
    // next light clears the same target.
    for (int32_t i = 0; i < count; ++i) {
        const QoRndrLight* l = lights[i];
        if (!l || !l->castsShadows || !l->lightPass)
            continue;
        const int32_t subs = l->subLightCount < 0                       ? 0
                             : l->subLightCount > kQoRndrLightSubLights ? kQoRndrLightSubLights
                                                                        : l->subLightCount;
        if (subs == 0) {
            mask(l, true);
        } else {
            // The sub-lights merge into one mask for the parent light. The flag, and not s == 0,
            // marks the first, because slot 0 may be null and the clear must still happen.
            bool subFirst = true;
            for (int32_t s = 0; s < subs; ++s) {
                if (!l->subLights[s])
                    continue;
                mask(l->subLights[s], subFirst);
                subFirst = false;
            }
        }
        backToFrame();
        // With sub-lights the last argument is 1, so the light pass does not upload the parent's
        // own shadow constants.
        QoDeferredLightPass(this, l, 1, subs > 0 ? 1 : 0);
    }

    for (int32_t i = 0; i < count; ++i) {
        const QoRndrLight* l = lights[i];
        if (l && l->lightPass && !l->castsShadows)
            QoDeferredLightPass(this, l, 0, 0);
    }
    QoPopRenderPhase();
}

// ---------------------------------------------------------------------------
// The forward lights

void QoDeferredFilterGen::ForwardLightSetUp(const QoRndrLight* l, int32_t slot) {
    if (slot != 0 && slot != 1)
        return;
    const uint32_t stage = kDeferredForwardStage[slot];
    // The shadow map is rendered here, at set-up, before it is bound for the forward shaders.
    if (l && l->castsShadows) {
        QoDeferredShadowMapPass(this, l);
        DeferredBind(l->projection == 3 ? cubeShadow : atlasColour, stage);
        QoLightSetShaderConsts(l, int32_t(kDeferredShadowRegister[slot]));
    } else {
        // The default constants and the white map go together, so a shader that samples shadows
        // finds the slot fully lit.
        QoRndrSetPSConstants(kDeferredShadowRegister[slot], kDeferredDefaultShadow, 12);
        DeferredBind(defaultShadows[slot], stage);
    }
    // A spot light uploads seven registers, other types the first three. Without a light all seven
    // are zeroed, so nothing of an earlier light stays in the slot.
    if (l)
        QoRndrSetPSConstants(kDeferredForwardRegister[slot], &l->forwardConstants[0].x,
                             l->type == kQoLightSpot ? 28 : 12);
    else
        QoRndrSetPSConstants(kDeferredForwardRegister[slot], kDeferredDefaultForward, 28);
}

void QoDeferredForwardLightSetUp(const QoRndrLight* light, int32_t slot) {
    if (slot != 0 && slot != 1)
        return;
    // Without a filter there is no white default map to bind, so the shadow stage is left empty
    // and only the default constants say that the slot is lit.
    if (QoDeferredFilterGen* f = QoPostFilters.deferred) {
        f->ForwardLightSetUp(light, slot);
        return;
    }
    QoRndrSetPSConstants(kDeferredShadowRegister[slot], kDeferredDefaultShadow, 12);
    QoRndrSetTexture(nullptr, kDeferredForwardStage[slot]);
    if (light)
        QoRndrSetPSConstants(kDeferredForwardRegister[slot], &light->forwardConstants[0].x,
                             light->type == kQoLightSpot ? 28 : 12);
    else
        QoRndrSetPSConstants(kDeferredForwardRegister[slot], kDeferredDefaultForward, 28);
}

// ---------------------------------------------------------------------------
// The shadow-map pass

void QoDeferredShadowMapPass(QoDeferredFilterGen* f, const QoRndrLight* l) {
    if (!f || !l)
        return;
    // Copies, not references: the views below change the globals, and the end of the function puts
    // these back. The render targets are not put back; Render's mask step sets its own straight
    // after.
    const QoViewportFraction saved = QoRndrViewportFraction;
    const QoMtx view = QoRndrView.view;
    const QoMtx projection = QoRndrView.projection;
    QoDeferredCurrentLight = l;
    QoShaderBindForget();
    const int32_t n = l->shadowViewCount < 0                   ? 0
                      : l->shadowViewCount > kQoRndrLightViews ? kQoRndrLightViews
                                                               : l->shadowViewCount;
    for (int32_t i = 0; i < n; ++i) {
        QoShadowView* v = l->shadowViews[i];
        f->BeginShadowView(i);
        // Shadow maps in colour targets take their depth through colour.
        if (!QoDeferredShadowMapsInColour)
            QoD3DSetRenderState(gfx::rs::kColourWriteEnable, 0);
        QoRndrDrawingShadowCasters = 1;
        // Both clears below move the viewport, so the slice's own is kept to return to before the
        // casters are drawn.
        const QoViewportFraction slice = QoRndrViewportFraction;
        // A clear is confined to the viewport, so it is widened to the whole atlas for this one
        // clear. It must come before the first casters, since a later one would wipe the slices
        // already drawn.
        if (QoDeferredAtlasClearAll && l->projection != 3) {
            QoRndrSetViewportFractions(0.0f, 0.0f, 1.0f, 1.0f);
            QoRndrApplyViewport();
            QoRndrClear(kQoClearColour | kQoClearDepthStencil, kDeferredWhite, 1.0f, nullptr, 0);
            QoDeferredAtlasClearAll = 0;
            QoRndrSetViewportFractions(slice.x, slice.y, slice.width, slice.height);
            QoRndrApplyViewport();
        }
        float rect[4];
        // The rectangle read here is still the one stored by an earlier pass, so this erases what
        // that pass drew and leaves the rest of the slice alone. SetShadowViewRect must therefore
        // come after it: it stores the new casters' rectangle for the next time.
        if (v && !v->IsEmpty() && f->GetShadowViewRect(l, i, rect)) {
            QoRndrSetViewportFractions(rect[0], rect[1], rect[2], rect[3]);
            QoRndrApplyViewport();
            QoRndrClear(kQoClearColour | kQoClearDepthStencil, kDeferredWhite, 1.0f, nullptr, 0);
            QoRndrSetViewportFractions(slice.x, slice.y, slice.width, slice.height);
            QoRndrApplyViewport();
        }
        if (v)
            f->SetShadowViewRect(l, i, 1);
        QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullNone);
        QoD3DSetRenderState(gfx::rs::kAlphaTestEnable, 1);
        QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 1);
        QoD3DSetRenderState(gfx::rs::kZEnable, 1);
        QoD3DSetRenderState(gfx::rs::kZFunc, gfx::kCmpLessEqual);
        if (v)
            v->DrawCasters();
        QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 0);
        // 15 enables all four channels and undoes the mask set above for depth-only shadow maps.
        QoD3DSetRenderState(gfx::rs::kColourWriteEnable, 15);
        QoRndrDrawingShadowCasters = 0;
    }
    QoRndrSetViewProj(&view, &projection);
    QoRndrViewportFraction = saved;
    QoRndrApplyViewport();
}

// ---------------------------------------------------------------------------
// The light pass

void QoDeferredLightPass(QoDeferredFilterGen* f, const QoRndrLight* l, uint8_t shadowed,
                         uint8_t skipShadowConstants) {
    if (!f || !l)
        return;
    QoRndrSetPassMode(0);
    DeferredIdentityWorld();
    QoRndrSetViewProj(&l->lightView, &l->lightProj);
    // Lights with a volume are drawn twice: first without colour under stencil mode 1 to mark
    // pixels, then shaded under stencil mode 2. The stencil is cleared first so that marks of the
    // previous light do not count.
    const bool volumeLight = l->type != kQoLightDirectional;
    if (volumeLight) {
        QoRndrClear(kQoClearStencil, 0, 1.0f, nullptr, 0);
        QoRndrSetPassMode(2);
        QoRndrSetStencilMode(1);
        QoD3DSetRenderState(gfx::rs::kColourWriteEnable, 0);
        if (f->volume) {
            QoShaderPairBind(f->volume);
            DeferredDrawVolume(l, 0);
        }
        QoD3DSetRenderState(gfx::rs::kColourWriteEnable, 15);
    }
    // Keeps the table index within 0 to 2 whatever the type holds.
    const int32_t typeIndex = l->type < 0 ? 0 : l->type > 2 ? 2 : l->type;
    const bool withShadow = shadowed && l->castsShadows;
    QoShaderPair* shader = f->lightShaders[typeIndex][withShadow ? 1 : 0];
    if (shader) {
        QoShaderPairBind(shader);
        QoRndrSetPSConstants(kDeferredLightRegister, &l->forwardConstants[0].x,
                             l->type == kQoLightSpot ? 28 : 12);
        const float common[4] = {20.0f, 0.0f, 0.0f, 0.0f};
        QoRndrSetPSConstants(kDeferredLightCommonRegister, common, 4);
        if (shadowed && !skipShadowConstants)
            QoLightSetShaderConsts(l, 150);
        QoShaderSetConstant(kDeferredConstViewport, f->savedViewport);

        DeferredBind(f->sceneRefs[0], 0);
        DeferredBind(f->sceneRefs[1], 1);
        DeferredBind(f->sceneRefs[3], 2);
        const bool maps = f->atlasColour || f->cubeShadow;
        if (maps) {
            DeferredBind(DeferredShadowMap(f, l), 4);
            if (DeferredVendorAmd())
                DeferredSetLodBias(4, kDeferredGet4);
        }
        DeferredBind(f->maskTarget, 5);
        DeferredBind(l->lightingSetByte ? f->sceneRefs[2] : f->sceneRefs[0], 6);
        DeferredSpotTexture(l);

        if (volumeLight)
            QoRndrSetStencilMode(2);
        else
            QoRndrSetPassMode(0);
        QoRndrSetBlendMode(2, 0);
        // Reuse is 1, so a spot light takes the frustum its marking draw has just built. No other
        // volume may be built between the two draws.
        if (volumeLight)
            DeferredDrawVolume(l, 1);
        else
            QoRndrDrawFullScreen();
        DeferredUnbind(0, 7);
        // The fetch mode belongs to the sampler and outlives the texture, so it has to be switched
        // off before stage 4 serves anything else.
        if (DeferredVendorAmd())
            DeferredSetLodBias(4, kDeferredGet1);
        QoRndrSetBlendMode(0, 0);
    }
    // Placed outside the shader test, so the stencil mode also ends when the light has no shader.
    if (volumeLight)
        QoRndrSetStencilMode(0);
}

// ---------------------------------------------------------------------------
// Light volumes

QoRenderMesh* QoLightVolumeBuild(const QoMtx* m, float angle, float aspect, float n, float f,
                                 int32_t reuse, const QoVec4* plane) {
    DeferredVolumeRing& ring = g_deferredRing;
    // With reuse the other arguments are ignored and the last built slot is returned; with the
    // cursor at 0 that is the ring's last slot.
    if (reuse) {
        const int32_t last = ring.cursor == 0 ? kQoDeferredVolumeRing - 1 : ring.cursor - 1;
        return ring.slots[last].mesh;
    }
    DeferredVolumeSlot& slot = ring.slots[ring.cursor];
    // The cursor moves on before the slot is filled. A returned mesh stays valid until the ring
    // comes round to its slot again.
    ring.cursor = (ring.cursor + 1) % kQoDeferredVolumeRing;

    // Half the full angle, from degrees to 65536 units a turn (65536 / 360 = 182.04445). 60
    // degrees gives 30, which truncates to 5461.
    const int32_t half = int32_t(angle * 0.5f * 182.04445f);
    const float c = QoCosAng(half);
    // Half height at the near distance, by the tangent: 90 degrees and near 10 give 10. The test
    // avoids a division by zero at a half angle of 90 degrees.
    const float y = c != 0.0f ? n * QoSinAng(half) / c : 0.0f;
    const float x = y * aspect;
    // The far corners are the near ones scaled from the apex: near 10 and far 100 give a factor of
    // 10. A near distance of 0 puts all eight corners at the apex.
    const float s = n != 0.0f ? f / n : 0.0f;
    const QoVec nearCorners[4] = {{-x, -y, n}, {-x, y, n}, {x, y, n}, {x, -y, n}};
    QoVec* out = slot.corners;
    for (int i = 0; i < 4; ++i) {
        out[i] = nearCorners[i];
        out[i + 4] = qo_light::Scale(nearCorners[i], s);
    }
    if (m)
        for (QoVec& p : slot.corners)
            p = QoVecMtxTransform(p, *m);
    // The plane is tested after the transform, so it must be in the space the matrix leads to.
    // Corner i and corner i + 4 lie on the same edge from near to far.
    if (plane) {
        for (int i = 0; i < 4; ++i) {
            const QoVec& a = out[i];
            QoVec& b = out[i + 4];
            const float da = plane->x * a.x + plane->y * a.y + plane->z * a.z + plane->w;
            const float db = plane->x * b.x + plane->y * b.y + plane->z * b.z + plane->w;
            // Only an edge that crosses from the positive to the negative side is cut, by moving
            // its far corner onto the plane. With distances 2 and -6, t is 2 / 8 = 0.25, a quarter
            // of the way along. Other edges stay whole.
            if (da > 0.0f && db < 0.0f) {
                const float t = da / (da - db);
                b = qo_light::Add(a, qo_light::Scale(qo_light::Sub(b, a), t));
            }
        }
    }
    // The vertex buffer written anew: the mesh is made again over it.
    QoPrimMeshDrop(slot.mesh, &slot.vertices, &slot.indices);
    // The corners above are worked out even without a device; only the mesh needs one.
    if (QoDeviceRecord.device) {
        float vertices[24];
        for (int i = 0; i < 8; ++i) {
            vertices[i * 3] = out[i].x;
            vertices[i * 3 + 1] = out[i].y;
            vertices[i * 3 + 2] = out[i].z;
        }
        slot.mesh = QoPrimMeshBuild(&g_qoDefaultAllocator, nullptr, &slot.vertices, 8, vertices,
                                    &slot.indices, 36, kDeferredVolumeIndices);
    }
    return slot.mesh;
}

void QoLightVolumeDraw(const QoMtx* matrix, const float v[4], int32_t reuse,
                       const QoVec4* clipPlane) {
    if (!v)
        return;
    // Reorders the array (far, angle, near, aspect) into the builder's angle, aspect, near, far. A
    // null mesh draws nothing.
    if (QoRenderMesh* mesh = QoLightVolumeBuild(matrix, v[1], v[3], v[2], v[0], reuse, clipPlane))
        QoMeshDraw(mesh, 0);
}

// The result points into the ring slot, so its contents change when that slot is built again. A
// mesh that is not from the ring gives null.
const QoVec* QoLightVolumeCorners(const QoRenderMesh* mesh) {
    if (!mesh)
        return nullptr;
    for (const DeferredVolumeSlot& s : g_deferredRing.slots)
        if (s.mesh == mesh)
            return s.corners;
    return nullptr;
}

int32_t QoLightVolumeRingCursor() { return g_deferredRing.cursor; }

void QoDeferredResetForTests() {
    // The meshes and buffers are dropped, while the slots' stored corners stay. The globals below
    // return to their initial values.
    for (DeferredVolumeSlot& s : g_deferredRing.slots)
        QoPrimMeshDrop(s.mesh, &s.vertices, &s.indices);
    g_deferredRing.cursor = 0;
    QoDeferredCurrentLight = nullptr;
    QoDeferredAtlasClearAll = 0;
    QoDeferredCubeShadows = 1;
    QoDeferredShadowMapsInColour = 1;
    QoRndrDrawingShadowCasters = 0;
}
