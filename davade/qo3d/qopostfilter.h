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
struct QoPostEffectSettings;
struct QoPostBloomBlock;
namespace plat::gfx {
class Query;
}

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

// The deferred filter's mask pairs by the light record's case.
enum : int32_t {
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
constexpr int32_t kQoDeferredViewLights = 32;  // lights of a view's list
constexpr int32_t kQoDeferredSlices = 4;       // quarters of the shadow atlas
constexpr int32_t kQoDeferredFaces = 6;        // faces of the cube shadow target
constexpr int32_t kQoDeferredAtlasWidth = 1024;
constexpr int32_t kQoDeferredAtlasHeight = 4096;
constexpr int32_t kQoDeferredCubeSize = 1024;
constexpr int32_t kQoDeferredVolumeRing = 32;

struct QoRndrLight;
struct QoRenderMesh;

// A slice or face of the shadow targets: in use, and the rectangle (clip
// space, x0, y0, x1, y1) that received shadow the last time.
struct QoDeferredShadowArea {
    uint8_t inUse;
    float rect[4];
};

// The deferred shadow and light filter's generated class: the shadow mask of
// every shadowed light of the view combined by maximum in the mask target
// and darkening the frame, and the light of its deferred lights added.
class QoDeferredFilterGen : public QoPostFilter {
public:
    QoDeferredFilterGen();
    // Empties the light list.
    void CreateShaders() override { ClearFrameData(); }
    // The mask target (screen-sized) and the two default shadow textures.
    void CreateTargets(uint32_t width, uint32_t height, uintptr_t* cursor) override;
    // Frees every target but the mask target and clears its handle.
    void ReleaseTargets() override;
    // Every slice and face in use with the whole area; the next shadow-map
    // pass clears the whole atlas once.
    void Reset(uint32_t width, uint32_t height) override;
    void Render() override;
    void ClearFrameData() override;
    // Enabled and lights in the list.
    uint8_t IsActive() override;
    // Slot 10: targets and viewport of shadow view `index` of the current
    // deferred light (a cube face, or the index-th quarter of the atlas).
    virtual void BeginShadowView(int32_t index);

    // The used rectangle of the light's slice or face `index` in atlas
    // texture space {u, v, width, height}: false when not in use or empty.
    bool GetShadowViewRect(const QoRndrLight* light, int32_t index, float out[4]) const;
    // Stores the in-use byte and the view's used rectangle in the table.
    void SetShadowViewRect(const QoRndrLight* light, int32_t index, uint8_t inUse);
    // The light's screen-space shadow mask into the bound mask target; the
    // first mask of the frame overwrites, later ones keep the maximum.
    void RenderShadowMask(const QoRndrLight* light, uint8_t first);
    // The view's forward light of slot 0 (directional) or 1 (point):
    // shadow map on sampler 14 or 15, shadow constants at c150 or c197,
    // forward constants at c180 or c190.
    void ForwardLightSetUp(const QoRndrLight* light, int32_t slot);

