// The graphics object and its one adapter: identity, capabilities, display
// modes, format answers, device creation; and the test hooks.
#include <cstring>
#include <mutex>

#include "platform/gfx/device_state.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/format.h"
#include "platform/gfx/testing.h"

namespace plat::gfx {
namespace {

// Answers questions about the single adapter, creates devices for it, and holds the overrides that
// tests put in place of the usual answers. The overrides share one process-wide record behind its
// own lock: the setters in namespace test write it, and the queries read it, using the built-in
// defaults or rules where nothing is set. Format and multisample hooks are copied out under the
// lock and called after it is released. The draw handler is kept apart in an atomic, so reading it
// takes no lock. createDevice goes from argument checks to injected failures, then present
// parameters, and then the device and its surfaces.
struct ObjectHooks {
    std::mutex lock;
    bool hasIdentifier = false;
    AdapterIdentifier identifier{};
    bool hasCaps = false;
    Caps caps{};
    test::FormatAnswer formatAnswer = nullptr;
    test::MultiSampleAnswer multiSampleAnswer = nullptr;
    Result failResult = kOk;
    int failTimes = 0;
    bool queriesUnavailable = false;
    int queryNotReady = 0;
};

// A function-local static is built on first use, safely across threads, so the hooks can be
// reached even during static initialisation elsewhere.
ObjectHooks& objectHooks() {
    static ObjectHooks h;
    return h;
}

// Null means that no handler is installed, and the rasteriser is to be used.
std::atomic<DrawHandler> g_objectDrawHandler{nullptr};

// `size` must be at least 1. At most size - 1 characters are copied over zeros, so the text always
// ends in a zero: "display" in 4 bytes becomes "dis".
void objectCopyText(char* out, size_t size, const char* text) {
    std::memset(out, 0, size);
    std::strncpy(out, text, size - 1);
}

// Returns a copy made under the lock, so a setCaps on another thread cannot leave the caller with
// a half-changed set.
Caps objectCurrentCaps() {
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    return h.hasCaps ? h.caps : test::defaultCaps();
}

// Usages a format check may ask about.
constexpr uint32_t kObjectKnownUsages = kUsageRenderTarget | kUsageDepthStencil | kUsageDynamic |
                                        kUsageWriteOnly | kUsageSoftwareProcessing;

}  // namespace

// ---------------------------------------------------------------------------
// Test controls

namespace test {

// Must not take the hook lock: getAdapterIdentifier calls it with that lock held, and std::mutex
// is not recursive.
AdapterIdentifier defaultIdentifier() {
    AdapterIdentifier id{};
    objectCopyText(id.driver, sizeof(id.driver), "software rasteriser");
    objectCopyText(id.description, sizeof(id.description), "software rasteriser");
    objectCopyText(id.deviceName, sizeof(id.deviceName), "display 0");
    // The version is four 16-bit fields, the most significant first.
    id.driverVersion = (uint64_t(1) << 48) | 1;  // 1.0.0.1
    id.vendorId = 0;
    id.deviceId = 0;
    return id;
}

// Called with the hook lock held by objectCurrentCaps, so it must not take that lock either.
Caps defaultCaps() {
    Caps c{};
    c.deviceType = kDeviceTypeHardware;
    c.adapterOrdinal = 0;
    c.presentationIntervals = kPresentIntervalOne | kPresentIntervalImmediate;
    c.devCaps = kDevCapsHwTransformAndLight;
    c.textureCaps = kTextureCapsCubeMap | kTextureCapsVolumeMap | kTextureCapsMipMap;
    c.textureFilterCaps = kFilterCapsMinPoint | kFilterCapsMinLinear | kFilterCapsMipPoint |
                          kFilterCapsMipLinear | kFilterCapsMagPoint | kFilterCapsMagLinear;
    c.cubeTextureFilterCaps = c.textureFilterCaps;
    c.volumeTextureFilterCaps = c.textureFilterCaps;
    c.vertexTextureFilterCaps = c.textureFilterCaps;  // samplers 257-260
    c.stencilCaps = 0x1FF;                            // every stencil operation, two-sided
    c.maxTextureWidth = 4096;
    c.maxTextureHeight = 4096;
    c.maxVolumeExtent = 256;
    c.maxAnisotropy = 1;
    c.maxSimultaneousTextures = 8;
    c.maxActiveLights = 8;
    c.maxUserClipPlanes = kClipPlanes;
    c.maxPrimitiveCount = 0xFFFFF;
    c.maxVertexIndex = 0xFFFFFF;
    c.maxStreams = kMaxStreams;
    c.maxStreamStride = 1024;
    c.vertexShaderVersion = vertexShaderVersion(3, 0);
    c.maxVertexShaderConst = kVertexFloatConstants;
    c.pixelShaderVersion = pixelShaderVersion(3, 0);
    c.maxPixelShaderConst = kPixelFloatConstants;
    c.numSimultaneousRTs = kMaxRenderTargets;
    return c;
}

// The identifier is copied, so the caller's object need not outlive the call. Null only clears the
// flag; the old value stays but is not read.
void setIdentifier(const AdapterIdentifier* identifier) {
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.hasIdentifier = identifier != nullptr;
    if (identifier)
        h.identifier = *identifier;
}

// createDevice copies the caps into the device state at creation, so an override has to be set
// before the device it is meant for is made.
void setCaps(const Caps* caps) {
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.hasCaps = caps != nullptr;
    if (caps)
        h.caps = *caps;
}

// Null restores the built-in rules. A query already running may still call the previous hook,
// since it took its copy before this store.
void setFormatAnswer(FormatAnswer answer) {
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.formatAnswer = answer;
}

void setMultiSampleAnswer(MultiSampleAnswer answer) {
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.multiSampleAnswer = answer;
}

// With `times` 2, the next two createDevice calls that reach the check return `result` and the
// third goes on as usual. Zero or less injects nothing.
void failDeviceCreation(Result result, int times) {
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.failResult = result;
    h.failTimes = times;
}

void resetForTests() {
    ObjectHooks& h = objectHooks();
    {
        // The inner scope releases the lock before the setters below run, so it is not held across
        // calls into other parts. Clearing the two flags is enough to retire the stored identifier
        // and caps.
        std::lock_guard<std::mutex> guard(h.lock);
        h.hasIdentifier = false;
        h.hasCaps = false;
        h.formatAnswer = nullptr;
        h.multiSampleAnswer = nullptr;
        h.failResult = kOk;
        h.failTimes = 0;
        h.queriesUnavailable = false;
        h.queryNotReady = 0;
    }
    setDrawHandler(nullptr);
    setRasterThreads(0);
    setSamplerPath(SamplerPath::Auto);
    setPixelPath(PixelPath::Auto);
}

void setQueriesUnavailable(bool unavailable) {
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.queriesUnavailable = unavailable;
}

// Negative counts are stored as 0.
void setQueryNotReady(int times) {
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.queryNotReady = times > 0 ? times : 0;
}

}  // namespace test

bool queriesUnavailable() {
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    return h.queriesUnavailable;
}

// Reading does not use up the count; the same number comes back until a test sets or resets it.
int queryNotReadyTimes() {
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    return h.queryNotReady;
}

// ---------------------------------------------------------------------------
// Draw seam

void setDrawHandler(DrawHandler handler) { g_objectDrawHandler.store(handler); }
DrawHandler drawHandler() { return g_objectDrawHandler.load(); }

// Widening to 64 bits first keeps large counts from wrapping. Ten triangles use 30 vertices as a
// list and 12 as a strip or fan. A count of 0 still gives 1 for a line strip and 2 for a triangle
// strip or fan.
uint64_t primitiveVertexCount(uint32_t type, uint32_t count) {
    uint64_t n = count;
    switch (type) {
        case kPrimitivePointList:
            return n;
        case kPrimitiveLineList:
            return n * 2;
        case kPrimitiveLineStrip:
            return n + 1;
        case kPrimitiveTriangleList:
            return n * 3;
        case kPrimitiveTriangleStrip:
        case kPrimitiveTriangleFan:
            return n + 2;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Format answers

Result adapterFormatAnswer(uint32_t usage, ResourceType type, Format format) {
    // The hook is called outside the lock, so it may itself use the test controls without
    // deadlocking.
    test::FormatAnswer hook;
    {
        ObjectHooks& h = objectHooks();
        std::lock_guard<std::mutex> guard(h.lock);
        hook = h.formatAnswer;
    }
    if (hook) {
        Result r = hook(usage, type, format);
        // kNotReady is the hook's way to decline, leaving the rules below to decide; any other
        // result is final.
        if (r != kNotReady)
            return r;
    }
    if (usage & ~kObjectKnownUsages)
        return kNotAvailable;
    // Buffers are answered before the table lookup, because vertex data and index formats have no
    // entry there and would be refused.
    if (type == kRtypeVertexBuffer)
        return format == kFormatVertexData && !(usage & (kUsageRenderTarget | kUsageDepthStencil))
                   ? kOk
                   : kNotAvailable;
    if (type == kRtypeIndexBuffer)
        return (format == kFormatIndex16 || format == kFormatIndex32) &&
                       !(usage & (kUsageRenderTarget | kUsageDepthStencil))
                   ? kOk
                   : kNotAvailable;
    const FormatInfo* info = formatInfo(format);
    // Vendor formats are in the table, so they have sizes, but only a hook can make this function
    // accept them.
    if (!info || info->vendor)
        return kNotAvailable;
    bool image = type == kRtypeSurface || type == kRtypeTexture || type == kRtypeCubeTexture;
    bool volume = type == kRtypeVolume || type == kRtypeVolumeTexture;
    if (!image && !volume)
        return kNotAvailable;
    if ((usage & kUsageRenderTarget) && (usage & kUsageDepthStencil))
        return kNotAvailable;
    // Depth formats must be asked for with depth-stencil usage: D24S8 as a plain texture with
    // usage 0 is refused. Cube and volume forms are refused with any usage.
    if (info->depth)
        return (usage & kUsageDepthStencil) && type != kRtypeCubeTexture && !volume ? kOk
                                                                                    : kNotAvailable;
    if (usage & kUsageDepthStencil)
        return kNotAvailable;
    // Volumes hold uncompressed colour only and cannot be render targets.
    if (volume)
        return info->block || (usage & kUsageRenderTarget) ? kNotAvailable : kOk;
    // L8 and the DXT formats stop here when asked for as targets, but pass as plain textures.
    if ((usage & kUsageRenderTarget) && !info->colourTarget)
        return kNotAvailable;
    return kOk;
}

Result adapterMultiSampleAnswer(uint32_t type, Format format, uint32_t* qualityLevels) {
    uint32_t levels = 0;
    test::MultiSampleAnswer hook;
    {
        ObjectHooks& h = objectHooks();
        std::lock_guard<std::mutex> guard(h.lock);
        hook = h.multiSampleAnswer;
    }
    // Without a hook every multisample type is refused. kMultisampleNone never reaches the hook;
    // checkDeviceMultiSampleType answers it directly.
    Result r = hook && type != kMultisampleNone ? hook(type, format, &levels) : kNotAvailable;
    // A hook may write a level count and still fail; the count is dropped so that a refusal
    // reports 0.
    if (failed(r))
        levels = 0;
    if (qualityLevels)
        *qualityLevels = levels;
    return r;
}

// ---------------------------------------------------------------------------
// The object

Object* createObject(uint32_t sdkVersion) {
    if (sdkVersion != kSdkVersion)
        return nullptr;
    return new Object();
}

uint32_t Object::addRef() { return ++refs_; }

// The count is kept in a local because no member may be read after `delete this`.
uint32_t Object::release() {
    uint32_t n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

uint32_t Object::getAdapterCount() { return 1; }

Result Object::getAdapterIdentifier(uint32_t adapter, uint32_t /*flags*/, AdapterIdentifier* out) {
    if (adapter != kAdapterDefault || !out)
        return kInvalidCall;
    ObjectHooks& h = objectHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    *out = h.hasIdentifier ? h.identifier : test::defaultIdentifier();
    return kOk;
}

uint32_t Object::getAdapterModeCount(uint32_t adapter, Format format) {
    if (adapter != kAdapterDefault || format != kFormatX8R8G8B8)
        return 0;
    return uint32_t(ui::displayModes().size());
}

Result Object::enumAdapterModes(uint32_t adapter, Format format, uint32_t mode, DisplayMode* out) {
    if (adapter != kAdapterDefault || !out)
        return kInvalidCall;
    if (format != kFormatX8R8G8B8)
        return kNotAvailable;
    // The index is checked against the same copy of the list it then reads, so a list that changes
    // between calls cannot put it out of range.
    std::vector<DisplayMode> modes = ui::displayModes();
    if (mode >= modes.size())
        return kInvalidCall;
    *out = modes[mode];
    return kOk;
}

Result Object::getAdapterDisplayMode(uint32_t adapter, DisplayMode* out) {
    if (adapter != kAdapterDefault || !out)
        return kInvalidCall;
    *out = ui::desktopMode();
    return kOk;
}

Result Object::checkDeviceType(uint32_t adapter, uint32_t deviceType, Format displayFormat,
                               Format backBufferFormat, bool windowed) {
    if (adapter != kAdapterDefault)
        return kInvalidCall;
    if (deviceType != kDeviceTypeHardware || displayFormat != kFormatX8R8G8B8)
        return kNotAvailable;
    // An unknown back buffer format is accepted only for windowed use.
    if (backBufferFormat == kFormatA8R8G8B8 || backBufferFormat == kFormatX8R8G8B8 ||
        (windowed && backBufferFormat == kFormatUnknown))
        return kOk;
    return kNotAvailable;
}

Result Object::checkDeviceFormat(uint32_t adapter, uint32_t deviceType, Format adapterFormat,
                                 uint32_t usage, ResourceType type, Format checkFormat) {
    if (adapter != kAdapterDefault)
        return kInvalidCall;
    if (deviceType != kDeviceTypeHardware || adapterFormat != kFormatX8R8G8B8)
        return kNotAvailable;
    return adapterFormatAnswer(usage, type, checkFormat);
}

Result Object::checkDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType,
                                          Format surfaceFormat, bool /*windowed*/,
                                          uint32_t multiSampleType, uint32_t* qualityLevels) {
    // Cleared before the checks, so each early refusal leaves 0 behind.
    if (qualityLevels)
        *qualityLevels = 0;
    if (adapter != kAdapterDefault)
        return kInvalidCall;
    if (deviceType != kDeviceTypeHardware || !formatInfo(surfaceFormat))
        return kNotAvailable;
    if (multiSampleType != kMultisampleNone)
        return adapterMultiSampleAnswer(multiSampleType, surfaceFormat, qualityLevels);
    // Plain rendering without multisampling counts as one quality level.
    if (qualityLevels)
        *qualityLevels = 1;
    return kOk;
}

Result Object::getDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* out) {
    if (adapter != kAdapterDefault || !out)
        return kInvalidCall;
    if (deviceType != kDeviceTypeHardware)
        return kNotAvailable;
    *out = objectCurrentCaps();
    return kOk;
}

Result Object::createDevice(uint32_t adapter, uint32_t deviceType, ui::Window* focusWindow,
                            uint32_t behaviorFlags, PresentParameters* params, Device** out) {
    // Cleared first, so a failed call leaves the caller with null and not an old pointer.
    if (out)
        *out = nullptr;
    if (adapter != kAdapterDefault || !params || !out)
        return kInvalidCall;
    if (deviceType != kDeviceTypeHardware)
        return kNotAvailable;
    {
        ObjectHooks& h = objectHooks();
        std::lock_guard<std::mutex> guard(h.lock);
        // Placed after the first argument checks, so a call they refuse does not use up an
        // injected failure. A call with bad vertex processing flags does, as those are checked
        // later.
        if (h.failTimes > 0) {
            --h.failTimes;
            return h.failResult;
        }
    }
    // Exactly one way of processing vertices.
    uint32_t processing =
        behaviorFlags & (kCreateSoftwareVertexProcessing | kCreateHardwareVertexProcessing |
                         kCreateMixedVertexProcessing);
    // x & (x - 1) clears the lowest set bit, so anything left means more than one flag: 4 & 3 is 0
    // and passes, 6 & 5 is 4 and is refused.
    if (processing == 0 || (processing & (processing - 1)) != 0)
        return kInvalidCall;
    // Works on a copy, so the caller's parameters change only when the device has been made.
    PresentParameters pp = *params;
    Result r = preparePresentParameters(pp, focusWindow);
    if (failed(r))
        return r;

    CreationParameters creation{kAdapterDefault, deviceType, focusWindow, behaviorFlags};
    Device* device = new Device(this, creation);
    DeviceState& s = device->state();
    s.caps = objectCurrentCaps();
    s.present = pp;
    r = s.makeSwapChainSurfaces();
    // teardown must come before the delete, because `s` refers to the device's own state. `*out`
    // is still null at this point.
    if (failed(r)) {
        s.teardown();
        delete device;
        return r;
    }
    s.resetPipeline();
    *params = pp;
    *out = device;
    return kOk;
}

}  // namespace plat::gfx
