#include "davade/qo3d/qodevice.h"

#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qosettingswords.h"
#include "platform/ui_window.h"

#include <cmath>

constinit QoRenderDevice QoDeviceRecord = {};
constinit QoRenderDevice* QoDevice = nullptr;
constinit int32_t QoDeviceLock = 0;
constinit int32_t& QoAspectClassEffective = g_qoSettingsWords.aspectMode;

void QoDeviceRelease() {
    QoRenderDevice* device = QoDevice;
    if (!device)
        return;
    device->defaultPoolReleased = 1;
    device->texturesUnbound = 1;
    device->released = 1;
}

void QoDeviceShowCursor(int32_t show) {
    QoCritSectEnter(QoDeviceLock);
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

void QoDeviceResetForTests() {
    QoDeviceRecord = QoRenderDevice{};
    QoDevice = nullptr;
    QoDeviceLock = 0;
    QoAspectClassEffective = 0;
}
