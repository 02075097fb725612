// The device manager's own operations: construction and release, the mode
// stepping and settings edits of the options screen, the aspect, the probe of
// the depth formats and the feature words.
#include "davade/pc/pcsettings.h"
#include "davade/pc/qogpucount.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qorndrtarget.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qosettingswords.h"
#include "platform/gfx/device.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

namespace gfx = plat::gfx;

// PCI vendor ids, compared with vendorId to choose the depth format probe and the way the GPUs are
// counted.
constexpr uint32_t kDevManVendorNvidia = 0x10DE;
constexpr uint32_t kDevManVendorAti = 0x1002;

// Samples per pixel for each anti-alias level, indexed by antiAlias: level 0 is off and level 3
// asks for 8. The table must keep one entry per level.
constexpr uint32_t kDevManMultiSampleTypes[kQoAntiAliasLevels] = {0, 2, 4, 8, 16};

// The larger value comes first because the subtraction is unsigned: 60 and 75 give 15 in either
// order instead of wrapping.
uint32_t DevManDistance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

bool DevManSameSize(const gfx::DisplayMode& a, const gfx::DisplayMode& b) {
    return a.width == b.width && a.height == b.height;
}

// C++ keeps the sign of the dividend in %, so the remainder is shifted by n and reduced again: for
// n = 5, -1 gives -1, then 4. n must be positive.
int32_t DevManWrap(int32_t i, int32_t n) { return ((i % n) + n) % n; }

// The next size in the walking direction, keeping the refresh rate (else the
// nearest, the first found winning).
void DevManStepSize(QoD3DDeviceManager& d, int32_t dir) {
    const int32_t n = d.modeCount;
    const int32_t i = d.requestedModeIndex;
    // An empty mode table or an index outside it leaves the request as it is.
    if (n <= 0 || i < 0 || i >= n)
        return;
    const gfx::DisplayMode current = d.modes[i];
    int32_t j = i;
    // The walk is bounded by n. If all modes share one size, j comes back to i and the search
    // below picks the current mode again.
    for (int32_t steps = 0; steps < n; ++steps) {
        j = DevManWrap(j + dir, n);
        if (!DevManSameSize(d.modes[j], current))
            break;
    }
    const gfx::DisplayMode group = d.modes[j];
    int32_t best = -1;
    // Only neighbouring entries are visited, so modes of one size must stand together in the
    // table. Walking backwards enters the group at its last entry. c stops the loop when the whole
    // table is one size.
    for (int32_t k = j, c = 0; c < n && DevManSameSize(d.modes[k], group);
         ++c, k = DevManWrap(k + dir, n)) {
        if (d.modes[k].refreshRate == current.refreshRate) {
            best = k;
            break;
        }
        // The strict comparison lets the first found win a tie: from 75 Hz, 60 and 90 are both 15
        // away, and the one met first stays.
        if (best < 0 || DevManDistance(d.modes[k].refreshRate, current.refreshRate) <
                            DevManDistance(d.modes[best].refreshRate, current.refreshRate))
            best = k;
    }
    if (best >= 0)
        d.requestedModeIndex = best;
}

// The next refresh rate of the same size in the walking direction.
void DevManStepRate(QoD3DDeviceManager& d, int32_t dir) {
    const int32_t n = d.modeCount;
    const int32_t i = d.requestedModeIndex;
    if (n <= 0 || i < 0 || i >= n)
        return;
    int32_t j = i;
    // The whole table is searched, so modes of the same size need not be neighbours here. When no
    // other rate exists the request stays unchanged.
    for (int32_t steps = 0; steps < n; ++steps) {
        j = DevManWrap(j + dir, n);
        if (DevManSameSize(d.modes[j], d.modes[i]) &&
            d.modes[j].refreshRate != d.modes[i].refreshRate) {
            d.requestedModeIndex = j;
            return;
        }
    }
}

