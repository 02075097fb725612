// Dynamic lights: the engine light record, the dynamic light with its shadow
// settings and per-view state, shadow-pass records, the per-view light pass
// (culling and set-up), the shadow-caster registration and the fitting of
// shadow passes at draw time.
//
// A shadow-casting light renders up to ten shadow passes per view. The passes
// of a view are created afresh each frame (from the per-frame render buffer)
// when the light is updated for that view or its first caster arrives.
#pragma once

#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qoarray.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoCamera;
struct QoScene;
struct QoDynamicLight;
struct QoRndrLight;
struct QoShadowCamera;
struct QoAllocator;

enum : int32_t {
    kQoLightDirectional = 0,
    kQoLightPoint = 1,
    kQoLightSpot = 2,  // == kQoLightKindSpot
};

constexpr int32_t kQoLightMaxPasses = 10;  // shadow passes per light and view
constexpr int32_t kQoLightMaxCascades = 5;
constexpr int32_t kQoShadowPassPlanes = 10;  // both plane lists together

// ---------------------------------------------------------------------------
// The engine light record. Its one virtual slot is the destructor.

// The light's per-channel values: an array over an allocator record whose
// data the light owns. A copy gets its own data holding the same values (no
// data when that cannot be had).
struct QoLightChannels {
    QoLightChannels() = default;
    QoLightChannels(const QoLightChannels& other) { CopyFrom(other); }
    QoLightChannels& operator=(const QoLightChannels& other) {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    void CopyFrom(const QoLightChannels& other);

    QoArray<float> values;
};

// The light's storage is its channel array: the allocator record (the
// engine's default record after construction), the owned block and the two
// words count and capacity. The parameters fall into two groups that
// CopyFrom copies separately:
//   main: enabled, the kind, the placement, the spot frustum, the colours and
//         the intensity;
//   rest: the lighting kind, the shadow switch, the mode words, the shadow
//         method, ranges and settings, and the channel values.
// viewBits is list membership, the record's own: a copy starts outside every
// view and an assignment keeps the lists the light is in.
struct QoLight {
    // The default allocator record with no block, then QoLightSetDefaults.
    QoLight();
    // As the constructor, then both groups of `other`.
    QoLight(const QoLight& other);
    QoLight& operator=(const QoLight& other);  // both groups of `other`
    // Gives the channel values' data back through their allocator record,
    // and the name's (Release).
    virtual ~QoLight();

    // Gives the name's characters back: through its allocator record when
    // that record works through callbacks (an arena's or borrowed characters
    // are only forgotten); the name is empty after it.
    void Release();

    // Copies the chosen groups of `from` (nothing for null or the light
    // itself).
    void CopyFrom(const QoLight* from, int32_t mainGroup, int32_t restGroup);
    float value() const { return intensity; }  // the light's intensity

