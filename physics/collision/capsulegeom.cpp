/*
 * Models a capsule as a core segment along the matrix's Y axis plus a radius kept apart as the
 * margin. Support and FillShapeRecord hand out the bare core and leave the radius to the margin,
 * while GetBounds and ClosestPoint add it themselves in world space. These world-space methods and
 * the drawing dereference the matrix, so one must be set before they are called.
 */
#include "physics/collision/capsulegeom.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/pholmdebug.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/spheregeom.h"

namespace {

constexpr float kPholmCapsuleShort = 1.1920929e-7f;
constexpr float kPholmCapsuleFourThirds = 1.3333334f;
constexpr float kPholmCapsuleTwelfth = 0.083333336f;

}  // namespace

CapsuleGeom::CapsuleGeom() : CapsuleGeom(0.0f, 0.0f) {}

CapsuleGeom::CapsuleGeom(float r, float half)
    : ConvexGeom(kPholmGeomCapsule), radius(r), halfLength(half) {}

Geom* CapsuleGeom::Clone() const { return new CapsuleGeom(*this); }

// The answer is in the capsule's own space, since no matrix is applied. A y of +0 picks the top
// end and -0 the bottom one.
void CapsuleGeom::Support(const PholmVec& direction, PholmVec* point, int32_t*) const {
    // (0, half length, 0, 0) with the sign bit of the direction's y.
    const __m128 signY =
        _mm_and_ps(PholmLoad(direction).v, _mm_and_ps(QoSimdVec::SignMask.v, QoSimdVec::MaskY.v));
    // The absolute value clears the sign bit so that the OR below can set it. A negative half
    // length would otherwise give the bottom end for every direction.
    const __m128 h = _mm_setr_ps(0.0f, QoFabs(halfLength), 0.0f, 0.0f);
    *point = PholmStore(QoSimdVec(_mm_or_ps(h, signY)));
}

void CapsuleGeom::GetBounds(PholmVec* min, PholmVec* max) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const QoSimdVec axis = m.r1 * QoSimdVec(_mm_set1_ps(halfLength));
    const QoSimdVec up = m.r3 + axis, down = m.r3 - axis;
    // The mask keeps w at 0, so widening by the radius touches x, y and z alone. With a Y axis of
    // (0.6, 0.8, 0), half length 5 and radius 1 about the origin, the ends are ±(3, 4, 0) and the
    // box runs from (-4, -5, -1) to (4, 5, 1).
    const QoSimdVec r = QoSimdVec(_mm_and_ps(_mm_set1_ps(radius), QoSimdVec::MaskXYZ.v));
    *min = PholmStorePoint(QoSimdVec::Min(up, down) - r);
    *max = PholmStorePoint(QoSimdVec::Max(up, down) + r);
}

float CapsuleGeom::ClosestPoint(const PholmVec& point, PholmVec* closest, float) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const QoSimdVec axis = m.r1 * QoSimdVec(_mm_set1_ps(halfLength));
    const PholmVec top = PholmStorePoint(m.r3 + axis);
    PholmVec c = top;
    // A core of almost no length keeps its top end as the nearest core point, so the segment
    // projection is not run on a degenerate segment.
    if (!(halfLength < kPholmCapsuleShort))
        PholmClosestPointOnSegment(point, top, PholmStorePoint(m.r3 - axis), &c);
    return PholmClosestPointOnSphere(PholmLoad(c), radius, point, closest);
}

float CapsuleGeom::GetVolume() const {
    if (flags & kPholmGeomZeroDensity)
        return 0.0f;
    return kPholmPi * radius * radius * 2.0f * halfLength +
           kPholmCapsuleFourThirds * kPholmPi * radius * radius * radius;
}

void CapsuleGeom::ComputeMass(float mass, PholmMassProps* out) const {
    // A negative mass asks for density times volume. With the zero-density flag the volume is 0,
    // and so are the mass and the inertia.
    if (mass < 0.0f)
        mass = GetDensity() * GetVolume();
    // For mass 12, radius 1 and half length 2 the height is 6, giving 36 + 3 = 39 across the axis
    // and 6 about it.
    const float height = 2.0f * (halfLength + radius);
    const float across =
        mass * height * height * kPholmCapsuleTwelfth + 0.25f * mass * radius * radius;
    out->mass = mass;
    out->inertia = {};
    out->inertia.m[0][0] = across;
    out->inertia.m[1][1] = 0.5f * mass * radius * radius;
    out->inertia.m[2][2] = across;
}

void CapsuleGeom::AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                                      float* volume) const {
    BoxGeom box(PholmVecSet(radius, halfLength, radius, 0.0f));
    box.SetMatrix(matrix);
    box.AccumulateSubmerged(waterHeight, weightedCentroid, volume);
}

void CapsuleGeom::FillShapeRecord(const PholmVec&, int32_t*, PholmContactFeature* record) {
    record->shape = this;
    record->material = static_cast<uint8_t>(material);
    record->margin = radius;
    record->featureId = 0;
    // In this mode the record's referencePoint is read, so it must be filled in before the call.
    if (g_pholmSettings.clothSinglePoint) {
        record->vertexCount = 1;
        record->vertices[0] = record->referencePoint;
        return;
    }
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const QoSimdVec axis = m.r1 * QoSimdVec(_mm_set1_ps(halfLength));
    record->vertexCount = 2;
    record->vertices[0] = PholmStorePoint(m.r3 + axis);
    record->vertices[1] = PholmStorePoint(m.r3 - axis);
}

void CapsuleGeom::DebugDraw() {
    constexpr uint32_t kColour = 0xff007f7fu;  // the top byte becomes the debug alpha
    const QoMtx& m = *matrix;
    PholmDebugCylinder(&m, halfLength, radius, kColour);
    // The top cap about +Y at +half length; the bottom one turned over (Y and
    // Z negated) at -half length.
    alignas(16) QoMtx cap = m;
    for (int j = 0; j < 3; ++j)
        cap.m[3][j] = m.m[3][j] + halfLength * m.m[1][j];
    PholmDebugHemisphere(&cap, radius, kColour);
    // Negating two axes is a half turn about X and keeps the matrix's handedness, where negating Y
    // alone would mirror it.
    for (int j = 0; j < 3; ++j) {
        cap.m[1][j] = -m.m[1][j];
        cap.m[2][j] = -m.m[2][j];
        cap.m[3][j] = m.m[3][j] - halfLength * m.m[1][j];
    }
    PholmDebugHemisphere(&cap, radius, kColour);
}
