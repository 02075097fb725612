#include "davade/qo3d/qodevice.h"

#include "davade/qo3d/qodevicelayer.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qosettingswords.h"
#include "platform/gfx/device.h"
#include "platform/ui_window.h"

#include <cmath>

constinit QoRenderDevice QoDeviceRecord = {};
constinit QoRenderDevice* QoDevice = nullptr;
constinit int32_t QoDeviceLock = 0;
constinit int32_t& QoAspectClassEffective = g_qoSettingsWords.aspectMode;
constinit int32_t QoScreenWidth = 0;
constinit int32_t QoScreenHeight = 0;
constinit int32_t QoScreenHalfWidth = 0;
constinit int32_t QoScreenHalfHeight = 0;

void QoDeviceRelease() {
    QoRenderDevice* device = QoDevice;
    if (!device)
        return;
    QoRndrReleaseDefaultPool();
    device->defaultPoolReleased = 1;
    device->texturesUnbound = 1;
    if (device->device) {
        device->device->release();
        device->device = nullptr;
    }
    if (device->d3d) {
        device->d3d->release();
        device->d3d = nullptr;
    }
    device->released = 1;
}

void QoDeviceShowCursor(int32_t show) {
    QoCritSectEnter(QoDeviceLock);
    if (QoDevice && QoDevice->device)
        QoDevice->device->showCursor(show != 0);
    else
        plat::ui::setDeviceCursorVisible(show != 0);
    QoCritSectLeave(QoDeviceLock);
}

int32_t QoAspectClass(uint32_t width, uint32_t height) {
    if (height == 0)
        return 0;
    static const float kRatios[3] = {1.3333334f, 1.7777778f, 1.6f};
    float ratio = float(width) / float(height);
    int32_t best = 0;
    for (int32_t i = 1; i < 3; ++i)
        if (std::fabs(kRatios[i] - ratio) < std::fabs(kRatios[best] - ratio))
            best = i;
    return best;
}

namespace {

uint32_t DeviceDistance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

int32_t QoFindDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate, int32_t windowed) {
    QoRenderDevice& d = QoDeviceRecord;
    const int32_t count = d.modeCount;
    if (count <= 0)
        return 0;
    uint32_t bestWidth = d.modes[0].width;
    for (int32_t i = 1; i < count; ++i)
        if (DeviceDistance(d.modes[i].width, width) < DeviceDistance(bestWidth, width))
            bestWidth = d.modes[i].width;
    uint32_t bestHeight = 0;
    bool haveHeight = false;
    for (int32_t i = 0; i < count; ++i)
        if (d.modes[i].width == bestWidth &&
            (!haveHeight ||
             DeviceDistance(d.modes[i].height, height) < DeviceDistance(bestHeight, height))) {
            bestHeight = d.modes[i].height;
            haveHeight = true;
        }
    int32_t best = -1;
    for (int32_t i = 0; i < count; ++i)
        if (d.modes[i].width == bestWidth && d.modes[i].height == bestHeight &&
            (best < 0 || DeviceDistance(d.modes[i].refreshRate, refreshRate) <
                             DeviceDistance(d.modes[best].refreshRate, refreshRate)))
            best = i;
    if (windowed) {
        d.modes[best].width = width;
        d.modes[best].height = height;
    }
    return best;
}

void QoDeviceResetForTests() {
    if (QoDeviceRecord.device)
        QoDeviceRecord.device->release();
    if (QoDeviceRecord.d3d)
        QoDeviceRecord.d3d->release();
    QoDeviceRecord = QoRenderDevice{};
    QoDevice = nullptr;
    QoDeviceLock = 0;
    QoAspectClassEffective = 0;
    QoScreenWidth = QoScreenHeight = QoScreenHalfWidth = QoScreenHalfHeight = 0;
}
