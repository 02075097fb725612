/*
 * Builds the frame's draw passes on top of the shared loop record and view table. Ordinary views
 * go first in index order and the single view last, followed by the render-to-texture targets and
 * the overlays. Each view sets its viewport, camera and clear, then runs its phases in rising
 * order, and each phase that runs leaves a pass record as its mark. The getters at the end copy
 * out rectangles which that work leaves behind.
 */
#include "davade/qo3d/qorndrviews.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolightning.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrtotex.h"
#include "davade/qo3d/qoview.h"

#include <cmath>
#include <cstring>

constexpr QoRndrViewLoopRecord kRndrViewsLoopStart = {
    -1, 0, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f}, {}, 0, 0, 0, nullptr, nullptr, 0, 0, nullptr};
constinit QoRndrViewLoopRecord QoRndrViewLoop = kRndrViewsLoopStart;

const float kQoPostColourDefaults[kQoPostColourValues] = {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f,
                                                          0.5f, 0.0f, 0.0f, 2.0f, 0.0f};
// The colour values repeat kQoPostColourDefaults and are written out again in the reset, so a
// changed default has to change in all three places.
constinit QoPostEffectGlobalsRecord QoPostEffectGlobals = {
    0, 0, {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 2.0f, 0.0f}, 0};

namespace {

constexpr int32_t kRndrViewsBackgroundFormat = 33;
constexpr uint32_t kRndrViewsWhite = 0xFFFFFFFFu;
constexpr uint32_t kRndrViewsBlack = 0xFF000000u;
constexpr uint32_t kRndrViewsClearDepth = 512;

// The main camera's copy that each view makes current.
constinit QoCamera g_rndrViewsCamera = {};
constinit QoRndrParticleDrawFn g_rndrViewsParticleDraw = nullptr;

// Opens the phase's pass and keeps its record as the phase's mark.
void RndrViewsMark(QoEngineView& view, int32_t v, int32_t phase) {
    view.passMarks[phase] = QoRndrPassAppendMarked(v, phase);
}

void RndrViewsCallback(QoEngineView& view, int32_t v, int32_t phase) {
    if (view.callbacks[phase])
        view.callbacks[phase](v, view.callbackArguments[phase]);
}

// A phase of a callback: made current, a new pass due when asked, the
// callback, the pass opened and marked.
void RndrViewsPhase(QoEngineView& view, int32_t v, int32_t phase, bool newPass) {
    view.phase = phase;
    if (newPass)
        QoRndrPassReset();
    RndrViewsCallback(view, v, phase);
    RndrViewsMark(view, v, phase);
}

// A fan around the first point, as one triangle list.
void RndrViewsBackground(const QoEngineView& view) {
    const int32_t n = view.backgroundCount;
    // Fewer than three points make no triangle, and a count above the limit is refused before the
    // loop indexes the points with it.
    if (n < 3 || n > kQoViewBackgroundPoints)
        return;
    // The vertex count must match the loop below: four points give (4 - 2) * 3 = 6 vertices, as
    // triangles 0 1 2 and 0 2 3.
    if (!QoPrim2dBegin(kQoPrimTypeTriList, kRndrViewsBackgroundFormat,
                       QoRndrViewLoop.backgroundMaterial, uint32_t(n - 2) * 3, 0))
        return;
    for (int32_t i = 1; i + 1 < n; ++i)
        for (int32_t p : {0, i, i + 1}) {
            QoPrimVtxColour(0, kRndrViewsWhite);
            QoPrimVtxPos2D(0, view.backgroundPoints[p][0], view.backgroundPoints[p][1], 0.0f);
        }
    QoPrim2dEnd(0);
}

// Runs only from phase 6, so the count goes down once for each view that has a phase 6 callback,
// not once a frame. The rectangle is 10240 / 16 = 640 by 3584 / 16 = 224 units.
void RndrViewsScreenFade() {
    QoRndrViewLoopRecord& l = QoRndrViewLoop;
    if (l.screenFade <= 0)
        return;
    // The whole virtual screen in sixteenths of a unit.
    QoPrimTexRect(0, 0, 10240, 3584, kRndrViewsBlack, l.fadeMaterial);
    --l.screenFade;
}

// The single view gets phase 0 alone. A skipped phase leaves its passMarks entry as it was.
void RndrViewsDrawView(int32_t v, bool single) {
    QoRndrViewLoopRecord& l = QoRndrViewLoop;
    QoEngineView& view = QoEngineViews[v];

    QoViewCurrentIndex = v;
    std::memcpy(l.viewRect, view.rect, sizeof view.rect);
    l.viewRect[4] = 0.0f;
    l.viewRect[5] = 1.0f;
    QoRndrSetViewport(view.rect[0], view.rect[1], view.rect[2], view.rect[3], 0);
    // Copied afresh for each view, so a change made to the copy reaches neither QoCameraMain nor
    // the next view.
    g_rndrViewsCamera = QoCameraMain;
    QoRndrSetCamera(nullptr, &g_rndrViewsCamera, 0);
    QoRndrSetViewClear(view.clearFlags, view.clearColour, view.clearDepth);

    view.phase = 0;
    QoRndrPassReset();
    RndrViewsBackground(view);
    RndrViewsCallback(view, v, 0);
    RndrViewsMark(view, v, 0);

    if (!single) {
        if (view.phase1On)
            RndrViewsPhase(view, v, 1, true);
        // Unlike phases 1 and 5, this one asks for no new pass before its callback.
        if (view.callbacks[2])
            RndrViewsPhase(view, v, 2, false);
        // Phase 3 is marked even when no particles are drawn.
        view.phase = 3;
        QoRndrPassReset();
        if (!l.noParticles && g_rndrViewsParticleDraw)
            g_rndrViewsParticleDraw(l.repeat);
        RndrViewsMark(view, v, 3);
        view.phase = 4;

        // Done after the callbacks of phases 0 to 2, so settings they change are still checked
        // this frame; changes made from the phase 4 callback on are not.
        QoRndrNormalisePostEffects(&view.postEffectSettings);
        if (QoLightningPending()) {
            QoLightningDraw(l.repeat);
            QoLightningArcDraw(l.repeat);
        }

        RndrViewsCallback(view, v, 4);
        RndrViewsMark(view, v, 4);
        if (view.callbacks[5])
            RndrViewsPhase(view, v, 5, true);
        // Written out rather than sent through RndrViewsPhase because the clear has to change
        // before the callback, and the fade has to follow it to cover what it drew.
        if (view.callbacks[6]) {
            view.phase = 6;
            QoRndrSetViewClear(kRndrViewsClearDepth, view.clearColour, view.clearDepth);
            QoRndrPassReset();
            RndrViewsCallback(view, v, 6);
            RndrViewsScreenFade();
            RndrViewsMark(view, v, 6);
        }
    }
    view.phase = kQoViewPhaseDone;
}

void RndrViewsCopyRect(const float* from, float* x, float* y, float* width, float* height) {
    if (x)
        *x = from[0];
    if (y)
        *y = from[1];
    if (width)
        *width = from[2];
    if (height)
        *height = from[3];
}

float* RndrViewsCopyRec(const float* from, float* rect) {
    if (rect)
        std::memcpy(rect, from, 4 * sizeof(float));
    return rect;
}

}  // namespace

