/*
 * Sits between the renderer and the device: it binds targets, sets viewports and samplers, uploads
 * shader constants, copies the scene colour, sets gamma ramps and handles device loss. Most of it
 * works on QoDeviceRecord, whose bound surfaces are remembered so that repeated binds are skipped.
 * QoRndrSetViewProj stores the view record and feeds the view constants from it. Around a device
 * reset QoRndrReleaseDefaultPool must run first and QoRndrRebuildDefaultPool after it; the latter
 * also makes the caches forget what the old device held.
 */
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qorndrtex.h"

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrreset.h"
#include "davade/qo3d/qorndrtarget.h"
#include "davade/qo3d/qoscreenquad.h"
#include "davade/qo3d/qoshadowvolume.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

constinit int32_t QoRndrPassKind = kQoTargetSceneAll;
constinit int32_t QoRndrDrawMode = kQoPassNormal;
constinit int32_t QoRndrDeviceLockCount = 0;
constinit QoViewportFraction QoRndrViewportFraction = {0.0f, 0.0f, 1.0f, 1.0f};
// All bits set is a NaN pattern, so no ordinary value matches it and the first changed-only upload
// goes through.
constinit QoRndrViewParamWords QoRndrViewParamsUploaded = {
    {{~0u, ~0u, ~0u, ~0u}, {~0u, ~0u, ~0u, ~0u}, {~0u, ~0u, ~0u, ~0u}}};
constinit plat::gfx::Viewport QoRndrViewport = {};
constinit uint8_t QoRndrColourWriteOff = 0;
constinit uint8_t QoRndrCopyPassOn = 0;
constinit int32_t QoShaderFixedFunctionOverride = 0;
constinit QoRndrViewRecord QoRndrView = {};
constinit QoRndrMotionRecord QoRndrMotion = {};

namespace {

// The added loss and reset hooks; an empty pair is a free entry.
struct DevLayerLossHooks {
    QoDeviceLossHook lost;
    QoDeviceLossHook reset;
};
DevLayerLossHooks g_devLayerLossHooks[kQoDeviceLossHooks] = {};

namespace gfx = plat::gfx;

constexpr uint32_t kDevLayerVendorAti = 0x1002;
// ATI's Direct3D 9 drivers take these codes, written to the mip bias state, as the switch for
// Fetch4 sampling.
constexpr uint32_t kDevLayerFetch4On = gfx::fourCc('G', 'E', 'T', '4');
constexpr uint32_t kDevLayerFetch4Off = gfx::fourCc('G', 'E', 'T', '1');
constexpr uint32_t kDevLayerColourAll = 15;

// Ids of the engine constants the view constants feed.
enum : int32_t {
    kDevLayerConstView = 19,
    kDevLayerConstViewProj = 20,
    kDevLayerConstProjectionParams = 69,
    kDevLayerConstFrustumParams = 70,
    kDevLayerConstWorldCamPos = 90,
    kDevLayerConstPrevViewProj = 136,
    kDevLayerConstPrevView = 137,
    kDevLayerConstBlurParams = 139,
    kDevLayerConstInverseProjectionXY = 143,
};

// Bounds the stack buffers used for transposing: 256 registers of four floats.
constexpr int32_t kDevLayerMaxConstRegisters = 256;

// Converts with saturation, because a float outside the int32_t range has no defined conversion. A
// NaN gives 0. 2147483520 is the largest float below 2^31, so from there up the result is
// INT32_MAX.
int32_t DevLayerToInt(float v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}

void DevLayerSetScreenSize(int32_t width, int32_t height) {
    QoScreenWidth = width;
    QoScreenHeight = height;
    QoScreenHalfWidth = width / 2;
    QoScreenHalfHeight = height / 2;
}

// The surface is recorded when the device accepts it, so a failed bind is tried again next time.
// After a creation or reset boundDepth holds the unknown marker, which equals neither null nor a
// real surface, and the first bind therefore reaches the device.
void DevLayerBindDepth(gfx::Surface* surface) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (!d.device || d.boundDepth == surface)
        return;
    if (plat::succeeded(d.device->setDepthStencilSurface(surface)))
        d.boundDepth = surface;
}

// Built from the viewport last set through the record, not from the screen size. Right and bottom
// are exclusive, as Direct3D rectangles are.
gfx::Rect DevLayerViewportRect() {
    const gfx::Viewport& v = QoDeviceRecord.viewport;
    return gfx::Rect{int32_t(v.x), int32_t(v.y), int32_t(v.x + v.width), int32_t(v.y + v.height)};
}

// The default surfaces taken (when not held), the bindings and the cache
// known afresh: what a new or reset device needs first.
void DevLayerTakeDefaultSurfaces(QoD3DDeviceManager& d) {
    if (d.device) {
        // getBackBuffer adds a reference, so a surface already held is not fetched a second time.
        if (!d.backBuffer)
            d.device->getBackBuffer(0, 0, gfx::kBackBufferTypeMono, &d.backBuffer);
        if (!d.mainDepth && plat::failed(d.device->getDepthStencilSurface(&d.mainDepth)))
            d.mainDepth = nullptr;
    }
    d.fullViewport = gfx::Viewport{
        0, 0, d.presentation.backBufferWidth, d.presentation.backBufferHeight, 0.0f, 1.0f};
    // A new or reset device starts from its own defaults. A remembered binding or state would make
    // the next set look redundant and be dropped, so these are forgotten together.
    for (gfx::Surface*& bound : d.boundColour)
        bound = nullptr;
    d.colour0 = nullptr;
    d.boundDepth = QoSurfaceUnknown();
    QoRndrStateCacheReset(&QoD3DStateCache);
    QoRndrSamplerCacheInvalidate();
    QoRndrCurrentPixelShader = nullptr;
    QoRndrCurrentVertexShader = nullptr;
}

