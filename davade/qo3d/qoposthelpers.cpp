// The post-processing filters' small computations: the speed blur's camera
// vector and its settings, the lens filter's undistortion and the SSAO
// filter's noise-texture binding.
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

// Takes the camera position of the first matrix through the second matrix, which measures how far
// the camera moved between the two, then divides by w and scales the result.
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
    // With a negative z the trip is made the other way round and negated, so the vector keeps its
    // sense from first to second. w keeps its sign, as it is only the divisor.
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
    // With the default settings and an amount of 1, a projected x of 4 gives 0.04 and is clamped
    // to 0.02. z is not clamped, and its negative scale flips it: 0.5 becomes -0.012.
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
    // Solves u + |k|u^3 = r for u by the cubic formula and scales the point by r/u for a positive
    // k, by u/r for a negative one. For r = 2 and |k| = 1, u is 1: the point (2, 0) goes to (4, 0)
    // with k = 1 and to (1, 0) with k = -1.
    const float r = std::sqrt(*x * *x + *y * *y);
    // The centre has no direction to move in, and a k of 0 would be a divisor below.
    if (r == 0.0f || k == 0.0f || !std::isfinite(r))
        return;
    const float a = std::fabs(k);
    const float s = std::sqrt((27.0f * a * r * r + 4.0f) / a) / (a * std::sqrt(108.0f));
    const float c = std::cbrt(s + r / (2.0f * a));
    const float u = c - 1.0f / (3.0f * a * c);
    // Written as a negation so that a NaN also leaves the point as it was.
    if (!(u > 0.0f) || !std::isfinite(u))
        return;
    const float scale = k >= 0.0f ? r / u : u / r;
    *x *= scale;
    *y *= scale;
}

// ---------------------------------------------------------------------------
// SSAO

void QoSSAOFilter::BindNoiseTexture(uint32_t stage) {
    namespace gfx = plat::gfx;
    QoD3DSetSamplerState(stage, gfx::ss::kAddressU, gfx::kAddressClamp);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressV, gfx::kAddressClamp);
    // Point filtering without mip levels gives the shader the noise texels unblended.
    QoD3DSetSamplerState(stage, gfx::ss::kMagFilter, gfx::kFilterPoint);
    QoD3DSetSamplerState(stage, gfx::ss::kMinFilter, gfx::kFilterPoint);
    QoD3DSetSamplerState(stage, gfx::ss::kMipFilter, gfx::kFilterNone);
    QoD3DSetTexture(stage, QoSSAONoiseTexture ? QoSSAONoiseTexture->d3dTexture : nullptr);
}
