// The device manager: the one record that owns the graphics object and the
// device, keeps the adapter's capabilities and identity, the presentation
// parameters, the display modes, the default surfaces and the render-target
// bindings, and computes the renderer's feature words from the settings.
// Also the device lock, the screen size values, the screen's aspect class
// and the display-mode finder.
//
// The device's creation, reset and presentation (davade/pc/qod3d.h) fill the
// record; the device layer (qod3dapi.h, qodevicelayer.h) reads it.
#pragma once

#include <cstdint>

#include "platform/gfx/types.h"

namespace plat::gfx {
class Object;
class Device;
class Surface;
class VertexDeclaration;
}  // namespace plat::gfx

struct QoTexture;

constexpr int32_t kQoModeListMax = 256;
constexpr int32_t kQoAntiAliasLevels = 5;  // levels 0 to 4: none, 2, 4, 8 and 16 samples
constexpr int32_t kQoSceneTargets = 4;

// Aspect classes; the aspect setting ("Widescreen") uses the same numbers and
// kQoAspectFromScreen for taking it from the screen.
enum : int32_t {
    kQoAspect4x3 = 0,
    kQoAspect16x9 = 1,
    kQoAspect16x10 = 2,
    kQoAspectFromScreen = 3,
};

// What the engine calls when a reset finds the device lost: given the present
// parameters the device is to be reset with.
using QoLostDeviceCallback = void (*)(plat::gfx::PresentParameters* present);

// The bound depth surface once it no longer matches the device (the record's
// "-1"); never a surface, never used as one.
inline plat::gfx::Surface* QoSurfaceUnknown() {
    return reinterpret_cast<plat::gfx::Surface*>(~uintptr_t(0));
}

struct QoD3DDeviceManager {
    int32_t defaultPoolReleased;  // QoDeviceRelease released the default-pool resources
    int32_t texturesUnbound;      // ... unbound textures and streams
    int32_t released;             // ... released the device itself

    plat::gfx::Object* d3d;     // the graphics object; null after release
    plat::gfx::Device* device;  // null until created
    int32_t ownerThread;        // -1, then the thread that last created or reset the device
    plat::gfx::Caps caps;       // of adapter 0, hardware; read again after each creation
    plat::gfx::PresentParameters presentation;
    plat::gfx::Viewport viewport;      // the viewport last set through SetViewport
    plat::gfx::Viewport fullViewport;  // {0, 0, screen width, screen height, 0, 1}
    uint32_t adapter;                  // 0
    plat::gfx::AdapterIdentifier identity;
    uint32_t deviceType;      // 1, hardware
    uint32_t behaviourFlags;  // given to the device creation
    int32_t forceSoftwareVertexProcessing;
    int32_t verticalSync;  // in effect

    // Of the identity, kept at hand.
    uint32_t vendorId;
    uint32_t deviceId;

    // The desktop's display mode at start-up.
    uint32_t displayWidth;
    uint32_t displayHeight;
    uint32_t displayRefresh;
    uint32_t displayFormat;

    int32_t displayAspectClass;  // of the desktop
    float displayAspectRatio;
    int32_t windowAspectClass;  // of the screen in effect (the window's size when windowed)
    float windowAspectRatio;

    // The display modes offered (width, height, refresh rate, format).
    plat::gfx::DisplayMode modes[kQoModeListMax];
    int32_t modeCount;
    int32_t defaultModeIndex;  // the mode in effect

    // Per anti-aliasing level: the best quality index, -1 when unusable.
    int32_t multiSampleQuality[kQoAntiAliasLevels];
    int32_t multiSampleTableBuilt;
    int32_t antiAlias;  // level in use, 0 to 4

    int32_t postEffectWord;   // the post-effect option word, composed anew each creation and reset
    int32_t sceneTargetWord;  // secondary feature word: bits 0x1, 0x2, 0x10, 0x20

    // Pending settings: what the options screen has chosen and not yet
    // applied, and the requests of the next device creation.
    int32_t requestedWindowed;
    int32_t requestedModeIndex;
    int32_t requestedVerticalSync;
    int32_t requestedAntiAlias;  // anti-aliasing level 0 to 4
    int32_t requestedTargetCount;