// kind 0 brightness, 1 gamma, 2 contrast.
void DevLayerRamp(int kind, float k, gfx::GammaRamp* ramp) {
    for (int i = 0; i < 256; ++i) {
        const float t = float(i) / 255.0f;
        float v;
        switch (kind) {
            case 0:
                v = t * t + k * (t - t * t);
                break;
            case 1:
                v = std::pow(t, k);
                break;
            default:
                v = k * (t - 0.5f) + 0.5f;
                break;
        }
        const float x = v * 65535.0f;
        uint16_t entry;
        // The negated test also sends a NaN to 0. Clamping both ends before the conversion keeps
        // the value within uint16_t.
        if (!(x >= 1.0f))
            entry = 0;
        else if (x > 65534.0f)
            entry = 65535;
        else
            entry = uint16_t(x);
        ramp->red[i] = ramp->green[i] = ramp->blue[i] = entry;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Samplers, textures, colour writes

void QoRndrSetSamplerStates(uint32_t sampler, const QoSamplerDesc* pair) {
    if (!pair)
        return;
    const QoSamplerDesc p = *pair;
    const uint32_t w = p.packed;
    const uint32_t maxMip = w & 0xF;
    // When the two lowest nibbles are equal, as in 0x33, the bias becomes -10, which pushes
    // sampling to the most detailed level the max mip level allows. Otherwise it is 0.
    const float bias = maxMip == ((w >> 4) & 0xF) ? -10.0f : 0.0f;
    QoD3DSetSamplerState(sampler, gfx::ss::kMaxMipLevel, maxMip);
    // The state is a 32-bit word that the device reads as a float, so the bits are passed, not a
    // converted integer.
    QoD3DSetSamplerState(sampler, gfx::ss::kMipMapLodBias, std::bit_cast<uint32_t>(bias));
    QoD3DSetSamplerState(sampler, gfx::ss::kAddressU, (w >> 8) & 7);
    QoD3DSetSamplerState(sampler, gfx::ss::kAddressV, (w >> 11) & 7);
    QoD3DSetSamplerState(sampler, gfx::ss::kAddressW, (w >> 14) & 7);
    QoD3DSetSamplerState(sampler, gfx::ss::kMagFilter, (w >> 17) & 7);
    QoD3DSetSamplerState(sampler, gfx::ss::kMinFilter, (w >> 20) & 7);
    QoD3DSetSamplerState(sampler, gfx::ss::kMipFilter, (w >> 23) & 7);
    QoD3DSetSamplerState(sampler, gfx::ss::kBorderColour, p.border);
    if (sampler < uint32_t(kQoSamplerDescRecords))
        QoRndrSamplerDescs[sampler] = p;
}

void QoD3DSetFetch4(uint32_t sampler, int32_t on) {
    if (QoDeviceRecord.vendorId != kDevLayerVendorAti)
        return;
    // This is the same state as the mip bias, so switching Fetch4 replaces the bias that
    // QoRndrSetSamplerStates wrote for the sampler.
    QoD3DSetSamplerState(sampler, gfx::ss::kMipMapLodBias,
                         on ? kDevLayerFetch4On : kDevLayerFetch4Off);
}

void QoD3DFetch4Release(const void* command) {
    if (!command || QoDeviceRecord.vendorId != kDevLayerVendorAti)
        return;
    // Looks at the command's second byte alone; 255 there leaves sampler 15 as it is.
    if (static_cast<const uint8_t*>(command)[1] == 255)
        return;
    QoD3DSetSamplerState(15, gfx::ss::kMipMapLodBias, kDevLayerFetch4Off);
}

plat::Result QoRndrSetTexture(const QoTexture* texture, uint32_t stage) {
    return QoD3DSetTexture(stage, texture ? texture->d3dTexture : nullptr);
}

// The argument means off: non-zero masks the four channels, zero enables them again.
void QoRndrSetColourWrite(int32_t off) {
    QoRndrColourWriteOff = off ? 1 : 0;
    QoD3DSetRenderState(gfx::rs::kColourWriteEnable, off ? 0 : kDevLayerColourAll);
}

// ---------------------------------------------------------------------------
// Targets

plat::Result QoD3DSetRenderTarget(uint32_t index, gfx::Surface* surface) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (index >= uint32_t(d.BindableTargetCount()) || index >= 4)
        return plat::kOk;
    if (d.boundColour[index] == surface)
        return plat::kOk;
    if (!d.device)
        return plat::kInvalidCall;
    const plat::Result r = d.device->setRenderTarget(index, surface);
    if (plat::succeeded(r)) {
        d.boundColour[index] = surface;
        if (index == 0)
            d.colour0 = surface;
    }
    return r;
}

void QoRndrSetColourTarget(const QoRenderTarget* target, int32_t index) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (index < 0)
        return;
    if (target) {
        // Stamps the texture with the current frame number as its last use.
        if (target->texture)
            target->texture->lastUseFrame = QoRenderFrameNumber();
        QoD3DSetRenderTarget(uint32_t(index), target->surface);
        if (index == 0) {
            QoRndrSetColourWrite(0);
            // The size must be stored before the viewport is set, because QoRndrSetFullViewport
            // reads it. Other colour indices leave the size and viewport alone: these follow
            // target 0.
            DevLayerSetScreenSize(target->width, target->height);
            QoRndrSetFullViewport();
        }
        return;
    }
    if (index > 0) {
        QoD3DSetRenderTarget(uint32_t(index), nullptr);
        return;
    }
    // With anti-aliasing on, or without a scene surface, the scene's colour is the back buffer.
    // QoRndrResolveScene picks its source by the same test, and the two must agree.
    gfx::Surface* colour =
        !d.AntiAliasOn() && d.sceneSurfaces[0] ? d.sceneSurfaces[0] : d.backBuffer;
    QoD3DSetRenderTarget(0, colour);
    QoRndrSetColourWrite(1);
    DevLayerSetScreenSize(d.ScreenWidth(), d.ScreenHeight());
    QoRndrSetFullViewport();
}

