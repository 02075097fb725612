// SphereGeom (kind 6): a point core with the radius as margin, centred on its
// matrix's origin.
#pragma once

#include "physics/collision/convexgeom.h"

class SphereGeom : public ConvexGeom {
public:
    explicit SphereGeom(float r);
    SphereGeom(const SphereGeom& other) = default;

    float GetRadius() const { return radius; }
    void SetRadius(float r) { radius = r; }
    void GrowRadius(float amount) { radius += amount; }

    Geom* Clone() const override;
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    // The nearest point of the surface; a point strictly inside answers
    // itself and 0.
    float ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const override;
    float GetVolume() const override;
    void ComputeMass(float mass, PholmMassProps* out) const override;
    void AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                             float* volume) const override;
    float GetMargin() const override { return radius; }
    void Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const override;
    void FillShapeRecord(const PholmVec& direction, int32_t* cache,
                         PholmContactFeature* record) override;

    float radius;
};

// The nearest point of the surface of a sphere to a point: a point strictly
// inside (or at the centre) answers itself and 0, one outside the point on
// the surface towards it and the squared distance.
float PholmClosestPointOnSphere(const QoSimdVec& centre, float radius, const PholmVec& point,
                                PholmVec* closest);

// 4 pi and pi as this shape family uses them.
constexpr float kPholmFourPi = 12.566316f;
constexpr float kPholmPi = 3.1415789f;
