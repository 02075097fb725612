// EllipsoidGeom (kind 5): a full support-mapped ellipsoid of three semi-axes
// along its matrix's axes, with the default margin.
#pragma once

#include "physics/collision/convexgeom.h"

class EllipsoidGeom : public ConvexGeom {
public:
    EllipsoidGeom();  // radii (1, 1, 1)
    explicit EllipsoidGeom(const PholmVec& r);
    EllipsoidGeom(const EllipsoidGeom& other) = default;

    Geom* Clone() const override;
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    float GetVolume() const override;
    void ComputeMass(float mass, PholmMassProps* out) const override;
    void Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const override;
    void FillShapeRecord(const PholmVec& direction, int32_t* cache,
                         PholmContactFeature* record) override;

    PholmVec radii;  // x, y, z semi-axes; w not used
};
