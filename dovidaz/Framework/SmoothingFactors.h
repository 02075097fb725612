// Frame-rate independent smoothing: per-frame factors for a fixed set of
// half-lives, recomputed whenever the frame time changes, and small helpers
// that apply factors, compare numbers with tolerances and blend matrices.
#pragma once

#include <cstdint>

struct QoMtx;

// The framework's fixed frame step at start-up.
constexpr float kFrameworkFrameStep = 0.033333335f;

constexpr int32_t kFrameworkTimeFactors = 18;
// The half-lives in seconds, in the order of the factors.
extern const float kFrameworkTimeFactorHalfLives[kFrameworkTimeFactors];
// Factor i: 1 - 2^(-dt / T_i), the fraction of the remaining distance an
// exponential approach with half-life T_i covers in one frame of dt.
extern float FrameworkTimeFactors[kFrameworkTimeFactors];
// Reset to 0 whenever the factors are recomputed.
extern float FrameworkTimeFactorAccumulator;

// Resets the accumulator and recomputes the 18 factors for frame time dt.
void FrameworkSetTimeFactors(float dt);
// 1 - 1 / 2^(dt / halfLife).
float SmoothingFactor(float halfLife, float dt);
// *value += (target - *value) * factor; returns value.
float* ApproachValue(float* value, float target, float factor);
// The same with the step clamped to [-maximum, +maximum].
float* ApproachValueClamped(float* value, float target, float factor, float maximum);
// |a - b| <= tolerance.
bool IntWithin(int32_t a, int32_t b, int32_t tolerance);
bool FloatWithin(float a, float b, float tolerance);
// |a - b| / max(|a|, |b|) < 1e-10: false for (0, 0).
bool FloatNearlyEqual(float a, float b);
// out's rotation: the slerp at t of a's and b's; its translation the
// linear blend; column 3 (0, 0, 0, 1). out may be a or b.
void VuMtxBlend(QoMtx* out, const QoMtx* a, const QoMtx* b, float t);

// The factors and the accumulator back to 0.
void FrameworkTimeFactorsResetForTests();