    QoTexture* maskTarget = nullptr;
    QoTexture* atlasDepth = nullptr;   // 1024 x 4096, kind 113
    QoTexture* atlasColour = nullptr;  // 1024 x 4096, kind 112
    QoTexture* cubeDepth = nullptr;    // 1024 x 1024, kind 104
    QoTexture* cubeShadow = nullptr;   // cube of 1024, kind 102
    QoTexture* defaultShadows[2] = {};
    // Captured as Render begins: frame colour, normals, alternate colour,
    // scene depth, stencil values.
    QoTexture* sceneRefs[5] = {};
    // The viewport Render found, as its scale-bias constant: width, height,
    // x, y (fractions of the target).
    float savedViewport[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    QoDeferredShadowArea slices[kQoDeferredSlices] = {};
    QoDeferredShadowArea faces[kQoDeferredFaces] = {};
    // The view's light list (written by the frame renderer) and the counts
    // Render makes: light pass only, shadow only, shadowed with a light pass.
    QoRndrLight* const* lights = nullptr;
    int32_t lightCount = 0;
    int32_t lightPassOnly = 0;
    int32_t shadowOnly = 0;
    int32_t shadowedLit = 0;
    // The pairs of the mask table, the composite, the stencil volume and the
    // light pass (by type and shadow: directional, point, spot).
    QoShaderPair* masks[kQoDeferredMaskCount] = {};
    QoShaderPair* composite = nullptr;
    QoShaderPair* volume = nullptr;
    QoShaderPair* lightShaders[3][2] = {};
};

class QoDeferredFilter : public QoDeferredFilterGen {
public:
    // Empties the light list, then builds the pairs of the variant set the
    // device's capabilities choose.
    void CreateShaders() override;
    // With shadow method 2: the atlas (and with the cube switch the cube)
    // targets; "ShadowsEnabled" off without both atlas targets. Then the
    // generated class's targets.
    void CreateTargets(uint32_t width, uint32_t height, uintptr_t* cursor) override;
};

// The light the deferred filter's passes draw now.
extern const QoRndrLight* QoDeferredCurrentLight;
// Set by Reset: the next shadow-map pass clears the whole atlas once.
extern uint8_t QoDeferredAtlasClearAll;
// The engine's cube-shadow switch (on unless a start-up option turns it off).
extern uint8_t QoDeferredCubeShadows;
// Set while shadow maps live in colour targets (depth packed in colour; this
// device has no depth-comparison sampling): the mask and light passes read
// the colour forms.
extern uint8_t QoDeferredShadowMapsInColour;
// Set while the shadow-map pass draws shadow casters.
extern uint8_t QoRndrDrawingShadowCasters;

// The forward-light set-up of the frame renderer (the deferred filter's;
// defaults without one).
void QoDeferredForwardLightSetUp(const QoRndrLight* light, int32_t slot);
// The light's shadow views drawn into the shadow targets, one at a time.
void QoDeferredShadowMapPass(QoDeferredFilterGen* filter, const QoRndrLight* light);
// One light's lighting added from the scene targets, with its shadow.
void QoDeferredLightPass(QoDeferredFilterGen* filter, const QoRndrLight* light, uint8_t shadowed,
                         uint8_t skipShadowConstants);

// The light's frustum volume (ring of 32 meshes): with reuse the mesh built
// last, else the next of the ring with the eight corners of the frustum
// (angle in degrees) placed by the matrix and clipped by the plane.
QoRenderMesh* QoLightVolumeBuild(const QoMtx* matrix, float angle, float aspect, float nearDist,
                                 float farDist, int32_t reuse, const QoVec4* clipPlane);
// Builds the volume and draws it with the current shader and states;
// values: far, angle, near, aspect.
void QoLightVolumeDraw(const QoMtx* matrix, const float values[4], int32_t reuse,
                       const QoVec4* clipPlane);
// The ring's corners of a mesh (eight points, null for a mesh not of it).
const QoVec* QoLightVolumeCorners(const QoRenderMesh* mesh);
// The ring's next slot.
int32_t QoLightVolumeRingCursor();

void QoDeferredResetForTests();

// The motion-accumulation filter's fields with their values at creation.
// Its two targets are screen-sized, one level, half floats; Render folds the
// scene colour into the running average (a copy at counter 0, a blend with
// the counter's weight after it), writes the average to the selected
// targets and moves the counter on, wrapping at the period. Samples per
// frame are taken within 1 to 256.
class QoMotionAccumFilterGen : public QoPostFilter {
public:
    void CreateTargets(uint32_t width, uint32_t height, uintptr_t* cursor) override;
    void ReleaseTargets() override;
    void Render() override;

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
    // The next frame's time step: the capture frame step over the samples
    // per frame (QoMotionAccumCaptureStep, qopostcontrol.h); 0 with flagOut
    // 1 when either is 0. Otherwise the shutter time is clamped into [0, 1]
    // and flagOut says whether no output is pending.
    float GetSubStep(int32_t* flagOut);
    int32_t pendingOutput = 0;
};

// The post motion blur filter: its settings block (request and second flag
// bytes, the two scales, the blur matrix) as at creation.
// Render copies the finished scene into the other scene colour target (none
// when drawing into the back buffer), draws the view's scene layer again in
// the motion-blur draw mode against the previous camera it stored the last
// time, then stores the current one (times the blur matrix) for the view.
constexpr int32_t kQoPostMotionBlurPhase = 3;
class QoPostMotionBlurFilterGen : public QoPostFilter {
public:
    void Render() override;

