/*
 * Answers distance, crossing and closest-point questions about segments, planes and spheres, and
 * converts floats to and from small integers. Segments arrive as a start and a vector, so the
 * plane functions first add the two to get an end point. Tests are written so that a degenerate or
 * NaN input takes the early return or the low end of a range. Nothing is kept between calls.
 */
#include "dovidaz/Maths/vugeom.h"

#include "davade/qomath/qoplane.h"

#include <cfloat>
#include <cmath>

namespace {

float VuGeom_dot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

QoVec VuGeom_sub(const QoVec& a, const QoVec& b) { return QoVec{a.x - b.x, a.y - b.y, a.z - b.z}; }

// a + d s with w = 0.
VuVec VuGeom_along(const QoVec& a, const QoVec& d, float s) {
    VuVec out;
    out.Set(a.x + d.x * s, a.y + d.y * s, a.z + d.z * s, 0.0f);
    return out;
}

// The clamped value scaled and truncated; NaN counts as the low end.
template <class T>
T VuGeom_pack(float x, float lo, float hi, float offset, float scale) {
    if (!(x >= lo))
        x = lo;
    else if (x > hi)
        x = hi;
    // Truncation, not rounding, picks the integer: a signed 8-bit 0 becomes 127.5 and is stored as
    // 127, while 1 gives exactly 255.
    return T((x + offset) * scale);
}

}  // namespace

float Geo_PointSegmentDistance(const VuVec* a, const VuVec* d, const VuVec* p, VuVec* out) {
    const float length = QoSqrt(VuGeom_dot(*d, *d));
    // Starting from a covers both a zero-length d and a p that projects before the start.
    VuVec closest = *a;
    if (length > 0.0f) {
        const QoVec n{d->x / length, d->y / length, d->z / length};
        const float t = VuGeom_dot(VuGeom_sub(*p, *a), n);
        if (t >= length)
            closest.Set(a->x + d->x, a->y + d->y, a->z + d->z, a->w);
        else if (t > 0.0f)
            closest.Set(a->x + n.x * t, a->y + n.y * t, a->z + n.z * t, a->w);
    }
    // p is read again after this write, so out has to be a different vector from p.
    if (out)
        *out = closest;
    const QoVec gap = VuGeom_sub(*p, closest);
    return QoSqrt(VuGeom_dot(gap, gap));
}

float Geo_SegmentPlaneDistance(const VuVec* p, const VuVec* d, const QoVec4* plane) {
    const QoVec end{p->x + d->x, p->y + d->y, p->z + d->z};
    return QoPlaneSegmentDist(plane, p, &end);
}

int32_t Geo_SegmentPlaneIntersect(const VuVec* p, const VuVec* d, const QoVec4* plane, VuVec* out) {
    const QoVec end{p->x + d->x, p->y + d->y, p->z + d->z};
    const float s0 = QoPlaneDist(plane, p);
    const float s1 = QoPlaneDist(plane, &end);
    if (!(s0 * s1 < 0.0f))
        return 0;
    // Opposite signs keep the divisor away from zero and the fraction between 0 and 1: s0 = 2 and
    // s1 = -6 give 0.25.
    if (out)
        *out = VuGeom_along(*p, *d, -s0 / (s1 - s0));
    return 1;
}

int32_t Geo_RaySphere(const VuVec* p, const VuVec* d, const VuVec* c, float r, VuVec* out1,
                      VuVec* out2) {
    const float a = VuGeom_dot(*d, *d);
    // Rejects a direction too short to divide by, since both roots are divided by 2a.
    if (!(a >= FLT_EPSILON))
        return 0;
    const float b = 2.0f * VuGeom_dot(*d, VuGeom_sub(*p, *c));
    const float k = VuGeom_dot(*c, *c) + VuGeom_dot(*p, *p) - 2.0f * VuGeom_dot(*c, *p) - r * r;
    const float disc = b * b - 4.0f * a * k;
    if (!(disc >= 0.0f))
        return 0;
    // The roots are not limited to positive t, so a sphere behind p also counts as hit. The first
    // output is the far point: p at the origin, d = (1, 0, 0), c = (5, 0, 0) and r = 1 give t = 6,
    // then t = 4.
    const float root = std::sqrt(disc);
    if (out1)
        *out1 = VuGeom_along(*p, *d, (root - b) / (2.0f * a));
    if (out2)
        *out2 = VuGeom_along(*p, *d, (-b - root) / (2.0f * a));
    return 1;
}

float Geo_Clamp01(float x) {
    if (!(x > 0.0f))
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

void Geo_ClosestSegmentParams(const VuVec* p1, const VuVec* d1, const VuVec* p2, const VuVec* d2,
                              float* s, float* t) {
    const QoVec r = VuGeom_sub(*p1, *p2);
    const float a = VuGeom_dot(*d1, *d1);
    const float e = VuGeom_dot(*d2, *d2);
    const float f = VuGeom_dot(*d2, r);
    float sv = 0.0f;
    float tv = 0.0f;
    if (a <= kGeoDegenerateLengthSq && e <= kGeoDegenerateLengthSq) {
        // Two points.
    } else if (a <= kGeoDegenerateLengthSq) {
        tv = Geo_Clamp01(f / e);
    } else {
        const float c = VuGeom_dot(*d1, r);
        if (e <= kGeoDegenerateLengthSq) {
            sv = Geo_Clamp01(-c / a);
        } else {
            const float b = VuGeom_dot(*d1, *d2);
            const float denominator = a * e - b * b;
            // Minimises over the two infinite lines, then clamps s. A zero denominator means
            // parallel lines, where s = 0 serves as well as any other start.
            sv = denominator != 0.0f ? Geo_Clamp01((b * f - c * e) / denominator) : 0.0f;
            tv = (b * sv + f) / e;
            // Once t is clamped, the earlier s no longer belongs to it, so s is solved again for
            // that end of the second segment. With d1 = (4, 0, 0) from the origin and d2 = (2, 2,
            // 0) from (2, 1, 0), s = 0.25 gives t = -0.5; t becomes 0 and s moves to 0.5.
            if (tv < 0.0f) {
                tv = 0.0f;
                sv = Geo_Clamp01(-c / a);
            } else if (tv > 1.0f) {
                tv = 1.0f;
                sv = Geo_Clamp01((b - c) / a);
            }
        }
    }
    if (s)
        *s = sv;
    if (t)
        *t = tv;
}

uint16_t Pack_SNorm16(float x) { return VuGeom_pack<uint16_t>(x, -1.0f, 1.0f, 1.0f, 32767.5f); }
uint8_t Pack_SNorm8(float x) { return VuGeom_pack<uint8_t>(x, -1.0f, 1.0f, 1.0f, 127.5f); }
uint16_t Pack_UNorm16(float x) { return VuGeom_pack<uint16_t>(x, 0.0f, 1.0f, 0.0f, 65535.0f); }
uint8_t Pack_UNorm8(float x) { return VuGeom_pack<uint8_t>(x, 0.0f, 1.0f, 0.0f, 255.0f); }

// Truncated values do not come back exactly: 0 packed to 8 bits is 127, which unpacks to about
// -0.004.
float Unpack_SNorm16(uint16_t v) { return float(v) / 32767.5f - 1.0f; }
float Unpack_SNorm8(uint8_t v) { return float(v) / 127.5f - 1.0f; }
float Unpack_UNorm16(uint16_t v) { return float(v) / 65535.0f; }
float Unpack_UNorm8(uint8_t v) { return float(v) / 255.0f; }
