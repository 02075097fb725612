/*
 * Keeps the frame's list of draw passes and puts each pass into a view and phase slot. The reset
 * empties the pending mark; an append opens a pass, copies the mark into the list and places the
 * pass. The hand-over copies the list out and empties it, so it has to follow the frame's last
 * append. The gradient clear opens and places a pass too, but leaves no record in the list.
 */
#include "davade/qo3d/qorndrpass.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qosettingswords.h"

#include <cstring>

constinit QoRndrPassStateRecord QoRndrPassRecord = {
    {kQoPassMarkNone, kQoPassMarkNone, kQoPassMarkNone}, 0, {}, 0, 0, nullptr, 0};
constinit QoRndrPassMark QoRndrPassReplayList[kQoFramePassRecords] = {};
constinit int32_t QoRndrPassReplayCount = 0;
constinit QoCamera QoRndrCameraCopy = {};

namespace {

constinit QoMaterial g_rndrPassPrimMaterials[kQoPrim2DMaterials] = {};
constinit uint8_t g_rndrPassPrimMade[kQoPrim2DMaterials] = {};
constinit uint8_t g_rndrPassFullReported = 0;

// Opens a pass and appends the pending record with its number; the index of
// the record, -1 when the list is full. *pass takes the pass's number.
int32_t RndrPassAppendRecord(int32_t* pass) {
    QoRndrPassStateRecord& r = QoRndrPassRecord;
    r.passDue = 0;
    *pass = QoRndrPassOpen();
    // Only the low byte fits the record, so pass 300 is stored as 44; *pass keeps the full number,
    // which the placing needs.
    r.pending.pass = uint8_t(*pass & 0xFF);
    // The room check comes after the pass is opened, so a full list costs the record but not the
    // pass: the caller can still place it.
    if (r.passCount >= kQoFramePassRecords) {
        if (!g_rndrPassFullReported)
            QO_WARNING("QoRndrPassAppend: more than %d passes in a frame", kQoFramePassRecords);
        g_rndrPassFullReported = 1;
        return -1;
    }
    r.passes[r.passCount] = r.pending;
    return r.passCount++;
}

// The slot of a pass: its view and phase, or while they are unknown the
// current view and that view's current phase (the last slot once done).
void RndrPassPlaceMarked(int32_t pass, int32_t view, int32_t phase) {
    if (view < 0 || view >= kQoEngineViews)
        view =
            QoViewCurrentIndex >= 0 && QoViewCurrentIndex < kQoEngineViews ? QoViewCurrentIndex : 0;
    if (phase < 0 || phase >= kQoEngineViewSlots) {
        // Read after the view is settled, because the fallback phase belongs to that view and not
        // to the one passed in.
        phase = QoEngineViews[view].phase;
        if (phase < 0 || phase >= kQoEngineViewSlots)
            phase = kQoEngineViewSlots - 1;
    }
    QoRndrPassPlace(pass, view, phase);
}

}  // namespace

void QoRndrPassReset(int32_t argument) {
    QoRenderTraceAdd(kQoRopPassReset, -1, argument);
    QoRndrPassStateRecord& r = QoRndrPassRecord;
    r.resetArgument = argument;
    r.pending = QoRndrPassMark{kQoPassMarkNone, kQoPassMarkNone, kQoPassMarkNone};
    r.passDue = 1;
}

int32_t QoRndrPassAppend() {
    QoRndrPassStateRecord& r = QoRndrPassRecord;
    int32_t pass = -1;
    RndrPassAppendRecord(&pass);
    // The 255 marks become -1 so that the placing takes its fallbacks whatever the sizes of the
    // view and phase tables.
    RndrPassPlaceMarked(pass, r.pending.view == kQoPassMarkNone ? -1 : r.pending.view,
                        r.pending.phase == kQoPassMarkNone ? -1 : r.pending.phase);
    QoRenderTraceAdd(kQoRopPassAppend, -1, r.passCount);
    return r.passCount;
}

int32_t QoRndrPassAppendMarked(int32_t view, int32_t phase) {
    QoRndrPassStateRecord& r = QoRndrPassRecord;
    int32_t pass = -1;
    const int32_t index = RndrPassAppendRecord(&pass);
    // The stamp goes on the list's copy and not on the pending mark, so a later append does not
    // inherit it. A view or phase of -1 is stored as 255, the empty mark.
    if (index >= 0) {
        r.passes[index].view = uint8_t(view);
        r.passes[index].phase = uint8_t(phase);
    }
    RndrPassPlaceMarked(pass, view, phase);
    QoRenderTraceAdd(kQoRopPassAppend, view, r.passCount);
    return index;
}

