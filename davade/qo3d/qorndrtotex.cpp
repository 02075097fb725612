#include "davade/qo3d/qorndrtotex.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrtarget.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qoview.h"
#include "davade/shaderBuilder/qoshaderattr.h"
#include "platform/gfx/device.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

namespace gfx = plat::gfx;

constinit QoRndrTarget g_rndrToTex[kQoRndrTargetsMax] = {};
constinit uint8_t g_rndrToTexInPass = 0;
// The render thread replays the records' passes while the main thread makes
// and deletes records: a record's claim, its publishing (inUse 1) and its
// retirement are taken under this lock, and so is the whole replay, so a
// record the replay draws is never half made or released under it. The
// device work of making and releasing is done outside it.
constinit std::mutex g_rndrToTexLock;
// A record claimed by QoRndrTargetNew while its device objects are made.
constexpr uint8_t kRndrToTexClaimed = 2;

constexpr uint32_t kRndrToTexQuadColour = 0x80808080u;  // full colour, opaque
constexpr uint32_t kRndrToTexClearColour = 0xFF000000u;

bool RndrToTexDevice() { return QoDevice && QoDevice->device; }

int32_t RndrToTexBuildHalf() {
    return QoRenderBufferRecord.current.load(std::memory_order_relaxed) & 1;
}

void RndrToTexReleaseDevice(QoRndrTarget& t) {
    if (t.textureHandle) {
        if (QoTexTableEntry* e = QoTexTableEntryOf(t.textureHandle))
            *e = QoTexTableEntry{};
        t.textureHandle = 0;
    }
    if (t.material)
        QoMtlRelease(t.material);
    t.material = nullptr;
    if (t.depth)
        t.depth->release();
    t.depth = nullptr;
    QoRndrTargetFree(t.texture);
    t.texture = nullptr;
}

}  // namespace

QoRndrTarget* QoRndrTargetNew(int32_t kind, int32_t width, int32_t height) {
    if (kind != kQoRndrTargetKindTexture || width <= 0 || height <= 0 ||
        width > kQoRndrTargetSideMax || height > kQoRndrTargetSideMax) {
        QO_WARNING("QoRndrTargetNew: no target of kind %d, %d x %d", int(kind), int(width),
                   int(height));
        return nullptr;
    }
    int32_t slot = -1;
    {
        std::lock_guard<std::mutex> hold(g_rndrToTexLock);
        for (int32_t i = 0; i < kQoRndrTargetsMax && slot < 0; ++i)
            if (!g_rndrToTex[i].inUse)
                slot = i;
        if (slot >= 0) {
            g_rndrToTex[slot] = QoRndrTarget{};
            g_rndrToTex[slot].inUse = kRndrToTexClaimed;
        }
    }
    if (slot < 0) {
        QO_WARNING("QoRndrTargetNew: all %d targets are in use", int(kQoRndrTargetsMax));
        return nullptr;
    }
    // Made in a copy: the replay skips the claimed record until it is
    // published whole below.
    QoRndrTarget t{};
    t.kind = kind;
    t.width = width;
    t.height = height;
    if (RndrToTexDevice()) {
        t.texture = QoRndrCreateRenderTexture(width, height, 1, kQoTexUsageRenderTarget,
                                              kQoTexFormatArgbTarget, nullptr);
        if (!t.texture) {
            QO_WARNING("QoRndrTargetNew: the device refused a %d x %d target", int(width),
                       int(height));
            std::lock_guard<std::mutex> hold(g_rndrToTexLock);
            g_rndrToTex[slot] = QoRndrTarget{};
            return nullptr;
        }
        gfx::Surface* depth = nullptr;
        if (plat::failed(QoD3DCreateDepthStencilSurface(uint32_t(width), uint32_t(height),
                                                        gfx::kFormatD24S8, 0, 0, false, &depth)))
            depth = nullptr;
        t.depth = depth;
        t.textureHandle = QoTexTableAdd(t.texture, nullptr, 0);
        // The texture as layer 0 times the vertex colour and a white
        // diffuse, unlit, opaque, drawn whichever way its quad faces.
        t.material = QoMtlCreate(0, 0);
        if (QoMaterial* m = t.material) {
            m->textureHandle = t.textureHandle;
            m->shaderAttr.layerTexture[0] = t.textureHandle;
            QoMtlSetCullMode(m, 2);
            QoMtlSetBlendMode(m, 0);
            QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatUnlit, true);
            QoShaderAttrSetVertex(&m->shaderAttr, kQoVtxLayer0Colour, true);
            m->constValues.diffuseColor[0] = 0xFFFFFFFFu;
            QoMtlUpdate(m);
        }
    }
    t.inUse = 1;
    std::lock_guard<std::mutex> hold(g_rndrToTexLock);
    g_rndrToTex[slot] = t;
    return &g_rndrToTex[slot];
}

void QoRndrTargetDelete(QoRndrTarget* target) {
    if (!target || target->inUse != 1)
        return;
    // Retired under the lock (the replay no longer sees it), released after.
    QoRndrTarget retired;
    {
        std::lock_guard<std::mutex> hold(g_rndrToTexLock);
        retired = *target;
        *target = QoRndrTarget{};
    }
    RndrToTexReleaseDevice(retired);
}