    // The values the device was last created or reset with.
    int32_t appliedWindowed;
    int32_t appliedModeIndex;
    int32_t appliedVerticalSync;
    int32_t appliedAntiAlias;
    int32_t appliedTargetCount;
    int32_t appliedAspect;

    // [1] is the screen-space quad vertex of QoRndrDrawScreenQuad.
    plat::gfx::VertexDeclaration* vertexDecls[2];
    plat::gfx::Surface* backBuffer;  // colour surface 0 of the swap chain
    QoTexture* sceneTargets[kQoSceneTargets];
    plat::gfx::Surface* sceneSurfaces[kQoSceneTargets];  // level 0 of each scene target
    int32_t targetKinds[kQoSceneTargets];                // in binding order; -1 none
    int16_t targetCount;                                 // scene targets in use, 1 to 4
    plat::gfx::Surface* colour0;     // last bound as colour target 0 by the target operations
    plat::gfx::Surface* mainDepth;   // the device's own depth-stencil surface
    QoTexture* depthTexture;         // the scene's depth texture, when the hardware has one
    plat::gfx::Surface* sceneDepth;  // level 0 of the depth texture
    plat::gfx::Surface* boundColour[4];
    plat::gfx::Surface* boundDepth;           // QoSurfaceUnknown() once it no longer matches
    plat::gfx::Format depthTextureFormat;     // 'INTZ', 'RAWZ', 'DF24' or 0
    plat::gfx::Format depthOnlyColourFormat;  // 'NULL', R5G6B5 or A8R8G8B8
    plat::gfx::Format depthStencilFormat;     // D24S8, or 'DF24' on ATI
    uint8_t noDepthTexture;
    uint8_t depthTextureIsIntz;
    uint8_t sceneTargetsOff;     // the scene is drawn straight into the back buffer
    uint8_t depthTextureWanted;  // CreateTargets makes the scene's depth texture

    int32_t noDepth;  // no automatic depth-stencil buffer
    plat::Result lastPresentResult;
    uint32_t presents;
    plat::ui::Window* presentWindow;  // presents go here when set and none is given
    int32_t deviceStateWords[5];      // cached device-level states, -1 unknown
    int32_t viewportCache[4];         // cleared after each creation
    QoLostDeviceCallback lostDeviceCallback;
    void* window;  // a window made elsewhere, adopted at start-up when set; Init keeps it

    // Clears the record: aspect ratios 4/3, no interfaces, owner -1, device
    // type 1, target count 1, bound depth unknown, target kinds -1.
    void Init();
    // Under the device lock: frees the mode list and releases the scene
    // targets, the vertex declarations, the device and the graphics object,
    // each pointer cleared (QoDevice too when it names this record).
    void Release();
    // Releases the back buffer, the main depth surface, the scene surfaces
    // and their texture records, the scene depth surface and the depth
    // texture; the bound colour targets are cleared and the bound depth
    // becomes unknown.
    void ReleaseTargets();
    // After creation or reset: the back buffer and main depth surface taken
    // again, the scene targets (at most 4, of kinds 0, 1, 3 and 4) and the
    // depth texture (when wanted) made again at the screen size. A target
    // the device refuses leaves its slot empty. (davade/qo3d/qoscenetargets.cpp)
    void CreateTargets();