    // The light editor's fields, one accessor each.
    uint8_t GetEnabled() const { return uint8_t(enabled != 0); }
    int32_t GetType() const { return lightType; }
    int32_t GetModeWord() const { return shadowKind; }
    QoVec4 GetPosition() const { return {position.x, position.y, position.z, 1.0f}; }
    QoVec4 GetDirection() const { return {direction.x, direction.y, direction.z, 1.0f}; }
    QoVec4 GetUpAxis() const { return {upAxis.x, upAxis.y, upAxis.z, 1.0f}; }
    float* GetBaseColor() { return diffuse; }
    float GetAmbientIntensity() const { return ambientIntensity; }
    void SetAmbientIntensity(float v) { ambientIntensity = v; }
    float GetDiffuseIntensity() const { return intensity; }
    float GetSpecularIntensity() const { return specularIntensity; }
    void SetSpecularIntensity(float v) { specularIntensity = v; }
    void SetIntensityWord(int32_t v) { intensityWord = v; }
    float GetInnerRadius() const { return innerRadius; }
    float GetOuterRadius() const { return range; }
    float GetSpotNearPlane() const { return spotNear; }
    float GetSpotFOV() const { return spotCone; }
    float GetSpotAspectRatio() const { return spotAspect; }
    int32_t GetSpotWord() const { return spotWords[0]; }
    int32_t GetSpotWord2() const { return spotWords[1]; }
    void SetSpotWord2(int32_t v) { spotWords[1] = v; }
    int32_t GetShadowMethod() const { return shadowMethod; }
    uint32_t GetStamp() const { return stamp; }
    void SetStamp(uint32_t v) { stamp = v; }
    int32_t GetShadowRangeCount() const;
    float* GetShadowRanges() { return shadowRanges; }
    // 0.0 outside 0 .. the range count - 1.
    float GetShadowRange(int32_t index) const;
    // An index outside that span changes nothing.
    void SetShadowRange(int32_t index, float value);
    uint8_t GetDynamicCascades() const { return dynamicCascades; }
    void SetDynamicCascadesByte(uint8_t v) { dynamicCascades = v; }
    float GetCascadeValue(int32_t i) const { return i >= 0 && i < 3 ? cascadeValues[i] : 0.0f; }
    void SetCascadeValue(int32_t i, float v) {
        if (i >= 0 && i < 3)
            cascadeValues[i] = v;
    }
    void SetDynamicCascades(uint8_t on, float a, float b, float c);
    float GetShadowFalloffStart() const { return shadowFalloffStart; }
    void SetShadowFalloffStart(float v) { shadowFalloffStart = v; }
    float GetShadowFalloffEnd() const { return shadowFalloffEnd; }
    void SetShadowFalloffEnd(float v) { shadowFalloffEnd = v; }
    float GetShadowZBias() const { return shadowZBias; }
    void SetShadowZBias(float v) { shadowZBias = v; }
    float GetShadowIntensity() const { return shadowIntensity; }
    void SetShadowIntensity(float v) { shadowIntensity = v; }
    // Whether either of the two mode words is 2.
    bool UsesModeTwo() const { return modeWords[0] == 2 || modeWords[1] == 2; }
    void SetShadowMethod2() { shadowMethod = 2; }
    void SetShadowMethod3() { shadowMethod = 3; }
    void SetShadowMethod4() { shadowMethod = 4; }

    int32_t enabled;    // "Enabled": 0 dropped from every view it is in
    int32_t lightType;  // "Type": kQoLightDirectional, kQoLightPoint or kQoLightSpot
    // The mode word: 0 no shadows, 1 lit with shadows, 2 shadow only, 3 no
    // shadows with a fade distance.
    int32_t shadowKind = 0;
    QoVec position;    // "Position"
    QoVec direction;   // "Direction"
    QoVec upAxis;      // spot frame's up vector
    float range;       // "Outer Radius": point radius; a spot light's far distance
    float spotNear;    // "Spot Near Plane"
    float spotCone;    // "Spot FOV": full cone angle, degrees
    float spotAspect;  // "Spot Aspect Ratio": width over height of the spot frustum
    float diffuse[3];  // "Base Color"
    float specular[3];
    float intensity;                 // "Diffuse Intensity"; spot lights: 0 lights nothing
    float ambientIntensity = 0.0f;   // "Ambient Intensity"
    float specularIntensity = 0.0f;  // "Specular Intensity"
    int32_t intensityWord = 0;       // the int after the intensities
    float innerRadius = 0.0f;        // "Inner Radius"
    int32_t spotWords[2] = {};       // the two ints after the spot fields
    int32_t modeWords[2] = {};       // UsesModeTwo looks at both
    int32_t modeInt = 0;
    int32_t shadowMethod = 1;  // "Shadow Method": 0, 1 directional; 2, 3, 4 point
    uint32_t stamp = 0;        // the light-update stamp of the last split set-up
    float shadowRanges[kQoLightMaxCascades] = {};  // "Shadow Range 0" to "Shadow Range 4"
    uint8_t dynamicCascades = 0;                   // "Dynamic Cascades"
    float cascadeValues[3] = {};
    float shadowFalloffStart = 50.0f;  // "Shadow Falloff Start"
    float shadowFalloffEnd = 60.0f;    // "Shadow Falloff End"
    float shadowZBias = 0.0f;          // "Shadow Z Bias"
    float shadowIntensity = 1.0f;      // "Shadow Intensity"
    uint32_t viewBits;                 // bit v: in view v's light list
    int32_t lightingKind;              // 0 or 1
    uint8_t castsShadows;              // its passes receive caster draws
    QoLightChannels channels;
    // The light's name: characters over an allocator record (the engine's
    // default record unless set otherwise), not counting a terminating 0
    // that the data holds after them; empty while the count is 0. Neither
    // copies nor CopyFrom take it.
    QoArray<char> name;
};

// The parameters of a new light: enabled, directional, at the origin facing
// +z with +y up, range and spot frustum 0 with aspect 1, black, intensity 0,
// in no view, lighting kind 0, no shadows. The channel values are left alone.
void QoLightSetDefaults(QoLight* light);

// ---------------------------------------------------------------------------
// Shadow views: one shadow cascade, atlas slice or cube face of a light for
// one view (per-frame buffer, 16-byte aligned).

// A caster pass of a shadow view: its auxiliary block and two draw lists.
struct QoShadowCasterPass {
    void* aux;
    QoDrawList* lists[2];
};

struct QoShadowView {
    // Stores the two construction words; clears the two further words, the
    // camera word, both pass slots and their auxiliary pointers.
    void Init(int32_t a, int32_t b);
    // For each pass slot in order: an auxiliary block and a pass record (16-
    // byte aligned) and two draw-list headers, zero-filled and linked; then
    // the bounds reset to +/- the largest float. A block the allocator
    // refuses leaves that slot (and the ones after it) empty.
    void AllocPasses(const QoAllocator* allocator);
    // With the camera word set: empty when the used rectangle lies off the
    // clip square or is degenerate. Otherwise empty unless a pass slot holds
    // a draw list with a command.
    bool IsEmpty() const;
    // Replays the caster passes with the view's matrix (empty: false).
    bool DrawCasters();