// Only ever turns requests off, leaving the parameters as they are. A speed blur of -0.004 is
// dropped since its size is under 0.005, while 0.01 stays.
void QoRndrNormalisePostEffects(QoPostEffectSettings* e) {
    if (!e)
        return;
    QoPostEffectGlobalsRecord& g = QoPostEffectGlobals;
    const float* bloom = e->bloom.word;
    if (bloom[0] == 0.0f || bloom[1] == 0.0f || bloom[2] == 1.0f)
        e->bloom.request = 0;
    const float* dof = e->dof.word;
    if (dof[0] == 0.0f || dof[1] >= 20.0f || dof[2] == 0.0f || g.secondForbidden)
        e->dof.request = 0;
    if (g.thirdSwitch && e->exposure.word[0] == 1.0f && e->exposure.word[1] == 1.0f)
        e->exposure.request = 0;
    if (std::fabs(e->speedBlur.amount) < 0.005f)
        e->speedBlur.request = 0;
    // Raised on every call with settings, even when no request was dropped.
    g.settingsChanged = 1;
}

int32_t QoRndrDrawViews() {
    const QoRndrViewLoopRecord& l = QoRndrViewLoop;
    // An index out of range counts as no single view, and then all views are ordinary ones.
    const int32_t s = l.singleView >= 0 && l.singleView < kQoEngineViews ? l.singleView : -1;
    int32_t order[kQoEngineViews];
    int32_t n = 0;
    // With four views and single view 1, the order is 0, 2, 3, 1.
    for (int32_t v = 0; v < kQoEngineViews; ++v)
        if (v != s)
            order[n++] = v;
    if (s >= 0)
        order[n++] = s;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = order[i];
        // The single view is gated by its counter and ignores its active flag.
        const bool enabled = v == s ? l.singleCounter != 0 : QoEngineViews[v].active != 0;
        if (enabled)
            RndrViewsDrawView(v, v == s);
    }
    QoRndrTargetsPass();
    QoRndrDrawOverlays();
    // Put back only after the targets and overlays, which therefore still see the index of the
    // last view drawn.
    QoViewCurrentIndex = 0;
    return 0;
}