void QoRndrSetDepthTarget(const QoRenderTarget* target) {
    DevLayerBindDepth(target ? target->surface : nullptr);
}

void QoRndrBindSceneDepth() {
    QoD3DDeviceManager& d = QoDeviceRecord;
    DevLayerBindDepth(d.sceneDepth ? d.sceneDepth : d.mainDepth);
}

void QoRndrBindMainDepth() { DevLayerBindDepth(QoDeviceRecord.mainDepth); }

void QoRndrSetBackBufferTargets() {
    QoD3DDeviceManager& d = QoDeviceRecord;
    QoRndrTargets.mode = kQoRndrTargetModeBackBuffer;
    if (d.backBuffer)
        QoD3DSetRenderTarget(0, d.backBuffer);
    // Clears the extra targets so that drawing to the back buffer does not also write into scene
    // targets left bound.
    for (uint32_t i = 1; i < 4; ++i)
        QoD3DSetRenderTarget(i, nullptr);
    // Direct3D 9 needs the depth surface's sample count to match the colour target's, so with
    // anti-aliasing the device's own depth surface is taken.
    DevLayerBindDepth(d.sceneDepth && !d.AntiAliasOn() ? d.sceneDepth : d.mainDepth);
    DevLayerSetScreenSize(d.ScreenWidth(), d.ScreenHeight());
    QoRndrSetFullViewport();
}

// ---------------------------------------------------------------------------
// Viewports and constants

void QoRndrSetFullViewport() {
    // A negative size becomes 0 here; converted directly to unsigned it would turn into a huge
    // one.
    const gfx::Viewport v{0,
                          0,
                          uint32_t(QoScreenWidth > 0 ? QoScreenWidth : 0),
                          uint32_t(QoScreenHeight > 0 ? QoScreenHeight : 0),
                          0.0f,
                          1.0f};
    QoDeviceRecord.SetViewport(&v);
}

// Turns the stored fractions into pixels on a grid of 8, then writes the fractions back from the
// result. On a screen 1000 wide, x = 0.25 and width = 0.5 give the edges 250 and 750; x drops to
// 248, the width of 500 rises to 504, and the fractions become 0.248 and 0.504. With no screen
// size, nothing changes.
void QoRndrApplyViewport() {
    const int32_t W = QoScreenWidth;
    const int32_t H = QoScreenHeight;
    if (W <= 0 || H <= 0)
        return;
    QoViewportFraction& f = QoRndrViewportFraction;
    const float ax = float(W) * f.x;
    const float ay = float(H) * f.y;
    const int32_t x0 = DevLayerToInt(ax);
    const int32_t y0 = DevLayerToInt(ay);
    const int32_t x1 = DevLayerToInt(float(W) * (f.x + f.width));
    const int32_t y1 = DevLayerToInt(float(H) * (f.y + f.height));
    // Rounds to the nearest pixel before aligning down. This matters just below a multiple of 8:
    // 255.6 becomes 256 and stays there, where 255 would fall to 248.
    int32_t x = x0 + (ax - float(x0) > 0.5f ? 1 : 0);
    int32_t y = y0 + (ay - float(y0) > 0.5f ? 1 : 0);
    x &= ~7;
    y &= ~7;
    // Measured between the truncated edges, not from the aligned x, and rounded up to the next
    // multiple of 8. The sum is done in 64 bits because the edges may be saturated values.
    int32_t width = int32_t((int64_t(x1) - x0 + 7) & ~int64_t(7));
    int32_t height = int32_t((int64_t(y1) - y0 + 7) & ~int64_t(7));
    // Rounding up can push the far edge past the target, so the size is cut to what is left.
    if (int64_t(x) + width > W)
        width = W - x;
    if (int64_t(y) + height > H)
        height = H - y;
    // Dividing by W and H assumes both are positive, which the early return ensures.
    f = QoViewportFraction{float(x) / float(W), float(y) / float(H), float(width) / float(W),
                           float(height) / float(H)};
    QoRndrViewport =
        gfx::Viewport{uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height), 0.0f, 1.0f};
    QoDeviceRecord.SetViewport(&QoRndrViewport);
}