    int32_t words[2];    // the construction words
    int32_t further[2];  // cleared by Init
    QoMtx view;          // the light-view matrix
    QoMtx proj;          // identity for new passes
    QoMtx viewProj;      // view x proj: set as the view while casters draw
    QoVec4 corners[8];   // the camera slice of a cascade: near four, far four
    // Two plane lists {a, b, c, d}, the second stored right after the first.
    QoVec4 planes[kQoShadowPassPlanes];
    int32_t planeCount;
    int32_t planeCount2;
    QoVec4 sphere;  // bounding-sphere centre, w the radius
    QoVec eye;      // the pass camera's eye point
    float radius;
    QoVec4 boundsMin;  // caster bounds, grown by every caster assigned
    QoVec4 boundsMax;
    QoVec4 extentMin;  // light-space extent of the casters at fit time
    QoVec4 extentMax;
    QoMtx eyeToShadow;  // eye space to shadow-map texture space ("eye2shadowMapUVMtx<k>")
    // The used-area rectangle in clip space: x0, y0, x1, y1.
    float casterRect[4];
    // The caster passes (untextured materials, textured ones) and their
    // auxiliary blocks.
    QoShadowCasterPass* passSlots[2];
    void* passAux[2];
    // The shadow camera: null for none; a kind-4 camera sets its depth
    // scale and offset while casters draw.
    const QoShadowCamera* camera;
    // The bounding capsule the sphere test reads: two end points, a radius.
    QoVec capsuleA;
    QoVec capsuleB;
    float capsuleRadius;
    int32_t faceIndex;    // cube views: 0 to 5
    QoRndrLight* record;  // the render-light record drawing it this frame
    QoDynamicLight* light;
    int32_t viewIndex;
    int32_t index;  // its slot in the light's passes of the view
    int32_t finished;
};

// A shadow camera record: its kind and, for kind 4, the depth scale and
// offset set as shader constant 69 while the casters draw.
struct QoShadowCamera {
    int32_t kind;
    float depthScale;
    float depthOffset;
};

// ---------------------------------------------------------------------------
// Dynamic lights

struct QoMaterial;

struct QoDynamicLight : QoLight {
    // Releases the name's characters (QoLight::Release); the object itself
    // is the pool's.
    ~QoDynamicLight() override;
    // Stores the name override: a name held elsewhere (null: none).
    virtual void SetName(const char* override);
    // The override when set; else the own name's characters when it has
    // any; else null.
    virtual const char* GetName() const;

