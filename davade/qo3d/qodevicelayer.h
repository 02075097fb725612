// The renderer's operations over the device layer: sampler descriptors,
// textures, colour writes, render targets, viewports, the view constants and
// shader constants, copies of the scene colour, gamma ramps, the device lock
// with its nesting count, and the default states; and what the device's
// creation and reset call: the device-created set-up, the default-pool
// release and rebuild, the vertex declarations, the back-buffer targets and
// the clearing of every render target.
#pragma once

#include <cstdint>

#include "davade/qomath/qotypes.h"
#include "platform/gfx/types.h"

namespace plat::gfx {
class Surface;
}  // namespace plat::gfx

struct QoD3DDeviceManager;
struct QoSamplerDesc;
struct QoTexture;
struct QoRenderTarget;

// Draw modes, which object drawing consults: the frame renders normally, a
// numbered view's lists are replayed, the velocity (motion-blur) pass.
enum : int32_t {
    kQoPassNormal = 1,
    kQoPassViewReplay = 2,
    kQoPassVelocity = 4,
};
// The renderer's draw mode (normal at start and after the default states).
extern int32_t QoRndrDrawMode;

// Target states: where draws go. 1: the scene colour target, the extra
// scene targets (high lighting) and the scene depth target; 2: the scene
// colour and depth targets; 3: the scene colour target alone; 4: the back
// buffer; 5: a render-to-texture target (QoRndrSetTargets).
enum : int32_t {
    kQoTargetSceneAll = 1,
    kQoTargetSceneDepth = 2,
    kQoTargetSceneColour = 3,
    kQoTargetBackBuffer = 4,
    kQoTargetTexture = 5,
};

// The current target state (the kQoTarget* names; QoRndrSetTargetState,
// davade/qo3d/qopostdraw.h, selects one).
extern int32_t QoRndrPassKind;
// How often the device lock is held through QoRndrDeviceLock.
extern int32_t QoRndrDeviceLockCount;

// The viewport as a fraction of the current target, and in pixels.
struct QoViewportFraction {
    float x, y, width, height;
};
extern QoViewportFraction QoRndrViewportFraction;
extern plat::gfx::Viewport QoRndrViewport;

// Set while colour writes are off (QoRndrSetColourWrite).
extern uint8_t QoRndrColourWriteOff;
// The full-screen copy pass: on, QoRndrResolveScene copies the scene target
// with a quad rather than a plain stretch. Off at start.
extern uint8_t QoRndrCopyPassOn;
// The shader manager's fixed-function override: on, QoRndrSetViewProj leaves
// vertex registers 0 to 3 alone.
extern int32_t QoShaderFixedFunctionOverride;

// The view and projection last given to QoRndrSetViewProj and what is
// derived from them.
struct QoRndrViewRecord {
    QoMtx view;
    QoMtx projection;
    QoMtx viewProj;
    QoMtx viewProjInverse;
    QoVec4 cameraPosition;  // w = 1
};
extern QoRndrViewRecord QoRndrView;

constexpr int32_t kQoMotionViewSlots = 3;
// The velocity pass's history: the blur parameters and the previous frame's
// matrices of each view slot, and the flag of a cleared history.
// The post motion blur sets the blur parameters, the matrix applied to the
// camera it stores as the previous one, and the source the motion-blur draw
// mode samples (the finished scene colour).
struct QoRndrMotionRecord {
    uint8_t historyCleared;
    float blurParams[4];
    int32_t viewSlot;
    QoMtx prevView[kQoMotionViewSlots];
    QoMtx prevViewProj[kQoMotionViewSlots];
    QoMtx blurMatrix;
    const QoTexture* blurSource;
};
extern QoRndrMotionRecord QoRndrMotion;

// Applies a packed descriptor to a sampler (MAXMIPLEVEL, MIPMAPLODBIAS -10 or
// 0, the address modes and filters through the sampler cache, then the border
// colour) and stores it as the sampler's descriptor record.
void QoRndrSetSamplerStates(uint32_t sampler, const QoSamplerDesc* pair);
// On ATI adapters: MIPMAPLODBIAS 'GET4' (on) or 'GET1' (off) on the sampler.
void QoD3DSetFetch4(uint32_t sampler, int32_t on);
// On ATI adapters, when the draw-list command's second byte is not 255:
// MIPMAPLODBIAS 'GET1' on sampler 15.
void QoD3DFetch4Release(const void* command);
// Binds the record's texture (or none) on a stage, through the cache.
plat::Result QoRndrSetTexture(const QoTexture* texture, uint32_t stage);
// Colour-write mask 0 when off, 15 otherwise.
void QoRndrSetColourWrite(int32_t off);