int32_t QoShaderSetConstant(int32_t id, const float* values) {
    const QoShaderConstRecord* rec = QoShaderConstGet(id);
    if (!rec || !(rec->stages & (kQoShaderConstVertex | kQoShaderConstPixel)))
        return -3;
    int32_t count = rec->registerCount;
    if (count <= 0 || !values)
        return 0;
    if (count > kDevLayerMaxConstRegisters)
        count = kDevLayerMaxConstRegisters;
    const float* data = values;
    float transposed[kDevLayerMaxConstRegisters * 4];
    // Four registers per element means matrices, which are transposed so that each register
    // receives one column.
    if (rec->registersPerElement == 4) {
        const int32_t elements = count / 4;
        for (int32_t e = 0; e < elements; ++e)
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 4; ++c)
                    transposed[e * 16 + r * 4 + c] = values[e * 16 + c * 4 + r];
        // Registers left over after the whole matrices are copied as they are: a count of 10 gives
        // two matrices and 8 more floats.
        std::memcpy(transposed + elements * 16, values + elements * 16,
                    sizeof(float) * size_t(count * 4 - elements * 16));
        data = transposed;
    }
    plat::Result r = plat::kOk;
    if ((rec->stages & kQoShaderConstVertex) && rec->vertexRegister >= 0)
        r = QoD3DSetVertexShaderConstantF(uint32_t(rec->vertexRegister), data, uint32_t(count));
    if ((rec->stages & kQoShaderConstPixel) && rec->pixelRegister >= 0)
        r = QoD3DSetPixelShaderConstantF(uint32_t(rec->pixelRegister), data, uint32_t(count));
    return r;
}

constinit QoShaderConstPath QoShaderConsts = {};
// The cache arrays are indexed by constant id, so their size and the id count must stay equal.
static_assert(kQoShaderConstIds == kQoShaderConstCount);

namespace {

// Plain data goes up as given. The other two transpose constants of four registers per element;
// they differ in whether the offset counts matrices or registers.
enum DevLayerConstForm { kDevLayerConstPlain, kDevLayerConstMatrices, kDevLayerConstValue };

// The effect path: the value cached, then handed to the effect. Nothing is
// transposed here.
int32_t DevLayerConstThroughEffect(int32_t id, const QoShaderConstRecord* d, int32_t elements,
                                   const float* data) {
    QoShaderConstPath& p = QoShaderConsts;
    const int32_t rows = d->registerCount;
    if ((p.effectMode[id] != 0 || !p.effect) && rows <= 4) {
        // No more than the caller gave.
        const int32_t given = std::min(rows, elements * d->registersPerElement);
        if (given > 0)
            std::memcpy(p.cached[id], data, sizeof(float) * 4 * size_t(given));
    }
    // An entry with its top bit set is not handed to the effect, and the call still reports
    // success.
    if ((p.effectMode[id] == 0 || p.effectMode[id] == 2) && p.effect &&
        !(p.effect->Entry(id) & 0x80000000u))
        return p.effect->SetConstant(id, data, elements);
    return plat::kOk;
}

// Common path of the three setters below. Modes 0 and 1 go to the effect path; higher modes write
// device registers at the constant's base plus the offset. Null data or a negative count or offset
// is ignored and reported as success.
int32_t DevLayerConstUpload(int32_t id, int32_t offset, int32_t count, const float* data,
                            DevLayerConstForm form) {
    const QoShaderConstRecord* d = QoShaderConstGet(id);
    if (!d || d->id < 0)
        return -3;
    if (!data || count < 0 || offset < 0)
        return plat::kOk;
    if (QoShaderConsts.mode <= 1)
        return DevLayerConstThroughEffect(id, d, count, data);
    const int32_t perElement = d->registersPerElement;
    const bool matrices = form != kDevLayerConstPlain && perElement == 4;
    // A matrix offset is scaled to registers. Setting 3 matrices at offset 2, with a base register
    // of 10, starts at 10 + 8 = 18 and fills registers 18 to 29.
    int32_t first = matrices && form == kDevLayerConstMatrices ? offset * 4 : offset;
    plat::Result r = plat::kOk;
    // Matrices go through a local buffer, transposed, as many at a time as it
    // holds.
    constexpr int32_t kBatch = kDevLayerMaxConstRegisters / 4;
    float transposed[kDevLayerMaxConstRegisters * 4];
    int32_t done = 0;
    do {
        // A batch is at most 64 matrices, which fill the local buffer exactly. Other data needs no
        // buffer and goes up in a single round.
        const int32_t n = matrices ? std::min(count - done, kBatch) : count;
        const float* values = data + size_t(done) * size_t(perElement) * 4;
        if (matrices) {
            for (int32_t e = 0; e < n; ++e)
                for (int32_t row = 0; row < 4; ++row)
                    for (int32_t c = 0; c < 4; ++c)
                        transposed[e * 16 + row * 4 + c] = values[e * 16 + c * 4 + row];
            values = transposed;
        }
        const uint32_t registers = uint32_t(n) * uint32_t(perElement);
        // A count of 0 still enters the loop once, and this test keeps it from sending an empty
        // upload.
        if (registers) {
            if ((d->stages & kQoShaderConstVertex) && d->vertexRegister >= 0)
                r = QoD3DSetVertexShaderConstantF(uint32_t(first + d->vertexRegister), values,
                                                  registers);
            if ((d->stages & kQoShaderConstPixel) && d->pixelRegister >= 0)
                r = QoD3DSetPixelShaderConstantF(uint32_t(first + d->pixelRegister), values,
                                                 registers);
        }
        // Source and destination advance together: `done` in elements, `first` in registers.
        done += n;
        first += int32_t(registers);
    } while (matrices && done < count);
    return r;
}

}  // namespace

