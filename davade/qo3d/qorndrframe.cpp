/*
 * Prepares the device and the shared frame words for a new frame, draws a view's stencil bits into
 * a colour target, and rewrites prebuilt draw lists in place. The frame start sets the scene word
 * to 2, which the stencil pass later tests before its alpha draw. That pass saves the viewport and
 * pass kind, changes render states directly, and puts the target state and viewport back at its
 * end. The draw-list functions stand apart and work only on the object or table they are given.
 */
#include "davade/qo3d/qorndrframe.h"

#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qomath/qotypes.h"
#include "platform/gfx/device.h"
#include "shaders/rndrbuiltin.h"

#include <cstdlib>
#include <cstring>

constinit uint32_t QoRndrFrameStats[kQoRndrFrameStatWords] = {};
constinit QoRndrFrameConstantRecord QoRndrFrameConstants = {};
constinit int32_t QoRndrFrameWord = 0;
constinit QoTexture* QoRndrStencilValuesTarget = nullptr;

namespace {

namespace gfx = plat::gfx;
namespace rs = plat::gfx::rs;

constexpr uint32_t kRndrFrameBitShadows = 128;
constexpr uint32_t kRndrFrameBitEffect = 64;

QoShaderPair* RndrFrameUniformShader() {
    using namespace qo_builtin;
    return QoShaderPairFromCode(builtinV22, sizeof builtinV22, builtinP23, sizeof builtinP23);
}

// A full-screen draw of the bound program where the stencil holds `bit`,
// writing only the colour channels of `mask`.
void RndrFrameStencilBitDraw(uint32_t bit, uint32_t mask) {
    // With `bit` as both reference and mask, the other stencil bits do not matter: for bit 64 a
    // stencil of 192 passes (192 & 64 = 64) and 128 fails.
    QoD3DSetRenderState(rs::kStencilEnable, 1);
    QoD3DSetRenderState(rs::kTwoSidedStencilMode, 0);
    QoD3DSetRenderState(rs::kStencilFunc, gfx::kCmpEqual);
    QoD3DSetRenderState(rs::kStencilRef, bit);
    QoD3DSetRenderState(rs::kStencilMask, bit);
    // Nothing may change the stencil here, because the following draws test other bits of the same
    // values.
    QoD3DSetRenderState(rs::kStencilWriteMask, 0);
    QoD3DSetRenderState(rs::kStencilFail, gfx::kStencilOpKeep);
    QoD3DSetRenderState(rs::kStencilZFail, gfx::kStencilOpKeep);
    QoD3DSetRenderState(rs::kStencilPass, gfx::kStencilOpKeep);
    // The mask adds 1 for red, 2 for green, 4 for blue and 8 for alpha. It stays set after the
    // draw, so the caller must restore it.
    QoD3DSetRenderState(rs::kColourWriteEnable, mask);
    QoRndrDrawFullScreenForView();
}

// Compares exactly, without tolerance: a nearly identical matrix is not an identity, nor is one
// holding a NaN. Row 3 is the translation. Null gives false, so such a command keeps its code.
bool RndrFrameIdentity(const QoMtx* m) {
    if (!m)
        return false;
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            if (m->m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return m->m[3][0] == 0.0f && m->m[3][1] == 0.0f && m->m[3][2] == 0.0f;
}

// The table grown to hold `index`: false when it cannot be.
bool RndrFrameRemapReserve(QoDrawListRemap* r, uint32_t index) {
    // Keeps index + 1 within int32_t.
    if (index >= 0x7FFFFFFFu)
        return false;
    const int32_t need = int32_t(index) + 1;
    if (need > r->capacity) {
        int32_t capacity = r->capacity > 0 ? r->capacity : 1;
        // Capacity 4 and index 9 need 10 entries, so it goes 4, 8, 16. Above 0x3FFFFFFF a doubling
        // could overflow, so the exact need is taken instead.
        while (capacity < need)
            capacity = capacity > 0x3FFFFFFF ? need : capacity * 2;
        void* grown = std::realloc(r->entries, size_t(capacity) * sizeof(void*));
        // A failed realloc leaves the old block in place, so the table remains as it was.
        if (!grown)
            return false;
        r->entries = static_cast<void**>(grown);
        // realloc does not clear the added part; entries not yet filled must read as null.
        std::memset(r->entries + r->capacity, 0, size_t(capacity - r->capacity) * sizeof(void*));
        r->capacity = capacity;
    }
    // `count` is the highest index asked for plus one, so it may include null entries that no
    // command named.
    if (need > r->count)
        r->count = need;
    return true;
}

}  // namespace

void QoRndrFrameStart() {
    QoRenderTraceAdd(kQoRopFrameStart, -1, 0);
    QoPushRenderPhase(0);
    std::memset(QoRndrFrameStats, 0, sizeof QoRndrFrameStats);
    QoPostFilterFrameBegin();
    QoD3DForgetAskedTextures();
    for (uint32_t i = 0; i < 4; ++i) {
        QoD3DSetTexture(i, nullptr);
        QoD3DSetStreamSource(i, nullptr, 0, 0);
    }
    QoShaderBindForget();
    QoRndrFrameConstantRecord& c = QoRndrFrameConstants;
    // A count of zero or less uploads nothing, and one above the array's size is cut: 11 would
    // upload 8.
    if (c.entryCount > 0)
        QoRndrUploadEntryArray(
            c.entryCount < kQoRndrFrameEntriesMax ? c.entryCount : kQoRndrFrameEntriesMax,
            &c.entries[0][0]);
    QoShaderSetConstant(64, c.time);
    QoRndrDrawStateNewFrame();
    QoRndrSceneState = 2;
    QoRndrFrameWord = 0;
    // These resets come last, so that anything the calls above recorded in the two caches is
    // dropped as well.
    QoRndrStateCacheReset(&QoD3DStateCache);
    QoRndrSamplerCacheInvalidate();
}

void QoRndrStencilValuesPass(const QoEngineView* view) {
    if (!view || (!view->stencilShadows && !view->stencilEffect))
        return;
    QoRenderTraceAdd(kQoRopStencilValues, QoRenderViewIndex, 0);
    float vx = 0.0f, vy = 0.0f, vw = 1.0f, vh = 1.0f;
    // Read before the target changes, since binding another target can replace the viewport.
    QoRndrGetViewportFractions(&vx, &vy, &vw, &vh);
    const int32_t state = QoRndrPassKind;
    // The target may still be bound as a texture from earlier use; it must not be sampled while it
    // is drawn to.
    for (uint32_t s = 0; s < 8; ++s)
        QoRndrSetTexture(nullptr, s);
    // Culling, alpha test, blending and depth test are off so that the stencil test alone decides
    // which pixels are written.
    QoD3DSetRenderState(rs::kCullMode, gfx::kCullNone);
    QoD3DSetRenderState(rs::kAlphaTestEnable, 0);
    QoD3DSetRenderState(rs::kAlphaBlendEnable, 0);
    QoD3DSetRenderState(rs::kSeparateAlphaBlendEnable, 0);
    QoD3DSetRenderState(rs::kZEnable, 0);

    // A reference, so the new target is kept for later passes. If it cannot be made, the pointer
    // stays null, the draws are skipped and the next pass tries again.
    QoTexture*& target = QoRndrStencilValuesTarget;
    if (!target && QoScreenWidth > 0 && QoScreenHeight > 0)
        target =
            QoRndrCreateRenderTexture(QoScreenWidth, QoScreenHeight, 1, kQoTexUsageRenderTarget,
                                      kQoTexFormatArgbTarget, nullptr);
    if (target) {
        // The scene's depth-stencil stays bound: the draws test its bits.
        QoRndrSetTargets(target, nullptr, 0, 0);
        QoRndrBindSceneDepth();
        // Clears colour only: pixels that fail every stencil test stay 0, and the stencil bits
        // survive for the draws.
        QoRndrClear(kQoClearColour, 0, 1.0f, nullptr, 0);
        QoShaderPairBind(RndrFrameUniformShader());
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        QoRndrSetPSConstants(133, white, 4);
        // Red and green are written only for stencil shadows; with the effect alone they keep the
        // cleared 0.
        if (view->stencilShadows) {
            RndrFrameStencilBitDraw(kRndrFrameBitShadows, 1);
            RndrFrameStencilBitDraw(kRndrFrameBitEffect, 2);
        }
        // Bit 64 is drawn again, this time into alpha (mask 8) and blended. Blending goes off
        // again straight after.
        if (QoRndrSceneState == 2 && view->stencilEffect) {
            QoD3DSetRenderState(rs::kAlphaBlendEnable, 1);
            QoD3DSetRenderState(rs::kSeparateAlphaBlendEnable, 1);
            RndrFrameStencilBitDraw(kRndrFrameBitEffect, 8);
            QoD3DSetRenderState(rs::kAlphaBlendEnable, 0);
            QoD3DSetRenderState(rs::kSeparateAlphaBlendEnable, 0);
        }
        // 15 is all four channels (1 + 2 + 4 + 8), undoing the last draw's narrow mask.
        QoD3DSetRenderState(rs::kColourWriteEnable, 15);
        QoRndrSetStencilMode(0);
    }
    // The target state goes back first and the viewport second, because a change of target could
    // reset a viewport set before it.
    QoRndrSetTargetState(state);
    QoRndrSetViewportFractions(vx, vy, vw, vh);
}

void QoDrawListFixUp(QoDrawListObject* object) {
    if (!object || !object->commands)
        return;
    QoDrawCmd* c = object->commands;
    const int32_t n = object->commandCount;
    if (QoDrawListRemap* r = object->remap)
        for (int32_t i = 0; i < n; ++i) {
            if (c[i].code != kQoCmdDrawMeshFaded)
                continue;
            const uintptr_t index = reinterpret_cast<uintptr_t>(c[i].data);
            // The width test comes before the cast: on a 64-bit build 0x100000005 would otherwise
            // be cut to index 5.
            if (index > 0xFFFFFFFFu || !RndrFrameRemapReserve(r, uint32_t(index)))
                continue;
            c[i].data = &r->entries[index];
        }
    // Runs with or without a remap table. Only the code changes; the command keeps its matrix
    // pointer.
    for (int32_t i = 0; i < n; ++i)
        if (c[i].code == kQoCmdWorld && RndrFrameIdentity(static_cast<const QoMtx*>(c[i].data)))
            c[i].code = kQoCmdWorldIdentity;
}

// Frees the entries but not the QoDrawListRemap itself, which remains the caller's. Zeroing it
// leaves an empty table that can grow again, and a second call merely frees null.
void QoDrawListRemapFree(QoDrawListRemap* remap) {
    if (!remap)
        return;
    std::free(remap->entries);
    *remap = {};
}

// Only forgets the stencil-values target without releasing it, so the next pass that needs one
// makes a new one.
void QoRndrFrameResetForTests() {
    std::memset(QoRndrFrameStats, 0, sizeof QoRndrFrameStats);
    QoRndrFrameConstants = {};
    QoRndrFrameWord = 0;
    QoRndrStencilValuesTarget = nullptr;
}
