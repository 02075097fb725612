/*
 * Brings up the Direct3D device, chooses its mode and quality, and presents frames. QoD3DInit
 * comes first, since it fills the adapter limits and ids that the shader check and the start read
 * from the device record. QoD3DStartDevice then builds the list of display modes and hands over to
 * QoD3DCreateDevice, which creates the device or resets an existing one. The requested fields of
 * the record carry the wishes into that function, and it writes back what is really in use, to the
 * record and to the settings. QoD3DPresent calls it again when a lost device can be reset.
 */
#include "davade/pc/qod3d.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"
#include "platform/os.h"
#include "platform/ui_window.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Both flags are raised by QoCheckShaderModel when the card is in the matching list below.
constinit int32_t QoVendorOldIntel = 0;
constinit int32_t QoVendorAtiShaderModel3 = 0;

namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kD3DVendorAti = 0x1002;
constexpr uint32_t kD3DVendorNvidia = 0x10DE;
constexpr uint32_t kD3DVendorIntel = 0x8086;

// Device numbers mean something only together with their vendor, so each list is searched after
// the vendor id has been compared.
constexpr uint16_t kD3DOldIntelDevices[] = {0x2572, 0x3582, 0x2562, 0x3577};
constexpr uint16_t kD3DAtiSm3Devices[] = {
    0x9400, 0x9401, 0x9402, 0x9403, 0x9405, 0x9442, 0x94C1, 0x94C3, 0x94C4, 0x94C5, 0x94C7, 0x94CC,
    0x9501, 0x9505, 0x9507, 0x950F, 0x9513, 0x9515, 0x9586, 0x9587, 0x9588, 0x9589, 0x958E, 0x9590,
    0x9596, 0x9597, 0x9598, 0x9599, 0x95C0, 0x95C5, 0x95C7, 0x9610, 0x9612, 0x9614};
constexpr uint16_t kD3DNvidiaLevel2Devices[] = {0x0311, 0x0312, 0x0314, 0x0321, 0x0322, 0x0323,
                                                0x0326, 0x0341, 0x0342, 0x0343, 0x0344};
constexpr uint16_t kD3DIntelLevel2Devices[] = {0x29B2, 0x2582, 0x2772, 0x2E22};
// These cards lose anti-aliasing level 1, the one with 2 samples, whatever the driver reports.
constexpr uint16_t kD3DNvidiaNo2xDevices[] = {0x0311, 0x0312, 0x0314, 0x031A};

// Multisample type of each anti-aliasing level.
constexpr uint32_t kD3DMultiSampleTypes[kQoAntiAliasLevels] = {0, 2, 4, 8, 16};

// Five waits of 500 ms hold a failing start for about 2.5 seconds before the small fallback mode
// is tried.
constexpr int kD3DCreateRetries = 5;
constexpr uint32_t kD3DRetryWaitMs = 500;

// The texts end the program, so they stay as the player's language has them.
struct D3DShaderModelText {
    int32_t language;
    const char* text;
};
constexpr D3DShaderModelText kD3DShaderModelTexts[] = {
    {GERMAN,
     "Das Spiel kann auf diesem System leider nicht ausgeführt werden.\nDu brauchst eine "
     "Shader Model 2-kompatible Grafikkarte.\nDas Spiel wird nun beendet."},
    {FRENCH,
     "Impossible de lancer ce jeu sur votre ordinateur.\nUne carte graphique compatible avec "
     "Shader Model 2 est nécessaire.\nLe jeu va maintenant être fermé."},
    {SPANISH,
     "Lo sentimos, pero tu ordenador no puede ejecutar este juego.\nSe necesita una tarjeta "
     "gráfica compatible con Shader Model 2.\nEl juego finalizará ahora."},
    {ITALIAN,
     "Purtroppo, il tuo sistema non è in grado di eseguire il gioco.\nÈ necessaria una scheda "
     "video che supporti Shader Model 2.\nIl gioco verrà chiuso."},
    {DUTCH,
     "Helaas is je pc niet geschikt voor dit spel.\nJe hebt een grafische kaart met Shader "
     "Model 2-ondersteuning nodig.\nHet spel wordt nu afgesloten."},
    {DANISH,
     "Beklager, men din maskine kan ikke køre dette spil.\nDen skal have et grafikkort der "
     "understøtter Shader Model 2.\nSpillet vil nu blive lukket."},
};
constexpr char kD3DShaderModelEnglish[] =
    "Sorry, but your machine is unable to run this game.\nIt requires a graphics card which "
    "supports Shader Model 2.\nThe game will now exit!\n";

