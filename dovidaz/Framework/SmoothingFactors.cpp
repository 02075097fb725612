/*
 * Turns half-lives into per-frame blend factors and applies such factors to values and matrices.
 * FrameworkSetTimeFactors has to run again when dt changes, because the table holds the factors of
 * the last dt it was given; SmoothingFactor computes one for any half-life without the table. The
 * approach, compare and blend helpers keep no state.
 */
#include "dovidaz/Framework/SmoothingFactors.h"

#include "davade/qomath/qoquat.h"
#include "davade/qomath/qotypes.h"
#include "davade/qomath/qovec.h"

#include <cmath>

const float kFrameworkTimeFactorHalfLives[kFrameworkTimeFactors] = {
    0.01f, 0.025f, 0.05f, 0.075f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f,
    1.0f,  2.0f,   3.0f,  4.0f,   5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
constinit float FrameworkTimeFactors[kFrameworkTimeFactors] = {};
constinit float FrameworkTimeFactorAccumulator = 0.0f;

void FrameworkSetTimeFactors(float dt) {
    FrameworkTimeFactorAccumulator = 0.0f;
    // A half-life equal to dt gives 1 - 1/2 = 0.5, and one of half dt gives 1 - 1/4 = 0.75.
    for (int32_t i = 0; i < kFrameworkTimeFactors; ++i)
        FrameworkTimeFactors[i] =
            1.0f - 1.0f / QoPowCached(2.0f, dt / kFrameworkTimeFactorHalfLives[i]);
}

float SmoothingFactor(float halfLife, float dt) {
    return 1.0f - 1.0f / std::pow(2.0f, dt / halfLife);
}

float* ApproachValue(float* value, float target, float factor) {
    *value += (target - *value) * factor;
    return value;
}

float* ApproachValueClamped(float* value, float target, float factor, float maximum) {
    float step = (target - *value) * factor;
    if (step > maximum)
        step = maximum;
    else if (step < -maximum)
        step = -maximum;
    *value += step;
    return value;
}

bool IntWithin(int32_t a, int32_t b, int32_t tolerance) {
    // Widened to 64 bits because the difference, or its negation, may not fit in 32.
    const int64_t d = int64_t(a) - int64_t(b);
    return (d < 0 ? -d : d) <= int64_t(tolerance);
}

bool FloatWithin(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

bool FloatNearlyEqual(float a, float b) {
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    if (!(scale > 0.0f))
        return false;  // 0 / 0
    // Neighbouring floats differ by roughly 6e-8 of their size, so this passes only for equal
    // nonzero values.
    return double(std::fabs(a - b)) / double(scale) < 1e-10;
}

void VuMtxBlend(QoMtx* out, const QoMtx* a, const QoMtx* b, float t) {
    QoQuat qa;
    QoQuat qb;
    QoQuat q;
    QoMtxToQuat(a, &qa);
    QoMtxToQuat(b, &qb);
    QoQuatSlerp(&q, &qa, &qb, t);
    // Blended before out is written, since out may be a or b.
    float translation[3];
    for (int i = 0; i < 3; ++i)
        translation[i] = a->m[3][i] + (b->m[3][i] - a->m[3][i]) * t;
    QoQuatToMtx(&q, out);
    for (int i = 0; i < 3; ++i) {
        out->m[3][i] = translation[i];
        out->m[i][3] = 0.0f;
    }
    out->m[3][3] = 1.0f;
}

void FrameworkTimeFactorsResetForTests() {
    for (float& f : FrameworkTimeFactors)
        f = 0.0f;
    FrameworkTimeFactorAccumulator = 0.0f;
}