// The effective post-effect switches: the settings' "available" byte of the
// effect of each bit of the post-effect word, in the word's order.
struct DevManSwitch {
    int32_t bit;
    uint8_t PCSettings::*available;
};
constexpr DevManSwitch kDevManSwitches[] = {
    {0x4, &PCSettings::bloomAvailable},          {0x8, &PCSettings::dofAvailable},
    {0x40, &PCSettings::keylessEffectAvailable}, {0x80, &PCSettings::speedBlurAvailable},
    {0x100, &PCSettings::edgeAAAvailable},       {0x200, &PCSettings::processColourAvailable},
    {0x400, &PCSettings::ssaoAvailable},         {0x800, &PCSettings::exposureControlAvailable},
    {0x1000, &PCSettings::ringEffectAvailable},  {0x2000, &PCSettings::motionBlurAvailable},
    {0x4000, &PCSettings::lensFilterAvailable},
};
// The depth-effect switch of the materials of sort layer 175.
constexpr uint8_t PCSettings::*kDevManLayer175 = &PCSettings::softParticlesAvailable;

// Clears the "available" byte that belongs to one post-effect bit; a bit that is not in the table
// changes nothing.
void DevManSwitchOff(PCSettings& s, int32_t bit) {
    for (const DevManSwitch& sw : kDevManSwitches)
        if (sw.bit == bit)
            s.*sw.available = 0;
}

}  // namespace

void QoD3DDeviceManager::Init() {
    // The window is the one member that survives; it is saved before the whole object is
    // overwritten.
    void* const keptWindow = window;
    *this = QoD3DDeviceManager{};
    window = keptWindow;
    std::memset(static_cast<void*>(&caps), 0, sizeof caps);
    std::memset(static_cast<void*>(&presentation), 0, sizeof presentation);
    std::memset(static_cast<void*>(&identity), 0, sizeof identity);
    std::memset(static_cast<void*>(&viewport), 0, sizeof viewport);
    std::memset(static_cast<void*>(&fullViewport), 0, sizeof fullViewport);
    ownerThread = -1;
    deviceType = gfx::kDeviceTypeHardware;
    displayAspectRatio = windowAspectRatio = 4.0f / 3.0f;
    targetCount = 1;
    boundDepth = QoSurfaceUnknown();
    // -1 marks an unused entry; UpdateFeatureWords fills the list from the front.
    for (int32_t& kind : targetKinds)
        kind = -1;
}

void QoD3DDeviceManager::Release() {
    // No vendor interface is loaded, so there is no multi-GPU state to record.
    QoCritSectEnter(QoDeviceLock);
    // With no modes, the resolution and refresh rate steps return at once until the table is
    // filled again.
    modeCount = 0;
    ReleaseTargets();
    // Surfaces and declarations are let go before the device, and the device before the d3d object
    // that made it. Each pointer is tested and then nulled, so a partly created manager or a
    // second call works too.
    for (gfx::VertexDeclaration*& decl : vertexDecls) {
        if (decl)
            decl->release();
        decl = nullptr;
    }
    // The engine's declarations die with the device that made them.
    if (device)
        QoRndrVertexDeclCacheClear();
    if (device)
        device->release();
    device = nullptr;
    if (d3d)
        d3d->release();
    d3d = nullptr;
    // The global pointer is cleared only if it names this manager; another current device is left
    // alone.
    if (QoDevice == this)
        QoDevice = nullptr;
    QoCritSectLeave(QoDeviceLock);
}

void QoD3DDeviceManager::ReleaseTargets() {
    // The pointer is taken by reference so that the member itself becomes null and cannot be
    // released twice.
    auto drop = [](gfx::Surface*& surface) {
        if (surface)
            surface->release();
        surface = nullptr;
    };
    drop(backBuffer);
    drop(mainDepth);
    for (int32_t i = 0; i < kQoSceneTargets; ++i) {
        drop(sceneSurfaces[i]);
        QoRndrTargetFree(sceneTargets[i]);
        sceneTargets[i] = nullptr;
    }
    drop(sceneDepth);
    QoRndrTargetFree(depthTexture);
    depthTexture = nullptr;
    // The records of what is bound are cleared without a release: they are treated as plain notes,
    // not as owners of a reference.
    for (gfx::Surface*& bound : boundColour)
        bound = nullptr;
    colour0 = nullptr;
    boundDepth = QoSurfaceUnknown();
}