int32_t QoShaderSetConstant(int32_t id, int32_t offset, int32_t count, const float* data) {
    return DevLayerConstUpload(id, offset, count, data, kDevLayerConstPlain);
}

int32_t QoShaderSetConstantMatrices(int32_t id, int32_t offset, int32_t count, const float* data) {
    return DevLayerConstUpload(id, offset, count, data, kDevLayerConstMatrices);
}

int32_t QoShaderSetConstantValue(int32_t id, int32_t offset, const float* data) {
    return DevLayerConstUpload(id, offset, 1, data, kDevLayerConstValue);
}

// Derives three vectors from a projection. depth holds near, far, their distance and 1 / P[2][2].
// For a perspective whose w is view z, proj turns a clip position into a view direction, x / z =
// ndc * proj[0] + proj[2], and likewise for y. frustum holds a start and a size per axis, so left
// -2 and right 2 give -2 and 4. The three diagonal entries are divisors and must not be zero.
void QoRndrViewParams(const QoMtx* projection, float depth[4], float proj[4], float frustum[4]) {
    const QoMtx& P = *projection;
    float nearZ = 0.0f, farZ = 0.0f, left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    QoMtxProjExtents(projection, &left, &right, &bottom, &top, &nearZ, &farZ);
    const float d[4] = {nearZ, farZ, farZ - nearZ, 1.0f / P.m[2][2]};
    const float p[4] = {1.0f / P.m[0][0], 1.0f / P.m[1][1], -P.m[2][0] / P.m[0][0],
                        -P.m[2][1] / P.m[1][1]};
    const float f[4] = {left, right - left, bottom, top - bottom};
    std::memcpy(depth, d, sizeof d);
    std::memcpy(proj, p, sizeof p);
    std::memcpy(frustum, f, sizeof f);
}

void QoRndrViewParamsForget() {
    std::memset(&QoRndrViewParamsUploaded, 0xFF, sizeof QoRndrViewParamsUploaded);
}

// `which` runs from 0 to 2 in the order QoRndrViewParams fills its outputs, and is used as an
// index without a check.
void QoRndrUploadViewParam(int32_t which, const float values[4], bool onlyChanged) {
    static constexpr int32_t kIds[3] = {kDevLayerConstProjectionParams,
                                        kDevLayerConstInverseProjectionXY,
                                        kDevLayerConstFrustumParams};
    // Compared as bits, not as floats, so the all-ones pattern left by QoRndrViewParamsForget can
    // be told from real values.
    uint32_t* cached = QoRndrViewParamsUploaded.words[which];
    if (onlyChanged && std::memcmp(cached, values, 16) == 0)
        return;
    std::memcpy(cached, values, 16);
    QoShaderSetConstant(kIds[which], values);
}

// Outside the velocity pass it does nothing, so a cleared history stays marked until a velocity
// pass consumes it.
void QoRndrUploadPrevViewConstants() {
    if (QoRndrDrawMode != kQoPassVelocity)
        return;
    const QoRndrViewRecord& v = QoRndrView;
    QoRndrMotionRecord& m = QoRndrMotion;
    // Without a history, the current matrices stand in for the previous ones and the blur is zero.
    // Nothing then appears to have moved on the first frame after a clear.
    if (m.historyCleared) {
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        QoShaderSetConstant(kDevLayerConstBlurParams, zero);
        QoShaderSetConstant(kDevLayerConstPrevView, &v.view.m[0][0]);
        QoShaderSetConstant(kDevLayerConstPrevViewProj, &v.viewProj.m[0][0]);
        m.historyCleared = 0;
    } else {
        // A slot outside the table falls back to slot 0 rather than reading beyond it.
        const int32_t slot = m.viewSlot >= 0 && m.viewSlot < kQoMotionViewSlots ? m.viewSlot : 0;
        QoShaderSetConstant(kDevLayerConstBlurParams, m.blurParams);
        QoShaderSetConstant(kDevLayerConstPrevView, &m.prevView[slot].m[0][0]);
        QoShaderSetConstant(kDevLayerConstPrevViewProj, &m.prevViewProj[slot].m[0][0]);
    }
}

