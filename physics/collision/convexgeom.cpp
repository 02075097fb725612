/*
 * Casts rays and spheres against a convex shape and finds the nearest point of its core, using
 * PholmPointConvexDistance for the separation from one point at a time. RayTest and SweepTest
 * share one cast, which gets its touch from PholmConvexRayCast and accepts it only when it beats
 * the distance already in the hit. GhkSkin answers for another shape, with the skin radius added
 * in the support mapping and the margin left as it was.
 */
#include "physics/collision/convexgeom.h"

#include "physics/collision/pholmsettings.h"

#include <cmath>

namespace {

constexpr float kPholmConvexInsideCore = 0.00001f;  // squared distance
constexpr float kPholmConvexConverged = 0.0001f;
constexpr float kPholmConvexNearStart = 0.001f;
// Far above what any real cast needs; only degenerate input gets there.
constexpr int kPholmConvexMaxSteps = 256;

// The ray, or with a radius the sphere sweep, of a convex shape. The hit
// point is the touching point on the shape.
bool pholmconvexCast(ConvexGeom* g, const PholmRayQuery& query, float radius, PholmRayHit* hit) {
    const float best = hit->distance;
    PholmVec normal;
    float t;
    if (!PholmConvexRayCast(g, query.start, query.direction, &normal, &t, radius))
        return false;
    if ((query.flags & kPholmQueryIgnoreInside) && t < kPholmConvexNearStart)
        return false;
    // Strict and negated: a tie keeps the earlier hit, and a NaN is refused as well.
    if (!(t < best))
        return false;
    hit->SetShape(g, t);
    const QoSimdVec n = PholmNormalize3(PholmLoad(normal));
    hit->normal = PholmStorePoint(n);
    const QoSimdVec centre =
        PholmLoad(query.start) + PholmLoad(query.direction) * QoSimdVec(_mm_set1_ps(t));
    // The cast gives the sphere's centre, so the touching point lies one radius back along the
    // normal: centre x 4, normal x -1 and radius 1 give x 5.
    hit->point = PholmStorePoint(centre - n * QoSimdVec(_mm_set1_ps(radius)));
    return true;
}

}  // namespace

ConvexGeom::ConvexGeom(uint8_t k) : Geom(k) { SetFlags(kPholmGeomConvex | kPholmGeomQueryable); }

float ConvexGeom::GetDefaultMargin() { return g_pholmSettings.defaultMargin; }

float ConvexGeom::GetMargin() const { return GetDefaultMargin(); }

bool ConvexGeom::AcceptsNormal(PholmVec*, int) { return true; }

bool ConvexGeom::RayTest(const PholmRayQuery& query, PholmRayHit* hit) {
    return pholmconvexCast(this, query, 0.0f, hit);
}

bool ConvexGeom::SweepTest(const PholmRayQuery& query, PholmRayHit* hit) {
    return pholmconvexCast(this, query, query.radius, hit);
}

float ConvexGeom::ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const {
    PholmSimplex s;
    s.Init();
    s.Reset(-1, -1);
    const float d = PholmPointConvexDistance(point, this, &s, limit);
    if (d < kPholmFloatMax)
        *closest = PholmStorePoint(PholmLoad(point) - PholmLoad(s.v));
    return d;
}

bool PholmConvexRayCast(const ConvexGeom* shape, const PholmVec& start, const PholmVec& direction,
                        PholmVec* normal, float* t, float radius) {
    const QoSimdVec from = PholmLoad(start);
    const QoSimdVec dir = QoSimdVec(_mm_and_ps(PholmLoad(direction).v, QoSimdVec::MaskXYZ.v));
    const float length = std::sqrt(PholmLengthSq3(dir));
    if (!(length > 0.0f))
        return false;
    const QoSimdVec unit = dir / QoSimdVec(_mm_set1_ps(length));
    const float reach = shape->GetMargin() + radius;
    const float limit = (length + reach) * (length + reach);
    float along = 0.0f;
    PholmVec p = start;
    for (int step = 0; step < kPholmConvexMaxSteps; ++step) {
        PholmSimplex s;
        s.Init();
        s.Reset(-1, -1);
        const float d = PholmPointConvexDistance(p, shape, &s, limit);
        if (d <= kPholmConvexInsideCore || d == kPholmFloatMax)
            return false;
        const QoSimdVec n = PholmLoad(s.v);
        *normal = PholmStorePoint(n);
        const float h = PholmDot3(n, unit);
        // Moving sideways or away cannot close the gap; the test also keeps h from being zero in
        // the division below.
        if (!(h < 0.0f))
            return false;
        const float dist = std::sqrt(PholmLengthSq3(n));
        // The gap divided by the cosine of the approach: head-on with dist 5 and reach 1, h is -5
        // and the step is 5 * (1 - 5) / -5 = 4. The convex core lies behind the plane through its
        // nearest point, so the step cannot pass the first touch.
        const float advance = dist * (reach - dist) / h;
        along += advance;
        // A start within the reach but outside the core gives a negative step, which ends as a hit
        // at t = 0.
        if (along < 0.0f)
            along = 0.0f;
        p = PholmStorePoint(from + unit * QoSimdVec(_mm_set1_ps(along)));
        if (advance <= kPholmConvexConverged) {
            *t = along / length;
            return true;
        }
        if (!(along < length))
            return false;
    }
    return false;
}

GhkSkin::GhkSkin(ConvexGeom* shape, float skin)
    : ConvexGeom(kPholmGeomGhkSkin), wrapped(shape), radius(skin) {
    matrix = shape->matrix;
}

float GhkSkin::GetMargin() const { return wrapped->GetMargin(); }

void GhkSkin::Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const {
    wrapped->Support(direction, point, cache);
    // The skin offset depends on the direction's heading only, not on its length.
    const QoSimdVec d = QoSimdVec(_mm_and_ps(PholmLoad(direction).v, QoSimdVec::MaskXYZ.v));
    *point = PholmStore(PholmLoad(*point) + PholmNormalize3(d) * QoSimdVec(_mm_set1_ps(radius)));
}