void D3DRealSleep(uint32_t ms) { plat::os::sleepMs(ms); }

// The waits between creation attempts go through this pointer, so QoD3DSetSleep can replace them.
constinit QoD3DSleepFn g_d3dSleep = D3DRealSleep;
// Set by the first shader check; later checks return at once and leave the level as it is.
constinit bool g_d3dShaderChecked = false;

template <size_t N>
bool D3DListed(const uint16_t (&devices)[N], uint32_t device) {
    return std::find(devices, devices + N, device) != devices + N;
}

// The version's major and minor numbers, 0xMMmm.
uint32_t D3DShaderVersion(uint32_t version) { return version & 0xFFFF; }

// Starts from the English text and replaces it when the language has an entry, so a language
// without one still gets a message. The text goes in as an argument of "%s", so a percent sign in
// it would not be read as a format.
[[noreturn]] void D3DShaderModelFatal() {
    const int32_t language = QoGetLanguage();
    const char* text = kD3DShaderModelEnglish;
    for (const D3DShaderModelText& t : kD3DShaderModelTexts)
        if (t.language == language)
            text = t.text;
    QoFatalError(&QoDebugLog, "%s", text);
}

// The cases have no break: they rely on QoFatalError not returning.
[[noreturn]] void D3DCreateFatal(plat::Result result) {
    switch (result) {
        case plat::kOutOfVideoMemory:
            QoFatalError(&QoDebugLog, "Out of Video Memory. Application will now exit");
        case plat::kDeviceLost:
            QoFatalError(&QoDebugLog, "Lost d3d device. Application will now exit");
        case plat::kNotAvailable:
            QoFatalError(&QoDebugLog, "d3d device unavailable. Application will now exit");
        default:
            QoDebugSink(&QoDebugLog, "Failed to create d3d device! (result 0x%x)\n",
                        unsigned(result));
            QoFatalError(&QoDebugLog,
                         "Failed to create d3d device. Application will now exit.\nError = 0x%x",
                         unsigned(result));
    }
}

// Reads the presentation parameters after a creation or reset, so a fall back to 640 x 480 reaches
// the screen globals too. Halves of odd sizes round down.
void D3DSetScreenSize(const gfx::PresentParameters& pp) {
    QoScreenWidth = int32_t(pp.backBufferWidth);
    QoScreenHeight = int32_t(pp.backBufferHeight);
    QoScreenHalfWidth = QoScreenWidth / 2;
    QoScreenHalfHeight = QoScreenHeight / 2;
}

// A height of 0 gives the ratio 0 instead of a division by zero.
float D3DRatio(uint32_t width, uint32_t height) {
    return height ? float(width) / float(height) : 0.0f;
}

// The mode the requests name; the display's own when the index is outside
// the list.
gfx::DisplayMode D3DRequestedMode(const QoRenderDevice& d) {
    // The index is checked against modeCount, not the size of the array, because entries past the
    // count are not part of the current list.
    if (d.requestedModeIndex >= 0 && d.requestedModeIndex < d.modeCount)
        return d.modes[d.requestedModeIndex];
    gfx::DisplayMode mode;
    mode.width = d.displayWidth;
    mode.height = d.displayHeight;
    mode.refreshRate = d.displayRefresh;
    mode.format = d.displayFormat ? d.displayFormat : gfx::kFormatX8R8G8B8;
    return mode;
}

