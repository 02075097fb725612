// Key curves and point splines.
//
// A key curve is up to eight (key, value) points in the unit square joined
// by straight lines, a Catmull-Rom curve or a quadratic B-spline, with
// factors that map it to a time and a value range. QoKeyCurve is also the
// record that curve files hold, byte for byte (little-endian, 92 bytes).
//
// Point splines take QoVec control points of which only x and y count and
// write QoVec samples with z = 0; n is the index of the last control point
// (n + 1 points) and m the number of samples. One global table of at most
// 100 samples holds the last curve built by QoKeyCurveBuildSamples; the
// table is not locked, so curves are built and read on one thread.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "davade/qomath/qotypes.h"

enum : uint8_t {
    kQoKeyCurveLinear = 0,
    kQoKeyCurveSmooth = 1,   // Catmull-Rom
    kQoKeyCurveBSpline = 2,  // through the sample table only
};

inline constexpr int kQoKeyCurveMaxKeys = 8;
inline constexpr int kQoKeyCurveMaxSamples = 100;

struct QoKeyCurve {
    uint8_t type;
    int8_t count;  // keys in use, 2..8
    uint8_t pad[2];
    float keys[kQoKeyCurveMaxKeys];    // 0..1, strictly increasing, first 0, last 1
    float values[kQoKeyCurveMaxKeys];  // the value at each key
    float timeScale;                   // multiplies timeRange
    float valueScale;                  // multiplies valueRange
    float timeRange;
    float valueRange;
    float timeOffset;  // subtracted after normalising the time
    float reserved;
};

static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(QoKeyCurve) == 92);
static_assert(offsetof(QoKeyCurve, count) == 1 && offsetof(QoKeyCurve, keys) == 4 &&
              offsetof(QoKeyCurve, values) == 36 && offsetof(QoKeyCurve, timeScale) == 68 &&
              offsetof(QoKeyCurve, valueScale) == 72 && offsetof(QoKeyCurve, timeRange) == 76 &&
              offsetof(QoKeyCurve, valueRange) == 80 && offsetof(QoKeyCurve, timeOffset) == 84 &&
              offsetof(QoKeyCurve, reserved) == 88);

// ---- Curve record ---------------------------------------------------------

// Smooth, keys (0, 1), values (0, 1), scales 1, ranges 10; other fields kept.
void QoKeyCurveInit(QoKeyCurve* c);
// Inserts a key in order: 1, or 0 for a null curve, a count outside 2..7 or
// an equal key already present.
int QoKeyCurveInsert(QoKeyCurve* c, float key, float value);
// Removes an inner key (0 < index < count - 1): 1, else 0.
int QoKeyCurveRemove(QoKeyCurve* c, int index);
// keys[index] or values[index]; index -1 and index count extrapolate the
// first or last two points by one step; 0 otherwise, for a null curve or a
// count outside 2..8.
float QoKeyCurveGetKey(const QoKeyCurve* c, int index);
float QoKeyCurveGetValue(const QoKeyCurve* c, int index);

// The value at time x in the unit value range. Linear and smooth curves are
// evaluated directly, the smooth one by inverting its x by bisection
// (iterations steps, 3 when below 1); B-spline and unknown types give 0.
// A record with a count outside 2..8 or keys that do not strictly increase
// gives 0.
float QoKeyCurveEvaluate(const QoKeyCurve* c, float x, int iterations);
// QoKeyCurveEvaluate * valueRange * valueScale.
float QoKeyCurveEvaluateScaled(const QoKeyCurve* c, float x, int iterations);

// ---- Point splines --------------------------------------------------------

// The B-spline basis N(i, k) at t by the Cox-de Boor recursion; terms whose
// knot span is 0 are left out. k below 1 gives 0.
float QoBSplineBasis(int i, int k, const int* knots, float t);
void QoBSplinePoint(const int* knots, int n, int k, float t, const QoVec* ctrl, QoVec* out);
// m samples of the order-k B-spline over the open uniform knot vector of n
// and k (k zeros, then 1, 2, ..., then k times n - k + 2): out[s] at t = s *
// (n - k + 2) / (m - 1) for s < m - 1 and out[m - 1] = ctrl[n]. Writes
// nothing for m < 1, k < 1, n < 0 or more than 64 knots.
void QoBSplineSample(int n, int k, const QoVec* ctrl, QoVec* out, int m);

// The Catmull-Rom or straight-line point at t of the polyline ctrl[0..n]
// with its segments spaced evenly in t; t at or beyond 1 falls in the last
// segment, and n below 1 gives ctrl[0].
void QoCurvePointSmooth(int n, float t, const QoVec* ctrl, QoVec* out);
void QoCurvePointLinear(int n, float t, const QoVec* ctrl, QoVec* out);
// out[s] = the point at t = s / (m - 1) for s < m - 1; out[m - 1] = ctrl[n].
// Nothing is written for m < 1.
void QoCurveSampleSmooth(int n, const QoVec* ctrl, QoVec* out, int m);
void QoCurveSampleLinear(int n, const QoVec* ctrl, QoVec* out, int m);

// The point at t (0..1) of the Catmull-Rom curve through ctrl[1] and
// ctrl[2], with ctrl[0] and ctrl[3] as the neighbours before and after, in
// all three coordinates; t = 0 gives ctrl[1] and t = 1 gives ctrl[2].
void VfxCurvePoint(const QoVec* ctrl, float t, QoVec* out);

// ---- Sample table ---------------------------------------------------------

// Fills the sample table with m samples (at most 100) of curve c: 1, or 0
// for a null curve, a count outside 2..8, an unknown type, m below 1 or
// when the table cannot be allocated (the table is then left as it was).
int QoKeyCurveBuildSamples(const QoKeyCurve* c, int m);
// Builds 100 samples of c, then writes n values: out[i] = the table's y at
// x = i / (n - 1) (x = 0 when n is 1), interpolated linearly, capped at 1.0
// and multiplied by valueRange. Writes zeros when the table cannot be built
// and nothing for n < 1. Returns 0.
int QoKeyCurveResample(const QoKeyCurve* c, float* out, int n);
// x or y of table entry trunc(count * t + 0.5), kept within the table; 0
// when the table is empty. The curve argument is not read.
float QoKeyCurveSampleX(const QoKeyCurve* c, float t);
float QoKeyCurveSampleY(const QoKeyCurve* c, float t);

// Empties the sample table (its blocks are kept for the next build).
void QoKeyCurveResetForTests();
