#include "davade/qo3d/qorndrbuildpass.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qoscenemtl.h"
#include "davade/qo3d/qotexmgr.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <cstring>

namespace {

struct BuildPassFrame {
    QoRndrFramePass* passes[kQoFramePassesMax];
    int32_t count;
    uint8_t fullReported;
    // The first and the last pass placed in each slot of each half's views.
    QoDrawList* heads[kQoRenderBufferHalves][kQoEngineViews][kQoEngineViewSlots];
    QoDrawList* tails[kQoRenderBufferHalves][kQoEngineViews][kQoEngineViewSlots];
};
constinit BuildPassFrame g_buildPass = {};

bool BuildPassFrameReady() {
    const QoRenderBuffer& b = QoRenderBufferRecord;
    return b.base[b.current.load(std::memory_order_relaxed) & 1] != 0;
}

// A view record in the render buffer: the current camera, or (null) the
// identity of the 2-D batches over the whole target.
const QoDrawViewRecord* BuildPassViewRecord(const QoCamera* camera) {
    auto* v = static_cast<QoDrawViewRecord*>(QoRenderBufferAlloc(sizeof(QoDrawViewRecord), 16));
    if (!v)
        return nullptr;
    *v = QoDrawViewRecord{};
    if (camera) {
        QoRndrViewRecordFill(v, &camera->view, &camera->proj);
        v->cameraPos = QoVec4{camera->mtx.m[3][0], camera->mtx.m[3][1], camera->mtx.m[3][2], 1.0f};
        const float* r = QoRndrViewportState.requested;
        std::memcpy(v->viewport, r, sizeof v->viewport);
    } else {
        QoMtx identity;
        QoMtxSetIdentity(&identity);
        QoRndrViewRecordFill(v, &identity, &identity);
        v->cameraPos.w = 1.0f;
        v->viewport[2] = v->viewport[3] = 1.0f;
    }
    return v;
}

// The 2-D batches' world: the identity (else they would take the world of
// whatever was drawn before them).
QoMtx* BuildPassIdentityWorld() {
    auto* w = static_cast<QoMtx*>(QoRenderBufferAlloc(sizeof(QoMtx), 16));
    if (w)
        QoMtxSetIdentity(w);
    return w;
}

bool BuildPassAnyMaterialUsed() {
    for (const QoMtlGroup& gr : QoMtlGroups)
        for (int32_t w = 0; w < (gr.count + 31) / 32; ++w)
            if (gr.usage[w])
                return true;
    return false;
}

// The used material lists and the screen list start again.
void BuildPassEmptyLists() {
    QoMtlListsEmpty();
    QoRenderList* screen = QoRndrScreenList();
    QoDrawListClear(&screen->list);
    screen->state->material = nullptr;
    screen->state->lastTexture = -1;
}

}  // namespace

int32_t QoRndrPassOpen() {
    BuildPassFrame& f = g_buildPass;
    if (!BuildPassFrameReady())
        return -1;
    QoRndrFrameBufBeginBlock(0);
    QoTexFlushPending();
    QoSceneMtlFlushReleases();
    QoRenderList* screen = QoRndrScreenList();
    const bool materials = BuildPassAnyMaterialUsed();
    if (!materials && !screen->list.first) {
        QoRndrFrameBufEndBlock();
        return -1;
    }
    if (f.count >= kQoFramePassesMax) {
        if (!f.fullReported)
            QO_WARNING("QoRndrPassOpen: more than %d passes in a frame", kQoFramePassesMax);
        f.fullReported = 1;
        QoRndrFrameBufEndBlock();
        return -1;
    }
    auto* pass = static_cast<QoRndrFramePass*>(QoRenderBufferAlloc(sizeof(QoRndrFramePass), 16));
    if (!pass) {
        QoRndrFrameBufEndBlock();
        return -1;
    }
    *pass = QoRndrFramePass{};
    QoDrawList* out = &pass->list;

    if (materials) {
        QoDrawListPush(out, kQoCmdView, kQoCmdKindCall,
                       const_cast<QoDrawViewRecord*>(BuildPassViewRecord(QoCameraCurrent)));
        QoMtlBuildLayerLists(out);
        // The layer lists end with an end command; the pass writes its own.
        if (out->current && out->count > 0 && out->current[out->count - 1].code == kQoCmdListEnd)
            --out->count;
        pass->layers = 1;
    }
    if (screen->list.first) {
        QoDrawListPush(out, kQoCmdView, kQoCmdKindCall,
                       const_cast<QoDrawViewRecord*>(BuildPassViewRecord(nullptr)));
        if (QoMtx* world = BuildPassIdentityWorld())
            QoDrawListPush(out, kQoCmdWorldIdentity, kQoCmdKindCall, world);
        QoDrawCmd* entry =
            QoDrawListPush(out, kQoCmdLayerOpaque, kQoCmdKindJump, screen->list.first);
        QoDrawCmd* back = QoDrawListPush(out, kQoCmdMarker, kQoCmdKindSkip, nullptr);
        QoDrawCmd* link = QoDrawListPush(&screen->list, kQoCmdContinue, kQoCmdKindJump, back);
        if (entry && (!back || !link))
            entry->kind = kQoCmdKindSkip;
        pass->screen = entry && back && link ? 1 : 0;
    }
    // Room for the end command after the last one.
    if (!out->current || (out->count >= out->capacity && !QoDrawListGrow(out))) {
        BuildPassEmptyLists();
        QoRndrFrameBufEndBlock();
        return -1;
    }
    QoDrawListWriteEnd(out);
    BuildPassEmptyLists();
    const int32_t index = f.count;
    f.passes[f.count++] = pass;
    QoRndrFrameBufEndBlock();
    return index;
}

QoRndrFramePass* QoRndrFramePassGet(int32_t pass) {
    return pass >= 0 && pass < g_buildPass.count ? g_buildPass.passes[pass] : nullptr;
}

int32_t QoRndrFramePassCount() { return g_buildPass.count; }

void QoRndrPassPlace(int32_t pass, int32_t view, int32_t slot) {
    QoRndrFramePass* p = QoRndrFramePassGet(pass);
    QoDrawList** slots = QoEngineViewBuildSlots(view);
    if (!p || !slots || slot < 0 || slot >= kQoEngineViewSlots || !p->list.first)
        return;
    const int32_t half = QoRenderBufferRecord.current.load(std::memory_order_relaxed) & 1;
    QoDrawList*& head = g_buildPass.heads[half][view][slot];
    QoDrawList*& tail = g_buildPass.tails[half][view][slot];
    // A slot emptied since (the half turned over) or filled by other code
    // starts again with this pass.
    if (!slots[slot] || slots[slot] != head || !tail) {
        slots[slot] = &p->list;
        head = &p->list;
    } else {
        // The previous pass's end becomes a jump to this one.
        QoDrawListWriteJump(tail, p->list.first);
    }
    tail = &p->list;
}

void QoRndrFramePassesReset() {
    BuildPassFrame& f = g_buildPass;
    f.count = 0;
    f.fullReported = 0;
}

void QoDebugOverlaysDraw() {}

void QoRndrBuildPassResetForTests() { g_buildPass = BuildPassFrame{}; }