// A windowed window placed and sized from the settings; a negative place
// centres it on the display.
void D3DPlaceWindow(const QoRenderDevice& d) {
    namespace ui = plat::ui;
    const PCSettings& s = g_pcSettings;
    ui::Rect r;
    r.left = s.WindowLeft;
    r.top = s.WindowTop;
    // The sum is formed in 64 bits, since a large place plus a large size could overflow an
    // int32_t before the conversion.
    r.right = int32_t(int64_t(s.WindowLeft) + s.WindowWidth);
    r.bottom = int32_t(int64_t(s.WindowTop) + s.WindowHeight);
    // The settings describe the inner area; this grows the rectangle by the frame and title bar,
    // and the moved window needs that outer size.
    ui::adjustWindowRect(&r, ui::kWsOverlappedWindow, false);
    const int32_t width = int32_t(int64_t(r.right) - r.left);
    const int32_t height = int32_t(int64_t(r.bottom) - r.top);
    // The test looks at the edge after the frame was added, so a saved place of 0 is centred as
    // well when the frame pushes it below zero. On a display 1920 wide, an outer width of 816
    // gives x = 552.
    const int32_t x = r.left < 0 ? int32_t((int64_t(d.displayWidth) - width) / 2) : r.left;
    const int32_t y = r.top < 0 ? int32_t((int64_t(d.displayHeight) - height) / 2) : r.top;
    ui::moveWindow(QoAppWindow, x, y, width, height, true);
    ui::setNotTopMost(QoAppWindow);
}

// Fills one entry per anti-aliasing level: the quality index to ask for, or -1 when the level
// cannot be used. A level needs both the back buffer format and the depth format to support it.
// Level 0 needs no test and is always 0.
void D3DBuildMultiSampleTable(QoRenderDevice& d) {
    gfx::PresentParameters& pp = d.presentation;
    d.multiSampleQuality[0] = 0;
    for (int32_t level = 1; level < kQoAntiAliasLevels; ++level) {
        uint32_t colour = 0;
        uint32_t depth = 0;
        const plat::Result a =
            d.d3d->checkDeviceMultiSampleType(d.adapter, d.deviceType, pp.backBufferFormat,
                                              pp.windowed, kD3DMultiSampleTypes[level], &colour);
        const plat::Result b =
            d.d3d->checkDeviceMultiSampleType(d.adapter, d.deviceType, pp.autoDepthStencilFormat,
                                              pp.windowed, kD3DMultiSampleTypes[level], &depth);
        // The driver reports a count of quality levels while the index starts at 0, hence the
        // minus one below. A count of 0 marks the level as unusable even when the calls succeed.
        const uint32_t best = std::max(colour, depth);
        d.multiSampleQuality[level] =
            plat::succeeded(a) && plat::succeeded(b) && best != 0 ? int32_t(best - 1) : -1;
    }
    if (d.vendorId == kD3DVendorNvidia && D3DListed(kD3DNvidiaNo2xDevices, d.deviceId))
        d.multiSampleQuality[1] = -1;
    d.multiSampleTableBuilt = 1;
}

// Makes the device: five more tries half a second apart, then one at
// 640 x 480; without a device after that the program ends.
void D3DMakeDevice(QoRenderDevice& d) {
    gfx::PresentParameters& pp = d.presentation;
    // Captures by reference, so the attempt after the retries sees the smaller size written to pp.
    auto create = [&] {
        return d.d3d->createDevice(d.adapter, d.deviceType, QoAppWindow, d.behaviourFlags, &pp,
                                   &d.device);
    };
    plat::Result r = create();
    for (int retry = 0; plat::failed(r) && retry < kD3DCreateRetries; ++retry) {
        g_d3dSleep(kD3DRetryWaitMs);
        r = create();
    }
    if (plat::failed(r)) {
        // Written into the record's own parameters, so the later steps of QoD3DCreateDevice take
        // this size as the one in use and save it to the settings.
        pp.backBufferWidth = 640;
        pp.backBufferHeight = 480;
        pp.fullScreenRefreshRate = 60;
        r = create();
    }
    // A result that reports success but leaves no device ends the program too, since everything
    // after this uses the pointer.
    if (plat::failed(r) || !d.device)
        D3DCreateFatal(r);
    D3DSetScreenSize(pp);
    QoDevice = &d;
}

