// The light records, their defaults, shadow-pass records, the per-view light
// state of a view and the upload of a light's shader constants.
#include "davade/qo3d/qolight.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qolightint.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"

#include <cfloat>
#include <cmath>
#include <cstring>

// QoLightResetForTests repeats these values, so a changed default has to be changed in both
// places.
QoLightSettingsRecord QoLightSettings = {0, 0, kQoLightMaxCascades, 30.0f, 110.0f, 0, 0};
constinit QoLightMatricesRecord QoLightMatrices = {};

// ---------------------------------------------------------------------------
// Helpers

namespace qo_light {

// A zero vector comes back unchanged instead of being divided by zero, so a caller that needs a
// real direction must test for it, as LookAlong does.
QoVec Unit(const QoVec& v) {
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? Scale(v, 1.0f / l) : v;
}

// Treats p as a row vector with w = 1, so the translation is read from row 3. The result is not
// divided by w; with a perspective matrix that is left to the caller.
QoVec4 Xform(const QoVec& p, const QoMtx& m) {
    QoVec4 r;
    r.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    r.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    r.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    r.w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    return r;
}

QoVec UpFor(const QoVec& dir) {
    const QoVec d = Unit(dir);
    // A direction within about 2.6 degrees of the Y axis is nearly parallel to the usual up
    // vector, which would leave the sideways axis of a look-at matrix undefined, so Z serves as up
    // there.
    return std::fabs(d.y) > 0.999f ? QoVec{0.0f, 0.0f, 1.0f} : QoVec{0.0f, 1.0f, 0.0f};
}

void LookAlong(QoMtx* view, const QoVec& eye, const QoVec& dir, const QoVec* up) {
    QoVec d = Unit(dir);
    // Unit leaves a zero direction at zero, which would put the target on the eye; +Z stands in
    // for it.
    if (Dot(d, d) == 0.0f)
        d = QoVec{0.0f, 0.0f, 1.0f};
    const QoVec u = up ? *up : UpFor(d);
    const QoVec target = Add(eye, d);
    QoMtxLookAt(view, &eye, &target, &u);
}

// Puts the axes in the columns and minus their dot products with the eye in row 3, so that Xform
// yields the offset from the eye measured along each axis. With the eye at (0, 0, 5) and f = (0,
// 0, 1), m[3][2] is -5 and the eye itself maps to 0. The axes are used as given, so they must
// already be perpendicular and of unit length.
void FrameFromAxes(QoMtx* view, const QoVec& r, const QoVec& u, const QoVec& f, const QoVec& eye) {
    const QoVec axes[3] = {r, u, f};
    for (int c = 0; c < 3; ++c) {
        view->m[0][c] = axes[c].x;
        view->m[1][c] = axes[c].y;
        view->m[2][c] = axes[c].z;
        view->m[3][c] = -Dot(axes[c], eye);
    }
    view->m[0][3] = view->m[1][3] = view->m[2][3] = 0.0f;
    view->m[3][3] = 1.0f;
}

// Dividing w by the same length keeps the plane where it is and turns w into a distance: (0, 0, 2,
// 6) becomes (0, 0, 1, 3). A plane without a normal is returned as it is.
QoVec4 NormPlane(const QoVec4& p) {
    const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (l == 0.0f)
        return p;
    return QoVec4{p.x / l, p.y / l, p.z / l, p.w / l};
}

// Only widens what mn and mx already hold, so both must be initialised before the first call;
// their w is left alone.
void GrowBounds(QoVec4* mn, QoVec4* mx, const QoVec& bmin, const QoVec& bmax) {
    mn->x = std::fmin(mn->x, bmin.x);
    mn->y = std::fmin(mn->y, bmin.y);
    mn->z = std::fmin(mn->z, bmin.z);
    mx->x = std::fmax(mx->x, bmax.x);
    mx->y = std::fmax(mx->y, bmax.y);
    mx->z = std::fmax(mx->z, bmax.z);
}

// Bits 0, 1 and 2 of the index choose the maximum in x, y and z, so corner 5 is (max x, min y, max
// z). The output needs room for eight corners.
void BoxCorners(const QoVec& bmin, const QoVec& bmax, QoVec* out) {
    for (int i = 0; i < 8; ++i)
        out[i] = QoVec{i & 1 ? bmax.x : bmin.x, i & 2 ? bmax.y : bmin.y, i & 4 ? bmax.z : bmin.z};
}

}  // namespace qo_light

// ---------------------------------------------------------------------------
// Records