// The four steps change requestedModeIndex alone; the device is not touched, and SettingsChanged
// reports the difference.
void QoD3DDeviceManager::NextResolution() { DevManStepSize(*this, 1); }
void QoD3DDeviceManager::PrevResolution() { DevManStepSize(*this, -1); }
void QoD3DDeviceManager::NextRefreshRate() { DevManStepRate(*this, 1); }
void QoD3DDeviceManager::PrevRefreshRate() { DevManStepRate(*this, -1); }

// Starts an edit from the values in use, so that the fields copied here compare equal in
// SettingsChanged. requestedTargetCount is not copied, since UpdateFeatureWords computes it.
void QoD3DDeviceManager::BeginSettingsEdit() {
    requestedWindowed = presentation.windowed ? 1 : 0;
    requestedModeIndex = defaultModeIndex;
    requestedVerticalSync = verticalSync;
    requestedAntiAlias = antiAlias;
}

void QoD3DDeviceManager::SetPendingWindowed(int32_t on) { requestedWindowed = on ? 1 : 0; }

// The windowed flag is reduced to 0 or 1 because the presentation may hold any nonzero value for
// true. The target count takes part too, so a changed feature set can demand a change although no
// option was edited.
bool QoD3DDeviceManager::SettingsChanged() const {
    return requestedWindowed != (presentation.windowed ? 1 : 0) ||
           requestedModeIndex != defaultModeIndex || requestedVerticalSync != verticalSync ||
           requestedAntiAlias != antiAlias || requestedTargetCount != targetCount;
}

void QoD3DDeviceManager::RecordAppliedSettings() {
    appliedWindowed = presentation.windowed ? 1 : 0;
    appliedModeIndex = defaultModeIndex;
    appliedVerticalSync = verticalSync;
    appliedAntiAlias = antiAlias;
    appliedTargetCount = targetCount;
    appliedAspect = g_pcSettings.AspectRatio;
}

void QoD3DDeviceManager::UpdateAspect() {
    const PCSettings& s = g_pcSettings;
    // Only a window is measured here; in full screen the class and ratio stored earlier stay in
    // force.
    if (presentation.windowed) {
        // A negative size becomes 0 before the cast; as an unsigned number -1 would turn into
        // 4294967295.
        const uint32_t w = s.WindowWidth > 0 ? uint32_t(s.WindowWidth) : 0;
        const uint32_t h = s.WindowHeight > 0 ? uint32_t(s.WindowHeight) : 0;
        windowAspectClass = AspectClass(w, h);
        // 1280 by 720 gives about 1.78. A zero height gives 0, which the test further down
        // rejects, so customAspect keeps its last value.
        windowAspectRatio = h ? float(w) / float(h) : 0.0f;
    }
    QoAspectClassEffective =
        s.AspectRatio == kQoAspectFromScreen ? windowAspectClass : s.AspectRatio;
    // The configured shape and the screen's own ratio for QoGetAspectRatio;
    // an empty screen keeps the ratio it had.
    g_qoSettingsWords.aspectSetting = s.AspectRatio;
    if (windowAspectRatio > 0.0f && std::isfinite(windowAspectRatio))
        g_qoSettingsWords.customAspect = windowAspectRatio;
}