// Stores the view and derives the camera position, the combined matrix and its inverse, uploading
// as it goes. Null for either matrix leaves the previous view in force.
void QoRndrSetViewProj(const QoMtx* view, const QoMtx* projection) {
    if (!view || !projection)
        return;
    QoRndrViewRecord& v = QoRndrView;
    v.view = *view;
    v.projection = *projection;

    QoMtx inverse;
    QoMtxSetIdentity(&inverse);
    QoMtxInv(&inverse, view);
    // With row vectors the translation sits in the last row, and the inverse view's translation is
    // the camera's place. A view that shifts z by 5 gives a camera at z = -5.
    const float w = inverse.m[3][3];
    v.cameraPosition = QoVec4{inverse.m[3][0] / w, inverse.m[3][1] / w, inverse.m[3][2] / w, 1.0f};
    QoShaderSetConstant(kDevLayerConstWorldCamPos, &v.cameraPosition.x);

    QoMtxMulD3DX(&v.viewProj, view, projection);
    v.viewProjInverse = v.viewProj;
    QoMtxInv(&v.viewProjInverse, &v.viewProj);
    QoShaderSetConstant(kDevLayerConstView, &v.view.m[0][0]);
    QoShaderSetConstant(kDevLayerConstViewProj, &v.viewProj.m[0][0]);

    // Must follow the two assignments above: after a cleared history it uploads v.view and
    // v.viewProj as the previous frame's.
    QoRndrUploadPrevViewConstants();

    // Here the combined matrix also goes, transposed, into vertex registers 0 to 3 by number
    // instead of through a constant id.
    if (QoShaderLevel != 6 && !QoShaderFixedFunctionOverride) {
        QoMtx t;
        QoMtxTranspose(&t, &v.viewProj);
        QoD3DSetVertexShaderConstantF(0, &t.m[0][0], 4);
    }

    float params[3][4];
    QoRndrViewParams(projection, params[0], params[1], params[2]);
    // Passing false sends the three vectors even when unchanged, and refreshes the cache that
    // later changed-only uploads compare with.
    for (int32_t i = 0; i < 3; ++i)
        QoRndrUploadViewParam(i, params[i], false);
}

// The fractions are snapped to the pixel grid by the call below, so QoRndrGetViewportFractions can
// return values slightly different from those passed here.
void QoRndrSetViewportFractions(float x, float y, float width, float height) {
    QoRndrViewportFraction = QoViewportFraction{x, y, width, height};
    QoRndrApplyViewport();
}

void QoRndrGetViewportFractions(float* x, float* y, float* width, float* height) {
    const QoViewportFraction& f = QoRndrViewportFraction;
    *x = f.x;
    *y = f.y;
    *width = f.width;
    *height = f.height;
}

// ---------------------------------------------------------------------------
// Copies of the scene colour

plat::Result QoRndrCopyBackBuffer(const QoRenderTarget* target, uint32_t filter, int32_t clip) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (!target || !target->surface)
        return plat::kInvalidCall;
    gfx::Rect rect = DevLayerViewportRect();
    if (!clip)
        return QoD3DStretchRect(d.backBuffer, &rect, target->surface, nullptr, filter);
    if (rect.right > target->width)
        rect.right = target->width;
    if (rect.bottom > target->height)
        rect.bottom = target->height;
    return QoD3DStretchRect(d.backBuffer, &rect, target->surface, &rect, gfx::kFilterPoint);
}

plat::Result QoRndrReadbackTexture(const QoTexture* texture, uint32_t) {
    if (!texture)
        return plat::kInvalidCall;
    const bool sameSize = texture->width == QoScreenWidth && texture->height == QoScreenHeight;
    // Point sampling copies exactly when no scaling is needed; otherwise the scaled copy is
    // filtered.
    const uint32_t filter = sameSize ? gfx::kFilterPoint : gfx::kFilterLinear;
    // The texture's first level, resampled to its size, then its system-memory copy.
    gfx::BaseTexture* base = texture->d3dTexture;
    if (base && base->getType() == gfx::kRtypeTexture) {
        gfx::Surface* level = nullptr;
        plat::Result r = QoD3DTexGetSurfaceLevel(static_cast<gfx::Texture*>(base), 0, &level);
        // Success without a surface is turned into an error, since the copy below needs one.
        if (plat::failed(r) || !level)
            return plat::failed(r) ? r : plat::kInvalidCall;
        r = QoD3DStretchRect(QoDeviceRecord.backBuffer, nullptr, level, nullptr, filter);
        if (plat::succeeded(r) && texture->readback)
            r = QoD3DGetRenderTargetData(level, texture->readback);
        // Taking the level added a reference, which is given back here whether or not the copies
        // succeeded.
        QoD3DReleaseResource(level);
        return r;
    }
    // A record with only a system-memory copy: through a temporary target of
    // the screen's size.
    QoRenderTarget* temporary = QoRndrTargetAcquire();
    if (!temporary)
        return plat::kInvalidCall;
    plat::Result r =
        QoD3DStretchRect(QoDeviceRecord.backBuffer, nullptr, temporary->surface, nullptr, filter);
    if (plat::succeeded(r) && texture->readback)
        r = QoD3DGetRenderTargetData(temporary->surface, texture->readback);
    // Released on failure as well, so the temporary target returns to its pool.
    QoRndrTargetRelease(temporary);
    return r;
}

