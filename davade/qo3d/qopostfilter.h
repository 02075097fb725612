// The post-processing filters: the root with its operations in slot order,
// the class every filter derives from, and each filter as a generated class
// and a concrete class derived from it (main, deferred, motion, motion
// accumulation, post motion blur, speed blur, SSAO, edge AA, lens, ring
// effect) with its fields as far as built, the creation routines, and the
// SSAO prepared flag.
//
// CreateShaders builds a filter's pairs from the programs the engine carries
// (shaders/builtin/postfilter.manifest), chosen by the shader level, the
// depth-texture kind, the vendor and the settings switches. A pair that
// cannot be made is stored null; the passes skip what is null.
#pragma once

#include "davade/qocore/qomem.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoShaderObjectPC;
struct QoShaderPair;
struct QoTexture;

// The root of the filters. Its operations in slot order: the destructor
// (slot 0, reached through Destroy), CreateShaders, ReleaseShaders,
// CreateTargets, ReleaseTargets, Reset, Render, Disable, ClearFrameData,
// IsActive. The root's own do nothing but Disable (clears the enabled byte)
// and IsActive (answers the enabled byte).
//
// Filters live in the start-up buffer for the life of the program: nothing
// here frees memory.
class QoPostFilterGen {
public:
    virtual ~QoPostFilterGen() = default;
    // Builds the filter's shader pairs, overwriting its shader fields.
    virtual void CreateShaders() {}
    virtual void ReleaseShaders() {}
    // The filter's render targets for the screen size; only the main filter
    // is handed the start-up cursor (null for the others).
    virtual void CreateTargets(uint32_t width, uint32_t height, uintptr_t* cursor) {
        (void)width, (void)height, (void)cursor;
    }
    virtual void ReleaseTargets() {}
    // After a device reset, with the new screen size.
    virtual void Reset(uint32_t width, uint32_t height) { (void)width, (void)height; }
    virtual void Render() {}
    virtual void Disable() { enabled = 0; }
    // Empties the filter's per-frame data.
    virtual void ClearFrameData() {}
    virtual uint8_t IsActive() { return enabled; }

    // Runs the object's destructors and leaves a bare root in its place;
    // returns the object. The flags are not used: no memory is given back.
    QoPostFilterGen* Destroy(uint32_t flags);

    uint8_t enabled = 0;
};

// The class every filter's generated class derives from; it adds nothing.
class QoPostFilter : public QoPostFilterGen {};

// The deferred filter's pairs by the light record's case.
enum : int32_t {
    // Shadow masks.
    kQoDeferredMaskParallel0,
    kQoDeferredMaskParallel1,
    kQoDeferredMaskLispsm,
    kQoDeferredMaskCascade0,  // sub-kind 0 or 3
    kQoDeferredMaskCascade1,
    kQoDeferredMaskPointCube,
    kQoDeferredMaskPoint,  // any other shadow kind
    kQoDeferredMaskSpotFlag,
    kQoDeferredMaskSpotTexture,
    kQoDeferredMaskSpot,
    kQoDeferredMaskCount
};
enum : int32_t {
    // Shadowed lights: [case][0] with the shadow inputs, [case][1] with the
    // luminance texture in their place.
    kQoDeferredShadowParallel0,
    kQoDeferredShadowParallel1,
    kQoDeferredShadowLispsm,
    kQoDeferredShadowCascade0,  // sub-kind 0 or 3
    kQoDeferredShadowCascade1,
    kQoDeferredShadowPoint2,  // only the second pair
    kQoDeferredShadowPoint3,
    kQoDeferredShadowPoint4,
    kQoDeferredShadowSpotTexture,
    kQoDeferredShadowSpot,
    kQoDeferredShadowCount
};
enum : int32_t {
    // Lights without shadows, three pairs each.
    kQoDeferredLightParallel,
    kQoDeferredLightPoint,
    kQoDeferredLightSpotTexture,
    kQoDeferredLightSpot,
    kQoDeferredLightCount
};
constexpr int32_t kQoDeferredFrameLights = 64;
constexpr int32_t kQoDeferredSubLights = 6;
constexpr int32_t kQoDeferredTargets = 6;

// A light of the deferred filter's per-frame list. `lit`: the light adds to
// the shading; `shadowed`: it renders a shadow. A light that is both may
// render its shadow through sub-lights (its shadow cameras). The pixel
// shader takes its light constants (3 registers, 7 for lights of kind 2)
// and its shadow constants (3 registers).
struct QoDeferredLight {
    uint8_t lit;
    uint8_t shadowed;
    int32_t kind;
    int32_t id;  // the light's number, carried into the render trace
    int32_t subLightCount;
    QoDeferredLight* subLights[kQoDeferredSubLights];
    float lightConstants[28];
    float shadowConstants[12];
};

