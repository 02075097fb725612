/*
 * Keeps a registry of screen-size targets beside the texture pool, indexed by the pool's own
 * record numbers. Acquiring takes a pool record, creates its texture and fetches the level-0
 * surface. Releasing frees the pool record, and that free comes back through
 * QoRndrTargetDropSurface, which releases the surface and empties the slot. Surface calls run
 * inside QoDeviceLock.
 */
#include "davade/qo3d/qorndrtarget.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

// A pool index is used directly as a registry index, so both arrays need the same length.
static_assert(kQoRndrTargetSlots == kQoRndrTargetPoolSize);

constinit QoRenderTarget g_rndrTargets[kQoRndrTargetSlots] = {};

bool RndrTargetHeld(const QoRenderTarget& t) { return t.texture != nullptr; }

}  // namespace

QoRenderTarget* QoRndrTargetAcquire() {
    if (!QoDeviceRecord.device || QoScreenWidth <= 0 || QoScreenHeight <= 0)
        return nullptr;
    QoTexture* t = QoRndrTargetAlloc();
    if (!t)
        return nullptr;
    t->width = QoScreenWidth;
    t->height = QoScreenHeight;
    t->format = kQoTexFormatArgb;
    t->levelCount = 1;
    t->usage = kQoTexUsageRenderTarget;
    gfx::Surface* surface = nullptr;
    if (QoTexCreateD3D(t) && t->d3dTexture) {
        QoCritSectEnter(QoDeviceLock);
        if (plat::failed(
                QoD3DTexGetSurfaceLevel(static_cast<gfx::Texture*>(t->d3dTexture), 0, &surface)))
            surface = nullptr;
        QoCritSectLeave(QoDeviceLock);
    }
    // Covers a refused texture as well as a refused surface; either way the pool record goes back
    // and no slot is filled.
    if (!surface) {
        QoRndrTargetFree(t);
        return nullptr;
    }
    t->samplerDesc[0] = kQoTexDefaultSamplerDesc;
    const int32_t slot = QoRndrTargetPoolIndex(t);
    g_rndrTargets[slot] = QoRenderTarget{t, surface, QoScreenWidth, QoScreenHeight, slot};
    return &g_rndrTargets[slot];
}

// The pointer is only compared with the slots' addresses, never followed, so null or a foreign
// record just finds no match.
int32_t QoRndrTargetRelease(QoRenderTarget* target) {
    for (QoRenderTarget& t : g_rndrTargets)
        if (&t == target && RndrTargetHeld(t)) {
            // Read before the free, which resets the slot t refers to.
            const int32_t slot = t.slot;
            QoRndrTargetFree(t.texture);  // drops the surface and clears the slot
            return slot;
        }
    return -1;
}

void QoRndrTargetReleaseAcquired() {
    for (QoRenderTarget& t : g_rndrTargets)
        if (RndrTargetHeld(t))
            QoRndrTargetRelease(&t);
}

// Without wholeSlot the texture stays in the slot, which therefore still counts as held, though
// with a null surface.
void QoRndrTargetDropSurface(int32_t slot, bool wholeSlot) {
    if (slot < 0 || slot >= kQoRndrTargetSlots)
        return;
    QoRenderTarget& t = g_rndrTargets[slot];
    if (t.surface) {
        QoCritSectEnter(QoDeviceLock);
        t.surface->release();
        QoCritSectLeave(QoDeviceLock);
        t.surface = nullptr;
    }
    if (wholeSlot)
        t = QoRenderTarget{};
}

// Walks the pool, not the registry, so render textures that were never acquired here are cleared
// too.
void QoRndrTargetClearAll() {
    for (int32_t i = 0; i < kQoRndrTargetPoolSize; ++i) {
        const QoTexture* t = QoRndrTargetPoolRecord(i);
        if (!t || !(t->usage & kQoTexUsageRenderTarget) || !t->d3dTexture ||
            t->d3dTexture->getType() != gfx::kRtypeTexture)
            continue;
        gfx::Surface* surface = nullptr;
        QoCritSectEnter(QoDeviceLock);
        if (plat::succeeded(
                QoD3DTexGetSurfaceLevel(static_cast<gfx::Texture*>(t->d3dTexture), 0, &surface))) {
            if (!(surface->usage() & gfx::kUsageDepthStencil))
                QoD3DColorFill(surface, nullptr, 0);
            surface->release();
        }
        QoCritSectLeave(QoDeviceLock);
    }
}

int32_t QoRndrTargetsInUse() {
    int32_t n = 0;
    for (const QoRenderTarget& t : g_rndrTargets)
        n += RndrTargetHeld(t) ? 1 : 0;
    return n;
}

void QoRndrTargetResetForTests() {
    QoRndrTargetReleaseAcquired();
    // Comes after the release, which still needs the pool records behind the held slots.
    QoTexPoolResetForTests();
    for (QoRenderTarget& t : g_rndrTargets)
        t = QoRenderTarget{};
}