void QoD3DDeviceManager::ProbeDepthFormats() {
    // These defaults mean "no depth texture" and stand whenever the probe leaves early.
    depthTextureFormat = 0;
    depthOnlyColourFormat = gfx::kFormatA8R8G8B8;
    depthStencilFormat = gfx::kFormatD24S8;
    noDepthTexture = 1;
    depthTextureIsIntz = 0;
    const PCSettings& s = g_pcSettings;
    if (antiAlias != 0 || !s.AllowVendorExtensions || !s.UseHires || !d3d)
        return;
    auto accepts = [this](uint32_t usage, gfx::ResourceType type, gfx::Format format) {
        // The question is asked for this adapter and display format, so the answer holds for that
        // combination only.
        return plat::succeeded(
            d3d->checkDeviceFormat(adapter, deviceType, displayFormat, usage, type, format));
    };
    if (vendorId == kDevManVendorNvidia) {
        // INTZ is tried before RAWZ, and only INTZ sets depthTextureIsIntz. If both are refused
        // the defaults stay.
        if (accepts(gfx::kUsageDepthStencil, gfx::kRtypeTexture, gfx::kFormatIntz)) {
            depthTextureFormat = gfx::kFormatIntz;
            depthTextureIsIntz = 1;
        } else if (accepts(gfx::kUsageDepthStencil, gfx::kRtypeTexture, gfx::kFormatRawz)) {
            depthTextureFormat = gfx::kFormatRawz;
        } else {
            return;
        }
        noDepthTexture = 0;
        // A NULL colour target needs no colour memory, which suits a pass that writes depth alone.
        // If it is refused, control goes on to the R5G6B5 test at the end.
        if (accepts(gfx::kUsageRenderTarget, gfx::kRtypeSurface, gfx::kFormatNull)) {
            depthOnlyColourFormat = gfx::kFormatNull;
            return;
        }
    } else if (vendorId == kDevManVendorAti) {
        if (!accepts(gfx::kUsageDepthStencil, gfx::kRtypeTexture, gfx::kFormatDf24))
            return;
        // Here the depth-stencil format itself changes. depthTextureFormat stays 0, so
        // UpdateFeatureWords can still add target kind 4.
        depthStencilFormat = gfx::kFormatDf24;
        noDepthTexture = 0;
    } else {
        return;
    }
    // A 16-bit colour format is preferred for depth-only passes because it takes half the memory
    // of A8R8G8B8.
    depthOnlyColourFormat = accepts(gfx::kUsageRenderTarget, gfx::kRtypeTexture, gfx::kFormatR5G6B5)
                                ? gfx::kFormatR5G6B5
                                : gfx::kFormatA8R8G8B8;
}

// Limits the shadow method and light quality in three steps whose order matters. With UseHires, a
// shader level above 3 and no anti-aliasing, the result is 2 and 2. Anti-aliasing turns that into
// 0 and 0, but at shader level 3 the earlier cap has already made it 1 and 1, which anti-aliasing
// leaves alone.
void QoD3DDeviceManager::EffectiveShadowSettings(int32_t* method, int32_t* quality) const {
    const PCSettings& s = g_pcSettings;
    int32_t q = s.DesiredDynamicLightQuality;
    int32_t m = 2;
    if (s.UseHires) {
        // With UseHires the desired quality is not consulted; without it, the desired value is
        // kept except that 2 becomes 1.
        q = 2;
    } else {
        m = 1;
        if (q == 2)
            q = 1;
    }
    if (QoShaderLevel <= 3) {
        if (m > 1)
            m = 1;
        if (q > 1)
            q = 1;
    }
    if (antiAlias != 0) {
        if (m == 2)
            m = 0;
        if (q > 1)
            q = 0;
    }
    *method = m;
    *quality = q;
}

void QoD3DDeviceManager::UpdateFeatureWords() {
    PCSettings& s = g_pcSettings;
    int32_t quality = 0;
    int32_t method = 0;
    EffectiveShadowSettings(&method, &quality);
    // Edge anti-aliasing is switched on again at each call, so the cuts below must come after this
    // line to have an effect.
    s.edgeAAAvailable = 1;
    s.ssaoAvailable = 0;
    if (!s.UseHires) {
        for (int32_t bit : {0x8, 0x100, 0x400, 0x2000, 0x4000})
            DevManSwitchOff(s, bit);
        s.*kDevManLayer175 = 0;
    }
    if (QoShaderLevel <= 3) {
        DevManSwitchOff(s, 0x8);
        DevManSwitchOff(s, 0x2000);
        s.*kDevManLayer175 = 0;
    }
    if (antiAlias != 0)
        DevManSwitchOff(s, 0x8);

    // Either a method of 2 or a quality above 1 brings in the additional scene targets.
    const bool deferred = method == 2 || quality > 1;
    postEffectWord = deferred ? 0x21 : 0x1;
    sceneTargetWord = deferred ? 0x33 : 0x1;
    for (const DevManSwitch& sw : kDevManSwitches) {
        if (!(s.*sw.available))
            continue;
        postEffectWord |= sw.bit;
        // These two effects ask for bit 0x10 in the target word, which the deferred value 0x33
        // already contains.
        if (sw.bit == 0x8 || sw.bit == 0x400)
            sceneTargetWord |= 0x10;
    }

    int32_t count = 0;
    for (int32_t& kind : targetKinds)
        kind = -1;
    // Kind 0 is present in every case. For example, 0x33 without a depth texture gives kinds 0, 1,
    // 3, 4 and a count of 4, while 0x11 gives 0, 4 and a count of 2.
    targetKinds[count++] = 0;
    if (sceneTargetWord & 0x2)
        targetKinds[count++] = 1;
    if (sceneTargetWord & 0x20)
        targetKinds[count++] = 3;
    if ((sceneTargetWord & 0x10) && depthTextureFormat == 0)
        targetKinds[count++] = 4;
    requestedTargetCount = count;

    // The limited values are written back to the settings and saved, so each call to this method
    // also saves the settings.
    s.shadowMethod = method;
    s.dynamicLightQuality = quality;
    s.Save();
}

