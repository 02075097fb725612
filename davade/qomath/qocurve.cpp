/*
 * Evaluates key curves and point splines, either directly or through a shared table of samples.
 * QoKeyCurveEvaluate turns a time into a position among the keys, finds the segment and
 * interpolates, inverting x by bisection for smooth curves. QoKeyCurveBuildSamples instead copies
 * keys and values into g_ctrl as x and y and runs a point sampler over them into g_samples.
 * QoKeyCurveSampleX and QoKeyCurveSampleY read whatever curve was built last, so a build must come
 * first, and QoKeyCurveResample replaces the table as a side effect.
 */
#include "davade/qomath/qocurve.h"

#include "davade/qocore/qomem.h"
#include "davade/qomath/qoangle.h"

namespace {

// Sizes the knot array on the stack in QoBSplineSample. A key curve needs at most 7 + 3 + 1 = 11
// knots.
constexpr int kMaxKnots = 64;

// The sample table and the control-point buffer of the last curve built.
QoVec* g_samples = nullptr;
QoVec* g_ctrl = nullptr;
// Entries of g_samples that hold data. Zero means empty even while the blocks stay allocated.
int g_sampleCount = 0;

// A count of keys the record's arrays can hold.
bool CountValid(const QoKeyCurve* c) { return c->count >= 2 && c->count <= kQoKeyCurveMaxKeys; }

// A count in range and keys that strictly increase (no NaN), so that no key
// span is empty.
bool CurveValid(const QoKeyCurve* c) {
    // The count is checked first because the loop below uses it as the bound for reading keys.
    if (!CountValid(c)) {
        return false;
    }
    for (int i = 1; i < c->count; ++i) {
        // Written as a negated test so that a NaN key, which compares false, is rejected too.
        if (!(c->keys[i] > c->keys[i - 1])) {
            return false;
        }
    }
    return true;
}

// a + (a - b) * 0.1: one tenth of a step beyond a, away from b.
float Beyond(float a, float b) { return a + (a - b) * 0.1f; }

// 0.5 (2 p1 + u (p2 - p0) + u^2 (2 p0 - 5 p1 + 4 p2 - p3) + u^3 (3 p1 - p0 -
// 3 p2 + p3)).
struct CatmullRom {
    // At u = 0 the sum reduces to p1 and at u = 1 to p2, so neighbouring segments meet at their
    // shared point.
    float a, b, c, d;
    CatmullRom(float p0, float p1, float p2, float p3)
        : a(2.0f * p1),
          b(p2 - p0),
          c(2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3),
          d(3.0f * p1 - p0 - 3.0f * p2 + p3) {}
    float operator()(float u) const {
        const float u2 = u * u;
        const float u3 = u2 * u;
        return 0.5f * (a + u * b + u2 * c + u3 * d);
    }
};

// Entry i of arr[0..count - 1], with -1 and count one step beyond the ends.
float Extended(const float* arr, int count, int index) {
    if (index >= 0 && index < count) {
        return arr[index];
    }
    // With keys 0, 0.4, 1 index -1 gives -0.4 and index 3 gives 1.6. Both ends read two entries,
    // so count must be at least 2.
    if (index == -1) {
        return 2.0f * arr[0] - arr[1];
    }
    if (index == count) {
        return 2.0f * arr[count - 1] - arr[count - 2];
    }
    return 0.0f;
}

// The Catmull-Rom curve of segment i (from point i - 1 to point i) of the
// points p(0)..p(n): the neighbours before and after, or one tenth of a step
// beyond the ends where there is none.
template <typename Coord>
CatmullRom SegmentCurve(Coord p, int n, int i) {
    // The missing neighbour is only a tenth of a step away, unlike the full step of Extended:
    // points 0 and 1 at the start give p0 = -0.1. This needs n of at least 1.
    const float p0 = i >= 2 ? p(i - 2) : Beyond(p(0), p(1));
    const float p3 = i < n ? p(i + 1) : Beyond(p(n), p(n - 1));
    return CatmullRom(p0, p(i - 1), p(i), p3);
}

// The smooth curve's value at t in segment i: its x is inverted by
// bisection, then y is interpolated toward the bracketing end.
float EvaluateSmooth(const QoKeyCurve* c, int i, float t, int iterations) {
    const CatmullRom xc = SegmentCurve([c](int j) { return c->keys[j]; }, c->count - 1, i);
    const CatmullRom yc = SegmentCurve([c](int j) { return c->values[j]; }, c->count - 1, i);
    const int steps = iterations < 1 ? 3 : iterations;
    // u starts at the segment's left end, where x is known to be its key, and moves by 0.5, 0.25,
    // 0.125 and so on. If x ran evenly with u, t = 0.3 would take three steps through 0.5 and 0.25
    // to 0.375.
    float u = 0.0f;
    float x = c->keys[i - 1];
    float lo = 0.0f;
    float xlo = c->keys[i - 1];
    float hi = 1.0f;
    float xhi = c->keys[i];
    float step = 0.5f;
    for (int n = 0; n < steps; ++n) {
        if (x >= t) {
            hi = u;
            xhi = x;
            u = u - step;
        } else {
            lo = u;
            xlo = x;
            u = u + step;
        }
        step = step * 0.5f;
        x = xc(u);
    }
    const float yu = yc(u);
    // The last x is not yet stored in either bracket, so the remaining error is closed by a
    // straight line from it to the bracket on the other side of t. The zero-span tests avoid a
    // division by zero.
    if (t > x) {
        const float span = xhi - x;
        return span == 0.0f ? yu : yu + (yc(hi) - yu) * (t - x) / span;
    }
    const float span = xlo - x;
    return span == 0.0f ? yu : yu + (t - x) * (yc(lo) - yu) / span;
}

// Segment s (1..n) of t and the position u within it, for n segments
// spread evenly over 0..1; t at or beyond 1 falls in the last segment.
// With no segment (n below 1) out becomes ctrl[0] in x and y and the
// result is false.
bool FindSegment(int n, float t, const QoVec* ctrl, QoVec* out, int* s, float* u) {
    if (n < 1) {
        *out = {ctrl[0].x, ctrl[0].y, 0.0f};
        return false;
    }
    const float nf = static_cast<float>(n);
    int seg = n;
    // The test is strict, so a t on a boundary opens the next segment with u = 0. For n = 4 and t
    // = 0.6 the segment is 3 and u = 4 * (0.6 - 0.5) = 0.4. A t outside 0..1 is not clamped and
    // gives u outside 0..1.
    for (int k = 1; k <= n; ++k) {
        if (t < static_cast<float>(k) / nf) {
            seg = k;
            break;
        }
    }
    const float start = static_cast<float>(seg - 1) / nf;
    const float d = t - start;
    *s = seg;
    *u = nf * d;
    return true;
}

// out[s] = point(t = s / (m - 1)) for s < m - 1, out[m - 1] = ctrl[n].
template <typename PointFn>
void SampleCurve(int n, const QoVec* ctrl, QoVec* out, int m, PointFn point) {
    if (m < 1) {
        return;
    }
    // For m = 1 this is 0, but the loop then does not run, so nothing is divided by it.
    const float last = static_cast<float>(m - 1);
    for (int s = 0; s < m - 1; ++s) {
        point(n, static_cast<float>(s) / last, ctrl, &out[s]);
    }
    out[m - 1] = ctrl[n < 0 ? 0 : n];
}

bool EnsureTable() {
    // Each block is allocated on first need and kept. If one allocation fails, the next call
    // retries just the missing block.
    if (g_samples == nullptr) {
        g_samples = static_cast<QoVec*>(QoMemAlloc(sizeof(QoVec) * kQoKeyCurveMaxSamples));
    }
    if (g_ctrl == nullptr) {
        g_ctrl = static_cast<QoVec*>(QoMemAlloc(sizeof(QoVec) * kQoKeyCurveMaxKeys));
    }
    return g_samples != nullptr && g_ctrl != nullptr;
}

// Table entry trunc(count * t + 0.5), kept within the table; null when empty.
const QoVec* SampleAt(float t) {
    if (g_samples == nullptr || g_sampleCount < 1) {
        return nullptr;
    }
    // The factor is the count, not count - 1, so t = 1 lands past the end: with 100 samples, 100.5
    // becomes 100 and is cut to 99.
    int i = QoFtoI(static_cast<float>(g_sampleCount) * t + 0.5f);
    i = i > g_sampleCount - 1 ? g_sampleCount - 1 : i;
    i = i < 0 ? 0 : i;
    return &g_samples[i];
}

}  // namespace

