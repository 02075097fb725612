/*
 * Treats a sphere as a single point, its centre, with the radius added around it, and answers
 * bounds, distance, mass, buoyancy and contact queries on that basis. World positions come from
 * the translation row of the shape's matrix, which must be set before those queries; rotation and
 * scale are not read.
 */
#include "physics/collision/spheregeom.h"

#include <cmath>

namespace {

constexpr double kPholmSphereCapVolume = 1.0461457914229442;  // in place of pi / 3
constexpr float kPholmSphereCapCentroid = 0.7853947f;         // pi / 4

}  // namespace

SphereGeom::SphereGeom(float r) : ConvexGeom(kPholmGeomSphere), radius(r) {}

Geom* SphereGeom::Clone() const { return new SphereGeom(*this); }

// The centre in local coordinates, whatever the direction; the radius is not included.
void SphereGeom::Support(const PholmVec&, PholmVec* point, int32_t*) const {
    *point = PholmVecZero();
}

void SphereGeom::GetBounds(PholmVec* min, PholmVec* max) const {
    const QoSimdVec c =
        PholmLoad(PholmVecSet(matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1.0f));
    const QoSimdVec r = QoSimdVec(_mm_and_ps(_mm_set1_ps(radius), QoSimdVec::MaskXYZ.v));
    *min = PholmStore(c - r);
    *max = PholmStore(c + r);
}

float PholmClosestPointOnSphere(const QoSimdVec& centre, float radius, const PholmVec& point,
                                PholmVec* closest) {
    const QoSimdVec d = PholmLoad(point) - centre;
    const float dd = PholmLengthSq3(d);
    // Comparing squares spares inner points the square root. The zero test covers a zero radius
    // with the point at the centre, where radius / len would divide by zero.
    if (radius * radius > dd || dd == 0.0f) {
        *closest = point;
        return 0.0f;
    }
    const float len = std::sqrt(dd);
    *closest = PholmStorePoint(centre + d * QoSimdVec(_mm_set1_ps(radius / len)));
    // Squared distance: radius 2 and a point 5 from the centre give 9.
    return (len - radius) * (len - radius);
}

float SphereGeom::ClosestPoint(const PholmVec& point, PholmVec* closest, float) const {
    return PholmClosestPointOnSphere(QoSimdVec(_mm_loadu_ps(matrix->m[3])), radius, point, closest);
}

float SphereGeom::GetVolume() const { return kPholmFourPi * (radius * radius * radius) / 3.0f; }

void SphereGeom::ComputeMass(float mass, PholmMassProps* out) const {
    // A negative mass asks for one from density and volume; zero is kept as given.
    if (mass < 0.0f)
        mass = GetDensity() * GetVolume();
    out->mass = mass;
    out->inertia = {};
    const float i = 0.4f * mass * radius * radius;
    out->inertia.m[0][0] = i;
    out->inertia.m[1][1] = i;
    out->inertia.m[2][2] = i;
}

void SphereGeom::AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                                     float* volume) const {
    const float r = radius;
    const PholmVec c = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 0.0f};
    // Height of the water above the centre. At -r or below nothing is added, which also keeps the
    // division by v away from an empty cap.
    const float s = waterHeight - c.y;
    if (s <= -r)
        return;
    float v;
    PholmVec centroid = c;
    if (s > r) {
        v = GetVolume();
    } else {
        v = float(kPholmSphereCapVolume * double(3.0f * r * r * s - s * s * s + 2.0f * r * r * r));
        // The cap's moment about the centre divided by its volume. With r = 1 and s = 0, v is
        // about 2.092 and the centroid lies about 0.375 below the centre.
        centroid.y = c.y + (2.0f * r * r * s * s - s * s * s * s - r * r * r * r) *
                               kPholmSphereCapCentroid / v;
    }
    // Sums over several shapes; dividing by the total volume gives their common centroid.
    weightedCentroid->x += centroid.x * v;
    weightedCentroid->y += centroid.y * v;
    weightedCentroid->z += centroid.z * v;
    *volume += v;
}

// A sphere has one feature, so the id is constant and the direction is ignored.
void SphereGeom::FillShapeRecord(const PholmVec&, int32_t*, PholmContactFeature* record) {
    record->shape = this;
    record->material = static_cast<uint8_t>(material);
    record->margin = radius;
    record->featureId = 0;
    record->vertexCount = 1;
    record->vertices[0] = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1.0f};
}
