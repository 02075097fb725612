#include "davade/qo3d/qodevice.h"

constinit QoRenderDevice* QoDevice = nullptr;

void QoDeviceRelease() {
    QoRenderDevice* device = QoDevice;
    if (!device)
        return;
    device->defaultPoolReleased = 1;
    device->texturesUnbound = 1;
    device->released = 1;
}