// ---- Curve record ---------------------------------------------------------

void QoKeyCurveInit(QoKeyCurve* c) {
    // timeOffset is not written here although QoKeyCurveEvaluate subtracts it, so a record in
    // fresh memory needs it set separately.
    c->type = kQoKeyCurveSmooth;
    c->count = 2;
    c->keys[0] = 0.0f;
    c->keys[1] = 1.0f;
    c->values[0] = 0.0f;
    c->values[1] = 1.0f;
    c->timeScale = 1.0f;
    c->valueScale = 1.0f;
    c->timeRange = 10.0f;
    c->valueRange = 10.0f;
}

int QoKeyCurveInsert(QoKeyCurve* c, float key, float value) {
    if (c == nullptr || c->count < 2 || c->count > kQoKeyCurveMaxKeys - 1) {
        return 0;
    }
    const int count = c->count;
    for (int i = 0; i < count; ++i) {
        if (c->keys[i] == key) {
            return 0;
        }
    }
    // With no larger key the new one is appended. Inserting 0.3 into 0, 0.5, 1 gives at = 1.
    int at = count;
    for (int i = 0; i < count; ++i) {
        if (c->keys[i] > key) {
            at = i;
            break;
        }
    }
    // Shifting from the end copies each entry before it is overwritten.
    for (int i = count; i > at; --i) {
        c->keys[i] = c->keys[i - 1];
        c->values[i] = c->values[i - 1];
    }
    c->keys[at] = key;
    c->values[at] = value;
    c->count = static_cast<int8_t>(count + 1);
    return 1;
}

