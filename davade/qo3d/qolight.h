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
//   rest: the lighting kind, the shadow switch and the channel values.
// viewBits is list membership, the record's own: a copy starts outside every
// view and an assignment keeps the lists the light is in.
struct QoLight {
    // The default allocator record with no block, then QoLightSetDefaults.
    QoLight();
    // As the constructor, then both groups of `other`.
    QoLight(const QoLight& other);
    QoLight& operator=(const QoLight& other);  // both groups of `other`
    // Gives the channel values' data back through their allocator record.
    virtual ~QoLight();

    // Copies the chosen groups of `from` (nothing for null or the light
    // itself).
    void CopyFrom(const QoLight* from, int32_t mainGroup, int32_t restGroup);
    float value() const { return intensity; }  // the light's intensity

    int32_t enabled;    // 0: dropped from every view it is in
    int32_t lightType;  // kQoLightDirectional, kQoLightPoint or kQoLightSpot
    QoVec position;
    QoVec direction;
    QoVec upAxis;      // spot frame's up vector
    float range;       // point radius; a spot light's far distance
    float spotNear;    // spot frustum's near distance
    float spotCone;    // full cone angle, degrees
    float spotAspect;  // width over height of the spot frustum
    float diffuse[3];
    float specular[3];
    float intensity;       // spot lights: 0 lights nothing
    uint32_t viewBits;     // bit v: in view v's light list
    int32_t lightingKind;  // 0 or 1
    uint8_t castsShadows;  // its passes receive caster draws
    QoLightChannels channels;
};

// The parameters of a new light: enabled, directional, at the origin facing
// +z with +y up, range and spot frustum 0 with aspect 1, black, intensity 0,
// in no view, lighting kind 0, no shadows. The channel values are left alone.
void QoLightSetDefaults(QoLight* light);

// ---------------------------------------------------------------------------
// Shadow-pass records (per-frame buffer, 16-byte aligned).

struct QoShadowPass {
    QoMtx view;         // the light-view matrix
    QoMtx proj;         // identity for new passes
    QoMtx viewProj;     // view x proj
    QoVec4 corners[8];  // the camera slice of a cascade: near four, far four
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
    QoMtx eyeToShadow;    // eye space to shadow-map texture space ("eye2shadowMapUVMtx<k>")
    float casterRect[4];  // casters in clip space: x0, y0, x1, y1
    QoDynamicLight* light;
    int32_t viewIndex;
    int32_t index;  // its slot in the light's passes of the view
    int32_t finished;
    // The casters drawn into the pass: untextured materials, textured ones.
    QoDrawList casterLists[2];
};

// ---------------------------------------------------------------------------
// Dynamic lights

struct QoDynamicLight : QoLight {
    ~QoDynamicLight() override;

    int32_t shadowKind = 0;    // 0 and 3: no shadow passes
    int32_t shadowMethod = 1;  // 0, 1 directional; 2, 3, 4 point
    int32_t orientMode = 0;
    float authoredSplits[kQoLightMaxCascades] = {};  // what method 0 starts from
    float cascadeSplits[kQoLightMaxCascades] = {};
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
    QoMtx viewMtxCopy[kQoViews] = {};
    QoMtx projMtxCopy[kQoViews] = {};
    QoShadowPass* passes[kQoViews][kQoLightMaxPasses] = {};
    int32_t passCount[kQoViews] = {};
    int32_t activeInView[kQoViews] = {};
    uint32_t updateStamp = 0;
};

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
QoShadowPass* QoShadowPassCreate(QoDynamicLight* light, int32_t view);
// Finishes a created or re-aimed pass (after its frame changes).
void QoShadowPassFinish(QoShadowPass* pass);

// ---------------------------------------------------------------------------
// Shadow casters (current view). Each returns the bit set of the passes the
// caster was added to.

uint32_t QoLightAddCaster(QoDynamicLight* light, const QoVec* boxMin, const QoVec* boxMax);
uint32_t QoLightAddCasterPerCaster(QoDynamicLight* light, const QoVec* boxMin, const QoVec* boxMax,
                                   const QoVec* corners);
uint32_t QoLightAddCasterCube(QoDynamicLight* light, const QoVec* boxMin, const QoVec* boxMax,
                              const QoVec* corners);
uint32_t QoLightAddCasterHemispheres(QoDynamicLight* light, const QoVec* boxMin,
                                     const QoVec* boxMax, const QoVec* corners);
// Registers the scene's instances as shadow casters (shadows on, method 2).
void QoLightAddSceneCaster(QoDynamicLight* light, const QoScene* scene);

// Corners in structure-of-arrays form: two groups of x[4], y[4], z[4].
// 0 when all eight lie behind one plane of the pass (current view), else 1;
// 1 for a pass index the view does not hold.
int32_t QoShadowPassTestBox(const QoDynamicLight* light, const float* soaCorners, int32_t pass);

// Fits the pass to its casters and builds its eye-to-shadow-map matrix.
void QoShadowPassFit(QoShadowPass* pass, int32_t view);

// ---------------------------------------------------------------------------
// Shader constants

struct QoLightConstBlock {
    int32_t lightType;
    int32_t shadowMethod;
    int32_t orientMode;
    QoVec4 common[3];
    QoVec4 regs[18];
};
// Uploads the block's pixel-shader constants from register `first`.
// Returns the number of registers uploaded.
int32_t QoLightSetShaderConsts(const QoLightConstBlock* block, int32_t first);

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