    uint8_t request = 0;
    uint8_t secondFlag = 0;
    uint8_t spareBytes[2] = {};
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    QoMtx blurMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

class QoPostMotionBlurFilter : public QoPostMotionBlurFilterGen {};

struct QoPostSpeedBlurBlock;

// The speed-blur generator: its shader, its half-size copy of the scene
// (null in the concrete class), the address of the view's speed-blur block
// (stored each frame the blur is requested) and the first vertex register of
// its two constants ("motionFactors", "motionVector").
class QoSpeedBlurFilterGen : public QoPostFilter {
public:
    // The half-size target: width / 2 by height / 2, one level (the device
    // makes no levels of its own), clamped and linearly filtered.
    void CreateTargets(uint32_t width, uint32_t height, uintptr_t* cursor) override;
    void ReleaseTargets() override;
    // The blur from the scene colour and its half-size copy, blended inside
    // the shader (factor 100,000), into the target state found at the start.
    // Nothing without a settings block.
    void Render() override;
    QoShaderPair* shader = nullptr;
    uint32_t spareWords[2] = {};
    QoTexture* halfTarget = nullptr;
    const QoPostSpeedBlurBlock* settings = nullptr;
    uint32_t constantBase = 0;
};

class QoSpeedBlurFilter : public QoSpeedBlurFilterGen {
public:
    // The pair of the device's shader level: the 2.0 pair at level 3 and
    // above (constant base 128), else the 1.1 pair (base 0).
    void CreateShaders() override;
    // It owns no target: these do nothing.
    void CreateTargets(uint32_t, uint32_t, uintptr_t*) override {}
    void ReleaseTargets() override {}
    void Reset(uint32_t, uint32_t) override {}
    // The blur from a copy of the frame in the first working target, blended
    // over the frame by alpha (factor 40,000). Nothing without a settings
    // block.
    void Render() override;
};

// The two speed-blur constants of a settings block with the factor F:
// "motionFactors" (0, strength x F, 0, 0) then "motionVector".
void QoSpeedBlurConstants(const QoSpeedBlurFilterGen* generator, float factor, float out[8]);

// The speed-blur settings, set together.
struct QoSpeedBlurSettingsRecord {
    float xyScale;
    float depthScale;
    float clamp;
};
extern QoSpeedBlurSettingsRecord QoSpeedBlurSettings;
void QoSpeedBlurSetSettings(float xyScale, float depthScale, float clamp);

// The camera motion between the two matrices of the generator's settings
// block (A the first) as a blur vector: each matrix inverted (a singular one
// taken as it is) for its camera position; A's position through B as
// (x, y, z, w), or, when that z is below 0, B's position through A with x, y
// and z negated; x, y and z divided by w (all 0 when w is 0), scaled by the
// x/y and depth scales and the block's strength, x and y clamped to the clamp
// setting; w 0. All 0 without a block.
QoVec4 QoSpeedBlurCameraVector(const QoSpeedBlurFilterGen* generator);

// Undoes the lens filter's radial distortion of coefficient k at the point:
// u solves |k| u^3 + u = r (r the point's distance from the centre, by
// Cardano's formula, as the lens program solves it) and the point is
// scaled by r / u for k >= 0, by u / r for k < 0. A point at the centre
// (scale 1), k = 0, or a u that is not positive and finite leaves the point.
void QoLensUndistort(float* x, float* y, float k);

// One of the ring effect's random drivers: a value eased along a half sine
// from its start to an end drawn from [minimum value, maximum value] over a
// duration drawn from [minimum time, maximum time], then again from there.
struct QoRingPulse {
    float minTime, maxTime;
    float minValue, maxValue;
    float timeLeft;  // 1 down to 0 over the duration
    float rate;      // 1 / duration
    float start, end;
    float current;
    // With its time run out: a new duration and end (the engine's generator,
    // QoRandFloat) from the current value; then the time left runs down by
    // rate x dt and the current value is eased between start and end.
    void Update(float dt);
};

constexpr int32_t kQoRingPulses = 8;
constexpr int32_t kQoRingAccumTargets = 4;  // two ping-pong pairs of smear targets
constexpr int32_t kQoRingEffectPhase = 9;   // its pass marker

// The ring effect's targets, slot 10 of the pool.
constexpr int32_t kQoRingNoiseSide = 64;
constexpr int32_t kQoRingCopySide = 512;
constexpr int32_t kQoRingCopyLevels = 3;

class QoRingEffectFilterGen : public QoPostFilter {
public:
    // Clears the pulses and the glass phase; the parameter block takes its
    // defaults and the editing copy a copy of them.
    QoRingEffectFilterGen();
    // Slot 10, made at start-up in place of CreateTargets: the noise texture
    // (64 x 64, filled from the engine's generator seeded by row), the scene
    // copy (512 x 512, three levels) and the four smear targets (an eighth
    // of the screen each way); reset set, current 0.
    virtual void CreateRingTargets(uint32_t width, uint32_t height);
    // The scene copied and its two smaller levels blurred, the glass and the
    // pulses moved on, the smear pass, the composite into the targets in
    // force; pass marker 9. Nothing without the targets and the shaders.
    void Render() override;
    // Glass phase += Glass Scroll Speed x 3 dt (less 1 past 1); the pulses'
    // ranges set from the parameter block and each updated with 3 dt.
    void UpdateMotion(float dt);