int QoKeyCurveRemove(QoKeyCurve* c, int index) {
    // The first and last keys cannot be removed, so the count stays at 2 or more.
    if (c == nullptr || !CountValid(c) || index <= 0 || index >= c->count - 1) {
        return 0;
    }
    for (int i = index; i < c->count - 1; ++i) {
        c->keys[i] = c->keys[i + 1];
        c->values[i] = c->values[i + 1];
    }
    c->count = static_cast<int8_t>(c->count - 1);
    return 1;
}

float QoKeyCurveGetKey(const QoKeyCurve* c, int index) {
    return c != nullptr && CountValid(c) ? Extended(c->keys, c->count, index) : 0.0f;
}

float QoKeyCurveGetValue(const QoKeyCurve* c, int index) {
    return c != nullptr && CountValid(c) ? Extended(c->values, c->count, index) : 0.0f;
}

float QoKeyCurveEvaluate(const QoKeyCurve* c, float x, int iterations) {
    if (c == nullptr || !CurveValid(c)) {
        return 0.0f;
    }
    const float range = c->timeRange * c->timeScale;
    float t = x / range - c->timeOffset;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    int i = 1;
    // The negated test lets a NaN t run past the last key, as does a t above it; both then give 0.
    while (i < c->count && !(t <= c->keys[i])) {
        ++i;
    }
    if (i == c->count) {
        return 0.0f;
    }
    if (c->type == kQoKeyCurveLinear) {
        const float k0 = c->keys[i - 1];
        const float v0 = c->values[i - 1];
        // CurveValid has ruled out equal keys, so the divisor is not zero.
        return v0 + (c->values[i] - v0) * (t - k0) / (c->keys[i] - k0);
    }
    if (c->type != kQoKeyCurveSmooth) {
        return 0.0f;
    }
    return EvaluateSmooth(c, i, t, iterations);
}