// The device exists: a reset when it can be, nothing while it is lost, the
// window closed on any other failure.
void D3DResetDevice(QoRenderDevice& d) {
    gfx::PresentParameters& pp = d.presentation;
    // The state of the device decides what is allowed: Direct3D refuses a reset while the device
    // is lost, so that case only informs the callback.
    switch (d.device->testCooperativeLevel()) {
        case plat::kOk: {
            if (plat::failed(QoRndrResetDevice()))
                break;
            D3DSetScreenSize(pp);
            // The new settings may ask for other scene targets: they are
            // made again when the feature words change their kinds.
            int32_t kinds[kQoSceneTargets];
            // The copy is taken before QoDeviceCreated, which can change the kinds and the count;
            // comparing afterwards shows whether the targets must be made again.
            std::memcpy(kinds, d.targetKinds, sizeof kinds);
            const int32_t count = d.requestedTargetCount;
            QoDeviceCreated(&d);
            if (count != d.requestedTargetCount ||
                std::memcmp(kinds, d.targetKinds, sizeof kinds) != 0)
                d.CreateTargets();
            // A reset puts the device's states back to their defaults, so values remembered from
            // before it no longer describe the device.
            QoRndrClearAllTargets();
            QoRndrStateCacheReset();
            break;
        }
        case plat::kDeviceLost:
            if (d.lostDeviceCallback)
                d.lostDeviceCallback(&pp);
            break;
        case plat::kDeviceNotReset:
            QoRndrResetDevice();
            break;
        default:
            plat::ui::sendMessage(QoAppWindow, plat::ui::kMsgClose, 0, 0);
            break;
    }
}

}  // namespace

// Opens the Direct3D interface and records the adapter's limits, identity and desktop mode. No
// device is created here.
void QoD3DInit(QoRenderDevice* device) {
    QoRenderDevice& d = *device;
    // Lets the function run again on the same record without leaking the earlier interface.
    if (d.d3d)
        d.d3d->release();
    d.d3d = gfx::createObject(gfx::kSdkVersion);
    if (!d.d3d)
        QoFatalError(&QoDebugLog, "Failed to initialize DirectX");
    d.adapter = gfx::kAdapterDefault;
    d.deviceType = gfx::kDeviceTypeHardware;
    d.d3d->getDeviceCaps(d.adapter, d.deviceType, &d.caps);
    gfx::AdapterIdentifier identifier{};
    d.d3d->getAdapterIdentifier(d.adapter, 0, &identifier);
    d.identity = identifier;
    d.vendorId = identifier.vendorId;
    d.deviceId = identifier.deviceId;
    gfx::DisplayMode mode;
    d.d3d->getAdapterDisplayMode(d.adapter, &mode);
    d.displayWidth = mode.width;
    d.displayHeight = mode.height;
    d.displayRefresh = mode.refreshRate;
    d.displayFormat = mode.format;
    // The window's aspect starts as the display's. QoD3DCreateDevice replaces it only in full
    // screen.
    d.displayAspectClass = d.windowAspectClass = QoAspectClass(mode.width, mode.height);
    d.displayAspectRatio = d.windowAspectRatio = D3DRatio(mode.width, mode.height);
}