plat::Result QoRndrResolveScene(const QoRenderTarget* target, uint32_t filter) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (!target || !target->surface)
        return plat::kInvalidCall;
    gfx::Surface* source =
        !d.AntiAliasOn() && d.sceneSurfaces[0] ? d.sceneSurfaces[0] : d.backBuffer;
    // A plain stretch serves unless the copy pass is on and the source is a scene surface that can
    // be read as a texture. The back buffer is no texture, so it has to be stretched.
    if (!QoRndrCopyPassOn || source == d.backBuffer || QoRndrDrawMode == kQoPassViewReplay) {
        const gfx::Rect rect = DevLayerViewportRect();
        return QoD3DStretchRect(source, &rect, target->surface, nullptr, filter);
    }

    // Remembers the bindings because the draw below replaces them. They are changed through
    // QoD3DSetRenderTarget, which leaves QoScreenWidth and QoScreenHeight alone, so
    // QoRndrApplyViewport can work out the old viewport at the end.
    gfx::Surface* saved[4];
    for (int32_t i = 0; i < 4; ++i)
        saved[i] = d.boundColour[i];
    QoD3DSetRenderTarget(0, target->surface);
    for (uint32_t i = 1; i < 4; ++i)
        QoD3DSetRenderTarget(i, nullptr);
    const gfx::Viewport whole{0, 0, uint32_t(target->width), uint32_t(target->height), 0.0f, 1.0f};
    d.SetViewport(&whole);
    // The scissor test is switched off so that a leftover rectangle cannot cut the quad, and is
    // put back after the draw.
    uint32_t scissor = 0;
    QoD3DGetRenderState(gfx::rs::kScissorTestEnable, &scissor);
    QoD3DSetRenderState(gfx::rs::kScissorTestEnable, 0);
    QoRndrSetTexture(d.sceneTargets[0], 0);
    QoRndrDrawScreenQuad(0.0f, 0.0f, 0.0f, float(target->width), float(target->height), 0.0f, 0.0f,
                         1.0f, 1.0f, 0xFFFFFFFFu);
    QoD3DSetRenderState(gfx::rs::kScissorTestEnable, scissor);

    // The targets first: binding colour target 0 resets the device viewport.
    for (uint32_t i = 0; i < 4; ++i)
        if (saved[i] || i > 0)
            QoD3DSetRenderTarget(i, saved[i]);
    QoRndrApplyViewport();
    return plat::kOk;
}

// ---------------------------------------------------------------------------
// Gamma, world, lock, modes

void QoD3DSetBrightness(float k) {
    gfx::GammaRamp ramp;
    DevLayerRamp(0, k, &ramp);
    QoCritSectEnter(QoDeviceLock);
    QoD3DSetGammaRamp(0, 0, &ramp);
    QoCritSectLeave(QoDeviceLock);
}

void QoD3DSetGamma(float g) {
    gfx::GammaRamp ramp;
    DevLayerRamp(1, g, &ramp);
    QoD3DSetGammaRamp(0, 0, &ramp);
}

void QoD3DSetContrast(float c) {
    gfx::GammaRamp ramp;
    DevLayerRamp(2, c, &ramp);
    QoD3DSetGammaRamp(0, 0, &ramp);
}

// Keeps the value so that QoApplyBrightness can build the same ramp again later.
void QoRndrSetBrightness(float brightness) {
    QoBrightness = brightness;
    QoD3DSetBrightness(brightness);
}

void QoApplyBrightness() { QoD3DSetBrightness(QoBrightness); }

void QoRndrSetWorldIdentity() {
    static constexpr gfx::Matrix kIdentity = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                               {0.0f, 1.0f, 0.0f, 0.0f},
                                               {0.0f, 0.0f, 1.0f, 0.0f},
                                               {0.0f, 0.0f, 0.0f, 1.0f}}};
    QoD3DSetTransform(gfx::kTransformWorld, &kIdentity);
}

void QoRndrDeviceLock() {
    QoCritSectEnter(QoDeviceLock);
    // Counted after entering and, in the unlock, before leaving, so the count changes while the
    // lock is held.
    ++QoRndrDeviceLockCount;
}

void QoRndrDeviceUnlock() {
    // An unlock without a matching lock is ignored instead of leaving a lock that was not taken.
    if (QoRndrDeviceLockCount <= 0)
        return;
    --QoRndrDeviceLockCount;
    QoCritSectLeave(QoDeviceLock);
}

int32_t QoRndrChooseDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    int32_t mode = d.FindDisplayMode(width, height, refreshRate, d.requestedWindowed);
    // An empty list yields index 0 with a mode count of 0, which this test catches and replaces
    // with the default index.
    if (mode >= d.modeCount)
        mode = d.defaultModeIndex;
    d.requestedModeIndex = mode;
    return mode;
}

// ---------------------------------------------------------------------------
// Default pool and default states

void QoRndrReleaseDefaultPool(int32_t) {
    for (uint32_t i = 0; i < 4; ++i) {
        QoD3DSetTexture(i, nullptr);
        QoD3DSetStreamSource(i, nullptr, 0, 0);
    }
    QoRndrTargetReleaseAcquired();
    QoRndrTargetReleaseAll();
    QoRndrSharedBuffersRelease();
    QoRndrDynamicBuffersRelease();
    QoVtxBufferFree(&QoShadowVolumeBuffer);
    QoDeviceRecord.ReleaseTargets();
    QoRndrReleaseCachedObjects();
    QoRndrSurfaceRefsRelease();
    for (const DevLayerLossHooks& h : g_devLayerLossHooks)
        if (h.lost)
            h.lost();
}