    // The light's shadow views for the current player view: its ten pass
    // pointers of the view cleared, then by "Type": directional lights run
    // the parallel-split (method 0) or cascade (method 1) set-up, spot
    // lights the spot set-up, others capture the camera's matrices with no
    // pass; the frame of the last shadow set-up is always stamped.
    void BuildShadowViews();
    // Split set-up, shadow method 0 (parallel split): n boundaries make n - 1
    // ranges per view, the first raised to QoShadowSplitMinimum.
    void SetShadowSplits(const float* values, int32_t n);
    // Split set-up, shadow method 1 (cascade): n cascades per view, counting
    // stopped at the first split that is not positive or not larger.
    void SetShadowCascades(const float* values, int32_t n);

    uint8_t GetCreatedFromGScene() const { return createdFromGScene; }
    void SetCreatedFromGScene(uint8_t v) { createdFromGScene = v; }
    uint8_t GetSecondFlag() const { return flagBytes[1]; }
    uint8_t GetSpecialsShadows() const { return flagBytes[2]; }
    uint8_t GetTerrainShadows() const { return flagBytes[3]; }
    uint8_t GetTrailingFlag() const { return cascadeFade; }
    uint32_t GetLastShadowFrame() const { return updateStamp; }
    bool ModeNotTwo() const { return shadowKind != 2; }
    uint8_t* GetFlagBytes() { return flagBytes; }
    QoMtx* GetFrameBlock() { return &lightFrame; }
    QoMtx* GetSpotProjBlock() { return &spotProj; }
    // The bounds when their valid byte is set, else null.
    const QoVec4* GetBounds() const { return boundsValid ? bounds : nullptr; }
    // View -1: the current view. 0 for a view out of range.
    int32_t GetCascadeCount(int32_t view = -1) const;
    QoShadowView* GetCascade(int32_t k) const { return GetCascade(k, -1); }
    QoShadowView* GetCascade(int32_t k, int32_t view) const;
    // The pass of cascade k (current view) the material's caster-pass
    // selector chooses.
    QoShadowCasterPass* GetCasterPass(int32_t k, const QoMaterial* material) const;
    QoVec* GetViewRecord(int32_t view = -1);
    void SetViewWord(int32_t value, int32_t view = -1);
    int32_t GetViewWord(int32_t view = -1) const;
    // The current camera's view matrix and its companion into the current
    // view's two matrices; BeginView also empties the view's cascades.
    void CaptureViewMatrices();
    void BeginView();
    // Non-zero when the sphere touches cascade k's capsule (current view).
    int32_t CascadeTouchesSphere(const QoVec* centre, float radius, int32_t k) const;