    // QoAspectClass and QoFindDisplayMode on this record.
    static int32_t AspectClass(uint32_t width, uint32_t height);
    int32_t FindDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate,
                            int32_t windowed);

    // Step the pending mode: to the next or previous size (keeping the
    // refresh rate, else the nearest), or to the next or previous refresh
    // rate of the same size. An empty list or a pending index outside it
    // changes nothing.
    void NextResolution();
    void PrevResolution();
    void NextRefreshRate();
    void PrevRefreshRate();

    // Pending settings := the current ones.
    void BeginSettingsEdit();
    void SetPendingWindowed(int32_t on);
    // True when a pending value differs from the current one.
    bool SettingsChanged() const;
    // The current values and the aspect setting become the applied ones.
    void RecordAppliedSettings();
    // When windowed the screen aspect becomes the window size's; the
    // effective aspect class follows the aspect setting, and the settings
    // block takes the aspect setting and the screen's width over height.
    void UpdateAspect();

    // Chooses the depth texture, depth-stencil and depth-only colour formats
    // from the vendor and the formats the adapter accepts.
    void ProbeDepthFormats();
    // Derives the effective shadow method, light quality and post-effect
    // switches from the wishes and the hardware, composes the post-effect
    // and scene-target words and the target kinds, and saves the settings.
    void UpdateFeatureWords();
    // The shadow method and light quality UpdateFeatureWords derives from
    // the settings, the shader level and the anti-aliasing, without changing
    // anything: what the device start's mode filter reads before the first
    // device exists.
    void EffectiveShadowSettings(int32_t* method, int32_t* quality) const;
    // Stores the GPU count in the settings; true when above 1.
    bool CountGpus();
    // True for an ATI driver older than 5.13.9.6878 (any part not above).
    bool IsOldAtiDriver() const;
    // Sets the device viewport and keeps a copy.
    plat::Result SetViewport(const plat::gfx::Viewport* viewport);
    // True once probed with one of the levels 1 to 4 usable.
    bool HasAntiAliasLevels() const;
    // True once probed when the level (0 to 4) has a quality entry.
    bool IsMultisampleModeAvailable(int32_t mode) const;

    int32_t ScreenWidth() const { return int32_t(presentation.backBufferWidth); }
    int32_t ScreenHeight() const { return int32_t(presentation.backBufferHeight); }
    bool IsWindowed() const { return presentation.windowed; }
    bool AntiAliasOn() const { return antiAlias != 0; }
    uint32_t MultiSampleType() const;
    int32_t EffectiveAspectClass() const;
    float EffectiveAspectRatio() const;
    // Colour targets bindable at once: 1 with anti-aliasing or below shader
    // level 3, else the device's simultaneous-target count.
    int32_t BindableTargetCount() const;
    plat::gfx::Object* D3D() const { return d3d; }
    plat::gfx::Device* Device() const { return device; }
};

// The same record under the name the device creation uses.
using QoRenderDevice = QoD3DDeviceManager;

// The device record's multisample mode (0 off, 1 to 4: 2, 4, 8 and 16
// samples) is available: the table was probed and the mode has a quality
// entry.
bool QoD3DIsMultisampleModeAvailable(int32_t mode);

// The engine's device record, filled from the start of the hardware start-up.
extern QoD3DDeviceManager QoDeviceRecord;
// The record once a device exists, null before.
extern QoD3DDeviceManager* QoDevice;
// Lock-table index of the device lock; 0 (no lock) until the start-up list
// makes it (QoDeviceLayerStartUp).
extern int32_t QoDeviceLock;
// The aspect class the screen is drawn for (QoAspectClass values): the
// aspect word of the engine's settings block (g_qoSettingsWords.aspectMode).
extern int32_t& QoAspectClassEffective;

// The current colour target 0's size (the back buffer's after each creation)
// and half of each (rounded toward zero).
extern int32_t QoScreenWidth;
extern int32_t QoScreenHeight;
extern int32_t QoScreenHalfWidth;
extern int32_t QoScreenHalfHeight;

// The static initialisers' part of the device layer, run from the start-up
// list: the device manager's Init, the state cache reset to -1 and the device
// lock made (once per process).
void QoDeviceLayerStartUp();

// Releases the default-pool resources, unbinds textures and streams, then
// releases the device and the graphics object. Nothing happens without a
// device.
void QoDeviceRelease();

// Shows or hides the device's own cursor, under the device lock (the cursor
// of the window system when there is no device).
void QoDeviceShowCursor(int32_t show);

// 0 for 4:3, 1 for 16:9, 2 for 16:10: the class whose ratio (1.3333334,
// 1.7777778, 1.6) is closest to width / height; 16:10 only when strictly
// closer than both others, 16:9 only when strictly closer than 4:3; 0 for a
// height of 0.
int32_t QoAspectClass(uint32_t width, uint32_t height);

// The index in the device record's mode list of the mode nearest the size and
// rate: the nearest width, then the nearest height among the modes of that
// width, then, when a rate is asked for, the nearest refresh rate among those
// (the later mode on every tie). In windowed mode the chosen entry takes the
// size asked for. The mode count (0) when the list is empty.
int32_t QoFindDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate, int32_t windowed);

// The record cleared (its device objects released), no device, no lock,
// aspect class 0, screen size 0.
void QoDeviceResetForTests();