void QoRndrPassHandOver() {
    QoRndrPassStateRecord& r = QoRndrPassRecord;
    // Entries past passCount keep what an earlier frame left there, so readers must stop at
    // QoRndrPassReplayCount.
    std::memcpy(QoRndrPassReplayList, r.passes, sizeof(QoRndrPassMark) * size_t(r.passCount));
    QoRndrPassReplayCount = r.passCount;
    r.passCount = 0;
    g_rndrPassFullReported = 0;
    QoRndrFramePassesReset();
}

QoView* QoRndrSetViewClear(uint32_t flags, uint32_t colour, float depth) {
    QoRenderTraceAdd(kQoRopViewClear, -1, int32_t(flags));
    QoView* view = QoViewCurrentRecord();
    view->clearMode = flags;
    view->clearColour = colour;
    view->clearDepth = depth;
    return view;
}

void QoRndrClearGradient(uint32_t top, uint32_t bottom) {
    QoRndrSetViewClear(0x200, top, 1.0f);  // depth and stencil
    // The batch takes its colours with red and blue the other way round.
    auto primColour = [](uint32_t c) {
        // Alpha and green stay in place: 0xFF112233 becomes 0xFF332211.
        return (c & 0xFF00FF00u) | (c >> 16 & 0xFFu) | (c & 0xFFu) << 16;
    };
    top = primColour(top);
    bottom = primColour(bottom);
    // Format 0x25: a 2-D position and a colour.
    if (QoPrim2dBegin(kQoPrimTypeTriList, 0x25, QoPrimGetDefaultMtl(&QoPrimDefaultMtl2D), 6, 0)) {
        constexpr float kW = 640.0f, kH = 224.0f;  // the whole virtual screen
        // Two triangles that share the diagonal from the top left to the bottom right corner; the
        // colour depends on y alone, so the shading runs straight down.
        const float x[6] = {0.0f, kW, kW, 0.0f, kW, 0.0f};
        const float y[6] = {0.0f, 0.0f, kH, 0.0f, kH, kH};
        for (int32_t i = 0; i < 6; ++i) {
            QoPrimVtxColour(0, y[i] > 0.0f ? bottom : top);
            // On the far plane: the depth it writes lets everything drawn
            // after it pass (the view cleared depth to 1.0).
            QoPrimVtxPos2D(0, x[i], y[i], 1.0f);
        }
        QoPrim2dEnd(0);
    }
    const int32_t v = QoViewCurrentIndex;
    if (v >= 0 && v < kQoEngineViews) {
        // Opening a pass here separates the quad from the view's later draws. An unusable phase
        // goes to slot 0, unlike an append, which takes the last slot for a phase past the end.
        const int32_t phase = QoEngineViews[v].phase;
        QoRndrPassPlace(QoRndrPassOpen(), v, phase >= 0 && phase < kQoViewPhases ? phase : 0);
    }
}

QoMaterial* QoPrim2DMaterial(int32_t index) {
    if (index < 0 || index >= kQoPrim2DMaterials)
        return nullptr;
    QoMaterial* material = &g_rndrPassPrimMaterials[index];
    // The reset happens once per material, so what a caller changes in it is still there on the
    // next request.
    if (!g_rndrPassPrimMade[index]) {
        QoMtlReset(material);
        g_rndrPassPrimMade[index] = 1;
    }
    return material;
}

void QoRndrPassResetForTests() {
    QoRndrPassRecord = QoRndrPassStateRecord{
        {kQoPassMarkNone, kQoPassMarkNone, kQoPassMarkNone}, 0, {}, 0, 0, nullptr, 0};
    std::memset(QoRndrPassReplayList, 0, sizeof QoRndrPassReplayList);
    QoRndrPassReplayCount = 0;
    g_rndrPassFullReported = 0;
    QoRndrBuildPassResetForTests();
    // Clearing the flags is enough: the next request for a material resets its contents.
    for (uint8_t& made : g_rndrPassPrimMade)
        made = 0;
}