// The deferred filter's generated class: its reset (of the shadow slices
// and faces, which come with its shadow targets) is the filter's reset.
// Render is the light pass over the per-frame list: the lights that are
// shadowed only render into the shadow target, which is then composited
// over the scene; the lights that are both render their sub-lights'
// shadows and are applied with them; the lit-only lights are applied last.
class QoDeferredFilterGen : public QoPostFilter {
public:
    // Frees each of the six targets that is set, in the order second, first,
    // fourth, third, fifth, sixth, and clears it.
    void ReleaseTargets() override;
    void Reset(uint32_t, uint32_t) override {}
    void Render() override;
    // Slot 10: called before each shadow view of the current light is drawn
    // (its body comes with the shadow-map pass).
    virtual void BeginShadowView(int32_t index) { (void)index; }

    QoTexture* targets[kQoDeferredTargets] = {};
    // The target the shadows render into (one of the six).
    QoTexture* shadowTarget = nullptr;
    // The shadow textures bound for a light slot that has no shadowed light.
    QoTexture* defaultShadows[2] = {};
    // The renderer's scene colour, normals, albedo and depth (the scene's
    // fourth target when there is no depth texture), taken as the pass
    // begins.
    QoTexture* working[4] = {};
    QoShaderPair* shadowComposite = nullptr;
    // The per-frame light list.
    QoDeferredLight* frameLights[kQoDeferredFrameLights] = {};
    int32_t frameLightCount = 0;
    // The last pass's lights that were lit only, shadowed only, and both.
    int32_t litOnlyCount = 0;
    int32_t shadowedOnlyCount = 0;
    int32_t bothCount = 0;
};

class QoDeferredFilter : public QoDeferredFilterGen {
public:
    void CreateShaders() override;
    void ClearFrameData() override;

    QoShaderPair* luminance = nullptr;
    QoShaderPair* vendor = nullptr;  // adapters of vendor 0x10DE only
    QoShaderPair* masks[kQoDeferredMaskCount] = {};
    QoShaderPair* shadowed[kQoDeferredShadowCount][2] = {};
    QoShaderPair* lights[kQoDeferredLightCount][3] = {};
};

// The deferred filter the light binding works for (null: none).
extern QoDeferredFilterGen* QoDeferredFilterCurrent;

// Binds light slot 0 or 1 of a lit draw for the pixel shader: slot 0 on
// texture stage 15 with its shadow constants at register 150 and its light
// constants at 180, slot 1 on stage 14 with 197 and 190. A shadowed light
// is prepared and uploads its own shadow constants; otherwise three
// registers of default shadow constants go up and the filter's default
// shadow texture of the slot is bound. Then the light's constants (3
// registers, 7 for kind 2), or without a light 7 registers of defaults.
// Another index does nothing.
void QoDeferredBindLight(const QoDeferredLight* light, int32_t index);

// The motion-accumulation filter's fields with their values at creation.
class QoMotionAccumFilterGen : public QoPostFilter {
public:
    QoShaderPair* shader = nullptr;
    QoTexture* accumulation = nullptr;  // the running average
    QoTexture* spare = nullptr;         // receives the next average
    int32_t samplesPerFrame = 0;
    float shutterTime = 1.0f;
    float centreBias = 0.0f;
    int32_t jitterSamples = 1;
    int32_t period = 0;
    int32_t subFrameCounter = 0;
    uint8_t spareBytes[2] = {};
};

class QoMotionAccumFilter : public QoMotionAccumFilterGen {
public:
    void CreateShaders() override;
};