// Settles QoShaderLevel once, from the card's limits, then the card lists, then the setting. It
// returns 1 whenever it returns; a card that is not good enough ends the program inside.
int QoCheckShaderModel() {
    if (g_d3dShaderChecked)
        return 1;
    g_d3dShaderChecked = true;
    QoRenderDevice& d = QoDeviceRecord;
    // Only the low half of each version word is compared, so 0xFFFE0300 counts as 0x0300.
    const uint32_t vs = D3DShaderVersion(d.caps.vertexShaderVersion);
    const uint32_t ps = D3DShaderVersion(d.caps.pixelShaderVersion);
    int32_t& level = QoShaderLevel;

    // The tests run from low to high and a later one overwrites an earlier one. Both versions must
    // reach a step: vertex 3.0 with pixel 2.0 stays at level 3.
    if (vs >= 0x0101 && ps >= 0x0101)
        level = 1;
    if (vs >= 0x0200 && ps >= 0x0200)
        level = 3;
    if (vs >= 0x0300 && ps >= 0x0300)
        level = 6;
    // Cards that met no step. With pixel shaders but too low a vertex version, such as vertex 0
    // and pixel 0x0200, the card gets level 2 and the processor does the vertex work.
    if (level == 0) {
        if (ps >= 0x0100) {
            level = 2;
            d.forceSoftwareVertexProcessing = 1;
        } else if (d.vendorId == kD3DVendorIntel) {
            // An Intel card is accepted here even when it reports no pixel shaders.
            level = 2;
            d.forceSoftwareVertexProcessing = 1;
            if (D3DListed(kD3DOldIntelDevices, d.deviceId))
                QoVendorOldIntel = 1;
        }
    }

    // Must come before the level is changed below, as it asks for the full level 6 from the
    // limits.
    if (d.vendorId == kD3DVendorAti && level == 6 && D3DListed(kD3DAtiSm3Devices, d.deviceId))
        QoVendorAtiShaderModel3 = 1;
    // Only ever lowers the level, unlike the Intel list below, which sets 2 whatever the level
    // was.
    if (d.vendorId == kD3DVendorNvidia && D3DListed(kD3DNvidiaLevel2Devices, d.deviceId) &&
        level > 2)
        level = 2;
    if (d.vendorId == kD3DVendorIntel && D3DListed(kD3DIntelLevel2Devices, d.deviceId))
        level = 2;
    // Folds the middle levels into 2, so an ordinary shader model 2 card, rated 3 above, runs at
    // level 2. Levels 3 to 5 are reached only through the setting below.
    if (level >= 3 && level <= 5)
        level = 2;

    // A forced model replaces the detected level and skips the minimum check, so it also lets a
    // card pass that would be refused. Value 1 is the exception and ends the program.
    switch (g_pcSettings.ForceShaderModel) {
        case 1:
            level = 1;
            D3DShaderModelFatal();
        case 2:
            level = 3;
            return 1;
        case 3:
            level = 6;
            return 1;
        case 14:
            level = 2;
            return 1;
        case 21:
            level = 4;
            return 1;
        case 22:
            level = 5;
            return 1;
        default:
            // Without a forced model, level 2 is the least that may go on.
            if (level >= 2)
                return 1;
            D3DShaderModelFatal();
    }
}

// Needs the interface and adapter data from QoD3DInit. The lock stays held while QoD3DCreateDevice
// enters it again, so it has to be one that its owner can re-enter.
void QoD3DStartDevice(QoRenderDevice* device) {
    QoRenderDevice& d = *device;
    PCSettings& s = g_pcSettings;
    QoCritSectEnter(QoDeviceLock);

    // Every mode of the adapter, then the usable ones sorted to the front.
    const uint32_t available = d.d3d->getAdapterModeCount(d.adapter, gfx::kFormatX8R8G8B8);
    std::vector<gfx::DisplayMode> modes(available);
    // A mode that cannot be read becomes all zeros, and the filter below drops it because its
    // width is under the minimum.
    for (uint32_t i = 0; i < available; ++i)
        if (plat::failed(d.d3d->enumAdapterModes(d.adapter, gfx::kFormatX8R8G8B8, i, &modes[i])))
            modes[i] = gfx::DisplayMode{0, 0, 0, 0};
    d.presents = 0;

    // The method and quality in use are derived from the settings only when
    // the device's feature words are made (after the device exists), and
    // the settings file keeps no effective values: the filter derives them
    // the same way here, so that a start without "UseHires" is not held to
    // the larger minimum by the defaults.
    int32_t method = 0;
    int32_t quality = 0;
    d.EffectiveShadowSettings(&method, &quality);
    const bool large = method == 2 || quality == 2;
    const uint32_t minWidth = large ? 800 : 640;
    const uint32_t minHeight = large ? 600 : 480;
    for (gfx::DisplayMode& m : modes) {
        // Wide modes have a tighter refresh limit: 1280 x 1024 at 100 Hz is kept, 1600 x 1200 at
        // 100 Hz is dropped, and at 85 Hz it is kept.
        const bool keep = m.width >= minWidth && m.height >= minHeight && m.refreshRate >= 60 &&
                          m.refreshRate <= 120 && (m.width < 1600 || m.refreshRate <= 85);
        if (!keep)
            m = gfx::DisplayMode{0, 0, 0, 0};
    }
    std::stable_sort(modes.begin(), modes.end(),
                     [](const gfx::DisplayMode& a, const gfx::DisplayMode& b) {
                         // Cleared entries go to the back. Without this test their width of 0
                         // would put them in front of every usable mode.
                         const bool aCleared = a.width == 0;
                         const bool bCleared = b.width == 0;
                         if (aCleared != bCleared)
                             return bCleared;
                         if (a.width != b.width)
                             return a.width < b.width;
                         if (a.height != b.height)
                             return a.height < b.height;
                         return a.refreshRate < b.refreshRate;
                     });
    d.modeCount = 0;
    // The list is in ascending order, so when there are more than kQoModeListMax modes the largest
    // ones are left out.
    for (const gfx::DisplayMode& m : modes)
        if (m.width != 0 && d.modeCount < kQoModeListMax)
            d.modes[d.modeCount++] = m;

    if (s.UseHires && s.FSAA != 6)
        s.FSAA = 0;
    const int32_t found = QoFindDisplayMode(uint32_t(s.ScreenWidth), uint32_t(s.ScreenHeight),
                                            uint32_t(s.ScreenRefreshRate), d.requestedWindowed);
    // An index at or past the end of the list counts as not found.
    d.requestedModeIndex = found < d.modeCount ? found : d.defaultModeIndex;
    d.requestedVerticalSync = s.VerticalSync;
    d.requestedAntiAlias = s.FSAA;

    QoD3DCreateDevice(&d, 1);

    QoD3DSetRenderState(gfx::rs::kZEnable, 1);
    QoD3DSetRenderState(gfx::rs::kLighting, 0);
    QoDeviceVertexDecls();
    QoCritSectLeave(QoDeviceLock);
}

