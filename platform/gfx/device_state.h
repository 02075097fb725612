// Inside the software render device: its whole state, for the device's own
// code, its copies and the rasteriser. Everything here is read and written
// with the device lock held (DeviceCall takes it).
#pragma once

#include <array>
#include <map>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/os.h"

namespace plat::gfx {

// Sampler slots: 0-15 for pixel programs, then 257-260 for vertex programs.
constexpr uint32_t kSamplerSlots = kPixelSamplers + kVertexSamplers;
// Slot of a sampler number, or -1 when there is no such sampler.
int samplerSlot(uint32_t sampler);

constexpr uint32_t kVertexFloatConstants = 256;
constexpr uint32_t kPixelFloatConstants = 224;
constexpr uint32_t kIntConstants = 16;
constexpr uint32_t kBoolConstants = 16;
constexpr uint32_t kTransformSlots = 512;
constexpr uint32_t kClipPlanes = 6;
constexpr uint32_t kMaxLightIndex = 65535;
constexpr uint32_t kMaxPalettes = 16384;
constexpr uint32_t kTextureMemory = 512u << 20;
// The largest single allocation; a larger one answers kOutOfVideoMemory.
constexpr uint64_t kMaxAllocation = uint64_t(512) << 20;

enum class Loss { None, Lost, NotReset };

// Pool word of device children that live in no pool (declarations, shaders,
// the swap chain).
constexpr Pool kPoolNone = 0xFFFFFFFFu;

struct StreamBinding {
    VertexBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
    uint32_t frequency = 1;
};

struct LightSlot {
    Light light{};
    bool enabled = false;
};

// What binding changes: every state that reset() puts back.
struct PipelineState {
    uint32_t renderStates[rs::kCount] = {};
    uint32_t samplerStates[kSamplerSlots][ss::kCount] = {};
    uint32_t stageStates[kTextureStages][tss::kCount] = {};
    BaseTexture* textures[kSamplerSlots] = {};
    Surface* renderTargets[kMaxRenderTargets] = {};
    Surface* depthStencil = nullptr;
    Viewport viewport{};
    Rect scissor{};
    StreamBinding streams[kMaxStreams];
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    uint32_t fvf = 0;
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
    float vertexFloats[kVertexFloatConstants][4] = {};
    int32_t vertexInts[kIntConstants][4] = {};
    int32_t vertexBools[kBoolConstants] = {};
    float pixelFloats[kPixelFloatConstants][4] = {};
    int32_t pixelInts[kIntConstants][4] = {};
    int32_t pixelBools[kBoolConstants] = {};
    Matrix transforms[kTransformSlots] = {};
    std::map<uint32_t, LightSlot> lights;
    Material material{};
    float clipPlanes[kClipPlanes][4] = {};
    ClipStatus clipStatus{};
    uint32_t currentPalette = 0xFFFF;
    float nPatchSegments = 0.0f;
    bool softwareVertexProcessing = false;
};

struct DeviceState {
    os::RecursiveMutex lock;
    Device* device = nullptr;
    Object* object = nullptr;
    uint32_t refs = 1;  // callers' references plus one per referenced child
    CreationParameters creation{};
    PresentParameters present{};
    Caps caps{};
    Loss loss = Loss::None;
    uint32_t pitchPadding = 0;  // extra bytes a test adds to every new row pitch
    bool inScene = false;
    bool dialogBoxMode = false;

    std::vector<Resource*> children;
    Surface* backBuffer = nullptr;
    Surface* autoDepthStencil = nullptr;
    SwapChain* swapChain = nullptr;

    PipelineState pipeline;
    std::map<uint32_t, std::array<PaletteEntry, 256>> palettes;
    GammaRamp gamma{};
    // Red, green, blue: a byte in, the ramp's byte out, already shifted to
    // its place in a BGRA word.
    uint32_t gammaWords[3][256] = {};
    bool gammaIdentity = true;
    // The last presented frame (opaque BGRA words, frontWidth x frontHeight):
    // the front buffer.
    std::vector<uint32_t> presentScratch;
    uint32_t frontWidth = 0;
    uint32_t frontHeight = 0;
    // Occlusion queries between their begin and their end.
    std::vector<Query*> building;
    Stats stats;