void QoLightChannels::CopyFrom(const QoLightChannels& other) {
    // The array's own allocator is put back after the Free, so the new storage comes from it and
    // not from the source's allocator. When the source is empty or the Resize fails, nothing is
    // copied.
    const QoAllocator* record = values.allocator;
    values.Free();
    values.allocator = record;
    if (!other.values.count || !values.Resize(other.values.count, other.values.count))
        return;
    std::memcpy(values.data, other.values.data, size_t(other.values.count) * sizeof(float));
}

QoLight::QoLight() { QoLightSetDefaults(this); }

// The defaults are set first because CopyFrom leaves some fields out; viewBits, for one, is 0 in a
// copy whatever the source holds.
QoLight::QoLight(const QoLight& other) : QoLight() { CopyFrom(&other, 1, 1); }

QoLight& QoLight::operator=(const QoLight& other) {
    CopyFrom(&other, 1, 1);
    return *this;
}

QoLight::~QoLight() {
    channels.values.Free();
    Release();
}

void QoLight::Release() {
    // Only a name whose allocator is in callback mode is given back here; in other modes the
    // pointer is just dropped. Clearing the fields afterwards keeps a second call from freeing the
    // name again.
    if (name.data && name.allocator && name.allocator->mode == kQoAllocatorCallbacks)
        QoMemArenaFree(name.data, name.allocator);
    name.data = nullptr;
    name.count = 0;
    name.capacity = 0;
}

// Each non-zero argument selects a group: the first covers placement, shape, colour and intensity,
// the second lighting kind, shadows and channels. The name and viewBits belong to neither, so an
// assigned light keeps its own. Copying the name pointer would let two lights release the same
// memory. A new field has to be added to one of the groups by hand to be copied.
void QoLight::CopyFrom(const QoLight* from, int32_t mainGroup, int32_t restGroup) {
    if (!from || from == this)
        return;
    if (mainGroup) {
        enabled = from->enabled;
        lightType = from->lightType;
        position = from->position;
        direction = from->direction;
        upAxis = from->upAxis;
        range = from->range;
        spotNear = from->spotNear;
        spotCone = from->spotCone;
        spotAspect = from->spotAspect;
        std::memcpy(diffuse, from->diffuse, sizeof diffuse);
        std::memcpy(specular, from->specular, sizeof specular);
        intensity = from->intensity;
        ambientIntensity = from->ambientIntensity;
        specularIntensity = from->specularIntensity;
        intensityWord = from->intensityWord;
        innerRadius = from->innerRadius;
        std::memcpy(spotWords, from->spotWords, sizeof spotWords);
    }
    if (restGroup) {
        lightingKind = from->lightingKind;
        castsShadows = from->castsShadows;
        shadowKind = from->shadowKind;
        std::memcpy(modeWords, from->modeWords, sizeof modeWords);
        modeInt = from->modeInt;
        shadowMethod = from->shadowMethod;
        stamp = from->stamp;
        std::memcpy(shadowRanges, from->shadowRanges, sizeof shadowRanges);
        dynamicCascades = from->dynamicCascades;
        std::memcpy(cascadeValues, from->cascadeValues, sizeof cascadeValues);
        shadowFalloffStart = from->shadowFalloffStart;
        shadowFalloffEnd = from->shadowFalloffEnd;
        shadowZBias = from->shadowZBias;
        shadowIntensity = from->shadowIntensity;
        channels = from->channels;
    }
}

// Writes just the fields below: the name, the channels and the shadow and cascade values keep what
// they had, so calling this on a used light is not a full reset.
void QoLightSetDefaults(QoLight* light) {
    if (!light)
        return;
    light->enabled = 1;
    light->lightType = kQoLightDirectional;
    light->position = {};
    light->direction = {0.0f, 0.0f, 1.0f};
    light->upAxis = {0.0f, 1.0f, 0.0f};
    light->range = 0.0f;
    light->spotNear = 0.0f;
    light->spotCone = 0.0f;
    light->spotAspect = 1.0f;
    std::memset(light->diffuse, 0, sizeof light->diffuse);
    std::memset(light->specular, 0, sizeof light->specular);
    light->intensity = 0.0f;
    light->viewBits = 0;
    light->lightingKind = 0;
    light->castsShadows = 0;
}

QoDynamicLight::~QoDynamicLight() { Release(); }

// Keeps the pointer, not a copy, so the string must outlive its use here. Passing null brings back
// the light's own name.
void QoDynamicLight::SetName(const char* override) { nameOverride = override; }

const char* QoDynamicLight::GetName() const {
    if (nameOverride)
        return nameOverride;
    return name.count > 0 && name.data ? name.data : nullptr;
}