// The starting point is opaque drawing with depth test and writes on, no culling and no alpha or
// stencil test. One and zero as blend factors let the source replace the destination if blending
// is enabled without other factors.
void QoRndrSetDefaultStates() {
    QoD3DSetRenderState(gfx::rs::kLighting, 0);
    QoD3DSetRenderState(gfx::rs::kZEnable, 1);
    QoD3DSetRenderState(gfx::rs::kZWriteEnable, 1);
    QoD3DSetRenderState(gfx::rs::kAlphaTestEnable, 0);
    QoD3DSetRenderState(gfx::rs::kSrcBlend, gfx::kBlendOne);
    QoD3DSetRenderState(gfx::rs::kDestBlend, gfx::kBlendZero);
    QoD3DSetRenderState(gfx::rs::kAlphaRef, 0);
    QoD3DSetRenderState(gfx::rs::kAlphaFunc, gfx::kCmpAlways);
    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 0);
    QoD3DSetRenderState(gfx::rs::kStencilEnable, 0);
    for (uint32_t s = 0; s < uint32_t(kQoCachedSamplers); ++s) {
        QoD3DSetSamplerState(s, gfx::ss::kMagFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(s, gfx::ss::kMinFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(s, gfx::ss::kMipFilter, gfx::kFilterLinear);
    }
    QoD3DSetTexture(0, nullptr);
    QoD3DSetTexture(1, nullptr);
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullNone);
    // Fixed-function blending stops at the first disabled stage, so this leaves stage 0 alone in
    // effect.
    QoD3DSetTextureStageState(1, gfx::tss::kColourOp, gfx::kTopDisable);
    QoD3DSetTextureStageState(1, gfx::tss::kAlphaOp, gfx::kTopDisable);
}

// Unlike the default states, this also resets the max mip level, so a limit set by
// QoRndrSetSamplerStates does not linger.
void QoRndrSetDefaultSamplers() {
    for (uint32_t s = 0; s < gfx::kPixelSamplers; ++s) {
        QoD3DSetSamplerState(s, gfx::ss::kMagFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(s, gfx::ss::kMinFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(s, gfx::ss::kMipFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(s, gfx::ss::kMaxMipLevel, 0);
    }
}

// ---------------------------------------------------------------------------
// What the device's creation and reset call

void QoDeviceCreated(QoD3DDeviceManager* device) {
    if (!device)
        return;
    DevLayerTakeDefaultSurfaces(*device);
    device->UpdateFeatureWords();
}

// The counterpart of QoRndrReleaseDefaultPool. The surfaces and caches come first, so that the
// default states below really reach the device; the hooks run last and can rely on the shared and
// dynamic buffers having been rebuilt.
void QoRndrRebuildDefaultPool() {
    DevLayerTakeDefaultSurfaces(QoDeviceRecord);
    QoRndrSharedBuffersCreate();
    QoRndrDynamicBuffersRecreate();
    QoRndrSetDefaultStates();
    for (const DevLayerLossHooks& h : g_devLayerLossHooks)
        if (h.reset)
            h.reset();
}

// Adding a pair that is already present succeeds without a second entry, so its hooks run once per
// loss. False means that the table is full.
bool QoRndrAddDeviceLossHooks(QoDeviceLossHook lost, QoDeviceLossHook reset) {
    for (const DevLayerLossHooks& h : g_devLayerLossHooks)
        if (h.lost == lost && h.reset == reset)
            return true;
    // Takes the first free entry, including a gap left by a removal, so hooks run in table order
    // and not necessarily in the order they were added.
    for (DevLayerLossHooks& h : g_devLayerLossHooks)
        if (!h.lost && !h.reset) {
            h = DevLayerLossHooks{lost, reset};
            return true;
        }
    return false;
}

void QoRndrRemoveDeviceLossHooks(QoDeviceLossHook lost, QoDeviceLossHook reset) {
    for (DevLayerLossHooks& h : g_devLayerLossHooks)
        if (h.lost == lost && h.reset == reset)
            h = DevLayerLossHooks{};
}

// Makes the quad's vertex declaration once per device. After a failure the pointer stays null, so
// the next call tries again. The offsets follow from the sizes: 16 bytes of position and 4 of
// colour put the coordinates at 20, for a vertex of 28 bytes.
void QoDeviceVertexDecls() {
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (!d.device || d.vertexDecls[1])
        return;
    // {x, y, z, 1.0} screen position, colour word, u, v.
    static constexpr gfx::VertexElement kQuad[] = {
        {0, 0, gfx::kDeclFloat4, gfx::kDeclMethodDefault, gfx::kUsagePositionT, 0},
        {0, 16, gfx::kDeclColour, gfx::kDeclMethodDefault, gfx::kUsageColour, 0},
        {0, 20, gfx::kDeclFloat2, gfx::kDeclMethodDefault, gfx::kUsageTexCoord, 0},
        gfx::kDeclEnd};
    QoCritSectEnter(QoDeviceLock);
    if (plat::failed(QoD3DCreateVertexDeclaration(kQuad, &d.vertexDecls[1])))
        d.vertexDecls[1] = nullptr;
    QoCritSectLeave(QoDeviceLock);
}

int32_t QoNvGpuCount(QoD3DDeviceManager*) { return 1; }

void QoDeviceLayerResetForTests() {
    for (DevLayerLossHooks& h : g_devLayerLossHooks)
        h = DevLayerLossHooks{};
    QoRndrPassKind = kQoTargetSceneAll;
    QoRndrDrawMode = kQoPassNormal;
    QoRndrDeviceLockCount = 0;
    QoRndrViewportFraction = QoViewportFraction{0.0f, 0.0f, 1.0f, 1.0f};
    QoRndrViewport = gfx::Viewport{};
    QoRndrColourWriteOff = 0;
    QoRndrCopyPassOn = 0;
    QoShaderFixedFunctionOverride = 0;
    QoRndrView = QoRndrViewRecord{};
    // Set to all ones instead of zeros, because a zeroed cache would match a genuine vector of
    // zeros and suppress its upload.
    QoRndrViewParamsForget();
    QoRndrMotion = QoRndrMotionRecord{};
    QoShaderConsts = QoShaderConstPath{};
}
