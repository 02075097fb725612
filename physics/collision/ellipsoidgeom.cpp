/*
 * Answers support, bounds, mass and contact feature queries for an ellipsoid from its three radii.
 * Support works in the shape's own axes, while GetBounds and FillShapeRecord go through the matrix
 * to give world results.
 */
#include "physics/collision/ellipsoidgeom.h"

#include "physics/collision/spheregeom.h"

EllipsoidGeom::EllipsoidGeom() : EllipsoidGeom(PholmVecSet(1.0f, 1.0f, 1.0f, 0.0f)) {}

EllipsoidGeom::EllipsoidGeom(const PholmVec& r) : ConvexGeom(kPholmGeomEllipsoid), radii(r) {}

Geom* EllipsoidGeom::Clone() const { return new EllipsoidGeom(*this); }

void EllipsoidGeom::Support(const PholmVec& direction, PholmVec* point, int32_t*) const {
    // Masking w keeps the unused fourth radius out of the product.
    const QoSimdVec r = QoSimdVec(_mm_and_ps(PholmLoad(radii).v, QoSimdVec::MaskXYZ.v));
    // The farthest point along d is r * unit(r * d): radii (2,1,1) with d = (1,1,0) give about
    // (1.79, 0.45, 0).
    const QoSimdVec p = PholmNormalize3(r * PholmLoad(direction));
    *point = PholmStorePoint(r * p);
}

void EllipsoidGeom::GetBounds(PholmVec* min, PholmVec* max) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const __m128 abs = QoSimdVec::AbsMask.v;
    // This bounds the turned box around the ellipsoid, so it can be loose: radii (2,1,1) turned 45
    // degrees about z give x extent 2.12 before the margin, against 1.58 for the surface.
    const QoSimdVec e = QoSimdVec(_mm_and_ps(m.r0.v, abs)) * QoSimdVec(_mm_set1_ps(radii.x)) +
                        QoSimdVec(_mm_and_ps(m.r1.v, abs)) * QoSimdVec(_mm_set1_ps(radii.y)) +
                        QoSimdVec(_mm_and_ps(m.r2.v, abs)) * QoSimdVec(_mm_set1_ps(radii.z)) +
                        QoSimdVec(_mm_set1_ps(GetMargin()));
    const QoSimdVec ext = QoSimdVec(_mm_and_ps(e.v, QoSimdVec::MaskXYZ.v));
    *min = PholmStore(m.r3 - ext);
    *max = PholmStore(m.r3 + ext);
}

float EllipsoidGeom::GetVolume() const { return kPholmFourPi * radii.x * radii.y * radii.z / 3.0f; }

void EllipsoidGeom::ComputeMass(float mass, PholmMassProps* out) const {
    // A negative mass asks for density times volume.
    if (mass < 0.0f)
        mass = GetDensity() * GetVolume();
    const float x2 = radii.x * radii.x, y2 = radii.y * radii.y, z2 = radii.z * radii.z;
    out->mass = mass;
    out->inertia = {};
    // Mass 5 with radii (1,2,3) gives 13, 10 and 5 on the diagonal.
    out->inertia.m[0][0] = 0.2f * mass * (y2 + z2);
    out->inertia.m[1][1] = 0.2f * mass * (x2 + z2);
    out->inertia.m[2][2] = 0.2f * mass * (x2 + y2);
}

void EllipsoidGeom::FillShapeRecord(const PholmVec& direction, int32_t* cache,
                                    PholmContactFeature* record) {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    PholmVec p;
    // The transposed rotation brings the world direction into shape axes.
    Support(PholmStore(PholmRotate(PholmTransposeRotation(m), PholmLoad(direction))), &p, cache);
    record->shape = this;
    record->material = static_cast<uint8_t>(material);
    record->margin = 0.0f;
    record->featureId = 0;
    record->vertexCount = 1;
    record->vertices[0] = PholmStorePoint(PholmTransform(m, PholmLoad(p)));
}