// The post motion blur filter: its settings block (request and second flag
// bytes, the two scales, the blur matrix) as at creation.
class QoPostMotionBlurFilterGen : public QoPostFilter {
public:
    uint8_t request = 0;
    uint8_t secondFlag = 0;
    uint8_t spareBytes[2] = {};
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    QoMtx blurMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

class QoPostMotionBlurFilter : public QoPostMotionBlurFilterGen {};

// The speed-blur generator: the camera matrices it keeps of two successive
// frames (A the earlier) and the strength its camera vector is scaled by.
class QoSpeedBlurFilterGen : public QoPostFilter {
public:
    QoMtx cameraA = {};
    QoMtx cameraB = {};
    float strength = 0.0f;
};

class QoSpeedBlurFilter : public QoSpeedBlurFilterGen {
public:
    void CreateShaders() override;
    // It owns no target: these do nothing.
    void CreateTargets(uint32_t, uint32_t, uintptr_t*) override {}
    void ReleaseTargets() override {}
    void Reset(uint32_t, uint32_t) override {}
    // The speed-blur pass over the scene colour, at the strength speed
    // amount x 40000 (kept in `strength`).
    void Render() override;
    QoShaderPair* shader = nullptr;
    uint32_t mode = 0;              // 128 with the shader model 2.0 pair, 0 with the 1.1 pair
    float speedAmount = 0.0f;       // of its settings
    uint32_t constantRegister = 0;  // the vertex register of its two constants
};

// The speed-blur settings, set together.
struct QoSpeedBlurSettingsRecord {
    float xyScale;
    float depthScale;
    float clamp;
};
extern QoSpeedBlurSettingsRecord QoSpeedBlurSettings;
void QoSpeedBlurSetSettings(float xyScale, float depthScale, float clamp);

// The camera motion between the generator's two matrices as a blur vector:
// each matrix inverted (a singular one taken as it is) for its camera
// position; A's position through B as (x, y, z, w), or, when that z is
// below 0, B's position through A with x, y and z negated; x, y and z
// divided by w (all 0 when w is 0), scaled by the x/y and depth scales and
// the strength, x and y clamped to the clamp setting; w 0.
QoVec4 QoSpeedBlurCameraVector(const QoSpeedBlurFilterGen* generator);

// Undoes the lens filter's radial distortion of coefficient k at the point:
// u solves |k| u^3 + u = r (r the point's distance from the centre) and
// the point is scaled by r / u for k >= 0, by u / r for k < 0. A point at
// the centre, k = 0, or a u that is not positive and finite leaves the point.
void QoLensUndistort(float* x, float* y, float k);

// A post-filter parameter animated between bounds: its set-up (two rates,
// then the lower and upper bound) and its current value.
struct QoAnimParam {
    float setup[4];
    float value;
    float direction;  // +1 rising, -1 falling (0 is taken as rising)
};
// Sets the parameter up with four values; the value is kept within the new
// bounds (bounds given the wrong way round are swapped).
void QoAnimParamSetup(QoAnimParam* param, float a, float b, float lower, float upper);
// Moves the value by the first rate times the step in its direction,
// turning back at the bounds; the second rate is the shaders' own.
void QoAnimParamAdvance(QoAnimParam* param, float step);

// The ring effect's settings and animated state.
struct QoRingEffectSettings {
    float speed;     // of the ring phase
    float shape[4];  // the set-up of the third animated parameter
    float p, q;      // the rates shared by the last four
    float width;     // bounds of the fifth and sixth: -width .. width
    float width2;    // of the seventh and eighth
};
constexpr int32_t kQoRingParams = 8;

class QoRingEffectFilterGen : public QoPostFilter {
public:
    // Slot 10: the ring effect's targets for the screen size, made at
    // start-up in place of CreateTargets (its body comes with the ring
    // effect's passes).
    virtual void CreateRingTargets(uint32_t width, uint32_t height) { (void)width, (void)height; }
    QoRingEffectSettings settings = {};
    float phase = 0.0f;  // 0 .. 1
    QoAnimParam params[kQoRingParams] = {};
};

class QoRingEffectFilter : public QoRingEffectFilterGen {
public:
    void CreateShaders() override;
    QoShaderPair* shaders[3] = {};
};

// The ring effect's frame update: step 3 dt; the phase advances by the
// speed times the step (a phase above 1 loses 1); the eight parameters are
// set up again (the first two keep theirs) and advanced by the step.
void QoRingEffectUpdate(QoRingEffectFilterGen* ring, float dt);

class QoSSAOFilterGen : public QoPostFilter {};

class QoSSAOFilter : public QoSSAOFilterGen {
public:
    void CreateShaders() override;
    void ReleaseTargets() override {}
    void Reset(uint32_t, uint32_t) override {}
    // Binds the noise texture (QoSSAONoiseTexture) on the stage, clamped and
    // point-sampled without mips.
    virtual void BindNoiseTexture(uint32_t stage);
    QoShaderPair* occlusion = nullptr;
    QoShaderPair* depthPrep = nullptr;
    QoShaderPair* normals = nullptr;
};

// The SSAO filter's 64 x 64 texture of rotation directions (null until the
// filter makes its resources).
extern QoTexture* QoSSAONoiseTexture;

class QoEdgeAAFilterGen : public QoPostFilter {};

class QoEdgeAAFilter : public QoEdgeAAFilterGen {
public:
    void CreateShaders() override;
    void CreateTargets(uint32_t, uint32_t, uintptr_t*) override {}
    void ReleaseTargets() override {}
    void Reset(uint32_t, uint32_t) override {}
    QoShaderPair* shader = nullptr;
};

// The lens filter's strength and request word (0 at creation).
class QoLensFilterGen : public QoPostFilter {
public:
    // Slot 10: binds the pair of the current strength (its body comes with
    // the lens pass); the pair bound.
    virtual QoShaderPair* BindLens() { return nullptr; }
    float strength = 0.0f;
    uint32_t request = 0;
};

class QoLensFilter : public QoLensFilterGen {
public:
    void CreateShaders() override;
    QoShaderPair* shaders[2] = {};
};

// The main filter's generated class: three operations of its own after the
// root's, then the luminance measurement and the two sampler set-ups.
class QoMainFilterGen : public QoPostFilter {
public:
    virtual void CreateExtraTargets() {}
    virtual void ReleaseTargetsAll() {}
    virtual void DestroyExtra() {}
    virtual void MeasureLuminance(QoTexture* source, uint32_t sampler) = 0;
    virtual bool ReadLuminance() = 0;
    virtual void SetSamplerClamp(uint32_t) {}
    virtual void SetSamplerWrap(uint32_t) {}
};

// The main filter (its composite pass and luminance measurement belong to
// the post-processing filters): what its small operations touch.
class QoMainFilter : public QoMainFilterGen {
public:
    // Raises the history-reset request.
    void Reset(uint32_t, uint32_t) override { historyReset = 1; }
    // The composite pass.
    void Render() override;
    void MeasureLuminance(QoTexture*, uint32_t) override {}
    bool ReadLuminance() override { return false; }
    // Address U, V and W clamped on the sampler and the first target texture
    // bound there; address U and V wrapped and the second texture (the
    // noise) bound there. Each state goes through the device-state cache
    // and forgets the sampler's descriptor record.
    void SetSamplerClamp(uint32_t sampler) override;
    void SetSamplerWrap(uint32_t sampler) override;

