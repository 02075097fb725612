/*
 * Keeps the engine views and carries each frame's state from the thread that builds it to the one
 * that draws it. The building side picks a slot set by the render buffer's `current` half, and the
 * hand-over copies the frame's values into the record of that same half. The drawing side picks
 * both by `handed`, so slots and record belong to one frame. The services below write their call
 * to the trace and then act on the pass stack, the current view, a draw list or the device layer;
 * several of them do nothing beyond the trace entry.
 */
#include "davade/qo3d/qoengineview.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrviews.h"
#include "platform/gfx/types.h"

#include <cstring>

// constinit makes the compiler reject any initialiser that would have to run at start-up, so this
// state is ready before other files' dynamic initialisers can touch it.
constinit QoEngineView QoEngineViews[kQoEngineViews] = {};
constinit QoDrawList* QoFinalOverlayList = nullptr;
constinit uint8_t QoDepthPrePassOverride = 0;
constinit QoDrawListState QoDrawListFrameState = {-1, {0, 0}, {}};
constinit int32_t QoRenderPassId = -1;
constinit QoCaptureRecord QoCaptureRecords[kQoCaptureRecords] = {};
constinit QoRenderTraceRecord QoRenderTrace = {};
constinit int32_t QoRndrViewportClamp = 0;
constinit QoRenderFrameRecord QoRenderFrames[2] = {};
constinit int32_t QoRenderViewIndex = 0;

// One half index selects both a view's slot set and a frame record, so there must be exactly one
// record per half.
static_assert(sizeof QoRenderFrames / sizeof QoRenderFrames[0] == kQoRenderBufferHalves);

namespace {

constexpr int32_t kEngineViewPassStackMax = 16;

// Entries at or above g_engineViewPassDepth are leftovers; the depth alone says which are live.
constinit int32_t g_engineViewPassStack[kEngineViewPassStackMax] = {};
constinit int32_t g_engineViewPassDepth = 0;

// Indexed by the QoRenderOp value, so the strings must stay in the enum's order: kQoRopPassPush is
// 5 and finds "PassPush". A new operation needs its name at the same position, since a missing
// last string would leave a null pointer.
constexpr const char* kEngineViewOpNames[kQoRopCount] = {
    "",
    "ViewLights",
    "ViewCurrent",
    "SceneSetup",
    "PassPrepare",
    "PassPush",
    "PassPop",
    "Viewport",
    "BindView",
    "PassViewport",
    "Clear",
    "ColourWrites",
    "Scissor",
    "DrawPrePass",
    "DrawList",
    "SceneTargets",
    "ForgetSamplers",
    "ForgetShader",
    "ShaderPassClose",
    "Capture",
    "SceneFinish",
    "ClearLights",
    "ViewEnd",
    "FinalOverlay",
    "BackBufferTargets",
    "FrameStart",
    "ForwardLights",
    "DeferredLights",
    "ChainRun",
    "PostEffects",
    "PassBegin",
    "StencilShadows",
    "LightPass",
    "VertexConstant",
    "EndScene",
    "Present",
    "PassReset",
    "PassAppend",
    "ViewClear",
    "SetCamera",
    "DeviceOwner",
    "MarkerPush",
    "MarkerPop",
    "FilterPass",
    "FilterDraw",
    "FilterReset",
    "FilterConstants",
    "UnbindSource",
    "VolumeLights",
    "StencilValues",
};

bool EngineViewValid(int32_t view) { return view >= 0 && view < kQoEngineViews; }

}  // namespace

QoDrawList** QoEngineViewBuildSlots(int32_t view) {
    if (!EngineViewValid(view))
        return nullptr;
    // The low bit alone picks the half, so the index stays within the two slot sets.
    int32_t half = QoRenderBufferRecord.current.load(std::memory_order_relaxed) & 1;
    return QoEngineViews[view].slots[half];
}

QoDrawList** QoEngineViewRenderSlots(int32_t view) {
    if (!EngineViewValid(view))
        return nullptr;
    // The acquire load keeps the reads of slots and lists that follow from moving ahead of it.
    int32_t handed = QoRenderBufferRecord.handed.load(std::memory_order_acquire);
    // The sign must be tested before the mask: -1 & 1 is 1, which would pick set 1 before anything
    // was handed over.
    return QoEngineViews[view].slots[handed < 0 ? 0 : handed & 1];
}

void QoEngineViewSetClear(int32_t view, uint32_t flags, uint32_t colour, float depth) {
    if (!EngineViewValid(view))
        return;
    QoEngineView& v = QoEngineViews[view];
    v.active = 1;
    v.clearFlags = flags;
    v.clearColour = colour;
    v.clearDepth = depth;
    // Null means the whole target, so rectangles from an earlier set-up do not narrow the new
    // clear.
    v.clearRects = nullptr;
    v.clearRectCount = 0;
}