float QoKeyCurveEvaluateScaled(const QoKeyCurve* c, float x, int iterations) {
    // Needed here as well, since the product below reads c itself.
    if (c == nullptr) {
        return 0.0f;
    }
    return QoKeyCurveEvaluate(c, x, iterations) * c->valueRange * c->valueScale;
}

// ---- Point splines --------------------------------------------------------

float QoBSplineBasis(int i, int k, const int* knots, float t) {
    if (k < 1) {
        return 0.0f;
    }
    if (k == 1) {
        // The interval is half open, so at the top knot each basis function is 0.
        return static_cast<float>(knots[i]) <= t && t < static_cast<float>(knots[i + 1]) ? 1.0f
                                                                                         : 0.0f;
    }
    float sum = 0.0f;
    const int left = knots[i + k - 1] - knots[i];
    if (left != 0) {
        sum = (t - static_cast<float>(knots[i])) / static_cast<float>(left) *
              QoBSplineBasis(i, k - 1, knots, t);
    }
    const int right = knots[i + k] - knots[i + 1];
    if (right != 0) {
        sum = sum + (static_cast<float>(knots[i + k]) - t) / static_cast<float>(right) *
                        QoBSplineBasis(i + 1, k - 1, knots, t);
    }
    return sum;
}

void QoBSplinePoint(const int* knots, int n, int k, float t, const QoVec* ctrl, QoVec* out) {
    float x = 0.0f;
    float y = 0.0f;
    // The last basis function reads knots[n + k], so knots must hold n + k + 1 entries.
    for (int i = 0; i <= n; ++i) {
        const float b = QoBSplineBasis(i, k, knots, t);
        x = x + b * ctrl[i].x;
        y = y + b * ctrl[i].y;
    }
    *out = {x, y, 0.0f};
}

void QoBSplineSample(int n, int k, const QoVec* ctrl, QoVec* out, int m) {
    if (m < 1 || k < 1 || n < 0 || n + k + 1 > kMaxKnots) {
        return;
    }
    int knots[kMaxKnots];
    // For n = 3 and k = 3 top is 2 and the knots are 0, 0, 0, 1, 2, 2, 2.
    const int top = n - k + 2;
    for (int j = 0; j < n + k + 1; ++j) {
        knots[j] = j < k ? 0 : (j > n ? top : j - k + 1);
    }
    const float last = static_cast<float>(m - 1);
    for (int s = 0; s < m - 1; ++s) {
        const float t = static_cast<float>(s) * static_cast<float>(top) / last;
        QoBSplinePoint(knots, n, k, t, ctrl, &out[s]);
    }
    // Set directly, because at t = top the basis functions would sum to 0.
    out[m - 1] = ctrl[n];
}

void QoCurvePointSmooth(int n, float t, const QoVec* ctrl, QoVec* out) {
    int s;
    float u;
    // On false FindSegment has already written out, and s and u are unset.
    if (!FindSegment(n, t, ctrl, out, &s, &u)) {
        return;
    }
    const CatmullRom xc = SegmentCurve([ctrl](int j) { return ctrl[j].x; }, n, s);
    const CatmullRom yc = SegmentCurve([ctrl](int j) { return ctrl[j].y; }, n, s);
    *out = {xc(u), yc(u), 0.0f};
}

void QoCurvePointLinear(int n, float t, const QoVec* ctrl, QoVec* out) {
    int s;
    float u;
    if (!FindSegment(n, t, ctrl, out, &s, &u)) {
        return;
    }
    const QoVec& a = ctrl[s - 1];
    const QoVec& b = ctrl[s];
    *out = {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, 0.0f};
}