void QoRndrTargetSetCallback(QoRndrTarget* target, QoRndrTargetDrawFn callback, void* user) {
    if (!target)
        return;
    target->callback = callback;
    target->user = user;
}

void QoRndrTargetRefresh(QoRndrTarget* target) {
    if (target)
        target->refreshAsked = 1;
}

void QoRndrTargetDrawCorners(QoRndrTarget* target, const float* corners) {
    if (!target || !corners || !target->texture || !target->material)
        return;
    if (!QoPrim3dBegin(kQoPrimTypeTriStrip, 0x25, target->material, nullptr, 4, 0, 0, nullptr))
        return;
    static constexpr float kUv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int32_t i = 0; i < 4; ++i) {
        QoPrimVtxColour(0, kRndrToTexQuadColour);
        QoPrimVtxUV(0, kUv[i][0], kUv[i][1]);
        QoPrimVtxPos(0, corners[4 * i], corners[4 * i + 1], corners[4 * i + 2]);
    }
    QoPrim3dEnd(0);
    ++target->quadsDrawn;
}

void QoRndrTargetsPass() {
    const int32_t half = RndrToTexBuildHalf();
    bool any = false;
    for (QoRndrTarget& t : g_rndrToTex)
        any = any || (t.inUse && t.callback);
    if (!any)
        return;
    // What the views left current.
    QoCamera camera = *QoCameraCurrent;
    float viewport[4];
    QoRndrGetViewportRec(viewport);
    for (QoRndrTarget& t : g_rndrToTex) {
        if (!t.inUse || !t.callback)
            continue;
        t.lists[half] = nullptr;
        QoRndrPassReset();
        QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 0);
        g_rndrToTexInPass = 1;
        t.callback(&t, t.user);
        g_rndrToTexInPass = 0;
        ++t.callbackRuns;
        t.refreshAsked = 0;
        // The pass is the target's alone: it goes in no view's slot.
        const int32_t pass = QoRndrPassOpen();
        if (QoRndrFramePass* p = QoRndrFramePassGet(pass))
            t.lists[half] = p->list.first ? &p->list : nullptr;
    }
    QoRndrPassReset();
    QoRndrSetViewport(viewport[0], viewport[1], viewport[2], viewport[3], 0);
    QoRndrSetCamera(nullptr, &camera, 0);
}

bool QoRndrTargetsInPass() { return g_rndrToTexInPass != 0; }

uint32_t QoRndrTargetPassesDrawn(QoRndrTarget* target) {
    return target ? std::atomic_ref<uint32_t>(target->passesDrawn).load(std::memory_order_relaxed)
                  : 0;
}

void QoRndrTargetsReplay() {
    const int32_t handed = QoRenderBufferRecord.handed.load(std::memory_order_acquire);
    if (handed < 0 || !RndrToTexDevice())
        return;
    const int32_t half = handed & 1;
    bool bound = false;
    std::lock_guard<std::mutex> hold(g_rndrToTexLock);
    for (QoRndrTarget& t : g_rndrToTex) {
        QoDrawList* list = t.inUse == 1 ? t.lists[half] : nullptr;
        // A texture whose device object a device reset released is left
        // alone (no owner remakes it yet).
        if (!list || !t.texture || !t.texture->d3dTexture)
            continue;
        QoRndrSetTargets(t.texture, nullptr, 0, 0);
        uint32_t flags = gfx::kClearTarget;
        if (t.depth) {
            const QoRenderTarget depth{nullptr, t.depth, t.width, t.height, -1};
            QoRndrSetDepthTarget(&depth);
            flags |= gfx::kClearZBuffer | gfx::kClearStencil;
        }
        QoD3DClear(0, nullptr, flags, kRndrToTexClearColour, 1.0f, 0);
        QoDrawListReplay(-1, kQoViewSlotScene, list);
        QoRndrSetDepthTarget(nullptr);
        std::atomic_ref<uint32_t>(t.passesDrawn).fetch_add(1, std::memory_order_relaxed);
        bound = true;
    }
    if (bound)
        QoRndrBindBackBufferTargets();
}

void QoRndrTargetsPrepareHalf(int32_t half) {
    std::lock_guard<std::mutex> hold(g_rndrToTexLock);
    for (QoRndrTarget& t : g_rndrToTex)
        t.lists[half & 1] = nullptr;
}

int32_t QoRndrTargetsLive() {
    std::lock_guard<std::mutex> hold(g_rndrToTexLock);
    int32_t n = 0;
    for (const QoRndrTarget& t : g_rndrToTex)
        n += t.inUse == 1 ? 1 : 0;
    return n;
}

// The records forgotten: the tests reset the texture pool and the
// material system themselves.
void QoRndrTargetsResetForTests() {
    for (QoRndrTarget& t : g_rndrToTex)
        t = QoRndrTarget{};
    g_rndrToTexInPass = 0;
}