namespace {

// Copies by value, so later changes to the globals or the views leave a frame already taken as it
// was.
void EngineViewTakeFrame(QoRenderFrameRecord& r) {
    r.frameNumber = QoFrameCount;
    r.frameTime = QoFrameTime;
    r.timePaused = QoTimePaused;
    for (int32_t v = 0; v < kQoEngineViews; ++v) {
        r.clearColour[v] = QoEngineViews[v].clearColour;
        r.postEffectSettings[v] = QoEngineViews[v].postEffectSettings;
    }
    // Row 3 of the camera's matrix holds its position.
    for (int32_t k = 0; k < 3; ++k)
        r.cameraPosition[k] = QoCameraMain.mtx.m[3][k];
}

}  // namespace

// Has to run while `current` still names the half just built. After the flip it would write into
// the other half's record, which the render thread may be reading.
void QoEngineViewHandOver() {
    const int32_t half = QoRenderBufferRecord.current.load(std::memory_order_relaxed) & 1;
    EngineViewTakeFrame(QoRenderFrames[half]);
}

QoRenderFrameRecord& QoRenderFrameHanded() {
    const int32_t handed = QoRenderBufferRecord.handed.load(std::memory_order_acquire);
    return QoRenderFrames[handed < 0 ? 0 : handed & 1];
}

// Unlike QoRenderFrameHanded this may write: until the first hand-over each call fills record 0
// afresh, and QoRenderFrameHanded then returns that same record.
QoRenderFrameRecord& QoRenderFrameBegin() {
    const int32_t handed = QoRenderBufferRecord.handed.load(std::memory_order_acquire);
    if (handed >= 0)
        return QoRenderFrames[handed & 1];
    // Nothing handed over yet: no render thread draws (a hand-over wakes it),
    // so the thread drawing is the one building, and the frame's values are
    // its own as they are now.
    EngineViewTakeFrame(QoRenderFrames[0]);
    return QoRenderFrames[0];
}

uint32_t QoRenderFrameNumber() {
    const int32_t handed = QoRenderBufferRecord.handed.load(std::memory_order_acquire);
    // Before the first hand-over the live count is read, because record 0 stays zero until
    // QoRenderFrameBegin has filled it.
    return handed < 0 ? QoFrameCount : QoRenderFrames[handed & 1].frameNumber;
}

// Restores the same values as the static initialiser, so every frame starts building from the
// state the first one had.
void QoDrawListFrameReset() {
    QoDrawListState& s = QoDrawListFrameState;
    s.currentMaterial = -1;
    s.counters[0] = s.counters[1] = 0;
    for (int32_t& first : s.frameRecords)
        first = 0;
}

// ---------------------------------------------------------------------------
// Render-thread services

void QoPushRenderPhase(int32_t pass) {
    // Traced before the depth test, so a push that a full stack turns away still shows in the
    // trace.
    QoRenderTraceAdd(kQoRopPassPush, -1, pass);
    if (g_engineViewPassDepth >= kEngineViewPassStackMax)
        return;
    g_engineViewPassStack[g_engineViewPassDepth++] = pass;
    QoRenderPassId = pass;
}

void QoPopRenderPhase() {
    QoRenderTraceAdd(kQoRopPassPop, -1, 0);
    if (g_engineViewPassDepth == 0)
        return;
    --g_engineViewPassDepth;
    // The pass below becomes current again: after pushing 3 and then 7, one pop gives 3 and a
    // second gives -1.
    QoRenderPassId = g_engineViewPassDepth ? g_engineViewPassStack[g_engineViewPassDepth - 1] : -1;
}

int32_t QoRndrPassDepth() { return g_engineViewPassDepth; }

void QoViewSelectLights(int32_t view) { QoRenderTraceAdd(kQoRopViewLights, view, 0); }

void QoViewMakeCurrent(int32_t view) {
    QoRenderTraceAdd(kQoRopViewCurrent, view, 0);
    // QoRenderViewIndex therefore stays a usable index, while the trace keeps the number that was
    // asked for.
    QoRenderViewIndex = EngineViewValid(view) ? view : 0;
}

void QoViewSceneSetup(int32_t view) { QoRenderTraceAdd(kQoRopSceneSetup, view, 0); }

void QoViewPassPrepare(int32_t view) { QoRenderTraceAdd(kQoRopPassPrepare, view, 0); }

void QoViewSceneFinish(int32_t view) { QoRenderTraceAdd(kQoRopSceneFinish, view, 0); }

void QoViewClearLights(int32_t view) {
    QoRenderTraceAdd(kQoRopClearLights, view, 0);
    if (!EngineViewValid(view))
        return;
    QoEngineView& v = QoEngineViews[view];
    // The pointer is only dropped, nothing is released here; the view's rndrLights records are
    // left alone.
    v.lights = nullptr;
    v.frameWords[0] = v.frameWords[1] = 0;
}

void QoViewEnd(int32_t view) { QoRenderTraceAdd(kQoRopViewEnd, view, 0); }

void QoViewBindTargets(int32_t view) { QoRenderTraceAdd(kQoRopBindView, view, 0); }

void QoRndrSetPassViewport() { QoRenderTraceAdd(kQoRopPassViewport, -1, 0); }

