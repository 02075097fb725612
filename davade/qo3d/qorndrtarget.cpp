#include "davade/qo3d/qorndrtarget.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qotex.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

constexpr int32_t kRndrTargetFormatArgb = 7;  // engine format id of A8R8G8B8
constexpr uint32_t kRndrTargetDefaultDesc = 0x12449d0;

struct RndrTargetSlot {
    QoTexture texture;
    QoRenderTarget target;
    bool inUse;
};

constinit RndrTargetSlot g_rndrTargetSlots[kQoRndrTargetSlots] = {};

void RndrTargetDrop(RndrTargetSlot& slot) {
    if (slot.target.surface)
        slot.target.surface->release();
    if (slot.texture.d3dTexture)
        slot.texture.d3dTexture->release();
    slot = RndrTargetSlot{};
}

RndrTargetSlot* RndrTargetSlotOf(const QoTexture* texture) {
    for (RndrTargetSlot& slot : g_rndrTargetSlots)
        if (slot.inUse && &slot.texture == texture)
            return &slot;
    return nullptr;
}

}  // namespace

QoRenderTarget* QoRndrTargetAcquire() {
    if (!QoDeviceRecord.device || QoScreenWidth <= 0 || QoScreenHeight <= 0)
        return nullptr;
    RndrTargetSlot* free = nullptr;
    int32_t index = 0;
    for (; index < kQoRndrTargetSlots; ++index)
        if (!g_rndrTargetSlots[index].inUse) {
            free = &g_rndrTargetSlots[index];
            break;
        }
    if (!free)
        return nullptr;

    const uint32_t w = uint32_t(QoScreenWidth);
    const uint32_t h = uint32_t(QoScreenHeight);
    gfx::Texture* texture = nullptr;
    gfx::Surface* surface = nullptr;
    QoCritSectEnter(QoDeviceLock);
    plat::Result r = QoD3DCreateTexture(w, h, 1, gfx::kUsageRenderTarget, gfx::kFormatA8R8G8B8,
                                        gfx::kPoolDefault, &texture);
    if (plat::succeeded(r))
        r = QoD3DTexGetSurfaceLevel(texture, 0, &surface);
    if (plat::failed(r) && texture) {
        texture->release();
        texture = nullptr;
    }
    QoCritSectLeave(QoDeviceLock);
    if (!texture)
        return nullptr;

    RndrTargetSlot& slot = *free;
    slot = RndrTargetSlot{};
    slot.inUse = true;
    QoTexture& t = slot.texture;
    t.width = QoScreenWidth;
    t.height = QoScreenHeight;
    t.format = kRndrTargetFormatArgb;
    t.levelCount = 1;
    t.requestedLevels = 1;
    t.usage = kQoTexUsageRenderTarget;
    t.d3dTexture = texture;
    t.pool = 0;
    t.handle = -1;
    t.dimension = 1;
    t.samplerDesc[0] = kRndrTargetDefaultDesc;
    t.memorySize = w * h * 4;
    slot.target = QoRenderTarget{&t, surface, QoScreenWidth, QoScreenHeight, index};
    return &slot.target;
}

void QoRndrTargetRelease(QoRenderTarget* target) {
    if (!target)
        return;
    for (RndrTargetSlot& slot : g_rndrTargetSlots)
        if (slot.inUse && &slot.target == target) {
            QoCritSectEnter(QoDeviceLock);
            RndrTargetDrop(slot);
            QoCritSectLeave(QoDeviceLock);
            return;
        }
}

void QoRndrTargetFree(QoTexture* texture) {
    if (RndrTargetSlot* slot = RndrTargetSlotOf(texture))
        QoRndrTargetRelease(&slot->target);
}

void QoRndrTargetReleaseAll() {
    QoCritSectEnter(QoDeviceLock);
    for (RndrTargetSlot& slot : g_rndrTargetSlots)
        if (slot.inUse)
            RndrTargetDrop(slot);
    QoCritSectLeave(QoDeviceLock);
}

void QoRndrTargetClearAll() {
    for (RndrTargetSlot& slot : g_rndrTargetSlots)
        if (slot.inUse && slot.target.surface)
            QoD3DColorFill(slot.target.surface, nullptr, 0);
}

int32_t QoRndrTargetsInUse() {
    int32_t n = 0;
    for (const RndrTargetSlot& slot : g_rndrTargetSlots)
        n += slot.inUse ? 1 : 0;
    return n;
}

void QoRndrTargetResetForTests() {
    for (RndrTargetSlot& slot : g_rndrTargetSlots)
        RndrTargetDrop(slot);
}
