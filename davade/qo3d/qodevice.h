// The render device and its release at shut-down.
#pragma once

#include <cstdint>

struct QoRenderDevice {
    int32_t defaultPoolReleased;  // the default-pool resources were released
    int32_t texturesUnbound;      // textures and streams were unbound
    int32_t released;             // the device itself was released
};

// The device, null until one is created.
extern QoRenderDevice* QoDevice;

// Releases the default-pool resources, unbinds textures and streams, then
// releases the device. Nothing happens without a device.
void QoDeviceRelease();