    QoTexture* noise = nullptr;
    QoTexture* sceneCopy = nullptr;
    QoTexture* accum[kQoRingAccumTargets] = {};  // pair k: entries 2k and 2k + 1
    uint8_t reset = 0;
    int32_t current = 0;  // the entry of each pair written this frame
    QoRingPulse pulses[kQoRingPulses] = {};
    float glassPhase = 0.0f;  // 0 .. 1
    QoShaderPair* smearShader = nullptr;
    QoShaderPair* composite3 = nullptr;  // one smear pair
    QoShaderPair* composite4 = nullptr;  // two smear pairs

private:
    void Smear();
    void Composite(int32_t targetState);
};

class QoRingEffectFilter : public QoRingEffectFilterGen {
public:
    // At shader level 6 or more the smear and the two composite pairs; none
    // below.
    void CreateShaders() override;
};

// The ring effect's parameter block: one for the whole program, written by
// the post-effect regions (and by the filter's constructor with the
// defaults). Word 0 is not used; words 1 to 22 are floats, 23 the number of
// smear pairs (1 or 2), 24 the rotation flag.
struct QoRingEffectParams {
    float unused;
    float glassScrollSpeed, glassMapScale, smearColourScale, smearAlphaFactor;
    float blurLodScale, normalScale, tangentScale;
    float dirOffsetVariance, dirOffsetMinTime, dirOffsetMaxTime;
    float baseSpeed, speedVariance, speedMinTime, speedMaxTime;
    float dirSelectMinTime, dirSelectMaxTime, dirSelectMin, dirSelectMax;
    float colourScaleMinTime, colourScaleMaxTime, colourScaleMin, colourScaleMax;
    int32_t numAccumTextures;
    uint8_t rotate;
};
static_assert(sizeof(QoRingEffectParams) == 25 * 4, "25 words");
constexpr int32_t kQoRingEffectParamWords = 25;
extern QoRingEffectParams QoRingEffectParamBlock;
// The editing copy, copied over the block by each Render while the module's
// editing flag is set.
extern QoRingEffectParams QoRingEffectParamEdit;
extern uint8_t QoRingEffectEditing;
// The defaults, and the editor's label of each word (null for 0 and 24).
extern const QoRingEffectParams kQoRingEffectDefaults;
extern const char* const kQoRingEffectParamLabels[kQoRingEffectParamWords];
// The number of smear pairs the passes use: the block's word, 1 or 2 (any
// other taken as the nearer).
int32_t QoRingEffectPairs();

// The ambient-occlusion filter's generated class: its pass darkens the
// frame where the scene depth shows nearby geometry in front of the
// surface's tangent plane.
class QoSSAOFilterGen : public QoPostFilter {
public:
    // Black blended over the frame by the occlusion of each pixel, from the
    // settings' occlusion block (QoPostSSAOBlockInUse, qopostcontrol.h);
    // nothing without a block or an occlusion pair.
    void Render() override;
    QoShaderPair* occlusion = nullptr;
};

class QoSSAOFilter : public QoSSAOFilterGen {
public:
    void CreateShaders() override;
    void ReleaseTargets() override {}
    void Reset(uint32_t, uint32_t) override {}
    // Binds the noise texture (QoSSAONoiseTexture) on the stage, clamped and
    // point-sampled without mips.
    virtual void BindNoiseTexture(uint32_t stage);
    QoShaderPair* depthPrep = nullptr;
    QoShaderPair* normals = nullptr;
};

// The occlusion pass's pixel constants from the block's eight words, the
// projection's field of view (degrees) and aspect, and the render size:
// c110, c112, c113, c114 (also the vertex c114) and c115, four floats each.
void QoSSAOConstants(const float words[8], float fovDeg, float aspect, float width, float height,
                     float out[20]);

// The SSAO filter's 64 x 64 texture of rotation directions (null until the
// filter makes its resources).
extern QoTexture* QoSSAONoiseTexture;

class QoEdgeAAFilterGen : public QoPostFilter {};

// The edge anti-aliasing filter: the frame smoothed where a pixel differs
// strongly from the tent-filtered 3 x 3 around it, in render phase 10
// ("GPU / Antialias").
class QoEdgeAAFilter : public QoEdgeAAFilterGen {
public:
    void CreateShaders() override;
    void CreateTargets(uint32_t, uint32_t, uintptr_t*) override {}
    void ReleaseTargets() override {}
    void Reset(uint32_t, uint32_t) override {}
    // Without its shader pair the pass is skipped.
    void Render() override;
    QoShaderPair* shader = nullptr;
};
// The pass's render phase.
constexpr int32_t kQoEdgeAAPhase = 10;

// The lens filter's strength and request word (0 at creation).
class QoLensFilterGen : public QoPostFilter {
public:
    // The frame resampled through the distortion grid into the other colour
    // target (the two swapped unless drawing into the back buffer); a
    // strength of magnitude up to 0.005, or no pair for the strength, gives
    // a point-sampled copy.
    void Render() override;
    // Slot 10: binds the pair of the current strength and loads its vertex
    // constant c0 (the normalising scales and |k|); the pair bound (null
    // when the filter has none).
    virtual QoShaderPair* BindLens();
    float strength = 0.0f;
    uint32_t request = 0;
    // The pairs of a strength of 0 or more and of a negative one (made by
    // the concrete class).
    QoShaderPair* positive = nullptr;
    QoShaderPair* negative = nullptr;
};

class QoLensFilter : public QoLensFilterGen {
public:
    void CreateShaders() override;
};

// The lens program's vertex constant c0 for a strength: the normalising
// scales and |k|.
void QoLensParams(float k, float out[4]);

// The main filter's generated class: three operations of its own after the
// root's, then the luminance measurement and the two sampler set-ups.
class QoMainFilterGen : public QoPostFilter {
public:
    virtual void CreateExtraTargets(uint32_t width, uint32_t height) { (void)width, (void)height; }
    virtual void ReleaseTargetsAll() {}
    virtual void DestroyExtra() {}
    virtual void MeasureLuminance(QoTexture* source, uint32_t sampler) = 0;
    virtual bool ReadLuminance() = 0;
    virtual void SetSamplerClamp(uint32_t) {}
    virtual void SetSamplerWrap(uint32_t) {}
};

// The main filter's sub-effects (feature indexes).
enum : int32_t {
    kQoMainDoF = 0,
    kQoMainBloom = 1,
    kQoMainCoC = 2,  // the further depth-of-field pass flag
    kQoMainExposure = 3,
    kQoMainColour = 4,
    kQoMainFeatures = 5,
};
constexpr int32_t kQoBloomLevels = 10;
constexpr int32_t kQoMainViews = 3;
constexpr int32_t kQoExposureBandsMax = 16;
constexpr uint32_t kQoMainTableBytes = 131072;

// The bloom chain's ten level weights (0, 1.5, 0, 1.5, 1.5, 1.5, 0, 0, 0, 0 at
// start); CreateTargets counts the levels from them.
extern float QoBloomLevelWeights[kQoBloomLevels];
// One more than the index of the last weight above 0, at least 1.
int32_t QoBloomLevelCount(const float* weights);

// A view's exposure record.
struct QoMainViewExposure {
    float exposure = 1.0f;
    float luminance = 0.0f;
    float bands[kQoExposureBandsMax] = {};
    int32_t bandCounter = 0;
    uint8_t queryInFlight = 0;
    uint32_t pixelCount = 1;
    float outputScale = 1.0f;
    // The clear colour and light scale the exposure set-up changed for the
    // view's scene, given back after it.
    uint8_t sceneScaled = 0;
    uint32_t savedClearColour = 0;
};

// The exposure parameters (the first five and the seventh are set from the
// settings' exposure block).
struct QoMainExposureParams {
    float maximum = 1.25f;
    float minimum = 0.5f;
    float key = 0.5f;
    float darkeningRate = 25.0f;
    float brighteningRate = 10.0f;
    float gamma = 1.0f;
    int32_t bands = 8;
};

// The main filter: the composite of the scene colour with depth of field,
// bloom, film noise and colour processing, and exposure control measured
// with occlusion queries (qomainfilter.cpp).
class QoMainFilter : public QoMainFilterGen {
public:
    // Clears the sub-effects, makes the pairs by shader level, clears the
    // query slots; the noise register 28 and the sampler slots 0 to 3.
    void CreateShaders() override;
    // Releases the three queries.
    void ReleaseShaders() override;
    // The bloom levels (512 >> i, counted from the weights), the result
    // (512 >> shift), the 256 x 256 noise, the extra targets; the working
    // target held. Buffers of the noise come from the C heap: the cursor
    // has no known end here.
    void CreateTargets(uint32_t width, uint32_t height, uintptr_t* cursor) override;
    void ReleaseTargets() override;
    // Raises the history-reset request.
    void Reset(uint32_t, uint32_t) override { historyReset = 1; }
    // The composite pass for the current view (QoViewCurrentIndex).
    void Render() override;
    // Clears the enabled byte, the five sub-effects and the count.
    void Disable() override;
    void ClearFrameData() override {}
    uint8_t IsActive() override { return activeCount != 0; }
    // With a shader level above 1: the 131,072-byte table of 255 (a block
    // of the program: there is one main filter) and the 64 x 32 texture.
    void CreateExtraTargets(uint32_t width, uint32_t height) override;
    void ReleaseTargetsAll() override;
    void DestroyExtra() override;
    // One band's occlusion query over the middle 256 x 256 of the source (or
    // the whole of it when smaller). A refused query switches exposure
    // control off for the run.
    void MeasureLuminance(QoTexture* source, uint32_t sampler) override;
    // Collects the band's result: true when there is no query or the band
    // was taken, false while the result is not ready.
    bool ReadLuminance() override;
    // Address U, V and W clamped on the sampler and the first target texture
    // bound there; address U and V wrapped and the noise bound there. Each
    // state goes through the device-state cache and forgets the sampler's
    // descriptor record.
    void SetSamplerClamp(uint32_t sampler) override;
    void SetSamplerWrap(uint32_t sampler) override;