    uint8_t historyReset = 0;
    const QoTexture* targetTexture = nullptr;
    const QoTexture* noiseTexture = nullptr;
    uint32_t renders = 0;  // composite passes entered
};

// The motion filter: four shader-parameter handles, the pass's shader, the
// two matrices and three floats of the motion settings (the last the tap
// exponent).
struct QoPostParamHandle {
    int32_t index = -1;  // -1: none
    const void* table = nullptr;
};
class QoMotionFilterGen : public QoPostFilter {
public:
    QoPostParamHandle handles[4];
    QoShaderObjectPC* shader = nullptr;
    alignas(16) QoMtx first = {};
    QoMtx second = {};
    float shutterBase = 0.0f;
    float shutterLength = 0.0f;
    float tapExponent = 1.0f;
};

class QoMotionFilter : public QoMotionFilterGen {};

// The creation routines: each filter made in a block of the allocator at
// alignment 16 with its values at creation (enabled 0), or null when the
// allocator has no room (or is null). A block taken from callbacks goes
// back with QoPostFilterDelete; an arena block is never given back.
QoMainFilter* QoMainFilterNew(const QoAllocator* allocator);
QoDeferredFilter* QoDeferredFilterNew(const QoAllocator* allocator);
QoMotionFilter* QoMotionFilterNew(const QoAllocator* allocator);
QoMotionAccumFilter* QoMotionAccumFilterNew(const QoAllocator* allocator);
QoSpeedBlurFilter* QoSpeedBlurFilterNew(const QoAllocator* allocator);
QoPostMotionBlurFilter* QoPostMotionBlurFilterNew(const QoAllocator* allocator);
QoSSAOFilter* QoSSAOFilterNew(const QoAllocator* allocator);
QoEdgeAAFilter* QoEdgeAAFilterNew(const QoAllocator* allocator);
QoRingEffectFilter* QoRingEffectFilterNew(const QoAllocator* allocator);
QoLensFilter* QoLensFilterNew(const QoAllocator* allocator);
// Runs the filter's destructor and gives its block back to the allocator.
void QoPostFilterDelete(QoPostFilterGen* filter, const QoAllocator* allocator);

// Set once the SSAO pass has prepared its depth; cleared when the SSAO
// filter builds its shaders the first time.
extern uint8_t QoSSAOPrepared;

// Also the speed-blur settings, the current deferred filter and the noise
// texture.
void QoPostFilterResetForTests();
