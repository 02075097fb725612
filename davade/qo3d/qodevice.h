// The render device record, the device lock, the device's cursor, the screen
// size values, the screen's aspect class and the display-mode finder.
#pragma once

#include <cstdint>

#include "platform/gfx/types.h"

namespace plat::gfx {
class Object;
class Device;
}  // namespace plat::gfx

constexpr int32_t kQoModeListMax = 256;
constexpr int32_t kQoAntiAliasLevels = 5;  // levels 0 to 4: none, 2, 4, 8 and 16 samples

// What the engine calls when a reset finds the device lost: given the present
// parameters the device is to be reset with.
using QoLostDeviceCallback = void (*)(plat::gfx::PresentParameters* present);

struct QoRenderDevice {
    int32_t defaultPoolReleased;  // the default-pool resources were released
    int32_t texturesUnbound;      // textures and streams were unbound
    int32_t released;             // the device itself was released

    plat::gfx::Object* d3d;     // the graphics object
    plat::gfx::Device* device;  // null until created
    uint32_t ownerThread;       // the thread that last created or reset the device
    plat::gfx::Caps caps;       // of adapter 0, hardware; read again after each creation
    plat::gfx::PresentParameters presentation;
    uint32_t adapter;  // 0
    uint32_t deviceType;
    uint32_t behaviourFlags;
    int32_t forceSoftwareVertexProcessing;

    // Adapter identifier and display mode, read when the device layer starts.
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t displayWidth;
    uint32_t displayHeight;
    uint32_t displayRefresh;
    uint32_t displayFormat;

    int32_t displayAspectClass;  // QoAspectClass values
    float displayAspectRatio;
    int32_t windowAspectClass;  // of the window when windowed, of the back buffer otherwise
    float windowAspectRatio;

    // The display modes offered (width, height, refresh rate, format).
    plat::gfx::DisplayMode modes[kQoModeListMax];
    int32_t modeCount;
    int32_t defaultModeIndex;

    // Per anti-aliasing level: the best quality index, -1 when unusable.
    int32_t multiSampleQuality[kQoAntiAliasLevels];
    int32_t multiSampleTableBuilt;
    int32_t antiAlias;     // level in use, 0 to 4
    int32_t verticalSync;  // in use

    // Requests for the next device creation.
    int32_t requestedWindowed;
    int32_t requestedModeIndex;
    int32_t requestedVerticalSync;
    int32_t requestedAntiAlias;  // anti-aliasing level 0 to 4

    int32_t noDepth;  // no automatic depth-stencil buffer
    plat::Result lastPresentResult;
    uint32_t presents;
    plat::ui::Window* presentWindow;  // presents go here when set and none is given
    int32_t deviceStateWords[5];      // cached device-level states, -1 unknown
    int32_t viewportCache[4];         // cleared after each creation
    plat::gfx::Viewport viewport;     // the whole screen, after each creation
    QoLostDeviceCallback lostDeviceCallback;
    void* window;  // a window made elsewhere, adopted at start-up when set
};

// The engine's device record, filled from the start of the hardware start-up.
extern QoRenderDevice QoDeviceRecord;
// The record once a device exists, null before.
extern QoRenderDevice* QoDevice;
// Lock-table index of the device lock; 0 (no lock) until the device layer
// makes it.
extern int32_t QoDeviceLock;
// The aspect class the screen is drawn for (QoAspectClass values): the
// aspect word of the engine's settings block (g_qoSettingsWords.aspectMode).
extern int32_t& QoAspectClassEffective;

// The back buffer's size and half of each (rounded toward zero).
extern int32_t QoScreenWidth;
extern int32_t QoScreenHeight;
extern int32_t QoScreenHalfWidth;
extern int32_t QoScreenHalfHeight;

// Releases the default-pool resources, unbinds textures and streams, then
// releases the device and the graphics object. Nothing happens without a
// device.
void QoDeviceRelease();

// Shows or hides the device's own cursor, under the device lock.
void QoDeviceShowCursor(int32_t show);

// 0 for 4:3, 1 for 16:9, 2 for 16:10: the class whose ratio (1.3333334,
// 1.7777778, 1.6) is closest to width / height; the first on a tie, 0 for a
// height of 0.
int32_t QoAspectClass(uint32_t width, uint32_t height);

// The index in the device record's mode list of the mode nearest the size and
// rate: the nearest width, then the nearest height among the modes of that
// width, then the nearest refresh rate among those (the first on a tie). In
// windowed mode the chosen entry takes the size asked for. The mode count
// when the list is empty.
int32_t QoFindDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate, int32_t windowed);

// The record cleared, no device, no lock, aspect class 0, screen size 0.
void QoDeviceResetForTests();
