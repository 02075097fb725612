// Pipeline state: render, sampler and texture-stage states, transforms,
// viewport and scissor, targets, lights and materials, clip planes,
// palettes, streams, indices, declarations, shaders and their constants, and
// the checks of the draws.
#include <bit>
#include <cstring>

#include "platform/gfx/device_state.h"
#include "platform/gfx/draw.h"

namespace plat::gfx {
namespace {

// Keeps the device's pipeline state and starts its draws. Each Device method opens a DeviceCall,
// reaches the one shared DeviceState through it, and a setter that can refuse its arguments does
// so before it changes that state. Bound objects are swapped with rebind and given to the caller
// through handOut, while plain values are copied. A draw checks the state the setters left behind,
// packs its arguments into a DrawCall and passes that to the installed handler or to the
// rasteriser. The default-value functions need no device.
struct StatesDefault {
    uint32_t state;
    uint32_t value;
};

// Render states are stored as 32-bit words, so a float state holds the bit pattern of its value:
// 1.0f is kept as 0x3F800000, not as the integer 1.
constexpr uint32_t statesFloatBits(float f) { return std::bit_cast<uint32_t>(f); }

// Render states whose default is not 0 (the depth test is set apart: on
// when the device has an automatic depth surface).
constexpr StatesDefault kStatesRenderDefaults[] = {
    {rs::kFillMode, 3},
    {rs::kShadeMode, 2},
    {rs::kZWriteEnable, 1},
    {rs::kLastPixel, 1},
    {rs::kSrcBlend, kBlendOne},
    {rs::kDestBlend, kBlendZero},
    {rs::kCullMode, kCullCcw},
    {rs::kZFunc, kCmpLessEqual},
    {rs::kAlphaFunc, kCmpAlways},
    {rs::kFogEnd, statesFloatBits(1.0f)},
    {rs::kFogDensity, statesFloatBits(1.0f)},
    {rs::kStencilFail, kStencilOpKeep},
    {rs::kStencilZFail, kStencilOpKeep},
    {rs::kStencilPass, kStencilOpKeep},
    {rs::kStencilFunc, kCmpAlways},
    {rs::kStencilMask, 0xFFFFFFFFu},
    {rs::kStencilWriteMask, 0xFFFFFFFFu},
    {rs::kTextureFactor, 0xFFFFFFFFu},
    {rs::kClipping, 1},
    {rs::kLighting, 1},
    {rs::kColourVertex, 1},
    {rs::kLocalViewer, 1},
    {rs::kDiffuseMaterialSource, 1},
    {rs::kSpecularMaterialSource, 2},
    {rs::kPointSize, statesFloatBits(1.0f)},
    {rs::kPointSizeMin, statesFloatBits(1.0f)},
    {rs::kPointScaleA, statesFloatBits(1.0f)},
    {rs::kMultisampleAntialias, 1},
    {rs::kMultisampleMask, 0xFFFFFFFFu},
    {rs::kPointSizeMax, statesFloatBits(64.0f)},
    {rs::kColourWriteEnable, 0xF},
    {rs::kBlendOp, kBlendOpAdd},
    {rs::kPositionDegree, 3},
    {rs::kNormalDegree, 1},
    {rs::kMinTessellationLevel, statesFloatBits(1.0f)},
    {rs::kMaxTessellationLevel, statesFloatBits(1.0f)},
    {rs::kAdaptiveTessZ, statesFloatBits(1.0f)},
    {rs::kCcwStencilFail, kStencilOpKeep},
    {rs::kCcwStencilZFail, kStencilOpKeep},
    {rs::kCcwStencilPass, kStencilOpKeep},
    {rs::kCcwStencilFunc, kCmpAlways},
    {rs::kColourWriteEnable1, 0xF},
    {rs::kColourWriteEnable2, 0xF},
    {rs::kColourWriteEnable3, 0xF},
    {rs::kBlendFactor, 0xFFFFFFFFu},
    {rs::kSrcBlendAlpha, kBlendOne},
    {rs::kDestBlendAlpha, kBlendZero},
    {rs::kBlendOpAlpha, kBlendOpAdd},
};

// The accepted numbers are used directly as indices into the transforms array, so this test is
// also its bounds check. The world range ends at kTransformSlots, and numbers in the gaps between
// the groups are refused.
bool statesValidTransform(uint32_t state) {
    return state == kTransformView || state == kTransformProjection ||
           (state >= kTransformTexture0 && state < kTransformTexture0 + 8) ||
           (state >= kTransformWorld && state < kTransformSlots);
}

bool statesUnitFloat(float v) { return v >= 0.0f && v <= 1.0f; }  // NaN fails

// Copies `count` registers of `width` values in or out of a constant file of
// `size` registers.
template <class T>
Result statesSetConstants(T (*file)[4], uint32_t size, uint32_t start, const T* data,
                          uint32_t count) {
    // The sum is made in 64 bits because a 32-bit one could wrap: start 0xFFFFFFFF with count 2
    // would come out as 1 and pass. A range that runs over the end is refused whole, not cut
    // short. A null pointer is accepted only with a count of 0.
    if (uint64_t(start) + count > size || (count && !data))
        return kInvalidCall;
    // memcpy must not be given a null pointer even for zero bytes, and a count of 0 may come with
    // one.
    if (count)
        std::memcpy(file[start], data, size_t(count) * 4 * sizeof(T));
    return kOk;
}

template <class T>
Result statesGetConstants(const T (*file)[4], uint32_t size, uint32_t start, T* out,
                          uint32_t count) {
    // Same range rule as the setter. On refusal `out` is left unwritten.
    if (uint64_t(start) + count > size || (count && !out))
        return kInvalidCall;
    if (count)
        std::memcpy(out, file[start], size_t(count) * 4 * sizeof(T));
    return kOk;
}

// Boolean registers hold one int32_t each, not four, so `count` is the number of values read from
// `data`.
Result statesSetBools(int32_t* file, uint32_t start, const int32_t* data, uint32_t count) {
    if (uint64_t(start) + count > kBoolConstants || (count && !data))
        return kInvalidCall;
    // Any non-zero value is kept as 1, so a caller that sets 7 reads back 1.
    for (uint32_t i = 0; i < count; ++i)
        file[start + i] = data[i] ? 1 : 0;
    return kOk;
}

// Hands back the stored 0 or 1, one int32_t for each register.
Result statesGetBools(const int32_t* file, uint32_t start, int32_t* out, uint32_t count) {
    if (uint64_t(start) + count > kBoolConstants || (count && !out))
        return kInvalidCall;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = file[start + i];
    return kOk;
}

// Checks shared by every draw: inside a scene, a known primitive type and
// count, and a vertex layout.
Result statesCheckDraw(const DeviceState& s, uint32_t type, uint32_t count) {
    if (!s.inScene || count == 0 || count > s.caps.maxPrimitiveCount ||
        primitiveVertexCount(type, count) == 0)
        return kInvalidCall;
    // Either kind of layout is enough. setFVF and setVertexDeclaration each clear the other's
    // value, so at most one is in force after either call, and neither is after a null declaration
    // or an fvf of 0.
    if (!s.pipeline.declaration && s.pipeline.fvf == 0)
        return kInvalidCall;
    return kOk;
}

// The handler is looked up for each draw and replaces the rasteriser entirely when present; its
// result becomes the result of the draw.
Result statesRunDraw(Device& device, const DrawCall& c) {
    DrawHandler handler = drawHandler();
    return handler ? handler(device, c) : rasterise(device, c);
}

// After a draw from the caller's memory stream 0 and the indices are unbound.
void statesAfterUserDraw(DeviceState& s) {
    // Only the buffer, offset and stride of stream 0 are reset. Its frequency and the other
    // streams stay as they were.
    s.rebind(s.pipeline.streams[0].buffer, static_cast<VertexBuffer*>(nullptr));
    s.pipeline.streams[0].offset = 0;
    s.pipeline.streams[0].stride = 0;
    s.rebind(s.pipeline.indices, static_cast<IndexBuffer*>(nullptr));
}

// Common end of the getters for bound objects. An empty binding is a success that stores null,
// while a null `out` is an invalid call. handOut is called only when there is an object to give
// away.
template <class T>
Result statesHandOut(DeviceState& s, T* object, T** out) {
    if (!out)
        return kInvalidCall;
    if (object)
        s.handOut(object);
    *out = object;
    return kOk;
}

}  // namespace

// Packs two separate number ranges into one run of slots: pixel samplers keep their number and
// vertex samplers follow them, so kVertexSamplerFirst + 1 maps to kPixelSamplers + 1. Other
// numbers give -1, which callers must test for before they index with the result.
int samplerSlot(uint32_t sampler) {
    if (sampler < kPixelSamplers)
        return int(sampler);
    if (sampler >= kVertexSamplerFirst && sampler < kVertexSamplerFirst + kVertexSamplers)
        return int(kPixelSamplers + sampler - kVertexSamplerFirst);
    return -1;
}

// The depth test is answered from the argument, the rest from the table. A number missing from the
// table gives 0, so the result does not tell whether a state exists.
uint32_t defaultRenderState(uint32_t state, bool depthEnabled) {
    if (state == rs::kZEnable)
        return depthEnabled ? 1 : 0;
    for (const StatesDefault& d : kStatesRenderDefaults) {
        if (d.state == state)
            return d.value;
    }
    return 0;
}

// Types not listed, including unknown ones, fall to 0.
uint32_t defaultSamplerState(uint32_t type) {
    switch (type) {
        case ss::kAddressU:
        case ss::kAddressV:
        case ss::kAddressW:
            return kAddressWrap;
        case ss::kMagFilter:
        case ss::kMinFilter:
            return kFilterPoint;
        case ss::kMaxAnisotropy:
            return 1;
        default:
            return 0;
    }
}

// Only stage 0 starts active; the later stages have both operations disabled until the caller sets
// them.
uint32_t defaultStageState(uint32_t stage, uint32_t type) {
    switch (type) {
        case tss::kColourOp:
            return stage == 0 ? kTopModulate : kTopDisable;
        case tss::kAlphaOp:
            return stage == 0 ? kTopSelectArg1 : kTopDisable;
        case tss::kColourArg1:
        case tss::kAlphaArg1:
            return kTaTexture;
        case tss::kColourArg2:
        case tss::kAlphaArg2:
        case tss::kColourArg0:
        case tss::kAlphaArg0:
        case tss::kResultArg:
            return kTaCurrent;
        case tss::kTexCoordIndex:
            // Each stage starts with the coordinate set of its own number, so stage 3 uses set 3.
            return stage;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Render, sampler and stage states

Result Device::setRenderState(uint32_t state, uint32_t value) {
    // The DeviceCall names the operation and gives access to the state. Refusals are returned
    // through done(), while a setter that succeeds returns kOk directly.
    DeviceCall call(this, Op::SetRenderState);
    // State 0 is not a valid number, and the upper bound keeps the direct array index in range.
    // The value itself is stored as given.
    if (state == 0 || state >= rs::kCount)
        return call.done(kInvalidCall);
    call.state().pipeline.renderStates[state] = value;
    return kOk;
}

// Returns the stored word unchanged, so a float state comes back as its bit pattern.
Result Device::getRenderState(uint32_t state, uint32_t* out) {
    DeviceCall call(this, Op::GetRenderState);
    if (state == 0 || state >= rs::kCount || !out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.renderStates[state];
    return kOk;
}

Result Device::setSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    DeviceCall call(this, Op::SetSamplerState);
    int slot = samplerSlot(sampler);
    // The slot must be tested before it is used as the first index, since samplerSlot reports an
    // unknown sampler as -1.
    if (slot < 0 || type == 0 || type >= ss::kCount)
        return call.done(kInvalidCall);
    call.state().pipeline.samplerStates[slot][type] = value;
    return kOk;
}

Result Device::getSamplerState(uint32_t sampler, uint32_t type, uint32_t* out) {
    DeviceCall call(this, Op::GetSamplerState);
    int slot = samplerSlot(sampler);
    // `*out` is written only after the sampler, the type and the pointer have passed, so a refused
    // call leaves the caller's value alone.
    if (slot < 0 || type == 0 || type >= ss::kCount || !out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.samplerStates[slot][type];
    return kOk;
}

Result Device::setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    DeviceCall call(this, Op::SetTextureStageState);
    // Stages are indexed directly, without the remapping that samplers need, so vertex sampler
    // numbers have no meaning here.
    if (stage >= kTextureStages || type == 0 || type >= tss::kCount)
        return call.done(kInvalidCall);
    call.state().pipeline.stageStates[stage][type] = value;
    return kOk;
}

Result Device::getTextureStageState(uint32_t stage, uint32_t type, uint32_t* out) {
    DeviceCall call(this, Op::GetTextureStageState);
    if (stage >= kTextureStages || type == 0 || type >= tss::kCount || !out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.stageStates[stage][type];
    return kOk;
}

// Pixel and vertex samplers share one texture array through samplerSlot. A null texture is
// accepted and empties the slot.
Result Device::setTexture(uint32_t sampler, BaseTexture* texture) {
    DeviceCall call(this, Op::SetTexture);
    int slot = samplerSlot(sampler);
    if (slot < 0)
        return call.done(kInvalidCall);
    DeviceState& s = call.state();
    s.rebind(s.pipeline.textures[slot], texture);
    return kOk;
}

// A slot with no texture is not an error: the call succeeds and stores null. For an unknown
// sampler `out` is left unwritten.
Result Device::getTexture(uint32_t sampler, BaseTexture** out) {
    DeviceCall call(this, Op::GetTexture);
    int slot = samplerSlot(sampler);
    if (slot < 0)
        return call.done(kInvalidCall);
    DeviceState& s = call.state();
    return call.done(statesHandOut(s, s.pipeline.textures[slot], out));
}

// ---------------------------------------------------------------------------
// Transforms, viewport, scissor

Result Device::setTransform(uint32_t state, const Matrix* matrix) {
    DeviceCall call(this, Op::SetTransform);
    if (!statesValidTransform(state) || !matrix)
        return call.done(kInvalidCall);
    // The matrix is copied, so the caller may change or free its own afterwards.
    call.state().pipeline.transforms[state] = *matrix;
    return kOk;
}

Result Device::getTransform(uint32_t state, Matrix* out) {
    DeviceCall call(this, Op::GetTransform);
    if (!statesValidTransform(state) || !out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.transforms[state];
    return kOk;
}

// Puts the given matrix on the left: the result is matrix * current. For row vectors this means
// the new transform acts before the one already stored. Scaling by 2 over a stored translation of
// 3 in m[3][0] gives m[0][0] = 2 and leaves m[3][0] at 3.
Result Device::multiplyTransform(uint32_t state, const Matrix* matrix) {
    DeviceCall call(this, Op::MultiplyTransform);
    if (!statesValidTransform(state) || !matrix)
        return call.done(kInvalidCall);
    Matrix& current = call.state().pipeline.transforms[state];
    // The product is built apart from `current` because each of its elements is read for several
    // results; writing in place would mix new values into later sums.
    Matrix product{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += matrix->m[r][k] * current.m[k][c];
            product.m[r][c] = sum;
        }
    }
    current = product;
    return kOk;
}

// Measured against render target 0 as bound at the time of the call, so the target has to be set
// first. The far edges are summed in 64 bits to avoid wrapping. On a target 640 wide, x = 600
// allows a width of 40, while 41 is refused.
Result Device::setViewport(const Viewport* viewport) {
    DeviceCall call(this, Op::SetViewport);
    DeviceState& s = call.state();
    Surface* target = s.pipeline.renderTargets[0];
    if (!viewport || !target || !statesUnitFloat(viewport->minZ) ||
        !statesUnitFloat(viewport->maxZ) ||
        uint64_t(viewport->x) + viewport->width > target->width() ||
        uint64_t(viewport->y) + viewport->height > target->height())
        return call.done(kInvalidCall);
    s.pipeline.viewport = *viewport;
    return kOk;
}

Result Device::getViewport(Viewport* out) {
    DeviceCall call(this, Op::GetViewport);
    if (!out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.viewport;
    return kOk;
}

Result Device::setScissorRect(const Rect* rect) {
    DeviceCall call(this, Op::SetScissorRect);
    // Only the order of the edges is checked. A rectangle with equal edges is empty but valid, and
    // its size is not compared with the target here.
    if (!rect || rect->left > rect->right || rect->top > rect->bottom)
        return call.done(kInvalidCall);
    call.state().pipeline.scissor = *rect;
    return kOk;
}

Result Device::getScissorRect(Rect* out) {
    DeviceCall call(this, Op::GetScissorRect);
    if (!out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.scissor;
    return kOk;
}

// ---------------------------------------------------------------------------
// Targets and scenes

Result Device::setRenderTarget(uint32_t index, Surface* surface) {
    DeviceCall call(this, Op::SetRenderTarget);
    DeviceState& s = call.state();
    // The index must respect both the device's own limit and the length of the array. Target 0 can
    // be replaced but not removed, while the others accept null to unbind. A surface must have
    // been made with render target usage.
    if (index >= s.caps.numSimultaneousRTs || index >= kMaxRenderTargets ||
        (index == 0 && !surface) || (surface && !(surface->usage() & kUsageRenderTarget)))
        return call.done(kInvalidCall);
    s.rebind(s.pipeline.renderTargets[index], surface);
    // The stored viewport was checked against the previous target and may not fit the new one. A
    // caller that wants its own viewport sets it after this call; the other targets do not affect
    // it.
    if (index == 0)
        s.fullViewport();
    return kOk;
}

Result Device::getRenderTarget(uint32_t index, Surface** out) {
    DeviceCall call(this, Op::GetRenderTarget);
    DeviceState& s = call.state();
    // Cleared before the checks, so a failed call leaves null in the caller's pointer and not an
    // old value.
    if (out)
        *out = nullptr;
    // Unlike getTexture, an empty slot is a failure here.
    if (index >= kMaxRenderTargets || !out || !s.pipeline.renderTargets[index])
        return call.done(kInvalidCall);
    return call.done(statesHandOut(s, s.pipeline.renderTargets[index], out));
}

// Null is accepted and leaves the device without a depth surface. Any other surface must carry
// depth-stencil usage.
Result Device::setDepthStencilSurface(Surface* surface) {
    DeviceCall call(this, Op::SetDepthStencilSurface);
    DeviceState& s = call.state();
    if (surface && !(surface->usage() & kUsageDepthStencil))
        return call.done(kInvalidCall);
    s.rebind(s.pipeline.depthStencil, surface);
    return kOk;
}

Result Device::getDepthStencilSurface(Surface** out) {
    DeviceCall call(this, Op::GetDepthStencilSurface);
    DeviceState& s = call.state();
    if (out)
        *out = nullptr;
    // Having no depth surface is reported as an invalid call, with `*out` already set to null.
    if (!out || !s.pipeline.depthStencil)
        return call.done(kInvalidCall);
    return call.done(statesHandOut(s, s.pipeline.depthStencil, out));
}

Result Device::beginScene() {
    DeviceCall call(this, Op::BeginScene);
    // Scenes do not nest. A second begin fails and leaves the open scene as it is; statesCheckDraw
    // refuses draws outside one.
    if (call.state().inScene)
        return call.done(kInvalidCall);
    call.state().inScene = true;
    return kOk;
}

Result Device::endScene() {
    DeviceCall call(this, Op::EndScene);
    // An end without a matching begin fails and changes nothing.
    if (!call.state().inScene)
        return call.done(kInvalidCall);
    call.state().inScene = false;
    return kOk;
}

// ---------------------------------------------------------------------------
// Lights, material, clipping, palettes and the rest of the kept values

Result Device::setLight(uint32_t index, const Light* light) {
    DeviceCall call(this, Op::SetLight);
    // The type test relies on the light types being consecutive numbers from kLightPoint to
    // kLightDirectional.
    if (index > kMaxLightIndex || !light || light->type < kLightPoint ||
        light->type > kLightDirectional)
        return call.done(kInvalidCall);
    // Creates the slot on first use. For an existing slot only the light data is replaced, so an
    // enabled light stays enabled.
    call.state().pipeline.lights[index].light = *light;
    return kOk;
}

Result Device::getLight(uint32_t index, Light* out) {
    DeviceCall call(this, Op::GetLight);
    const auto& lights = call.state().pipeline.lights;
    // Looked up with find, as indexing the map would create a light just by asking for it. An
    // index never set or enabled fails.
    auto it = lights.find(index);
    if (!out || it == lights.end())
        return call.done(kInvalidCall);
    *out = it->second.light;
    return kOk;
}

// Disabling an unknown index also creates its slot, after which getLight and getLightEnable
// succeed for it.
Result Device::lightEnable(uint32_t index, bool enable) {
    DeviceCall call(this, Op::LightEnable);
    if (index > kMaxLightIndex)
        return call.done(kInvalidCall);
    auto& lights = call.state().pipeline.lights;
    auto it = lights.find(index);
    if (it == lights.end()) {
        // A light enabled before it was set: white, straight ahead.
        LightSlot slot;
        slot.light.type = kLightDirectional;
        slot.light.diffuse = ColourValue{1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.direction = Vector3{0.0f, 0.0f, 1.0f};
        it = lights.emplace(index, slot).first;
    }
    // `it` refers to either the slot found or the one just added, so both cases end here.
    it->second.enabled = enable;
    return kOk;
}

Result Device::getLightEnable(uint32_t index, bool* out) {
    DeviceCall call(this, Op::GetLightEnable);
    const auto& lights = call.state().pipeline.lights;
    auto it = lights.find(index);
    // The end test must come before the iterator is read; an unknown index is a failure, not a
    // disabled light.
    if (!out || it == lights.end())
        return call.done(kInvalidCall);
    *out = it->second.enabled;
    return kOk;
}

Result Device::setMaterial(const Material* material) {
    DeviceCall call(this, Op::SetMaterial);
    if (!material)
        return call.done(kInvalidCall);
    call.state().pipeline.material = *material;
    return kOk;
}

Result Device::getMaterial(Material* out) {
    DeviceCall call(this, Op::GetMaterial);
    if (!out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.material;
    return kOk;
}

Result Device::setClipPlane(uint32_t index, const float* plane) {
    DeviceCall call(this, Op::SetClipPlane);
    // Two limits apply: what the device reports and what the array can hold. `plane` must point to
    // four floats.
    if (index >= call.state().caps.maxUserClipPlanes || index >= kClipPlanes || !plane)
        return call.done(kInvalidCall);
    std::memcpy(call.state().pipeline.clipPlanes[index], plane, 4 * sizeof(float));
    return kOk;
}

Result Device::getClipPlane(uint32_t index, float* out) {
    DeviceCall call(this, Op::GetClipPlane);
    // Only the array length limits the index here, so a plane above the device's own limit can be
    // read though not set.
    if (index >= kClipPlanes || !out)
        return call.done(kInvalidCall);
    std::memcpy(out, call.state().pipeline.clipPlanes[index], 4 * sizeof(float));
    return kOk;
}

Result Device::setClipStatus(const ClipStatus* status) {
    DeviceCall call(this, Op::SetClipStatus);
    if (!status)
        return call.done(kInvalidCall);
    call.state().pipeline.clipStatus = *status;
    return kOk;
}

Result Device::getClipStatus(ClipStatus* out) {
    DeviceCall call(this, Op::GetClipStatus);
    if (!out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.clipStatus;
    return kOk;
}

Result Device::validateDevice(uint32_t* passes) {
    DeviceCall call(this, Op::ValidateDevice);
    if (!passes)
        return call.done(kInvalidCall);
    *passes = 1;
    return kOk;
}

Result Device::setPaletteEntries(uint32_t palette, const PaletteEntry* entries) {
    DeviceCall call(this, Op::SetPaletteEntries);
    if (palette >= kMaxPalettes || !entries)
        return call.done(kInvalidCall);
    // Indexing the map creates the palette on first use. Exactly 256 entries are read, so the
    // caller must supply a full palette. Palettes sit beside the pipeline state, while the current
    // palette number is inside it.
    std::memcpy(call.state().palettes[palette].data(), entries, 256 * sizeof(PaletteEntry));
    return kOk;
}

Result Device::getPaletteEntries(uint32_t palette, PaletteEntry* out) {
    DeviceCall call(this, Op::GetPaletteEntries);
    const auto& palettes = call.state().palettes;
    auto it = palettes.find(palette);
    // A palette that was never set fails and is not created by the lookup. `out` must have room
    // for 256 entries.
    if (!out || it == palettes.end())
        return call.done(kInvalidCall);
    std::memcpy(out, it->second.data(), 256 * sizeof(PaletteEntry));
    return kOk;
}

Result Device::setCurrentTexturePalette(uint32_t palette) {
    DeviceCall call(this, Op::SetCurrentTexturePalette);
    // Only the number is checked, so a palette may be selected before its entries are set.
    if (palette >= kMaxPalettes)
        return call.done(kInvalidCall);
    call.state().pipeline.currentPalette = palette;
    return kOk;
}

Result Device::getCurrentTexturePalette(uint32_t* out) {
    DeviceCall call(this, Op::GetCurrentTexturePalette);
    if (!out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.currentPalette;
    return kOk;
}

Result Device::setSoftwareVertexProcessing(bool software) {
    DeviceCall call(this, Op::SetSoftwareVertexProcessing);
    call.state().pipeline.softwareVertexProcessing = software;
    return kOk;
}

bool Device::getSoftwareVertexProcessing() {
    DeviceCall call(this, Op::GetSoftwareVertexProcessing);
    return call.state().pipeline.softwareVertexProcessing;
}

Result Device::setNPatchMode(float segments) {
    DeviceCall call(this, Op::SetNPatchMode);
    // Written as a negated comparison so that NaN is refused along with negative values; `segments
    // < 0.0f` would let NaN through. Zero is accepted.
    if (!(segments >= 0.0f))
        return call.done(kInvalidCall);
    call.state().pipeline.nPatchSegments = segments;
    return kOk;
}

float Device::getNPatchMode() {
    DeviceCall call(this, Op::GetNPatchMode);
    return call.state().pipeline.nPatchSegments;
}

// ---------------------------------------------------------------------------
// Streams, indices, declarations, shaders

Result Device::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                               uint32_t stride) {
    DeviceCall call(this, Op::SetStreamSource);
    DeviceState& s = call.state();
    // The low two bits of the offset must be clear, which makes it a multiple of 4: 8 passes, 6
    // does not. The stride is limited by the device, and 0 is allowed.
    if (stream >= kMaxStreams || (offset & 3) || stride > s.caps.maxStreamStride)
        return call.done(kInvalidCall);
    StreamBinding& binding = s.pipeline.streams[stream];
    // A null buffer empties the stream, but the offset and stride given with it are still stored.
    s.rebind(binding.buffer, buffer);
    binding.offset = offset;
    binding.stride = stride;
    return kOk;
}

Result Device::getStreamSource(uint32_t stream, VertexBuffer** out, uint32_t* offset,
                               uint32_t* stride) {
    DeviceCall call(this, Op::GetStreamSource);
    DeviceState& s = call.state();
    // The three outputs are required together, and none is written if one is missing. An unbound
    // stream succeeds with a null buffer and its stored offset and stride.
    if (stream >= kMaxStreams || !out || !offset || !stride)
        return call.done(kInvalidCall);
    const StreamBinding& binding = s.pipeline.streams[stream];
    *offset = binding.offset;
    *stride = binding.stride;
    return call.done(statesHandOut(s, binding.buffer, out));
}

// One word carries two flag bits and a divider. For example, kStreamIndexedData | 10 means indexed
// data with a divider of 10.
Result Device::setStreamSourceFreq(uint32_t stream, uint32_t setting) {
    DeviceCall call(this, Op::SetStreamSourceFreq);
    bool indexed = (setting & kStreamIndexedData) != 0;
    bool instance = (setting & kStreamInstanceData) != 0;
    // Masking off both flags leaves the count, which must not be 0. The flags exclude each other,
    // and stream 0 cannot carry instance data.
    uint32_t divider = setting & ~(kStreamIndexedData | kStreamInstanceData);
    if (stream >= kMaxStreams || divider == 0 || (indexed && instance) || (stream == 0 && instance))
        return call.done(kInvalidCall);
    // The whole word is kept, flags included, so the getter returns what was set and a reader has
    // to mask it again.
    call.state().pipeline.streams[stream].frequency = setting;
    return kOk;
}

Result Device::getStreamSourceFreq(uint32_t stream, uint32_t* out) {
    DeviceCall call(this, Op::GetStreamSourceFreq);
    if (stream >= kMaxStreams || !out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.streams[stream].frequency;
    return kOk;
}

// Null unbinds the buffer, after which drawIndexedPrimitive is refused. The draws from caller
// memory also leave it unbound.
Result Device::setIndices(IndexBuffer* buffer) {
    DeviceCall call(this, Op::SetIndices);
    DeviceState& s = call.state();
    s.rebind(s.pipeline.indices, buffer);
    return kOk;
}

Result Device::getIndices(IndexBuffer** out) {
    DeviceCall call(this, Op::GetIndices);
    DeviceState& s = call.state();
    // With no index buffer bound, as after a draw from caller memory, this succeeds and stores
    // null.
    return call.done(statesHandOut(s, s.pipeline.indices, out));
}

Result Device::setVertexDeclaration(VertexDeclaration* declaration) {
    DeviceCall call(this, Op::SetVertexDeclaration);
    DeviceState& s = call.state();
    s.rebind(s.pipeline.declaration, declaration);
    // A declaration and an fvf code are alternatives, so the code is dropped even when
    // `declaration` is null. In that case no layout remains and draws fail until one is set.
    s.pipeline.fvf = 0;
    return kOk;
}

Result Device::getVertexDeclaration(VertexDeclaration** out) {
    DeviceCall call(this, Op::GetVertexDeclaration);
    DeviceState& s = call.state();
    // Gives null after setFVF, since that call unbinds the declaration; no declaration is built
    // from the code here.
    return call.done(statesHandOut(s, s.pipeline.declaration, out));
}

// The counterpart of setVertexDeclaration: the declaration is unbound first, and the code is
// stored without being checked. An fvf of 0 leaves no layout.
Result Device::setFVF(uint32_t fvf) {
    DeviceCall call(this, Op::SetFVF);
    DeviceState& s = call.state();
    s.rebind(s.pipeline.declaration, static_cast<VertexDeclaration*>(nullptr));
    s.pipeline.fvf = fvf;
    return kOk;
}

Result Device::getFVF(uint32_t* out) {
    DeviceCall call(this, Op::GetFVF);
    if (!out)
        return call.done(kInvalidCall);
    *out = call.state().pipeline.fvf;
    return kOk;
}

// Null is accepted and leaves no vertex shader bound. The constants are kept in the pipeline, not
// in the shader, so they survive the change.
Result Device::setVertexShader(VertexShader* shader) {
    DeviceCall call(this, Op::SetVertexShader);
    DeviceState& s = call.state();
    s.rebind(s.pipeline.vertexShader, shader);
    return kOk;
}

Result Device::getVertexShader(VertexShader** out) {
    DeviceCall call(this, Op::GetVertexShader);
    DeviceState& s = call.state();
    return call.done(statesHandOut(s, s.pipeline.vertexShader, out));
}

// Touches only the pixel shader binding; the vertex shader and both sets of constants stay as they
// are.
Result Device::setPixelShader(PixelShader* shader) {
    DeviceCall call(this, Op::SetPixelShader);
    DeviceState& s = call.state();
    s.rebind(s.pipeline.pixelShader, shader);
    return kOk;
}

Result Device::getPixelShader(PixelShader** out) {
    DeviceCall call(this, Op::GetPixelShader);
    DeviceState& s = call.state();
    return call.done(statesHandOut(s, s.pipeline.pixelShader, out));
}

// Counts are in registers of four floats: start 4 with count 3 reads 12 floats and fills registers
// 4 to 6.
Result Device::setVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    DeviceCall call(this, Op::SetVertexShaderConstantF);
    return call.done(statesSetConstants(call.state().pipeline.vertexFloats, kVertexFloatConstants,
                                        start, data, count));
}

Result Device::getVertexShaderConstantF(uint32_t start, float* out, uint32_t count) {
    DeviceCall call(this, Op::GetVertexShaderConstantF);
    // `out` must have room for four floats for each register asked for.
    return call.done(statesGetConstants<float>(call.state().pipeline.vertexFloats,
                                               kVertexFloatConstants, start, out, count));
}

// Integer registers are a file of their own, also four values wide, so integer register 0 and
// float register 0 are separate.
Result Device::setVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
    DeviceCall call(this, Op::SetVertexShaderConstantI);
    return call.done(
        statesSetConstants(call.state().pipeline.vertexInts, kIntConstants, start, data, count));
}

Result Device::getVertexShaderConstantI(uint32_t start, int32_t* out, uint32_t count) {
    DeviceCall call(this, Op::GetVertexShaderConstantI);
    return call.done(statesGetConstants<int32_t>(call.state().pipeline.vertexInts, kIntConstants,
                                                 start, out, count));
}

Result Device::setVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
    DeviceCall call(this, Op::SetVertexShaderConstantB);
    return call.done(statesSetBools(call.state().pipeline.vertexBools, start, data, count));
}

Result Device::getVertexShaderConstantB(uint32_t start, int32_t* out, uint32_t count) {
    DeviceCall call(this, Op::GetVertexShaderConstantB);
    return call.done(statesGetBools(call.state().pipeline.vertexBools, start, out, count));
}

// Pixel constants have their own storage and their own register limit, so a range valid for the
// vertex stage may be refused here.
Result Device::setPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    DeviceCall call(this, Op::SetPixelShaderConstantF);
    return call.done(statesSetConstants(call.state().pipeline.pixelFloats, kPixelFloatConstants,
                                        start, data, count));
}

Result Device::getPixelShaderConstantF(uint32_t start, float* out, uint32_t count) {
    DeviceCall call(this, Op::GetPixelShaderConstantF);
    return call.done(statesGetConstants<float>(call.state().pipeline.pixelFloats,
                                               kPixelFloatConstants, start, out, count));
}

// Shares the limit kIntConstants with the vertex stage but writes to separate storage.
Result Device::setPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
    DeviceCall call(this, Op::SetPixelShaderConstantI);
    return call.done(
        statesSetConstants(call.state().pipeline.pixelInts, kIntConstants, start, data, count));
}

Result Device::getPixelShaderConstantI(uint32_t start, int32_t* out, uint32_t count) {
    DeviceCall call(this, Op::GetPixelShaderConstantI);
    return call.done(statesGetConstants<int32_t>(call.state().pipeline.pixelInts, kIntConstants,
                                                 start, out, count));
}

// Follows the same rules as the vertex call, including the change of non-zero values to 1, on the
// pixel stage's own file.
Result Device::setPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
    DeviceCall call(this, Op::SetPixelShaderConstantB);
    return call.done(statesSetBools(call.state().pipeline.pixelBools, start, data, count));
}

Result Device::getPixelShaderConstantB(uint32_t start, int32_t* out, uint32_t count) {
    DeviceCall call(this, Op::GetPixelShaderConstantB);
    return call.done(statesGetBools(call.state().pipeline.pixelBools, start, out, count));
}

// ---------------------------------------------------------------------------
// Draws

Result Device::drawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    DeviceCall call(this, Op::DrawPrimitive);
    // Runs before the DrawCall is filled, so a refused draw reaches neither the handler nor the
    // rasteriser.
    Result r = statesCheckDraw(call.state(), type, primitiveCount);
    if (failed(r))
        return call.done(r);
    DrawCall c;
    c.kind = DrawKind::Primitive;
    c.primitiveType = type;
    c.primitiveCount = primitiveCount;
    // Derived from the type and count: 2 triangles take 6 vertices as a list but 4 as a strip. The
    // check above has already refused combinations that give 0.
    c.vertexCount = uint32_t(primitiveVertexCount(type, primitiveCount));
    c.startVertex = startVertex;
    return call.done(statesRunDraw(*this, c));
}

Result Device::drawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minIndex,
                                    uint32_t numVertices, uint32_t startIndex,
                                    uint32_t primitiveCount) {
    DeviceCall call(this, Op::DrawIndexedPrimitive);
    DeviceState& s = call.state();
    Result r = statesCheckDraw(s, type, primitiveCount);
    if (failed(r))
        return call.done(r);
    // The indices must come from a bound buffer, which the shared check does not test because the
    // other draws do not need one.
    if (!s.pipeline.indices || numVertices == 0)
        return call.done(kInvalidCall);
    DrawCall c;
    c.kind = DrawKind::IndexedPrimitive;
    c.primitiveType = type;
    c.primitiveCount = primitiveCount;
    // For an indexed draw this is the number of indices consumed; numVertices describes the range
    // of vertices they refer to.
    c.vertexCount = uint32_t(primitiveVertexCount(type, primitiveCount));
    // The base is signed, so it can be negative; it is passed on as given.
    c.baseVertexIndex = baseVertexIndex;
    c.minIndex = minIndex;
    c.numVertices = numVertices;
    c.startIndex = startIndex;
    return call.done(statesRunDraw(*this, c));
}

Result Device::drawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertexData,
                               uint32_t vertexStride) {
    DeviceCall call(this, Op::DrawPrimitiveUP);
    DeviceState& s = call.state();
    Result r = statesCheckDraw(s, type, primitiveCount);
    // A failure of the shared check takes precedence over the argument errors. Either way the call
    // returns before the bindings are touched.
    if (failed(r) || !vertexData || vertexStride == 0)
        return call.done(failed(r) ? r : kInvalidCall);
    DrawCall c;
    c.kind = DrawKind::PrimitiveUP;
    c.primitiveType = type;
    c.primitiveCount = primitiveCount;
    c.vertexCount = uint32_t(primitiveVertexCount(type, primitiveCount));
    // Only the pointer goes into the DrawCall here, so the caller's memory must stay valid during
    // the draw.
    c.vertexData = vertexData;
    c.vertexStride = vertexStride;
    r = statesRunDraw(*this, c);
    // Done after the draw whether it succeeded or not, and `r` keeps the draw's result. Callers
    // must bind stream 0 and the indices again before they draw from buffers.
    statesAfterUserDraw(s);
    return call.done(r);
}

Result Device::drawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t primitiveCount, const void* indexData,
                                      Format indexFormat, const void* vertexData,
                                      uint32_t vertexStride) {
    DeviceCall call(this, Op::DrawIndexedPrimitiveUP);
    DeviceState& s = call.state();
    Result r = statesCheckDraw(s, type, primitiveCount);
    if (failed(r))
        return call.done(r);
    // The indices come from caller memory, so no index buffer has to be bound, but their width
    // must be named: only the 16-bit and 32-bit index formats are accepted.
    if (!indexData || !vertexData || vertexStride == 0 || numVertices == 0 ||
        (indexFormat != kFormatIndex16 && indexFormat != kFormatIndex32))
        return call.done(kInvalidCall);
    DrawCall c;
    c.kind = DrawKind::IndexedPrimitiveUP;
    c.primitiveType = type;
    c.primitiveCount = primitiveCount;
    c.vertexCount = uint32_t(primitiveVertexCount(type, primitiveCount));
    // There is no base vertex or start index among the arguments, so those DrawCall fields keep
    // their defaults.
    c.minIndex = minIndex;
    c.numVertices = numVertices;
    c.vertexData = vertexData;
    c.vertexStride = vertexStride;
    c.indexData = indexData;
    c.indexFormat = indexFormat;
    r = statesRunDraw(*this, c);
    // Clears the same bindings as the non-indexed form, so a buffer set with setIndices before
    // this call is no longer bound after it.
    statesAfterUserDraw(s);
    return call.done(r);
}

}  // namespace plat::gfx