// Applies the requested fields: creates the device when there is none, otherwise resets it. The
// reposition argument matters only for a windowed window, which is then placed from the settings.
void QoD3DCreateDevice(QoRenderDevice* device, int32_t reposition) {
    QoRenderDevice& d = *device;
    PCSettings& s = g_pcSettings;
    gfx::PresentParameters& pp = d.presentation;
    QoCritSectEnter(QoDeviceLock);

    d.ownerThread = int32_t(plat::os::currentThreadId());
    // Read afresh, because the sync and vertex processing choices below depend on these limits.
    d.d3d->getDeviceCaps(d.adapter, d.deviceType, &d.caps);

    const bool windowed = d.requestedWindowed != 0;
    pp.deviceWindow = QoAppWindow;
    pp.windowed = windowed;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = gfx::kFormatD24S8;
    pp.flags = gfx::kPresentFlagDiscardDepthStencil;
    pp.swapEffect = gfx::kSwapEffectDiscard;
    pp.backBufferCount = 1;

    // The request itself is cleared when the card cannot wait for the vertical blank, so the
    // record does not keep asking for it.
    if (d.requestedVerticalSync && !(d.caps.presentationIntervals & gfx::kPresentIntervalOne))
        d.requestedVerticalSync = 0;
    d.verticalSync = d.requestedVerticalSync ? 1 : 0;
    if (d.verticalSync) {
        pp.presentationInterval = gfx::kPresentIntervalOne;
        pp.backBufferCount = 2;
    } else {
        pp.presentationInterval = gfx::kPresentIntervalImmediate;
    }

    // Full screen is the window made as large as the display.
    if (QoAppWindow)
        plat::ui::setFullScreen(QoAppWindow, !windowed);
    if (windowed && reposition && QoAppWindow)
        D3DPlaceWindow(d);

    const gfx::DisplayMode mode = D3DRequestedMode(d);
    // Prefers a back buffer with alpha and takes the display mode's own format when the adapter
    // cannot pair the two.
    pp.backBufferFormat = plat::succeeded(d.d3d->checkDeviceType(
                              d.adapter, d.deviceType, mode.format, gfx::kFormatA8R8G8B8, windowed))
                              ? gfx::kFormatA8R8G8B8
                              : mode.format;
    pp.backBufferWidth = mode.width;
    pp.backBufferHeight = mode.height;
    // Direct3D requires a refresh rate of 0 for a windowed device.
    pp.fullScreenRefreshRate = windowed ? 0 : mode.refreshRate;

    if (!d.forceSoftwareVertexProcessing) {
        d.behaviourFlags = gfx::kCreatePureDevice;
        // Goes from the most to the least work on the card: vertex shaders 1.1 or better, then
        // fixed transform and lighting, then the processor alone.
        if (D3DShaderVersion(d.caps.vertexShaderVersion) >= 0x0101)
            d.behaviourFlags |= gfx::kCreateHardwareVertexProcessing;
        else if (d.caps.devCaps & gfx::kDevCapsHwTransformAndLight)
            d.behaviourFlags |= gfx::kCreateMixedVertexProcessing;
        else
            d.behaviourFlags |= gfx::kCreateSoftwareVertexProcessing;
    } else {
        d.behaviourFlags = gfx::kCreateSoftwareVertexProcessing;
    }
    if (s.ForceMultithreadedD3D)
        d.behaviourFlags |= gfx::kCreateMultithreaded;
    d.adapter = gfx::kAdapterDefault;
    d.deviceType = gfx::kDeviceTypeHardware;
    gfx::AdapterIdentifier identifier{};
    // If the query fails, the identity from QoD3DInit stays in place.
    if (plat::succeeded(d.d3d->getAdapterIdentifier(d.adapter, 0, &identifier))) {
        d.identity = identifier;
        d.vendorId = identifier.vendorId;
        d.deviceId = identifier.deviceId;
    }

    // Has to follow the choice of formats and of windowed mode, because the table is tested
    // against exactly those parameters.
    if (!d.multiSampleTableBuilt)
        D3DBuildMultiSampleTable(d);
    // Tries the requested level, then the one in use, then none.
    if (d.IsMultisampleModeAvailable(d.requestedAntiAlias))
        d.antiAlias = d.requestedAntiAlias;
    else if (!d.IsMultisampleModeAvailable(d.antiAlias))
        d.antiAlias = 0;
    pp.multiSampleType = kD3DMultiSampleTypes[d.antiAlias];
    // An entry of -1 must not be converted directly, as it would become 4294967295.
    pp.multiSampleQuality =
        d.multiSampleQuality[d.antiAlias] == -1 ? 0 : uint32_t(d.multiSampleQuality[d.antiAlias]);

    d.ProbeDepthFormats();
    // Without a usable depth format the device is made with no automatic depth buffer, and the
    // flag that belongs to that buffer goes with it.
    if (d.noDepth) {
        pp.flags &= ~gfx::kPresentFlagDiscardDepthStencil;
        pp.enableAutoDepthStencil = false;
    }

    // Remembered now, because D3DMakeDevice fills d.device and the first-time steps below could no
    // longer be told apart. An existing device is reset only while the window is active.
    const bool created = !d.device;
    if (created)
        D3DMakeDevice(d);
    else if (QoWindowActive)
        D3DResetDevice(d);

    d.CountGpus();

    // Finds the level back from the sample type in the parameters; a type outside the table counts
    // as level 0.
    d.antiAlias = 0;
    for (int32_t level = 0; level < kQoAntiAliasLevels; ++level)
        if (kD3DMultiSampleTypes[level] == pp.multiSampleType)
            d.antiAlias = level;

    if (!pp.windowed) {
        d.windowAspectClass = QoAspectClass(pp.backBufferWidth, pp.backBufferHeight);
        d.windowAspectRatio = D3DRatio(pp.backBufferWidth, pp.backBufferHeight);
    }
    d.UpdateAspect();

    // A windowed device has no refresh rate in its parameters, so the rate of the chosen mode
    // stands in for the search.
    d.defaultModeIndex =
        QoFindDisplayMode(pp.backBufferWidth, pp.backBufferHeight,
                          pp.windowed ? mode.refreshRate : pp.fullScreenRefreshRate, pp.windowed);

    // From here on the record holds the limits of the device itself instead of the adapter's.
    d.device->getDeviceCaps(&d.caps);
    if (created) {
        // QoDeviceCreated has to run before CreateTargets, as it settles the count and kinds of
        // the targets. The reset path has already done its own version of these steps.
        QoDeviceCreated(&d);
        d.CreateTargets();
    }
    QoRndrSetBackBufferTargets();

    // Shows one cleared frame at once. It presents directly on the device, since QoD3DPresent
    // could call back into this function.
    d.device->clear(0, nullptr, gfx::kClearTarget, 0, 1.0f, 0);
    d.lastPresentResult = d.device->present(nullptr, nullptr, nullptr, nullptr);
    d.ProbeDepthFormats();

    // Invalidated before the filters are set, so entries from before the creation or reset cannot
    // stand in for the new settings.
    QoRndrSamplerCacheInvalidate();
    for (uint32_t stage = 0; stage < 8; ++stage) {
        QoD3DSetSamplerState(stage, gfx::ss::kMagFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(stage, gfx::ss::kMinFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(stage, gfx::ss::kMipFilter, gfx::kFilterLinear);
    }
    if (QoShaderLevel == 0)
        d.device->setSoftwareVertexProcessing(false);
    QoD3DSetRenderState(gfx::rs::kMultisampleAntialias, d.antiAlias != 0 ? 1 : 0);

    for (int32_t& word : d.viewportCache)
        word = 0;
    // The settings receive what was obtained, not what was asked for. The refresh rate is kept
    // back when windowed, where the parameters do not hold a real one.
    s.ScreenWidth = int32_t(pp.backBufferWidth);
    s.ScreenHeight = int32_t(pp.backBufferHeight);
    if (!pp.windowed)
        s.ScreenRefreshRate = int32_t(pp.fullScreenRefreshRate);
    s.VerticalSync = uint8_t(d.verticalSync);
    s.FSAA = d.antiAlias;
    s.Save();

    // Uses the screen globals that D3DSetScreenSize sets after a creation or a successful reset.
    d.fullViewport =
        gfx::Viewport{0, 0, uint32_t(QoScreenWidth), uint32_t(QoScreenHeight), 0.0f, 1.0f};

    // The requests now match the state in use, so a call without new wishes, such as the one from
    // QoD3DPresent, repeats the same setup.
    d.requestedWindowed = pp.windowed ? 1 : 0;
    d.requestedModeIndex = d.defaultModeIndex;
    d.requestedVerticalSync = d.verticalSync;
    d.requestedAntiAlias = d.antiAlias;
    QoD3DSetBrightness(QoBrightness);
    QoCritSectLeave(QoDeviceLock);
}

// Presents and deals with failure, but returns the result of the present itself even when the
// device was recovered afterwards. Without a device it returns kInvalidCall and counts nothing.
plat::Result QoD3DPresent(QoRenderDevice* device, const plat::ui::Rect* source,
                          const plat::ui::Rect* dest, plat::ui::Window* window,
                          const void* region) {
    QoRenderDevice& d = *device;
    if (!d.device)
        return plat::kInvalidCall;
    // A window passed by the caller wins over the one in the record.
    if (!window && d.presentWindow)
        window = d.presentWindow;
    const plat::Result r = d.device->present(source, dest, window, region);
    d.lastPresentResult = r;
    if (plat::failed(r)) {
        if (r == plat::kDeviceLost) {
            // While the device is lost but cannot be reset yet, nothing is done here; the next
            // present tests it again.
            if (d.device->testCooperativeLevel() == plat::kDeviceNotReset)
                QoD3DCreateDevice(&d, 1);
        } else {
            // Any failure other than a lost device asks the application window to close.
            plat::ui::sendMessage(QoAppWindow, plat::ui::kMsgClose, 0, 0);
        }
    }
    // Runs after failed presents too, as does the count below.
    for (int32_t& word : d.deviceStateWords)
        word = -1;
    ++d.presents;
    return r;
}

// Presents the global device record and returns 0 whatever the outcome; lastPresentResult in the
// record has the real result.
int QoD3DPresentFrame() {
    QoD3DPresent(&QoDeviceRecord, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

// Null puts the real sleep back.
void QoD3DSetSleep(QoD3DSleepFn sleep) { g_d3dSleep = sleep ? sleep : D3DRealSleep; }

// Lets the shader check run again. QoShaderLevel and the device record are not touched, so a test
// that needs them fresh has to set them itself.
void QoD3DResetForTests() {
    g_d3dShaderChecked = false;
    g_d3dSleep = D3DRealSleep;
    QoVendorOldIntel = 0;
    QoVendorAtiShaderModel3 = 0;
}