void QoDynamicLightReset(QoDynamicLight* light) {
    if (!light)
        return;
    light->shadowKind = 0;
    light->shadowMethod = 1;
    light->orientMode = 0;
    light->lightingKind = 1;
    light->range = 2.0f;
    light->fadeFar = 15.0f;
    light->fadeNear = 1.0f;
    light->fadeScale = 0.15f;
    const float splits[kQoLightMaxCascades] = {5.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(light->snappedSplits, splits, sizeof(splits));
    std::memcpy(light->shadowRanges, splits, sizeof(splits));
    int32_t cascades = QoLightSettings.cascadeCount;
    // The clamp keeps the loop inside both arrays whatever the setting holds. Entries past the
    // count are not written: with a count of 3, cascadeSplits receives 5, 0, 0 and the later ones
    // keep their old values.
    cascades = cascades < 0 ? 0 : cascades > kQoLightMaxCascades ? kQoLightMaxCascades : cascades;
    for (int32_t i = 0; i < cascades; ++i)
        light->cascadeSplits[i] = splits[i];
    light->cascadeFade = 0;
    for (int32_t v = 0; v < kQoViews; ++v) {
        // The passes are forgotten, not freed; their memory came from QoRenderBufferAlloc in
        // QoShadowPassCreate.
        for (QoShadowView*& p : light->passes[v])
            p = nullptr;
        light->passCount[v] = 0;
        light->activeInView[v] = 0;
    }
    light->updateStamp = 0;
    const float settings[6] = {1.0f, 1.0f, 1.0f, 100.0f, 110.0f, 0.0001f};
    std::memcpy(light->settings, settings, sizeof(settings));
    light->settingInt = 1;
    light->settingFlags[0] = light->settingFlags[1] = 1;
}

// ---------------------------------------------------------------------------
// Passes

QoShadowView* QoShadowPassCreate(QoDynamicLight* light, int32_t view) {
    if (!light || view < 0 || view >= kQoViews)
        return nullptr;
    // The count doubles as the index of the next free slot. It is raised only at the end, so a
    // full list or a failed allocation leaves the light unchanged.
    const int32_t n = light->passCount[view];
    if (n < 0 || n >= kQoLightMaxPasses)
        return nullptr;
    auto* pass = static_cast<QoShadowView*>(QoRenderBufferAlloc(sizeof(QoShadowView), 16));
    if (!pass)
        return nullptr;
    // The buffer is raw memory, so it has to be zeroed before Init and AllocPasses; clearing it
    // later would wipe what they set up.
    std::memset(static_cast<void*>(pass), 0, sizeof(QoShadowView));
    pass->Init(0, 0);
    pass->AllocPasses(&QoRenderBufferAllocator);
    QoMtxSetIdentity(&pass->view);
    QoMtxSetIdentity(&pass->proj);
    QoMtxSetIdentity(&pass->viewProj);
    QoMtxSetIdentity(&pass->eyeToShadow);
    // The caster rectangle starts as the full range from -1 to 1 on both axes.
    pass->casterRect[0] = pass->casterRect[1] = -1.0f;
    pass->casterRect[2] = pass->casterRect[3] = 1.0f;
    pass->light = light;
    pass->viewIndex = view;
    pass->index = n;
    light->passes[view][n] = pass;
    light->passCount[view] = n + 1;
    return pass;
}

void QoShadowPassFinish(QoShadowView* pass) {
    if (pass)
        pass->finished = 1;
}

int32_t QoLightPassCount(const QoDynamicLight* light, int32_t view) {
    // -1 stands for the current view, whose index then goes through the same range check as one
    // passed in.
    if (view == -1)
        view = QoViewCurrentIndex;
    if (!light || view < 0 || view >= kQoViews)
        return 0;
    const int32_t n = light->passCount[view];
    // Clamped so that a caller looping up to the result stays inside the light's pass array.
    return n < 0 ? 0 : n > kQoLightMaxPasses ? kQoLightMaxPasses : n;
}

// ---------------------------------------------------------------------------
// Per-view light state

static_assert(alignof(QoViewLightState) <= 4);

// The state is an overlay on the view's own block, not a separate allocation, so the pointer is
// good only as long as the view is. The assertion above bounds the alignment because the cast does
// nothing to ensure it.
QoViewLightState* QoViewLights(QoView* view) {
    return view ? reinterpret_cast<QoViewLightState*>(view->block) : nullptr;
}

// Clears the per-frame marks only; anything else in the state carries over from the frame before.
void QoViewLightsFrameReset(QoView* view) {
    if (QoViewLightState* s = QoViewLights(view)) {
        s->culled = 0;
        s->done = 0;
        s->hasKind0 = s->hasKind1 = s->hasShadow = s->hasShadowM2 = 0;
    }
}

void QoLightResetForTests() {
    QoLightSettings = QoLightSettingsRecord{0, 0, kQoLightMaxCascades, 30.0f, 110.0f, 0, 0};
    QoLightMatrices = QoLightMatricesRecord{};
}
