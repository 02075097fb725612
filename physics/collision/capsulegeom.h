// CapsuleGeom (kind 7): the segment from (0, -half length, 0) to
// (0, +half length, 0) along its matrix's Y axis, with the radius as margin.
#pragma once

#include "physics/collision/convexgeom.h"

class CapsuleGeom : public ConvexGeom {
public:
    CapsuleGeom();  // radius and half length 0
    CapsuleGeom(float r, float half);
    CapsuleGeom(const CapsuleGeom& other) = default;

    float GetRadius() const { return radius; }
    void SetRadius(float r) { radius = r; }

    Geom* Clone() const override;
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    // The nearest point of the surface; a point strictly inside answers
    // itself and 0.
    float ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const override;
    // 0 with the zero-density flag.
    float GetVolume() const override;
    // As a solid cylinder of the full height.
    void ComputeMass(float mass, PholmMassProps* out) const override;
    // As a box of half sizes (radius, half length, radius): the caps are not
    // counted.
    void AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                             float* volume) const override;
    float GetMargin() const override { return radius; }
    // An eight-sided cylinder over the half length and a hemisphere on each
    // end, in 0x007f7f under the debug alpha.
    void DebugDraw() override;
    void Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const override;
    void FillShapeRecord(const PholmVec& direction, int32_t* cache,
                         PholmContactFeature* record) override;

    float radius;
    float halfLength;
};