    // The colour-processing lookup on the processor, from the colour block:
    // words 0 to 7 are brightness, contrast, saturation, gamma, the
    // cyan-red, magenta-green and yellow-blue balance (0.5 neutral) and the
    // gain; a word still unset (-1) counts as its neutral value. Written
    // into the 64 x 32 x 16 cube (red fastest, then green, then blue; alpha
    // 255), its gamma table rebuilt when the gamma is not 1 and changed.
    void BuildColourCube();
    // The circle-of-confusion target from the scene depth (stage 2), its
    // constants by the depth-of-field and motion flags, then blurred into
    // its mip chain; nothing when neither flag is on.
    void RenderCircleOfConfusion(QoTexture* depth);
    // A sub-effect on (counted once) or off (uncounted once).
    void SetFeature(int32_t index, bool on);
    uint8_t GetFeature(int32_t index) const;
    // The 21 words; the ninth divided by 10, the eighth raised to 1.0.
    void SetBloom(const QoPostBloomBlock* block);
    void SetDoF(const float words[5], uint8_t flag);
    void SetExposure(const float words[6]);
    void SetMotion(const float* first, const float* second, const float values[3]);
    void SetMotionAccum(int32_t samplesPerFrame, float shutterTime, float centreBias,
                        int32_t jitterSamples);
    void SetColourProcess(const float block[13]);
    // The exposure adaptation of a view over dt seconds toward key / L.
    void AdaptExposure(int32_t view, float dt);

