// The device's life: references, the children list, bindings, creation and
// reset of the swap chain, loss, presentation, gamma, the cursor and the
// small device-wide queries.
#include <algorithm>
#include <cstring>

#include "platform/gfx/device_state.h"
#include "platform/gfx/format.h"
#include "platform/gfx/testing.h"

namespace plat::gfx {
namespace {

constexpr uint32_t kDeviceMaxBackBuffer = 16384;  // the frame slot's largest side
// Integer division makes this 16,666,666 ns; getRasterStatus() takes the clock modulo it to find
// the place within a frame.
constexpr uint64_t kDeviceRefreshPeriodNs = 1000000000ull / 60;

// Multiplying by 257 repeats the byte in both halves of the 16-bit entry, so 128 becomes 0x8080
// and 255 becomes 0xFFFF. The high byte is therefore i itself, and the words match what
// setGammaRamp() would derive from this ramp.
void deviceIdentityGamma(DeviceState& s) {
    for (uint32_t i = 0; i < 256; ++i) {
        s.gamma.red[i] = s.gamma.green[i] = s.gamma.blue[i] = uint16_t(i * 257);
        s.gammaWords[0][i] = i << 16;
        s.gammaWords[1][i] = i << 8;
        s.gammaWords[2][i] = i;
    }
    s.gammaIdentity = true;
}

// One row of the back buffer to opaque BGRA, through the ramp's words (red,
// green and blue already in place) or, without them, as it is.
void devicePresentRow(const uint32_t* __restrict src, uint32_t* __restrict dst, uint32_t width,
                      const uint32_t (*words)[256]) {
    // Null words mean the ramp changes nothing, so the lookups are skipped and only the alpha byte
    // is forced.
    if (!words) {
        using Quad = uint32_t __attribute__((vector_size(16)));
        uint32_t x = 0;
        // Four pixels at a time, then the rest singly: a width of 7 takes one quad and three
        // single pixels. The copies go through memcpy because a row need not start on a 16-byte
        // boundary.
        for (; x + 4 <= width; x += 4) {
            Quad q;
            std::memcpy(&q, src + x, sizeof(q));
            q |= 0xFF000000u;
            std::memcpy(dst + x, &q, sizeof(q));
        }
        for (; x < width; ++x)
            dst[x] = src[x] | 0xFF000000u;
        return;
    }
    for (uint32_t x = 0; x < width; ++x) {
        uint32_t p = src[x];
        // Each table fills only its own byte, so the parts can be joined with OR. For 0x00102030
        // the entries are words[0][0x10], words[1][0x20] and words[2][0x30].
        dst[x] = 0xFF000000u | words[0][(p >> 16) & 0xFF] | words[1][(p >> 8) & 0xFF] |
                 words[2][p & 0xFF];
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Resources

Resource::Resource(Device* device, ResourceType type, Pool pool, uint32_t usage)
    : device_(device), type_(type), pool_(pool), usage_(usage) {}

Resource::~Resource() = default;

DeviceState& Resource::deviceState() const { return device_->state(); }

// A resource inside a container keeps no count of its own: the container's count stands for both,
// so a held part keeps the whole alive. Any other resource holds exactly one device reference
// while its own count is above zero, however high that count goes.
uint32_t Resource::addRef() {
    if (container_)
        return container_->addRef();
    DeviceState& s = device_->state();
    s.lock.enter();
    // Only the step from 0 to 1 takes the device reference; release() gives it back on the step
    // from 1 to 0.
    if (refs_++ == 0)
        ++s.refs;
    uint32_t n = refs_;
    s.lock.leave();
    return n;
}

uint32_t Resource::release() {
    if (container_)
        return container_->release();
    // Read the device now, because this object may be deleted before the device is needed again.
    Device* device = device_;
    DeviceState& s = device->state();
    s.lock.enter();
    if (refs_ == 0) {  // released once too often: ignore
        s.lock.leave();
        return 0;
    }
    uint32_t n = --refs_;
    bool last = false;
    if (n == 0) {
        s.dropChildIfUnused(this);  // may delete this
        // The resource's hold on the device ends here. If the application had already released the
        // device itself, this was the last reference and the state is torn down.
        last = --s.refs == 0;
        if (last)
            s.teardown();
    }
    // The lock lives in the state that the device's destructor deletes, so it must be left before
    // the delete. From here on only locals are used, since this may be gone.
    s.lock.leave();
    if (last)
        delete device;
    return n;
}

Result Resource::getDevice(Device** out) {
    if (!out)
        return kInvalidCall;
    // The caller receives a reference of its own and must release it.
    device_->addRef();
    *out = device_;
    return kOk;
}

// ---------------------------------------------------------------------------
// Device state helpers

void DeviceState::addChild(Resource* r) {
    // The resource remembers its slot so that it can be taken out later without a search.
    r->childIndex_ = children.size();
    children.push_back(r);
    // A resource that starts with a count above zero missed the 0 to 1 step in addRef(), so its
    // device reference is counted here.
    if (r->refs_ > 0)
        ++refs;
}

// Deletes a resource once nobody holds it, no pipeline slot binds it and the device does not own
// it. Both release() and unbind() end here, so whichever lets go last frees it. After a true
// result the pointer is dead.
bool DeviceState::dropChildIfUnused(Resource* r) {
    if (r->refs_ != 0 || r->bindings_ != 0 || r->ownedByDevice_)
        return false;
    size_t index = r->childIndex_;
    // The last child moves into the freed slot: dropping A from [A, B, C] leaves [C, B], with C's
    // index now 0. The order of the list is therefore not stable. A resource that is not in its
    // recorded slot leaves the list untouched but is still deleted.
    if (index < children.size() && children[index] == r) {
        children[index] = children.back();
        children[index]->childIndex_ = index;
        children.pop_back();
    }
    delete r;
    return true;
}

// Bindings are counted apart from references, so a bound resource outlives the caller's last
// release(). For a part, the container carries the count, as it does in addRef().
void DeviceState::bind(Resource* r) {
    if (r->container_)
        r = r->container_;
    ++r->bindings_;
}

void DeviceState::unbind(Resource* r) {
    if (r->container_)
        r = r->container_;
    if (r->bindings_ > 0)
        --r->bindings_;
    // This may delete the resource, or the container it stands in, so a caller must not touch
    // either afterwards.
    dropChildIfUnused(r);
}

void DeviceState::handOut(Resource* r) { r->addRef(); }

// Covers the whole of render target 0 with depth 0 to 1. With no target bound, viewport and
// scissor become empty.
void DeviceState::fullViewport() {
    Surface* target = pipeline.renderTargets[0];
    uint32_t w = target ? target->width() : 0;
    uint32_t h = target ? target->height() : 0;
    pipeline.viewport = Viewport{0, 0, w, h, 0.0f, 1.0f};
    pipeline.scissor = Rect{0, 0, int32_t(w), int32_t(h)};
}

void DeviceState::unbindAll() {
    PipelineState& p = pipeline;
    for (auto& t : p.textures)
        rebind(t, static_cast<BaseTexture*>(nullptr));
    for (auto& t : p.renderTargets)
        rebind(t, static_cast<Surface*>(nullptr));
    rebind(p.depthStencil, static_cast<Surface*>(nullptr));
    for (auto& st : p.streams)
        rebind(st.buffer, static_cast<VertexBuffer*>(nullptr));
    rebind(p.indices, static_cast<IndexBuffer*>(nullptr));
    rebind(p.declaration, static_cast<VertexDeclaration*>(nullptr));
    rebind(p.vertexShader, static_cast<VertexShader*>(nullptr));
    rebind(p.pixelShader, static_cast<PixelShader*>(nullptr));
}

void DeviceState::resetPipeline() {
    // Must come before the state is overwritten: assigning a fresh PipelineState over live
    // pointers would lose them without lowering their binding counts, and those resources would
    // never be freed by dropChildIfUnused().
    unbindAll();
    PipelineState& p = pipeline;
    p = PipelineState();
    // Some render state defaults depend on whether the device has its own depth surface, so the
    // surfaces must be made before this runs.
    bool depth = autoDepthStencil != nullptr;
    for (uint32_t i = 0; i < rs::kCount; ++i)
        p.renderStates[i] = defaultRenderState(i, depth);
    for (auto& sampler : p.samplerStates) {
        for (uint32_t t = 0; t < ss::kCount; ++t)
            sampler[t] = defaultSamplerState(t);
    }
    for (uint32_t stage = 0; stage < kTextureStages; ++stage) {
        for (uint32_t t = 0; t < tss::kCount; ++t)
            p.stageStates[stage][t] = defaultStageState(stage, t);
    }
    // Only the diagonal is written; the other elements stay as PipelineState() left them.
    for (Matrix& m : p.transforms) {
        for (int i = 0; i < 4; ++i)
            m.m[i][i] = 1.0f;
    }
    p.softwareVertexProcessing = (creation.behaviorFlags & kCreateSoftwareVertexProcessing) != 0;
    if (backBuffer)
        rebind(p.renderTargets[0], backBuffer);
    if (autoDepthStencil)
        rebind(p.depthStencil, autoDepthStencil);
    // Last, because the size is read from the render target bound just above.
    fullViewport();
}

// Deletes without looking at counts, so the pipeline must be unbound and no caller may hold a
// surface. teardown() and reset() both call unbindAll() first, and reset() also refuses while
// either surface is held.
void DeviceState::deleteOwnSurfaces() {
    delete backBuffer;
    delete autoDepthStencil;
    backBuffer = nullptr;
    autoDepthStencil = nullptr;
}

// Runs under the lock once the device's count reaches zero, from Device::release() or from the
// release() of the last held resource. Bindings go first, while the surfaces they point to still
// exist.
void DeviceState::teardown() {
    unbindAll();
    deleteOwnSurfaces();
    delete swapChain;
    swapChain = nullptr;
    // Children still listed are unreferenced by now; free them all the same.
    std::vector<Resource*> rest;
    // The list is emptied before the deletes, so nothing run by a destructor can alter the vector
    // being walked.
    rest.swap(children);
    for (Resource* r : rest)
        delete r;
    // Gives back the reference taken in the Device constructor.
    if (object) {
        object->release();
        object = nullptr;
    }
}

Result DeviceState::makeSwapChainSurfaces() {
    deleteOwnSurfaces();
    Result r =
        makeSurface(present.backBufferWidth, present.backBufferHeight, present.backBufferFormat,
                    kUsageRenderTarget, kPoolDefault, false, nullptr, &backBuffer);
    if (failed(r))
        return r;
    backBuffer->ownedByDevice_ = true;
    // Zero means no caller holds the surface. The device's own surfaces must not count as
    // references to the device, or it could never reach zero; a reference is taken only when
    // handOut() passes one to a caller.
    backBuffer->refs_ = 0;
    if (present.enableAutoDepthStencil) {
        r = makeSurface(present.backBufferWidth, present.backBufferHeight,
                        present.autoDepthStencilFormat, kUsageDepthStencil, kPoolDefault, false,
                        nullptr, &autoDepthStencil);
        // The new back buffer stays in place here; reset() then marks the device as not reset,
        // which keeps present() from using it.
        if (failed(r))
            return r;
        autoDepthStencil->ownedByDevice_ = true;
        autoDepthStencil->refs_ = 0;
    }
    // Made once and kept through later resets, so a swap chain pointer a caller still holds
    // remains valid.
    if (!swapChain) {
        swapChain = new SwapChain(device);
        swapChain->ownedByDevice_ = true;
        swapChain->refs_ = 0;
    }
    return kOk;
}

// Fills in defaults and checks the parameters in place. A failing call may already have changed
// some fields, which is why reset() passes a copy.
Result preparePresentParameters(PresentParameters& pp, ui::Window* focusWindow) {
    if (pp.backBufferCount == 0)
        pp.backBufferCount = 1;
    if (pp.backBufferCount > 3 || pp.swapEffect < 1 || pp.swapEffect > 3)
        return kInvalidCall;
    if (pp.presentationInterval != kPresentIntervalDefault &&
        pp.presentationInterval != kPresentIntervalOne &&
        pp.presentationInterval != kPresentIntervalImmediate)
        return kInvalidCall;
    if (pp.windowed) {
        // Each side is defaulted on its own: a request of 800 by 0 in a window with a 1024 by 768
        // client area becomes 800 by 768.
        if (pp.backBufferWidth == 0 || pp.backBufferHeight == 0) {
            ui::Window* window = pp.deviceWindow ? pp.deviceWindow : focusWindow;
            int w = 0;
            int h = 0;
            if (!window || !ui::clientSize(window, &w, &h))
                return kInvalidCall;
            if (pp.backBufferWidth == 0)
                pp.backBufferWidth = uint32_t(w);
            if (pp.backBufferHeight == 0)
                pp.backBufferHeight = uint32_t(h);
        }
        if (pp.backBufferFormat == kFormatUnknown)
            pp.backBufferFormat = ui::desktopMode().format;
    }
    // Full-screen requests get no defaults, so a missing size ends here. So does an empty client
    // area, and a negative one too, since it turns into a huge unsigned number.
    if (pp.backBufferWidth == 0 || pp.backBufferHeight == 0 ||
        pp.backBufferWidth > kDeviceMaxBackBuffer || pp.backBufferHeight > kDeviceMaxBackBuffer)
        return kInvalidCall;
    if (pp.backBufferFormat != kFormatA8R8G8B8 && pp.backBufferFormat != kFormatX8R8G8B8)
        return kInvalidCall;
    // Multisampling only as the adapter offers it for the back buffer's format.
    if (pp.multiSampleType != kMultisampleNone) {
        // Quality counts from zero: with 4 levels, 0 to 3 pass.
        uint32_t levels = 0;
        if (failed(adapterMultiSampleAnswer(pp.multiSampleType, pp.backBufferFormat, &levels)) ||
            pp.multiSampleQuality >= levels)
            return kInvalidCall;
    } else if (pp.multiSampleQuality != 0) {
        return kInvalidCall;
    }
    if (pp.enableAutoDepthStencil &&
        adapterFormatAnswer(kUsageDepthStencil, kRtypeSurface, pp.autoDepthStencilFormat) != kOk)
        return kInvalidCall;
    return kOk;
}

// ---------------------------------------------------------------------------
// The device

Device::Device(Object* object, const CreationParameters& creation) : state_(new DeviceState) {
    state_->device = this;
    state_->object = object;
    // The device keeps its object alive until teardown().
    object->addRef();
    state_->creation = creation;
    deviceIdentityGamma(*state_);
}

Device::~Device() { delete state_; }

uint32_t Device::addRef() {
    DeviceState& s = *state_;
    s.lock.enter();
    uint32_t n = ++s.refs;
    s.lock.leave();
    return n;
}

// Counterpart of Resource::release(): resources that are still held keep the count above zero, so
// the application's own last release need not destroy the device.
uint32_t Device::release() {
    DeviceState& s = *state_;
    s.lock.enter();
    if (s.refs == 0) {
        s.lock.leave();
        return 0;
    }
    uint32_t n = --s.refs;
    if (n == 0)
        s.teardown();
    s.lock.leave();
    if (n == 0)
        delete this;
    return n;
}

// Lost means reset() would be refused as well; NotReset means the caller may now try it.
Result Device::testCooperativeLevel() {
    DeviceCall call(this, Op::TestCooperativeLevel);
    switch (call.state().loss) {
        case Loss::Lost:
            return call.done(kDeviceLost);
        case Loss::NotReset:
            return call.done(kDeviceNotReset);
        default:
            return kOk;
    }
}

uint32_t Device::getAvailableTextureMem() {
    DeviceCall call(this, Op::GetAvailableTextureMem);
    return kTextureMemory;
}

Result Device::evictManagedResources() {
    DeviceCall call(this, Op::EvictManagedResources);
    return kOk;
}

Result Device::getObject(Object** out) {
    DeviceCall call(this, Op::GetObject);
    if (!out || !call.state().object)
        return call.done(kInvalidCall);
    call.state().object->addRef();
    *out = call.state().object;
    return kOk;
}

Result Device::getDeviceCaps(Caps* out) {
    DeviceCall call(this, Op::GetDeviceCaps);
    if (!out)
        return call.done(kInvalidCall);
    *out = call.state().caps;
    return kOk;
}

// In full screen the answer comes from the present parameters, not the desktop: an unset refresh
// rate reads as 60, and the format is X8R8G8B8 even when the back buffer has alpha.
Result Device::getDisplayMode(uint32_t swapChain, DisplayMode* out) {
    DeviceCall call(this, Op::GetDisplayMode);
    if (swapChain != 0 || !out)
        return call.done(kInvalidCall);
    const PresentParameters& pp = call.state().present;
    if (pp.windowed) {
        *out = ui::desktopMode();
    } else {
        *out =
            DisplayMode{pp.backBufferWidth, pp.backBufferHeight,
                        pp.fullScreenRefreshRate ? pp.fullScreenRefreshRate : 60, kFormatX8R8G8B8};
    }
    return kOk;
}

Result Device::getCreationParameters(CreationParameters* out) {
    DeviceCall call(this, Op::GetCreationParameters);
    if (!out)
        return call.done(kInvalidCall);
    *out = call.state().creation;
    return kOk;
}

Result Device::setCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, Surface* image) {
    DeviceCall call(this, Op::SetCursorProperties);
    // The hot spot must lie inside the image: a width of 32 allows 0 to 31.
    if (!image || image->format() != kFormatA8R8G8B8 || hotSpotX >= image->width() ||
        hotSpotY >= image->height())
        return call.done(kInvalidCall);
    return kOk;
}

void Device::setCursorPosition(int x, int y, uint32_t /*flags*/) {
    DeviceCall call(this, Op::SetCursorPosition);
    ui::setDeviceCursorPos(x, y);
}

bool Device::showCursor(bool show) {
    DeviceCall call(this, Op::ShowCursor);
    return ui::setDeviceCursorVisible(show);
}

Result Device::getSwapChain(uint32_t index, SwapChain** out) {
    DeviceCall call(this, Op::GetSwapChain);
    DeviceState& s = call.state();
    if (index != 0 || !out || !s.swapChain)
        return call.done(kInvalidCall);
    s.handOut(s.swapChain);
    *out = s.swapChain;
    return kOk;
}

uint32_t Device::getNumberOfSwapChains() {
    DeviceCall call(this, Op::GetNumberOfSwapChains);
    return 1;
}

Result Device::reset(PresentParameters* params) {
    DeviceCall call(this, Op::Reset);
    DeviceState& s = call.state();
    if (!params)
        return call.done(kInvalidCall);
    if (s.loss == Loss::Lost)
        return call.done(kDeviceLost);
    // Work on a copy, so the caller's structure changes only when the reset succeeds; it then
    // shows the sizes and format filled in.
    PresentParameters pp = *params;
    Result r = preparePresentParameters(pp, s.creation.focusWindow);
    if (failed(r))
        return call.done(r);
    // Every default-pool object must be gone first; so must every reference
    // to the back buffer and the depth surface, which are made anew.
    bool held = (s.backBuffer && s.backBuffer->refs_ > 0) ||
                (s.autoDepthStencil && s.autoDepthStencil->refs_ > 0);
    for (Resource* child : s.children)
        held = held || (child->pool_ == kPoolDefault && child->refs_ > 0);
    // A refused reset still leaves the device unusable: present() answers kDeviceLost until a
    // later reset succeeds.
    if (held) {
        s.loss = Loss::NotReset;
        return call.done(kInvalidCall);
    }
    // Must precede makeSwapChainSurfaces(), which deletes the surfaces the pipeline may still
    // point to. It also frees resources that only their bindings kept alive.
    s.unbindAll();
    s.present = pp;
    r = s.makeSwapChainSurfaces();
    // The old surfaces are already gone and nothing is bound, so there is no earlier state to
    // return to.
    if (failed(r)) {
        s.loss = Loss::NotReset;
        return call.done(r);
    }
    s.resetPipeline();
    s.inScene = false;
    s.loss = Loss::None;
    *params = pp;
    return kOk;
}

Result Device::present(const Rect* /*source*/, const Rect* /*dest*/, ui::Window* /*window*/,
                       const void* /*region*/) {
    DeviceCall call(this, Op::Present);
    DeviceState& s = call.state();
    Surface* bb = s.backBuffer;
    if (s.loss != Loss::None || !bb)
        return call.done(kDeviceLost);
    uint32_t w = bb->width();
    uint32_t h = bb->height();
    // The buffer is kept between frames, so presenting at an unchanged size allocates nothing.
    s.presentScratch.resize(size_t(w) * h);
    uint32_t* out = s.presentScratch.data();
    for (uint32_t y = 0; y < h; ++y) {
        // Source rows are pitch bytes apart and may carry padding; the output is packed at w * 4
        // bytes a row.
        const auto* src = reinterpret_cast<const uint32_t*>(bb->bits() + size_t(y) * bb->pitch());
        devicePresentRow(src, out + size_t(y) * w, w, s.gammaIdentity ? nullptr : s.gammaWords);
    }
    s.frontWidth = w;
    s.frontHeight = h;
    ui::publishFrame(out, int(w), int(h), int(w * 4));
    return kOk;
}

Result Device::getBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface** out) {
    DeviceCall call(this, Op::GetBackBuffer);
    DeviceState& s = call.state();
    // Cleared before the checks, so a failed call leaves null rather than an old pointer.
    if (out)
        *out = nullptr;
    // One back buffer is kept, however many the parameters ask for.
    if (swapChain != 0 || index != 0 || type != kBackBufferTypeMono || !out || !s.backBuffer)
        return call.done(kInvalidCall);
    s.handOut(s.backBuffer);
    *out = s.backBuffer;
    return kOk;
}

Result Device::getRasterStatus(uint32_t swapChain, RasterStatus* out) {
    DeviceCall call(this, Op::GetRasterStatus);
    if (swapChain != 0 || !out)
        return call.done(kInvalidCall);
    // A 60 Hz display whose frame is the back buffer's height plus about
    // 4 % of vertical blank.
    uint64_t height = call.state().present.backBufferHeight;
    // The extra line guarantees some blank even below a height of 24. A height of 720 gives 720 +
    // 30 + 1 = 751 lines.
    uint64_t lines = height + height / 24 + 1;
    uint64_t line = (os::clockNow() % kDeviceRefreshPeriodNs) * lines / kDeviceRefreshPeriodNs;
    out->inVBlank = line >= height;
    out->scanLine = out->inVBlank ? 0 : uint32_t(line);
    return kOk;
}

Result Device::setDialogBoxMode(bool enable) {
    DeviceCall call(this, Op::SetDialogBoxMode);
    call.state().dialogBoxMode = enable;
    return kOk;
}

void Device::setGammaRamp(uint32_t swapChain, uint32_t /*flags*/, const GammaRamp* ramp) {
    DeviceCall call(this, Op::SetGammaRamp);
    DeviceState& s = call.state();
    if (swapChain != 0 || !ramp)
        return;
    // The full 16-bit ramp is kept for getGammaRamp(); presenting uses only the words made below.
    s.gamma = *ramp;
    const uint16_t* channels[3] = {ramp->red, ramp->green, ramp->blue};
    bool identity = true;
    for (int c = 0; c < 3; ++c) {
        for (uint32_t i = 0; i < 256; ++i) {
            // Only the high byte matters for 8-bit output, so a ramp of i * 256 counts as identity
            // just as i * 257 does.
            uint32_t out = channels[c][i] >> 8;
            identity = identity && out == i;
            // The shift is 16 for red, 8 for green and 0 for blue, putting each value where
            // devicePresentRow() expects it.
            s.gammaWords[c][i] = out << (16 - 8 * c);
        }
    }
    s.gammaIdentity = identity;
}

void Device::getGammaRamp(uint32_t swapChain, GammaRamp* out) {
    DeviceCall call(this, Op::GetGammaRamp);
    if (swapChain == 0 && out)
        *out = call.state().gamma;
}

Stats Device::stats() {
    DeviceState& s = *state_;
    s.lock.enter();
    Stats out = s.stats;
    s.lock.leave();
    return out;
}

void Device::resetStats() {
    DeviceState& s = *state_;
    s.lock.enter();
    s.stats = Stats();
    s.lock.leave();
}

// ---------------------------------------------------------------------------
// The swap chain

SwapChain::SwapChain(Device* device) : Resource(device, kRtypeSwapChain, kPoolNone, 0) {}

// The caller's hold on the swap chain keeps the device alive.
Result SwapChain::present(const Rect* source, const Rect* dest, ui::Window* window,
                          const void* region) {
    return device()->present(source, dest, window, region);
}

Result SwapChain::getBackBuffer(uint32_t index, uint32_t type, Surface** out) {
    return device()->getBackBuffer(0, index, type, out);
}

Result SwapChain::getRasterStatus(RasterStatus* out) { return device()->getRasterStatus(0, out); }

Result SwapChain::getDisplayMode(DisplayMode* out) { return device()->getDisplayMode(0, out); }

Result SwapChain::getPresentParameters(PresentParameters* out) {
    if (!out)
        return kInvalidCall;
    // The parameters are read directly rather than through a Device method, so the lock is taken
    // here; reset() may replace them.
    DeviceLock lock(deviceState());
    *out = deviceState().present;
    return kOk;
}

// ---------------------------------------------------------------------------
// Test controls

namespace test {

// Changes only the loss state. Surfaces and bindings stay as they are, so going back to None lets
// present() work again without a reset.
void setDeviceLoss(Device* device, LossStage stage) {
    DeviceState& s = device->state();
    s.lock.enter();
    s.loss = stage == LossStage::Lost       ? Loss::Lost
             : stage == LossStage::NotReset ? Loss::NotReset
                                            : Loss::None;
    s.lock.leave();
}

void setPitchPadding(Device* device, uint32_t bytes) {
    DeviceState& s = device->state();
    s.lock.enter();
    // Rounded up to a multiple of 4, so 5 becomes 8 while 0 and 8 stay. present() reads rows as
    // 32-bit pixels, and the padding must not break their alignment.
    s.pitchPadding = (bytes + 3) & ~3u;
    s.lock.leave();
}

}  // namespace test

}  // namespace plat::gfx
