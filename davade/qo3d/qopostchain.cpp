/*
 * Runs the active post filters over the scene and chooses the targets that filters and view passes
 * draw into. The run gathers its chain first and draws it second, because which filter comes last
 * decides where the final image goes. The reset, release and end-of-frame routines walk the same
 * registry, with lists of their own and null entries skipped. Pass begin and the view's target
 * choice both end in QoRndrSetTargetState, so the target state is picked here and bound elsewhere.
 */
#include "davade/qo3d/qopostchain.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoshaderpair.h"
#include "platform/gfx/types.h"

namespace {

namespace gfx = plat::gfx;

// Room for the chain. The run's order list holds ten filters; in a list of more than sixteen
// active ones the later ones would be dropped.
constexpr int32_t kPostChainMax = 16;
constexpr int32_t kPostChainConstScreenSize = 63;
constexpr uint32_t kPostChainStages = 8;

}  // namespace

void QoPostFilterChainRun(uint8_t toBackBuffer) {
    QoRenderTraceAdd(kQoRopChainRun, -1, toBackBuffer ? 1 : 0);
    const QoPostFilterRegistry& r = QoPostFilters;
    QoPostFilterGen* const order[] = {r.speedBlur,   r.ssao,       r.deferred,       r.main,
                                      r.motion,      r.ringEffect, r.postMotionBlur, r.lens,
                                      r.motionAccum, r.edgeAA};
    QoPostFilterGen* chain[kPostChainMax];
    int32_t n = 0;
    // IsActive is asked before anything draws, so n is final when the loop below looks for the
    // last filter.
    for (QoPostFilterGen* f : order)
        if (f && n < kPostChainMax && f->IsActive())
            chain[n++] = f;

    QoShaderBindForget();
    QoRndrSetPassMode(0);
    // A texture still bound from earlier drawing may be the surface a filter is about to draw
    // into, and Direct3D leaves reading a bound render target undefined.
    for (uint32_t stage = 0; stage < kPostChainStages; ++stage)
        QoD3DSetTexture(stage, nullptr);

    for (int32_t i = 0; i < n; ++i) {
        // With three active filters and toBackBuffer set, filters 0 and 1 draw into the scene
        // colour and filter 2 into the back buffer. With none active the loop is skipped and
        // nothing reaches the back buffer.
        if (toBackBuffer && i == n - 1) {
            QoRndrSetBackBufferTargets();
            QoRndrPassKind = kQoTargetBackBuffer;
        } else {
            QoRndrSetSceneTargets(1, 0);
            QoRndrPassKind = kQoTargetSceneColour;
        }
        // Must follow the target choice: Direct3D 9 sets the viewport to the full surface whenever
        // colour target 0 changes.
        QoRndrApplyViewport();
        chain[i]->Render();
        chain[i]->Disable();
    }

    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullNone);
    QoD3DSetRenderState(gfx::rs::kAlphaTestEnable, 1);
    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 1);
    QoD3DSetRenderState(gfx::rs::kZEnable, 1);
    QoD3DSetRenderState(gfx::rs::kZFunc, gfx::kCmpLessEqual);
    ++QoPostChainRunCounter;
}

void QoPostFilterResetAll() {
    // The size comes from the device record, so its presentation parameters must hold the new size
    // before this is called.
    const gfx::PresentParameters& p = QoDeviceRecord.presentation;
    const uint32_t w = p.backBufferWidth;
    const uint32_t h = p.backBufferHeight;
    const QoPostFilterRegistry& r = QoPostFilters;
    QoPostFilterGen* const order[] = {r.main, r.deferred, r.speedBlur,  r.postMotionBlur,
                                      r.ssao, r.edgeAA,   r.ringEffect, r.lens};
    for (QoPostFilterGen* f : order)
        if (f)
            f->Reset(w, h);
    QoRndrWorkingTargetsResize(w, h);
}

void QoPostFilterReleaseAll() {
    const QoPostFilterRegistry& r = QoPostFilters;
    // A filter added to the run's list needs an entry here too, or its device objects are still
    // held when the device goes.
    QoPostFilterGen* const all[] = {
        r.main,           r.deferred, r.motion, r.motionAccum, r.speedBlur,
        r.postMotionBlur, r.ssao,     r.edgeAA, r.ringEffect,  r.lens};
    for (QoPostFilterGen* f : all)
        if (f) {
            f->ReleaseShaders();
            f->ReleaseTargets();
        }
}

void QoPostFiltersClearFrameData() {
    const QoPostFilterRegistry& r = QoPostFilters;
    QoPostFilterGen* const order[] = {r.deferred, r.main, r.motion, r.motionAccum};
    for (QoPostFilterGen* f : order)
        if (f)
            f->ClearFrameData();
}

int32_t QoPostPassBegin(int32_t state) {
    QoRenderTraceAdd(kQoRopPassBegin, -1, state);
    QoRndrSetTargetState(state);
    uint32_t w = 0, h = 0;
    QoRndrCurrentTargetSize(&w, &h);
    // A 1280 x 720 target gives (1280, 720, 0.00078125, 0.00138889). A size of 0 gives a
    // reciprocal of 0 instead of a division by zero.
    const float size[4] = {float(w), float(h), w ? 1.0f / float(w) : 0.0f,
                           h ? 1.0f / float(h) : 0.0f};
    return QoShaderSetConstant(kPostChainConstScreenSize, size);
}

// The tests run in order, so a kind below 1 of a view without scene targets falls to the last one:
// kind 0 with final kind 3 goes to the scene colour, with final kind 0 to the back buffer unless
// the view is kept off it.
void QoPostSelectViewTargets(int32_t view, int32_t passKind) {
    if (view < 0 || view >= kQoEngineViews)
        return;
    const QoEngineView& v = QoEngineViews[view];
    int32_t state = kQoTargetBackBuffer;
    if (QoDeviceRecord.sceneTargetsOff) {
        state = kQoTargetBackBuffer;
    } else if (passKind < 1 && v.sceneTargetsWord) {
        const bool extras =
            v.extraTargets[0] || v.extraTargets[1] || v.extraTargets[2] || v.extraTargets[3];
        state = extras ? kQoTargetSceneAll : kQoTargetSceneDepth;
    } else if (passKind != 4 && (passKind != v.finalPassKind || v.keepOffBackBuffer)) {
        state = kQoTargetSceneColour;
    }
    QoRndrSetTargetState(state);
}
