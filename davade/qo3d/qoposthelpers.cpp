// The post-processing filters' small computations: the speed blur's camera
// vector and its settings, the lens filter's undistortion, the ring effect's
// frame update with its animated parameters, and the SSAO filter's
// noise-texture binding.
#include "davade/qo3d/qopostfilter.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "platform/gfx/types.h"

#include <cmath>
#include <cstring>

constinit QoSpeedBlurSettingsRecord QoSpeedBlurSettings = {0.01f, -0.024f, 0.02f};
constinit QoTexture* QoSSAONoiseTexture = nullptr;

namespace {

float PostHelpersClamp(float v, float limit) {
    if (v > limit)
        return limit;
    if (v < -limit)
        return -limit;
    return v;
}

// The camera position of a view matrix: the translation row of its inverse
// (a singular matrix is taken as it stands).
QoVec PostHelpersCameraPosition(const QoMtx& m) {
    QoMtx inverse = m;
    QoMtxInv(&inverse, &m);
    return {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
}

}  // namespace

// ---------------------------------------------------------------------------
// Speed blur

void QoSpeedBlurSetSettings(float xyScale, float depthScale, float clamp) {
    QoSpeedBlurSettings = {xyScale, depthScale, clamp};
}

QoVec4 QoSpeedBlurCameraVector(const QoSpeedBlurFilterGen* g) {
    const QoPostSpeedBlurBlock* block = g ? g->settings : nullptr;
    if (!block)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    QoMtx ma, mb;
    std::memcpy(&ma, block->first, sizeof ma);
    std::memcpy(&mb, block->second, sizeof mb);
    const QoVec a = PostHelpersCameraPosition(ma);
    const QoVec b = PostHelpersCameraPosition(mb);
    QoVec4 h{};
    QoVecMtxTransform4(&h, &a, &mb);
    if (h.z < 0.0f) {
        QoVecMtxTransform4(&h, &b, &ma);
        h.x = -h.x;
        h.y = -h.y;
        h.z = -h.z;
    }
    // A position on the camera plane has no projection: no motion.
    const float f = h.w != 0.0f ? 1.0f / h.w : 0.0f;
    const QoSpeedBlurSettingsRecord& s = QoSpeedBlurSettings;
    const float strength = block->amount;
    float x = h.x * f * s.xyScale * strength;
    float y = h.y * f * s.xyScale * strength;
    const float z = h.z * f * s.depthScale * strength;
    x = PostHelpersClamp(x, s.clamp);
    y = PostHelpersClamp(y, s.clamp);
    return {x, y, z, 0.0f};
}

// ---------------------------------------------------------------------------
// Lens

void QoLensUndistort(float* x, float* y, float k) {
    const float r = std::sqrt(*x * *x + *y * *y);
    if (r == 0.0f || k == 0.0f || !std::isfinite(r))
        return;
    const float a = std::fabs(k);
    const float s = std::sqrt((27.0f * a * r * r + 4.0f) / a) / (a * std::sqrt(108.0f));
    const float c = std::cbrt(s + r / (2.0f * a));
    const float u = c - 1.0f / (3.0f * a * c);
    if (!(u > 0.0f) || !std::isfinite(u))
        return;
    const float scale = k >= 0.0f ? r / u : u / r;
    *x *= scale;
    *y *= scale;
}

// ---------------------------------------------------------------------------
// Ring effect

void QoAnimParamSetup(QoAnimParam* p, float a, float b, float lower, float upper) {
    if (lower > upper) {
        const float t = lower;
        lower = upper;
        upper = t;
    }
    p->setup[0] = a;
    p->setup[1] = b;
    p->setup[2] = lower;
    p->setup[3] = upper;
    if (p->value < lower)
        p->value = lower;
    if (p->value > upper)
        p->value = upper;
}

void QoAnimParamAdvance(QoAnimParam* p, float step) {
    const float lower = p->setup[2];
    const float upper = p->setup[3];
    float direction = p->direction < 0.0f ? -1.0f : 1.0f;
    float v = p->value + direction * p->setup[0] * step;
    // Turns back at the bounds; a move longer than the range ends on a bound.
    if (v > upper) {
        v = upper - (v - upper);
        direction = -direction;
    } else if (v < lower) {
        v = lower + (lower - v);
        direction = -direction;
    }
    if (v > upper)
        v = upper;
    if (v < lower)
        v = lower;
    p->value = v;
    p->direction = direction;
}

void QoRingEffectUpdate(QoRingEffectFilterGen* ring, float dt) {
    const float step = 3.0f * dt;
    const QoRingEffectSettings& s = ring->settings;
    ring->phase += s.speed * step;
    if (ring->phase > 1.0f)
        ring->phase -= 1.0f;
    QoAnimParam* p = ring->params;
    QoAnimParamSetup(&p[2], s.shape[0], s.shape[1], s.shape[2], s.shape[3]);
    const float v = p[2].value;
    QoAnimParamSetup(&p[3], 1.0f, 2.5f, v - 0.3f, v + 0.3f);
    QoAnimParamSetup(&p[4], s.p, s.q, -s.width, s.width);
    QoAnimParamSetup(&p[5], s.p, s.q, -s.width, s.width);
    QoAnimParamSetup(&p[6], s.p, s.q, -s.width2, s.width2);
    QoAnimParamSetup(&p[7], s.p, s.q, -s.width2, s.width2);
    for (int32_t i = 0; i < kQoRingParams; ++i)
        QoAnimParamAdvance(&p[i], step);
}

// ---------------------------------------------------------------------------
// SSAO

void QoSSAOFilter::BindNoiseTexture(uint32_t stage) {
    namespace gfx = plat::gfx;
    QoD3DSetSamplerState(stage, gfx::ss::kAddressU, gfx::kAddressClamp);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressV, gfx::kAddressClamp);
    QoD3DSetSamplerState(stage, gfx::ss::kMagFilter, gfx::kFilterPoint);
    QoD3DSetSamplerState(stage, gfx::ss::kMinFilter, gfx::kFilterPoint);
    QoD3DSetSamplerState(stage, gfx::ss::kMipFilter, gfx::kFilterNone);
    QoD3DSetTexture(stage, QoSSAONoiseTexture ? QoSSAONoiseTexture->d3dTexture : nullptr);
}