    const char* nameOverride = nullptr;
    int32_t overrideWord = 0;
    uint8_t createdFromGScene = 0;  // "createdFromGScene (Hidden)"
    // The second flag byte, "Specials Shadows", "Terrain Shadows".
    uint8_t flagBytes[4] = {0, 0, 1, 1};
    QoVec4 bounds[2] = {};  // minimum, maximum
    uint8_t boundsValid = 0;
    int32_t orientMode = 0;                         // the projection variant word
    float cascadeSplits[kQoLightMaxCascades] = {};  // the split table
    uint8_t cascadeFade = 0;
    float fadeFar = 15.0f;
    float fadeNear = 1.0f;
    float fadeScale = 0.15f;
    float snappedSplits[kQoLightMaxCascades] = {};
    float settings[6] = {};  // further light settings
    int32_t settingInt = 0;
    uint8_t settingFlags[2] = {};
    QoVec focus[kQoViews] = {};  // per view: the point the cascades centre on
    QoMtx lightFrame = {};       // look-at frame of the light
    QoMtx spotProj = {};
    QoMtx viewMtxCopy[kQoViews] = {};  // captured per view: the camera's view matrix
    QoMtx projMtxCopy[kQoViews] = {};  // and its companion
    QoShadowView* passes[kQoViews][kQoLightMaxPasses] = {};  // per view: the cascades
    int32_t passCount[kQoViews] = {};                        // the cascade counts
    int32_t activeInView[kQoViews] = {};                     // the registration words
    uint32_t updateStamp = 0;                                // the frame of the last shadow set-up
};

// The number of shadow ranges in use is QoLightSettings.cascadeCount.
// The camera's lower bound of the first parallel split.
extern float QoShadowSplitMinimum;

// The component-wise minimum and maximum of two 4-vectors into out.
QoVec4* QoVec4Min(const QoVec4* u, const QoVec4* v, QoVec4* out);
QoVec4* QoVec4Max(const QoVec4* u, const QoVec4* v, QoVec4* out);
// A sphere (p, sphereRadius) against the capsule a-b of capsuleRadius: 0
// apart, 1 the sphere inside the capsule, 2 overlapping.
int32_t QoCapsuleSphereTest(const QoVec* p, const QoVec* a, const QoVec* b, float capsuleRadius,
                            float sphereRadius);

// ---------------------------------------------------------------------------
// The dynamic-light pool: 32 records, each with an in-use byte. QoRndrSetCamera
// adds every record in use and enabled to the current view.

constexpr int32_t kQoDynamicLightSlots = 32;
extern QoDynamicLight QoDynamicLightPool[kQoDynamicLightSlots];
extern uint8_t QoDynamicLightInUse[kQoDynamicLightSlots];
// A free record marked in use, set to the dynamic-light defaults; null when
// all are in use.
QoDynamicLight* FreeDynamicLightRecord();
// Frees the light's slot and clears "Enabled", the mode word, the three
// intensities and "Shadow Intensity"; a light outside the pool is left alone.
void QoDynamicLightRelease(QoDynamicLight* light);
// The light's slot, -1 outside the pool.
int32_t QoDynamicLightIndex(const QoDynamicLight* light);
int32_t QoDynamicLightSlotCount();

// For the current view: 1 when the box reaches a shadow view of one of the
// view's shadowed lights (shadows on, shadow method 2, a mode word neither 0
// nor 3). The view's mask of each light of its list (QoLightMaskWord by list
// position) is stored, and until `reset` is given again the stored masks
// answer (a repeated batch of one object costs one test).
uint8_t QoShadowAddCasterBox(const QoVec* boxMin, const QoVec* boxMax, int32_t reset);
// Per view: one mask word per pool slot and a masks-set byte (current view).
void QoLightMasksSetAll(int32_t on);
uint8_t QoLightMasksAreSet();
uint32_t QoLightMaskWord(int32_t slot);
// The current view's mask words by list position (what QoPrim3dBegin and
// QoRndrDrawMeshShadowed take as their shadow-pass masks); null out of range.
const uint32_t* QoLightMaskWords();
// The pool's records free with their defaults, the masks cleared.
void QoDynamicLightPoolResetForTests();

// The engine's default tint, shader constant 57 while shadow casters draw
// (1, 1, 1, 1 unless changed).
extern float QoRndrDefaultTint[4];

// Sets the defaults: no shadows, method 1, orientation 0, lighting kind 1,
// range 2, fade 15 to 1 scaling to 0.15, splits 5 then zeros, per-view
// state cleared.
void QoDynamicLightReset(QoDynamicLight* light);

// ---------------------------------------------------------------------------
// Global settings the light pass reads.

struct QoLightSettingsRecord {
    uint8_t shadowsEnabled;
    int32_t shadowMethod;    // the effective shadow method setting
    int32_t cascadeCount;    // 5
    float orientSteps;       // 30
    float perCasterFov;      // degrees, 110
    uint8_t noCasterRect;    // set: the fit leaves the caster rectangle alone
    uint8_t fullCasterRect;  // set: the caster rectangle is the whole square
};
extern QoLightSettingsRecord QoLightSettings;

// ---------------------------------------------------------------------------
// Per-view light state, kept in the first kQoViewLightStateBytes bytes of the
// view's per-view block.

struct QoViewLightState {
    uint32_t culled;  // the light pass ran this frame
    uint8_t done;
    uint8_t hasKind0;     // a light of lighting kind 0
    uint8_t hasKind1;     // a light of lighting kind 1
    uint8_t hasShadow;    // a shadow-casting light
    uint8_t hasShadowM2;  // the same while the shadow method setting is 2
    uint8_t pad[3];
    float derivedPlanes[2][4];  // the clip plane through projScreen and viewProjScreen
    float planeCopy[3][4];      // clip plane, then the two derived planes
};
constexpr int32_t kQoViewLightStateBytes = 256;
static_assert(sizeof(QoViewLightState) <= size_t(kQoViewLightStateBytes));
static_assert(kQoViewLightStateBytes <= kQoViewBlockBytes);

QoViewLightState* QoViewLights(QoView* view);
// Clears the once-per-frame flag, the done byte and the summary bytes (the
// view's frame reset).
void QoViewLightsFrameReset(QoView* view);

// ---------------------------------------------------------------------------
// The light pass and per-view set-ups (current view)

// Once per view and frame: culls the view's lights against the camera,
// updates the kept ones and sums up their kinds. Returns the camera.
QoCamera* QoViewCullLights(QoView* view, QoCamera* camera);
void QoLightUpdateView(QoDynamicLight* light);
void QoLightSetupCascades(QoDynamicLight* light);        // method 1
void QoLightSetupSphereCascades(QoDynamicLight* light);  // method 0
void QoLightSetupSpot(QoDynamicLight* light);
// Passes of the light in the view (-1: the current view); 0 when out of range.
int32_t QoLightPassCount(const QoDynamicLight* light, int32_t view);

// ---------------------------------------------------------------------------
// Pass records

// A new pass of the light for the view, counted in its pass count: cleared
// bounds, identity matrices. Null when the view index is out of range, the
// view has ten passes or the frame buffer is refusing.
QoShadowView* QoShadowPassCreate(QoDynamicLight* light, int32_t view);
// Finishes a created or re-aimed pass (after its frame changes).
void QoShadowPassFinish(QoShadowView* pass);

// ---------------------------------------------------------------------------
// Shadow casters (current view). Each returns the bit set of the passes the
// caster was added to. QoShadowLightAddCaster takes the corners in any
// order; it needs shadows on and the shadow method setting 2, a finite box
// within 1e9, a light whose mode word is neither 0 nor 3 and a box not wholly
// beyond "Shadow Falloff End" along the view axis of the light's captured
// view matrix. Point lights go on to QoShadowPointLightCaster; other lights
// take the box into each of their shadow views whose planes it meets,
// growing its caster bounds.

uint32_t QoShadowLightAddCaster(QoDynamicLight* light, const QoVec* boxMin, const QoVec* boxMax);
uint32_t QoLightAddCasterPerCaster(QoDynamicLight* light, const QoVec* boxMin, const QoVec* boxMax,
                                   const QoVec* corners);
uint32_t QoLightAddCasterCube(QoDynamicLight* light, const QoVec* boxMin, const QoVec* boxMax,
                              const QoVec* corners);
uint32_t QoLightAddCasterHemispheres(QoDynamicLight* light, const QoVec* boxMin,
                                     const QoVec* boxMax, const QoVec* corners);
// The point-light branch of QoShadowLightAddCaster (corners in order): the
// box clipped to the cube around the light, 0 unless the light's sphere
// reaches it; a box in view whose light is not seen on the way to it casts
// nothing; else the face selection of the light's "Shadow Method" (2 per
// caster, 3 cube faces, 4 hemispheres; others 0).
uint32_t QoShadowPointLightCaster(QoDynamicLight* light, const QoVec* boxMin, const QoVec* boxMax);
// Registers the scene's static objects as shadow casters (shadows on,
// method 2): each drawn object's box with QoShadowLightAddCaster and, for a
// non-zero mask, the level the camera distance picks queued into the caster
// lists of those shadow views (materials that cast only). The first scan
// caches the span of drawn objects (kQoSceneCasterCache); later scans walk
// only that span.
void QoShadowLightAddSceneCasters(QoDynamicLight* light, QoScene* scene);

// Corners in structure-of-arrays form: two groups of x[4], y[4], z[4].
// 0 when all eight lie behind one plane of the pass (current view), else 1;
// 1 for a pass index the view does not hold.
int32_t QoShadowPassTestBox(const QoDynamicLight* light, const float* soaCorners, int32_t pass);

// Fits the pass to its casters and builds its eye-to-shadow-map matrix.
void QoShadowPassFit(QoShadowView* pass, int32_t view);

// ---------------------------------------------------------------------------
// Light matrix tables

// Per light number the light's view matrix and its view-projection, zero
// until the light pass fills them, and the number of the current light; the
// light-space constants (davade/qo3d/qorndrpasshelpers.h) read them.
constexpr int32_t kQoLightMatrixEntries = 32;
struct QoLightMatricesRecord {
    int32_t current;
    QoMtx view[kQoLightMatrixEntries];
    QoMtx viewProj[kQoLightMatrixEntries];
};
extern QoLightMatricesRecord QoLightMatrices;

// The settings and the light matrix tables as at start.
void QoLightResetForTests();
