/*
 * Holds the global device record, the device lock and the screen size, and supplies start-up,
 * release, the cursor switch and the two nearest-match searches for aspect class and display mode.
 * Start-up initialises the record and state cache, then publishes the lock; until then the lock
 * index is 0. Release runs through the QoDevice pointer and does nothing while that is null.
 */
#include "davade/qo3d/qodevice.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoframehandover.h"
#include "davade/qo3d/qorndrtarget.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qosettingswords.h"
#include "platform/gfx/device.h"
#include "platform/ui_window.h"

#include <cmath>

constinit QoD3DDeviceManager QoDeviceRecord = {};
constinit QoD3DDeviceManager* QoDevice = nullptr;
constinit int32_t QoDeviceLock = 0;
// A reference, not a copy: storing a class here changes the settings block itself.
constinit int32_t& QoAspectClassEffective = g_qoSettingsWords.aspectMode;
constinit int32_t QoScreenWidth = 0;
constinit int32_t QoScreenHeight = 0;
constinit int32_t QoScreenHalfWidth = 0;
constinit int32_t QoScreenHalfHeight = 0;

namespace {

// The device lock made by the first start-up of the process; later start-ups
// (and tests) take the same one.
constinit int32_t g_deviceMadeLock = 0;

// Subtracts the smaller from the larger, so the unsigned result cannot wrap.
uint32_t DeviceDistance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

void QoDeviceLayerStartUp() {
    QoDeviceRecord.Init();
    QoRndrStateCacheReset(&QoD3DStateCache);
    // QoDeviceResetForTests zeroes QoDeviceLock but not this index, so a later start-up publishes
    // the same lock again instead of making another.
    if (!g_deviceMadeLock)
        g_deviceMadeLock = QoCritSectCreate("QoDeviceLock");
    QoDeviceLock = g_deviceMadeLock;
    QoDeferredReleaseStartUp();
}

void QoDeviceRelease() {
    // Kept in a local because Release may clear QoDevice, and the record is still written
    // afterwards.
    QoD3DDeviceManager* device = QoDevice;
    if (!device)
        return;
    // The default-pool release works on QoDeviceRecord, so it is skipped for another record. It
    // comes before the device goes because it unbinds through that device.
    if (device == &QoDeviceRecord)
        QoRndrReleaseDefaultPool(0);
    device->defaultPoolReleased = 1;
    device->texturesUnbound = 1;
    device->Release();
    device->released = 1;
}

void QoDeviceShowCursor(int32_t show) {
    if (QoDevice && QoDevice->device) {
        QoD3DShowCursor(show);
        return;
    }
    QoCritSectEnter(QoDeviceLock);
    plat::ui::setDeviceCursorVisible(show != 0);
    QoCritSectLeave(QoDeviceLock);
}

int32_t QoAspectClass(uint32_t width, uint32_t height) {
    if (height == 0)
        return kQoAspect4x3;
    const float r = float(width) / float(height);
    float d0 = std::fabs(r - 1.3333334f);
    // Caps the 4:3 distance at 1000, so an extreme ratio ends as 4:3: 5000 by 1 gives 1000 against
    // about 4998 for the other two.
    if (!(d0 < 1000.0f))
        d0 = 1000.0f;
    const float d1 = std::fabs(r - 1.7777778f);
    const float d2 = std::fabs(r - 1.6f);
    if ((d0 < d1 ? d0 : d1) > d2)
        return kQoAspect16x10;
    return d0 > d1 ? kQoAspect16x9 : kQoAspect4x3;
}

int32_t QoFindDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate, int32_t windowed) {
    return QoDeviceRecord.FindDisplayMode(width, height, refreshRate, windowed);
}

int32_t QoD3DDeviceManager::AspectClass(uint32_t width, uint32_t height) {
    return QoAspectClass(width, height);
}

// Narrows by width, then height, then rate, each pass keeping the earlier choice fixed. With
// 1280x720, 1280x1024 and 1920x1080, a request for 1300x800 first picks entry 1 (the later of two
// equal widths), then entry 0, whose height is 80 away instead of 224.
int32_t QoD3DDeviceManager::FindDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate,
                                            int32_t windowed) {
    const int32_t count = modeCount;
    if (count <= 0)
        return 0;
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i)
        if (DeviceDistance(modes[i].width, width) <= DeviceDistance(modes[best].width, width))
            best = i;
    const uint32_t w = modes[best].width;
    for (int32_t i = 0; i < count; ++i)
        if (modes[i].width == w &&
            DeviceDistance(modes[i].height, height) <= DeviceDistance(modes[best].height, height))
            best = i;
    const uint32_t h = modes[best].height;
    if (refreshRate != 0)
        for (int32_t i = 0; i < count; ++i)
            if (modes[i].width == w && modes[i].height == h &&
                DeviceDistance(modes[i].refreshRate, refreshRate) <=
                    DeviceDistance(modes[best].refreshRate, refreshRate))
                best = i;
    if (windowed) {
        modes[best].width = width;
        modes[best].height = height;
    }
    return best;
}

void QoDeviceResetForTests() {
    // Targets and buffers go before the record that holds their device.
    QoRndrTargetReleaseAcquired();
    QoRndrTargetReleaseAll();
    QoBuffersResetForTests();
    QoDeviceRecord.Release();
    QoDeviceRecord = QoD3DDeviceManager{};
    QoDevice = nullptr;
    QoDeviceLock = 0;
    QoAspectClassEffective = 0;
    QoScreenWidth = QoScreenHeight = QoScreenHalfWidth = QoScreenHalfHeight = 0;
}