    // Reference helpers (lock held).
    void addChild(Resource* r);
    // Drops a child nobody references or binds any more. Answers true when
    // that was the device's last reference (the caller then destroys it).
    bool dropChildIfUnused(Resource* r);
    void bind(Resource* r);
    void unbind(Resource* r);
    template <class T>
    void rebind(T*& slot, T* value) {
        if (value)
            bind(value);
        T* old = slot;
        slot = value;
        if (old)
            unbind(old);
    }
    void unbindAll();
    // Unbinds everything, then sets every state to its default with the back
    // buffer and the automatic depth surface bound.
    void resetPipeline();
    void fullViewport();
    // Adds a reference for a caller (a get that hands an object out).
    void handOut(Resource* r);
    // Tears the device down (its last reference went): unbinds, frees what
    // is left. The lock is still held; the caller deletes the device after
    // leaving it.
    void teardown();

    // A new surface of the device, or kOutOfVideoMemory. Callers check the
    // size and format first. Level surfaces of textures get `container`.
    Result makeSurface(uint32_t width, uint32_t height, Format format, uint32_t usage, Pool pool,
                       bool lockable, Resource* container, Surface** out);
    Result makeVolume(uint32_t width, uint32_t height, uint32_t depth, Format format,
                      uint32_t usage, Pool pool, bool lockable, Resource* container, Volume** out);
    void deleteOwnSurfaces();
    // After the device's own code wrote a surface's bits: refreshes the
    // decoded copy of a block format.
    void surfaceWritten(Surface* s);
    // A lock of a texture level: adds the rectangle (null: the whole level),
    // in level-0 pixels, to its texture's dirty region.
    void markDirty(Surface* s, const Rect* rect);
    // The back buffer and the automatic depth surface for the present
    // parameters (made again by a reset).
    Result makeSwapChainSurfaces();
};

// Holds the device lock for a scope.
class DeviceLock {
public:
    explicit DeviceLock(DeviceState& s) : s_(s) { s_.lock.enter(); }
    ~DeviceLock() { s_.lock.leave(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    DeviceState& s_;
};

// Takes the device lock and counts the call; `done` counts a failure.
class DeviceCall {
public:
    DeviceCall(Device* device, Op op) : s_(device->state()), op_(op) {
        s_.lock.enter();
        ++s_.stats.calls[size_t(op)];
    }
    ~DeviceCall() { s_.lock.leave(); }
    DeviceCall(const DeviceCall&) = delete;
    DeviceCall& operator=(const DeviceCall&) = delete;

    Result done(Result r) {
        if (failed(r))
            ++s_.stats.failed[size_t(op_)];
        return r;
    }
    DeviceState& state() { return s_; }

private:
    DeviceState& s_;
    Op op_;
};

// Writes the `bytes`-byte pixel `value` over `area` (within the surface).
void fillSurfaceRect(Surface* surface, const Rect& area, const uint8_t* value, uint32_t bytes);

// Default render-state values (states without one are 0).
uint32_t defaultRenderState(uint32_t state, bool depthEnabled);
uint32_t defaultSamplerState(uint32_t type);
uint32_t defaultStageState(uint32_t stage, uint32_t type);

// Checks a present-parameter record and fills in what it leaves to the
// device (window size, formats, counts).
Result preparePresentParameters(PresentParameters& params, ui::Window* focusWindow);

// Format answers of the adapter (hooks included).
Result adapterFormatAnswer(uint32_t usage, ResourceType type, Format format);
// The adapter's answer (through the test hook) for a multisample type other
// than none over a surface format, with the quality levels it offers.
Result adapterMultiSampleAnswer(uint32_t type, Format format, uint32_t* qualityLevels);

// The query hooks of platform/gfx/testing.h.
bool queriesUnavailable();
int queryNotReadyTimes();

}  // namespace plat::gfx