void QoCurveSampleSmooth(int n, const QoVec* ctrl, QoVec* out, int m) {
    SampleCurve(n, ctrl, out, m, QoCurvePointSmooth);
}

void QoCurveSampleLinear(int n, const QoVec* ctrl, QoVec* out, int m) {
    SampleCurve(n, ctrl, out, m, QoCurvePointLinear);
}

void VfxCurvePoint(const QoVec* ctrl, float t, QoVec* out) {
    // The caller supplies both outer neighbours, so no end point is made up here.
    const CatmullRom cx(ctrl[0].x, ctrl[1].x, ctrl[2].x, ctrl[3].x);
    const CatmullRom cy(ctrl[0].y, ctrl[1].y, ctrl[2].y, ctrl[3].y);
    const CatmullRom cz(ctrl[0].z, ctrl[1].z, ctrl[2].z, ctrl[3].z);
    *out = {cx(t), cy(t), cz(t)};
}

// ---- Sample table ---------------------------------------------------------

int QoKeyCurveBuildSamples(const QoKeyCurve* c, int m) {
    if (c == nullptr || !CountValid(c) || c->type > kQoKeyCurveBSpline || m < 1) {
        return 0;
    }
    // Comes before the count changes, so a failed allocation leaves the earlier samples readable.
    if (!EnsureTable()) {
        return 0;
    }
    m = m > kQoKeyCurveMaxSamples ? kQoKeyCurveMaxSamples : m;
    g_sampleCount = m;
    for (int j = 0; j < c->count; ++j) {
        g_ctrl[j] = {c->keys[j], c->values[j], 0.0f};
    }
    // Samples are spaced evenly per key segment, not in x. A linear curve with keys 0, 0.1, 1 and
    // m = 5 gets x = 0, 0.05, 0.1, 0.55, 1, which is why QoKeyCurveResample has to search.
    const int n = c->count - 1;
    if (c->type == kQoKeyCurveLinear) {
        QoCurveSampleLinear(n, g_ctrl, g_samples, m);
    } else if (c->type == kQoKeyCurveSmooth) {
        QoCurveSampleSmooth(n, g_ctrl, g_samples, m);
    } else {
        QoBSplineSample(n, 3, g_ctrl, g_samples, m);
    }
    return 1;
}

int QoKeyCurveResample(const QoKeyCurve* c, float* out, int n) {
    if (n < 1) {
        return 0;
    }
    if (!QoKeyCurveBuildSamples(c, kQoKeyCurveMaxSamples)) {
        for (int i = 0; i < n; ++i) {
            out[i] = 0.0f;
        }
        return 0;
    }
    // Keeps n = 1 from dividing 0 by 0.
    const float last = n > 1 ? static_cast<float>(n - 1) : 1.0f;
    int j = 0;
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) / last;
        // x only grows, so j never moves back and the table is walked once. The bound on j keeps
        // entry j + 1 inside the table.
        while (j + 2 < g_sampleCount && g_samples[j + 1].x < x) {
            ++j;
        }
        const QoVec& a = g_samples[j];
        const QoVec& b = g_samples[j + 1];
        const float span = b.x - a.x;
        float f = span == 0.0f ? 0.0f : (x - a.x) / span;
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        const float y = a.y + (b.y - a.y) * f;
        // The cap applies before scaling and only from above; valueScale plays no part.
        out[i] = QoFMin(y, 1.0f) * c->valueRange;
    }
    return 0;
}

float QoKeyCurveSampleX(const QoKeyCurve* /*c*/, float t) {
    // The same t picks the same entry in QoKeyCurveSampleY, so the two calls together give one
    // point.
    const QoVec* s = SampleAt(t);
    return s != nullptr ? s->x : 0.0f;
}

float QoKeyCurveSampleY(const QoKeyCurve* /*c*/, float t) {
    const QoVec* s = SampleAt(t);
    return s != nullptr ? s->y : 0.0f;
}

void QoKeyCurveResetForTests() { g_sampleCount = 0; }