    uint8_t historyReset = 0;
    const QoTexture* targetTexture = nullptr;
    const QoTexture* noiseTexture = nullptr;
    uint32_t renders = 0;  // composite passes entered

    uint8_t features[kQoMainFeatures] = {};
    int32_t activeCount = 0;
    // Pairs: [noise][bloom][depth-of-field mode][colour mode]; the plain
    // copy, the luminance threshold, the bright pass of the bloom
    // preparation.
    QoShaderPair* composites[2][2][3][3] = {};
    QoShaderPair* copy = nullptr;
    QoShaderPair* threshold = nullptr;
    QoShaderPair* brightPass = nullptr;
    uint32_t noiseRegister = 0;
    uint32_t samplerSlots[4] = {};
    // Targets.
    QoTexture* bloomLevels[kQoBloomLevels] = {};
    int32_t bloomLevelCount = 0;
    QoTexture* bloomResult = nullptr;
    QoTexture* dofTargets[3] = {};  // circle of confusion, mip-mapped colour, third
    int32_t dofLevelCount = 0;
    QoTexture* extraTexture = nullptr;  // the colour cube, 64 x 32 x 16
    uint8_t* extraTable = nullptr;
    // The colour block the cube was last built from (built: 1 once made).
    float cubeBlock[13] = {};
    uint8_t cubeBuilt = 0;
    float cubeGamma = 1.0f;  // the gamma the table was last built for
    uint8_t gammaTable[256] = {};
    // The circle-of-confusion pass's inputs besides the depth-of-field
    // parameters (f-number, focal plane and the fourth parameter are
    // dofParams, the technique word dofMode): the focal length in
    // millimetres, the motion flag, the pass count, the high-quality switch,
    // the scale word, and the view-projection of the last pass.
    float focalLength = 50.0f;
    uint8_t cocMotion = 0;
    int32_t cocPassCount = 1;
    uint8_t cocHighQuality = 0;
    float cocScale = 1.0f;
    QoMtx previousViewProj = {};
    QoShaderPair* cocShaders[5] = {};
    QoShaderPair* cocBlur = nullptr;
    QoTexture* heldWorking = nullptr;  // the shared working target
    // This frame's colour, copied for the composite when there is no second
    // scene target to compose into (made on first need).
    QoTexture* sourceCopy = nullptr;
    uint8_t extra = 0;
    uint8_t optionBytes[4] = {1, 1, 1, 1};
    uintptr_t* startupCursor = nullptr;
    // Parameters.
    float dofParams[3] = {5.6f, 1.0f, 1.0f};
    int32_t dofMode = 0;
    uint8_t dofByte = 0;
    float dofScale = 3.0f;
    int32_t dofLevel = 2;
    int32_t bloomSize = 512;
    int32_t bloomShift = 1;
    float bloomBlock[21] = {};
    QoMainExposureParams exposureParams;
    float colourBlock[13] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0};
    float motionFirst[16] = {};
    float motionSecond[16] = {};
    float motionValues[3] = {};
    int32_t accumSamples = 1;
    float accumShutter = 0.5f;
    float accumBias = 0.0f;
    int32_t accumJitter = 1;
    // Per view.
    QoMainViewExposure views[kQoMainViews];
    plat::gfx::Query* queries[kQoMainViews] = {};
    // The noise offsets: the previous and the new pair, the milliseconds of
    // the current 1/24-second step, the amount and the scale.
    float noisePrevious[2] = {0.5f, 0.5f};
    float noiseNext[2] = {0.5f, 0.5f};
    float noiseClockMs = 0.0f;
    float noiseStepMs = 0.0f;
    // The amount of film noise: it comes with the colour-processing settings
    // of the colour-cube pass; 0 until then (the composite then reads no
    // noise).
    float noiseAmount = 0.0f;
    float noiseScale = 1.0f;
    // The measured-luminance constant of the last Render; set once the log
    // has named the first composite with a sub-effect.
    float luminanceConstant = 0.0f;
    uint8_t loggedComposite = 0;
    uint8_t loggedSkip = 0;  // the log has named a view with nothing to compose
};

// A 256-entry power curve: min(255, trunc(i^p x m x 255 / 255^p)), 0 at 0.
void QoMakeCurveTable(float p, float m, uint8_t* table);
// The cube's gamma table: trunc(255.99 x^(1/g)) for x = i / 255 (1/g taken
// as 100,000 for g not above 0).
void QoMakeGammaTable(float g, uint8_t* table);
// The circle-of-confusion constants: CoCParams from the focal length (mm),
// f-number, focal plane, fourth parameter, pass count, near and far
// distances and scale; fs_projection_params from the projection's depth
// terms u and v.
void QoCoCParams(float focalLength, float fNumber, float focalPlane, float fourth,
                 int32_t passCount, float nearDistance, float farDistance, float scale,
                 float out[4]);
void QoCoCProjectionParams(float u, float v, float out[4]);
// The texture-space reprojection inverse(S) inverse(previous) current S,
// S the scale-bias (0.5, -0.5, translation 0.5, 0.5).
void QoCoCMotionMatrix(const QoMtx* previous, const QoMtx* current, QoMtx* out);

// The view exposure set-up, called by the frame code before a view's scene
// (start 1) and after it (start 0); `value` above 0 becomes the view's
// stored exposure. With bloom or exposure control requested the scene is
// drawn at e / 2 (constant 119 (e, e / s, 1 / s, w), the clear colour
// divided by s = 2, the view's lights times e / s) and the composite's
// output scale 2 restores it; after the scene the clear colour and the
// lights are given back (a frame drawn twice is divided once). The clear
// colour is the handed frame's (QoRenderFrameRecord::clearColour), which the
// render frame clears the scene with. Nothing without a main filter.
void QoMainFilterViewExposure(int32_t view, const QoPostEffectSettings* settings, uint8_t start,
                              float value);
// The scale the scene is drawn at below the composite (s above). The scene
// programs do not read constant 119 and the view's lights carry no colour
// yet, so the scene is drawn whole (1) and the view's exposure is applied by
// the composite's output multiplier.
extern float QoMainSceneScale;
// The noise texels: 256 x 256 x 4 bytes from the C generator, and their
// wrapping 3 x 3 smoothing (centre 1/4, edges 1/8, corners 1/16).
constexpr int32_t kQoMainNoiseSide = 256;
void QoMainNoiseFill(uint8_t* texels);
void QoMainNoiseSmooth(const uint8_t* in, uint8_t* out);
// A new noise offset in [0, 1], 0.15 to 0.85 away from the previous one.
float QoMainNoiseNextOffset(float previous);

// The motion filter: four shader-parameter handles, the pass's shader, the
// two matrices and three floats of the motion settings (the last the tap
// exponent).
struct QoPostParamHandle {
    int32_t index = -1;  // -1: none
    const void* table = nullptr;
};
// The handles in order: out-framebuffer, colour, velocity, depth.
enum : int32_t { kQoMotionOut, kQoMotionColour, kQoMotionVelocity, kQoMotionDepth };
constexpr int32_t kQoMotionTaps = 7;
// Pixel constant 138 (spread, 0.5, 0, 0), then one per tap (h, h, 0, 0),
// h_i = (((i + 1) / 7)^exponent - 0.5) x spread, spread = length / base.
void QoMotionTapConstants(float base, float length, float exponent,
                          float out[4 * (1 + kQoMotionTaps)]);
class QoMotionFilterGen : public QoPostFilter {
public:
    ~QoMotionFilterGen() override;
    // Claims the four "postEffect.*" parameters (giving back the ones held)
    // and builds the pass's pair.
    void CreateShaders() override;
    // Lowers the use counts of the four entries; the handles stay.
    void ReleaseShaders() override;
    // The colour smeared along the velocity over seven taps into the
    // selected targets; nothing unless both parameters hold a texture. The
    // colour parameter is emptied after the pass.
    void Render() override;

    QoPostParamHandle handles[4];
    QoShaderPair* shader = nullptr;
    alignas(16) QoMtx first = {};
    QoMtx second = {};
    float shutterBase = 0.0f;
    float shutterLength = 0.0f;
    float tapExponent = 1.0f;
};

class QoMotionFilter : public QoMotionFilterGen {
public:
    void SetMotion(const float* first, const float* second, const float values[3]);
};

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

// Also the speed-blur settings and the noise texture.
void QoPostFilterResetForTests();