// Binds a colour target unless it is bound there already; an index at or
// beyond the bindable count is ignored (kOk).
plat::Result QoD3DSetRenderTarget(uint32_t index, plat::gfx::Surface* surface);
// A target record at an index (index 0: colour writes on, its size the
// screen size, the full viewport); null unbinds index 1 to 3, and at index 0
// binds the default colour surface for depth-only drawing.
void QoRndrSetColourTarget(const QoRenderTarget* target, int32_t index);
// Binds the record's depth surface, or (null) unbinds the bound one.
void QoRndrSetDepthTarget(const QoRenderTarget* target);
void QoRndrBindSceneDepth();
void QoRndrBindMainDepth();
// The back buffer as target 0 with the scene or main depth surface, the
// screen size from the presentation parameters and the full viewport.
void QoRndrSetBackBufferTargets();

// The viewport {0, 0, screen width, screen height, 0, 1}.
void QoRndrSetFullViewport();
// The fractional viewport turned into pixels of the current target, aligned
// to 8 pixels, and set. A target of no size sets nothing and keeps the
// fractions.
void QoRndrApplyViewport();
// Keeps both matrices, derives the camera position, the view-projection and
// its inverse, and uploads the view constants (the three parameter vectors
// recorded as uploaded).
void QoRndrSetViewProj(const QoMtx* view, const QoMtx* projection);
// The parameter vectors of a projection: the depth parameters (near, far,
// far - near, 1 / m22; constant 69), the projection parameters (1 / m00,
// 1 / m11, -m20 / m00, -m21 / m11; constant 143) and the frustum parameters
// (left, width, bottom, height at the near plane; constant 70).
void QoRndrViewParams(const QoMtx* projection, float depth[4], float proj[4], float frustum[4]);
// The words of those three vectors as last uploaded; all -1 words (as the
// scene start leaves them) make the next install upload them.
struct QoRndrViewParamWords {
    uint32_t words[3][4];  // 69, 143, 70
};
extern QoRndrViewParamWords QoRndrViewParamsUploaded;
void QoRndrViewParamsForget();
// Uploads vector `which` (0: 69, 1: 143, 2: 70) and records it; with
// onlyChanged nothing is sent when its 16 bytes equal the recorded ones.
void QoRndrUploadViewParam(int32_t which, const float values[4], bool onlyChanged);
// In the velocity pass: the blur parameters and the previous view matrices
// (zeros and the current matrices once after a cleared history, else the
// view slot's stored ones). Nothing in other passes.
void QoRndrUploadPrevViewConstants();
// Stores the viewport fractions and applies them; copies them out.
void QoRndrSetViewportFractions(float x, float y, float width, float height);
void QoRndrGetViewportFractions(float* x, float* y, float* width, float* height);
// Uploads a constant of the engine constant registry by its id: `values`
// holds its registers' floats (four per register); matrices are transposed.
// -3 (nothing sent) for an id outside 0 to 148 or one no stage takes; else
// the result of the last upload.
int32_t QoShaderSetConstant(int32_t id, const float* values);

// The shader manager's constant path. While its mode is 1 or less the
// constants go through the effect object: a constant's value is cached (when
// its effect mode is set or there is no effect, and it fits in 4 registers)
// and, with effect mode 0 or 2 and an effect, handed to the effect unless the
// effect's entry for the id has its top bit set. Otherwise (the software
// device has no effects) they go straight to the device's registers.
class QoShaderEffect {
public:
    virtual ~QoShaderEffect() = default;
    virtual uint32_t Entry(int32_t id) const = 0;
    virtual int32_t SetConstant(int32_t id, const float* data, int32_t count) = 0;
};
constexpr int32_t kQoShaderConstIds = 149;
struct QoShaderConstPath {
    int32_t mode = 2;
    QoShaderEffect* effect = nullptr;
    uint8_t effectMode[kQoShaderConstIds] = {};
    float cached[kQoShaderConstIds][16] = {};  // up to four registers of the value
};
extern QoShaderConstPath QoShaderConsts;

