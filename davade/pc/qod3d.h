// The graphics device: the graphics object and the adapter, the shader level
// the hardware allows, the display modes offered, the device's creation from
// the PC settings (with retries and a 640 x 480 fallback), its reset when the
// window comes back or the options change, and presentation.
//
// Creation and reset run on the main thread under the device lock;
// presentation runs on the render thread, which holds it already. A device
// that cannot be made ends the program with a message; other device errors
// close the window.
#pragma once

#include <cstdint>

#include "platform/gfx/types.h"

struct QoD3DDeviceManager;
using QoRenderDevice = QoD3DDeviceManager;

// Switches of particular adapters that the shader manager reads.
extern int32_t QoVendorOldIntel;         // an old Intel chip without vertex shaders
extern int32_t QoVendorAtiShaderModel3;  // an ATI chip of the listed shader-model-3 family

// Creates the graphics object and reads the adapter's capabilities,
// identifier and display mode; the display's aspect class and ratio are also
// the window's. Ends the program ("Failed to initialize DirectX") without a
// graphics object.
void QoD3DInit(QoRenderDevice* device);

// Sets the shader level (QoShaderLevel) from the capabilities, the vendor and
// the settings' ForceShaderModel, once; later calls only return 1. Ends the
// program with a message in the player's language when the machine cannot
// run the game (below shader model 2, or ForceShaderModel 1).
int QoCheckShaderModel();

// Builds the list of display modes offered (at least 640 x 480, or 800 x 600
// with shadow method or dynamic-light quality 2; 60 to 120 Hz; not above
// 85 Hz from 1600 wide), sorted by width, height and rate; takes the requests
// from the settings; creates the device; sets the first render states and
// makes the vertex declarations.
void QoD3DStartDevice(QoRenderDevice* device);

// Creates the device from the requests, or resets it when it exists and the
// window is active; then takes what was obtained as the requests and the
// settings (which are saved). `reposition` places a windowed window from the
// settings.
void QoD3DCreateDevice(QoRenderDevice* device, int32_t reposition);

// Presents to the window given, else to the record's present window when one
// is set. A lost device is reset once it can be; any other failure closes the
// game window. Returns the present's result.
plat::Result QoD3DPresent(QoRenderDevice* device, const plat::ui::Rect* source,
                          const plat::ui::Rect* dest, plat::ui::Window* window, const void* region);
// QoD3DPresent of the engine's device with every argument null; returns 0.
int QoD3DPresentFrame();

// The wait between two creation attempts (plat::os::sleepMs unless a test
// sets another); null puts it back.
using QoD3DSleepFn = void (*)(uint32_t ms);
void QoD3DSetSleep(QoD3DSleepFn sleep);

// The shader check may run again, the vendor switches clear, the real sleep.
void QoD3DResetForTests();