bool QoD3DDeviceManager::CountGpus() {
    int32_t gpus = 1;
    if (vendorId == kDevManVendorNvidia)
        gpus = QoNvGpuCount(this);
    else if (vendorId == kDevManVendorAti)
        gpus = QoGetGpuCount();
    // Other vendors, and counts below 1, are recorded as one GPU; true means more than one.
    if (gpus < 1)
        gpus = 1;
    g_pcSettings.gpuCount = gpus;
    return gpus > 1;
}

bool QoD3DDeviceManager::IsOldAtiDriver() const {
    if (vendorId != kDevManVendorAti)
        return false;
    const uint64_t v = identity.driverVersion;
    // The 64-bit version packs four 16-bit fields from the top down: 0x0006000E000A1ADF gives 6,
    // 14, 10 and 6879.
    const uint32_t product = uint32_t(v >> 48) & 0xFFFF;
    const uint32_t version = uint32_t(v >> 32) & 0xFFFF;
    const uint32_t subVersion = uint32_t(v >> 16) & 0xFFFF;
    const uint32_t build = uint32_t(v) & 0xFFFF;
    return !(product > 5 && version > 13 && subVersion > 9 && build > 6878);
}

bool QoD3DDeviceManager::HasAntiAliasLevels() const {
    // Level 0 is left out, so true means that there is a choice besides "off".
    for (int32_t level = 1; level < kQoAntiAliasLevels; ++level)
        if (IsMultisampleModeAvailable(level))
            return true;
    return false;
}

bool QoD3DDeviceManager::IsMultisampleModeAvailable(int32_t mode) const {
    // The table must have been built, and the range is tested before the index is used. -1 marks a
    // level the device does not offer.
    return multiSampleTableBuilt && mode >= 0 && mode < kQoAntiAliasLevels &&
           multiSampleQuality[mode] != -1;
}

bool QoD3DIsMultisampleModeAvailable(int32_t mode) {
    return QoDeviceRecord.IsMultisampleModeAvailable(mode);
}

uint32_t QoD3DDeviceManager::MultiSampleType() const {
    // A level outside the table falls back to 0, no multisampling.
    return antiAlias >= 0 && antiAlias < kQoAntiAliasLevels ? kDevManMultiSampleTypes[antiAlias]
                                                            : 0;
}

int32_t QoD3DDeviceManager::EffectiveAspectClass() const { return QoAspectClassEffective; }

float QoD3DDeviceManager::EffectiveAspectRatio() const {
    // "From screen" returns the measured ratio itself, so an unusual window shape is not rounded
    // to a class; a fixed setting returns the exact ratio of its class, with 4:3 for the rest.
    if (g_pcSettings.AspectRatio == kQoAspectFromScreen)
        return windowAspectRatio;
    switch (QoAspectClassEffective) {
        case kQoAspect16x9:
            return 16.0f / 9.0f;
        case kQoAspect16x10:
            return 1.6f;
        default:
            return 4.0f / 3.0f;
    }
}

int32_t QoD3DDeviceManager::BindableTargetCount() const {
    if (antiAlias != 0 || QoShaderLevel < 3)
        return 1;
    const uint32_t n = caps.numSimultaneousRTs;
    // The device's figure is held between 1 and 4: 8 gives 4, and 0 gives 1.
    return n < 1 ? 1 : n > 4 ? 4 : int32_t(n);
}