void QoDrawListReplay(int32_t view, int32_t slot, QoDrawList* list) {
    QoRenderTraceAdd(kQoRopDrawList, view, slot);
    // A null list and a list without a first command are both empty: the call is traced and
    // nothing runs.
    if (list && list->first)
        QoDrawListRun(list->first, QoDrawListNormalTable, 4);
}

void QoDrawLayerInMode(int8_t layer, int32_t mode) {
    // Tested before the draw mode is written, so a refused layer leaves the mode word as it was.
    if (layer < 0 || layer >= kQoEngineViewSlots)
        return;
    const int32_t view = EngineViewValid(QoRenderViewIndex) ? QoRenderViewIndex : 0;
    QoDrawList** slots = QoEngineViewRenderSlots(view);
    // Must come before the replay, so that the list's commands run under this mode.
    QoRndrDrawMode = mode;
    QoDrawListReplay(view, layer, slots ? slots[layer] : nullptr);
}

// The depth pre-pass draws the opaque layer through the depth table.
void QoDrawListReplayPrePass(int32_t view, QoDrawList* list) {
    QoRenderTraceAdd(kQoRopDrawPrePass, view, 0);
    if (list && list->first) {
        // The depth table is selected just for this run and table 0 is put back right after, so
        // the replays that follow do not draw with the pre-pass selection. An empty list never
        // touches the selection.
        QoDrawListSelectTable(1);
        QoDrawListRun(list->first, QoDrawListDepthTable, 1);
        QoDrawListSelectTable(0);
    }
}

void QoDrawListReplayFinalOverlay(QoDrawList* list) {
    QoRenderTraceAdd(kQoRopFinalOverlay, -1, 0);
    if (list && list->first)
        QoDrawListRun(list->first, QoDrawListNormalTable, 4);
}

void QoRndrBindBackBufferTargets() {
    QoRenderTraceAdd(kQoRopBackBufferTargets, -1, 0);
    QoRndrSetBackBufferTargets();
}

void QoRndrSetColourWrites(uint32_t mask) {
    QoRenderTraceAdd(kQoRopColourWrites, -1, int32_t(mask));
    // The device layer's flag has the opposite sense and carries no channels: mask 0 passes true,
    // 15 passes false. The full mask goes to the trace alone.
    QoRndrSetColourWrite(mask == 0);
}

void QoRndrSetScissorTest(uint32_t on) {
    QoRenderTraceAdd(kQoRopScissor, -1, int32_t(on));
    QoD3DSetRenderState(plat::gfx::rs::kScissorTestEnable, on);
}

void QoRndrBindSceneTargetsOnce() { QoRenderTraceAdd(kQoRopSceneTargets, -1, 0); }

void QoRndrForgetSamplerBindings() {
    QoRenderTraceAdd(kQoRopForgetSamplers, -1, 0);
    QoRndrSamplerCacheInvalidate();
}

void QoRndrForgetShaderObject() { QoRenderTraceAdd(kQoRopForgetShader, -1, 0); }

void QoShaderManagerClosePass() { QoRenderTraceAdd(kQoRopShaderPassClose, -1, 0); }

void QoRndrTakeCapture(int32_t view, int32_t record) {
    // A view's capture target of -1 ends here. Refused captures are not traced, so each capture
    // entry in the trace matches one step of `taken`.
    if (record < 0 || record >= kQoCaptureRecords || !QoCaptureRecords[record].capture)
        return;
    QoRenderTraceAdd(kQoRopCapture, view, record);
    ++QoCaptureRecords[record].taken;
}

// ---------------------------------------------------------------------------
// Trace

void QoRenderTraceAdd(uint8_t op, int32_t view, int32_t arg) {
    QoRenderTraceRecord& t = QoRenderTrace;
    // Past the limit only the count grows. Readers must stop at the smaller of count and
    // kQoRenderTraceMax: with a count of 300, 256 entries exist.
    if (t.count < kQoRenderTraceMax)
        t.entries[t.count] = {op, int8_t(view), arg};
    ++t.count;
}

// The range test covers bytes that are not operations, which would read past the table.
const char* QoRenderOpName(uint8_t op) { return op < kQoRopCount ? kEngineViewOpNames[op] : ""; }

void QoEngineViewResetForTests() {
    // Assigning a fresh view brings back the non-zero defaults, such as the clear flags, the full
    // rectangle and the -1 pass marks; zeroing the memory would lose them.
    for (QoEngineView& v : QoEngineViews)
        v = QoEngineView{};
    QoFinalOverlayList = nullptr;
    QoDepthPrePassOverride = 0;
    QoDrawListFrameState = {-1, {0, 0}, {}};
    g_engineViewPassDepth = 0;
    QoRenderPassId = -1;
    for (QoCaptureRecord& c : QoCaptureRecords)
        c = QoCaptureRecord{};
    // Resetting the count is enough, as entries beyond it are not valid; the pass stack above is
    // emptied the same way through its depth.
    QoRenderTrace.count = 0;
    QoRndrViewportClamp = 0;
    for (QoRenderFrameRecord& r : QoRenderFrames)
        r = QoRenderFrameRecord{};
    QoRenderViewIndex = 0;
    QoViewResetForTests();
    QoRndrViewLoopResetForTests();
}
