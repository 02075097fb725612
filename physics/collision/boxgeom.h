// BoxGeom: the oriented box (kind 4), centred on its matrix's origin with its
// edges along the matrix axes. Its core is the box shrunk by the margin on
// every side. Game code also builds boxes on the stack for the point and
// segment tests.
#pragma once

#include "physics/collision/convexgeom.h"

class BoxGeom : public ConvexGeom {
public:
    explicit BoxGeom(const PholmVec& halfSizes);
    BoxGeom(const BoxGeom& other) = default;

    // Stores the half sizes and derives the margin and the inner box: the
    // margin is the default one, or, when the smallest half size is not
    // larger than it, that half size minus 0.0001.
    void SetHalfSizes(const PholmVec& halfSizes);
    void GetHalfSizes(PholmVec* out) const;

    // Whether a world point lies inside (the surface included); the normal
    // of the face of least penetration, pointing out, and the depth below it.
    bool ContainsPoint(const PholmVec& point, PholmVec* normal, float* depth) const;
    // Whether segment a-b overlaps the box (separating axes, with a small
    // widening on the cross axes).
    bool OverlapsSegment(const PholmVec& a, const PholmVec& b) const;

    void DebugDraw() override {}
    Geom* Clone() const override;
    // The slab test against the full box.
    bool RayTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    float ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const override;
    float GetVolume() const override;
    void ComputeMass(float mass, PholmMassProps* out) const override;
    void AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                             float* volume) const override;
    float GetMargin() const override { return inner.w; }
    void Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const override;
    void FillShapeRecord(const PholmVec& direction, int32_t* cache,
                         PholmContactFeature* record) override;

    PholmVec inner;  // inner half sizes, margin in w
    float halfSizes[4];
};