// Uploads count elements of a constant of the registry (its registers per
// element, stages and registers) from `data` as they are, at `offset`
// registers past the constant's registers: the vertex registers first, then
// the pixel ones. Returns the last device result; -3 (nothing sent) for an id
// the registry does not hold; nothing is sent for a stage whose register the
// compiler places, for no stage, or for a count or offset below 0.
int32_t QoShaderSetConstant(int32_t id, int32_t offset, int32_t count, const float* data);
// The same for matrices: with 4 registers an element, each element is a
// 4 x 4 matrix sent transposed and the offset counts matrices.
int32_t QoShaderSetConstantMatrices(int32_t id, int32_t offset, int32_t count, const float* data);
// One element, transposed when it is a matrix.
int32_t QoShaderSetConstantValue(int32_t id, int32_t offset, const float* data);

// Stretches the viewport rectangle of the back buffer into the target; with
// `clip` the rectangle is clamped to the target, used as the destination
// too, and filtered by point.
plat::Result QoRndrCopyBackBuffer(const QoRenderTarget* target, uint32_t filter, int32_t clip);
// The back buffer stretched into the texture's first level (linear filtering
// when the texture's size is not the screen's, point otherwise), then that
// level read into the texture's system-memory copy when it has one. A record
// without a device texture goes through a temporary screen-size target into
// its copy. `filter` is not used.
plat::Result QoRndrReadbackTexture(const QoTexture* texture, uint32_t filter);
// Copies the scene colour into the target: a stretch of the viewport
// rectangle, or (copy pass on, a scene target to copy from, not replaying a
// view) a full-screen quad textured with scene target 0; then the colour
// targets and the fractional viewport are restored.
plat::Result QoRndrResolveScene(const QoRenderTarget* target, uint32_t filter);

// 256-entry gamma ramps, the same for red, green and blue (t = i / 255):
// brightness t^2 + k (t - t^2), gamma t^g, contrast c (t - 0.5) + 0.5; each
// entry the value times 65535 truncated, above 65534 65535, below 1 0.
// The brightness holds the device lock around its call.
void QoD3DSetBrightness(float k);
void QoD3DSetGamma(float g);
void QoD3DSetContrast(float c);
// The engine's brightness: stored in QoBrightness, then its ramp set
// (QoD3DSetBrightness).
void QoRndrSetBrightness(float brightness);
// Sets the stored brightness (QoBrightness) on the display again.
void QoApplyBrightness();

// The world transform (256) set to the identity.
void QoRndrSetWorldIdentity();

// Enter or leave the device lock, raising or lowering the nesting count. An
// unlock without a lock held through here does nothing.
void QoRndrDeviceLock();
void QoRndrDeviceUnlock();

// The mode finder's answer for the size and rate (the current mode when it
// finds none), stored as the pending mode and returned.
int32_t QoRndrChooseDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate);

// Before a reset: textures and streams 0 to 3 unbound, the temporary targets,
// the pool's targets, the shared and dynamic buffers, the shadow-volume
// buffer, the device manager's targets, the cached device objects and the
// surface references' surfaces (qorndrreset.h) released. `keepTargets` is the reset
// path's choice whether owners keep their target records to make again; the
// temporary targets are released either way.
void QoRndrReleaseDefaultPool(int32_t keepTargets);
// The states every pass may assume after a reset.
void QoRndrSetDefaultStates();
// Linear filters and MAXMIPLEVEL 0 on all 16 samplers.
void QoRndrSetDefaultSamplers();

// The device-created set-up: the default surfaces taken, the full viewport
// and the bindings known afresh, the state cache cleared, the feature words
// derived.
void QoDeviceCreated(QoD3DDeviceManager* device);
// After a reset: the default surfaces taken again, the state cache cleared,
// the shared and dynamic buffers made again, the default states set.
void QoRndrRebuildDefaultPool();
// Owners of default-pool resources the device layer does not know: their
// loss hook runs at the end of QoRndrReleaseDefaultPool, their reset hook at
// the end of QoRndrRebuildDefaultPool. At most kQoDeviceLossHooks pairs; the
// same pair is added once. False when the table is full.
constexpr int32_t kQoDeviceLossHooks = 8;
using QoDeviceLossHook = void (*)();
bool QoRndrAddDeviceLossHooks(QoDeviceLossHook lost, QoDeviceLossHook reset);
void QoRndrRemoveDeviceLossHooks(QoDeviceLossHook lost, QoDeviceLossHook reset);
// Creates the screen-quad vertex declaration (the device manager's second).
void QoDeviceVertexDecls();
// Clears every render-target texture of the render-target table in use
// (davade/qo3d/qorndrhelpers.cpp).
void QoRndrClearAllTargets();
// The number of GPUs the NVIDIA driver reports: 1 (no vendor library is
// loaded).
int32_t QoNvGpuCount(QoD3DDeviceManager* device);

void QoDeviceLayerResetForTests();