void QoRndrDrawOverlays() {
    const QoRndrViewLoopRecord& l = QoRndrViewLoop;
    // With overlays off, the end-of-frame callback does not run either.
    if (!l.overlaysOn)
        return;
    QoRndrPassReset();
    QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 0);
    QoDebugOverlaysDraw();
    if (l.debugMarker &&
        QoPrim2dBegin(kQoPrimTypeTriList, kRndrViewsBackgroundFormat, nullptr, 3, 0)) {
        static constexpr float kCorner[3][2] = {{-1.0f, -1.0f}, {-1.0f, -0.9f}, {-0.9f, -1.0f}};
        for (const auto& p : kCorner) {
            QoPrimVtxColour(0, kRndrViewsWhite);
            QoPrimVtxPosDirect(0, p[0], p[1], 0.0f);
        }
        QoPrim2dEnd(0);
    }
    if (l.endFrameCallback)
        l.endFrameCallback();
    QoDebugOverlaysDraw();
    QoRndrPassAppend();
}

void QoRndrGetViewport(float* x, float* y, float* width, float* height) {
    RndrViewsCopyRect(QoRndrViewportState.requested, x, y, width, height);
}
float* QoRndrGetViewportRec(float* rect) {
    return RndrViewsCopyRec(QoRndrViewportState.requested, rect);
}
// The rectangle of the view taken up last; it stays after the loop, whereas the requested viewport
// is changed again by the overlays.
void QoRndrGetViewRect(float* x, float* y, float* width, float* height) {
    RndrViewsCopyRect(QoRndrViewLoop.viewRect, x, y, width, height);
}
float* QoRndrGetViewRectRec(float* rect) { return RndrViewsCopyRec(QoRndrViewLoop.viewRect, rect); }
void QoRndrGetRectB(float* x, float* y, float* width, float* height) {
    RndrViewsCopyRect(QoRndrViewLoop.rectB, x, y, width, height);
}
float* QoRndrGetRectBRec(float* rect) { return RndrViewsCopyRec(QoRndrViewLoop.rectB, rect); }

void QoRndrSetParticleDraw(QoRndrParticleDrawFn draw) { g_rndrViewsParticleDraw = draw; }

// The view table, with its phases and marks, is not touched here.
void QoRndrViewLoopResetForTests() {
    g_rndrViewsParticleDraw = nullptr;
    QoRndrViewLoop = kRndrViewsLoopStart;
    QoPostEffectGlobals = QoPostEffectGlobalsRecord{
        0, 0, {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 2.0f, 0.0f}, 0};
    g_rndrViewsCamera = QoCamera{};
}
