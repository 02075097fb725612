// The render device record, the device lock, the device's cursor and the
// screen's aspect class.
#pragma once

#include <cstdint>

struct QoRenderDevice {
    int32_t defaultPoolReleased;  // the default-pool resources were released
    int32_t texturesUnbound;      // textures and streams were unbound
    int32_t released;             // the device itself was released
    // Adapter identifier and display mode, read when the device layer starts.
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t displayWidth;
    uint32_t displayHeight;
    uint32_t displayRefresh;
    // Requests for the next device creation.
    int32_t requestedWindowed;
    int32_t requestedAntiAlias;  // anti-aliasing level 0 to 4
    void* window;                // the window the device was made for
};

// The engine's device record, filled from the start of the hardware start-up.
extern QoRenderDevice QoDeviceRecord;
// The device, null until one is created.
extern QoRenderDevice* QoDevice;
// Lock-table index of the device lock; 0 (no lock) until the device layer
// makes it.
extern int32_t QoDeviceLock;
// The aspect class the screen is drawn for (QoAspectClass values): the
// aspect word of the engine's settings block (g_qoSettingsWords.aspectMode).
extern int32_t& QoAspectClassEffective;

// Releases the default-pool resources, unbinds textures and streams, then
// releases the device. Nothing happens without a device.
void QoDeviceRelease();

// Shows or hides the device's own cursor, under the device lock.
void QoDeviceShowCursor(int32_t show);

// 0 for 4:3, 1 for 16:9, 2 for 16:10: the class whose ratio (1.3333334,
// 1.7777778, 1.6) is closest to width / height; the first on a tie, 0 for a
// height of 0.
int32_t QoAspectClass(uint32_t width, uint32_t height);

// The record cleared, no device, no lock, aspect class 0.
void QoDeviceResetForTests();
