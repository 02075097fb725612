/*
 * Evaluates cubic segments, measures them by chords and finds the point at a given distance. The
 * measuring functions gather the four points into one segment, refuse values that are not finite,
 * and split it with De Casteljau's construction. Length recursion splits a piece until its middle
 * is close to its chord or the depth limit is reached. The distance search bisects the parameter
 * and measures the part before it anew at every step.
 */
#include "dovidaz/Maths/vuspline.h"

#include <cmath>

namespace {

// A segment in the P0, C0, P1, C1 order.
struct VuSplineSegment {
    QoVec p0, c0, p1, c1;
};

QoVec VuSpline_lerp(const QoVec& a, const QoVec& b, float s) {
    const float r = 1.0f - s;
    return QoVec{r * a.x + s * b.x, r * a.y + s * b.y, r * a.z + s * b.z};
}

float VuSpline_distance(const QoVec& a, const QoVec& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float sq = dx * dx + dy * dy + dz * dz;
    // A NaN sum fails the comparison and gives 0, so the root is taken of positive values only.
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

// De Casteljau at s: the part before s, the part after it, and the point at
// s (the two parts' common end).
void VuSpline_split(const VuSplineSegment& whole, float s, VuSplineSegment* first,
                    VuSplineSegment* second) {
    const QoVec a = VuSpline_lerp(whole.p0, whole.c0, s);
    const QoVec b = VuSpline_lerp(whole.c0, whole.c1, s);
    const QoVec c = VuSpline_lerp(whole.c1, whole.p1, s);
    const QoVec d = VuSpline_lerp(a, b, s);
    const QoVec e = VuSpline_lerp(b, c, s);
    const QoVec m = VuSpline_lerp(d, e, s);
    *first = VuSplineSegment{whole.p0, a, m, d};
    *second = VuSplineSegment{m, e, whole.p1, c};
}

// The depth is how many times the piece has been split already.
float VuSpline_length(const VuSplineSegment& piece, int32_t depth) {
    // The split comes before the test because the test needs the curve's middle, which is
    // first.p1; the halves are then reused by the recursion.
    VuSplineSegment first, second;
    VuSpline_split(piece, 0.5f, &first, &second);
    const QoVec chordMid{(piece.p0.x + piece.p1.x) * 0.5f, (piece.p0.y + piece.p1.y) * 0.5f,
                         (piece.p0.z + piece.p1.z) * 0.5f};
    const float deviation = VuSpline_distance(chordMid, first.p1);
    // Written as a negated less-than, so a NaN deviation counts as not flat; the depth limit still
    // ends the recursion.
    if (!(deviation < kSplineFlatness) && depth < kSplineDepthLimit)
        return VuSpline_length(first, depth + 1) + VuSpline_length(second, depth + 1);
    return VuSpline_distance(piece.p0, piece.p1);
}

bool VuSpline_finite(const QoVec* v) {
    return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
}

bool VuSpline_segment(const QoVec* p0, const QoVec* c0, const QoVec* p1, const QoVec* c1,
                      VuSplineSegment* out) {
    *out = VuSplineSegment{*p0, *c0, *p1, *c1};
    // The segment is filled in even when this returns false, so callers check the result before
    // using it.
    return VuSpline_finite(p0) && VuSpline_finite(c0) && VuSpline_finite(p1) && VuSpline_finite(c1);
}

}  // namespace

void Spline_EvalSegment(VuVec* out, const QoVec* p0, const QoVec* c0, const QoVec* p1,
                        const QoVec* c1, float t) {
    const float u = 1.0f - t;
    // The weights sum to 1, and w2 belongs to c1 although c1 is the last point passed. At t = 0.5
    // they are 0.125, 0.375, 0.375 and 0.125; at 0 and 1 only one end point counts.
    const float w0 = u * u * u, w1 = 3.0f * t * u * u, w2 = 3.0f * t * t * u, w3 = t * t * t;
    out->Set(w0 * p0->x + w1 * c0->x + w2 * c1->x + w3 * p1->x,
             w0 * p0->y + w1 * c0->y + w2 * c1->y + w3 * p1->y,
             w0 * p0->z + w1 * c0->z + w2 * c1->z + w3 * p1->z, 0.0f);
}

float Spline_SegmentLength(const QoVec* p0, const QoVec* c0, const QoVec* p1, const QoVec* c1) {
    VuSplineSegment whole;
    return VuSpline_segment(p0, c0, p1, c1, &whole) ? VuSpline_length(whole, 0) : 0.0f;
}

float Spline_LengthToParameter(const QoVec* p0, const QoVec* c0, const QoVec* p1, const QoVec* c1,
                               float x) {
    VuSplineSegment whole, first, second;
    if (!VuSpline_segment(p0, c0, p1, c1, &whole))
        return 0.0f;
    // x counts back from the end: x = 0.25 measures the curve from 0 to 0.75.
    VuSpline_split(whole, 1.0f - x, &first, &second);
    return VuSpline_length(first, 0);
}

int32_t Spline_PointAtDistance(VuVec* out, const QoVec* p0, const QoVec* c0, const QoVec* p1,
                               const QoVec* c1, float distance) {
    VuSplineSegment whole;
    if (!VuSpline_segment(p0, c0, p1, c1, &whole)) {
        // Without a measurable curve the answer is the start point as passed, and the return value
        // is still 1.
        out->Set(p0->x, p0->y, p0->z, 1.0f);
        return 1;
    }
    // The first step is half of s and each later one half the last, so s stays between 0 and 1. A
    // distance past the end tries 0.5, 0.75, 0.875 and so on.
    float s = 0.5f;
    float step = 0.25f;
    QoVec at = whole.p0;
    for (int32_t i = 0; i < kSplineSearchSteps; ++i) {
        VuSplineSegment first, second;
        VuSpline_split(whole, s, &first, &second);
        at = first.p1;
        const float length = VuSpline_length(first, 0);
        // The tolerance is on the length along the curve, not on the parameter. If no step meets
        // it, the last point tried is the result.
        if (std::fabs(distance - length) <= kSplineFlatness)
            break;
        s += distance < length ? -step : step;
        step *= 0.5f;
    }
    out->Set(at.x, at.y, at.z, 1.0f);
    return 1;
}
