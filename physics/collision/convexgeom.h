// ConvexGeom: the base of every convex shape. A convex shape is a core,
// described by its support mapping, grown by a sphere of its margin: a sphere
// is a point core with its radius as margin, a capsule a segment core, a box
// a box shrunk by the margin. The ray, sphere-sweep and closest-point tests
// here work on any convex shape through the convex distance routine.
//
// GhkSkin wraps another convex shape and thickens it by a skin radius, for
// one query at a time.
#pragma once

#include "physics/collision/convexdistance.h"
#include "physics/collision/geom.h"
#include "physics/collision/pholmcontact.h"

#include <cstdint>

class ConvexGeom : public Geom {
public:
    // The Geom defaults, then flags 3 (convex primitive, queryable).
    explicit ConvexGeom(uint8_t kind);
    ConvexGeom(const ConvexGeom& other) = default;

    // The library-wide default margin (0.01 at start-up).
    static float GetDefaultMargin();

    void DebugDraw() override {}
    bool SweepTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    bool RayTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    void GetBounds(PholmVec*, PholmVec*) const override {}
    // The nearest point of the core (the margin is not subtracted).
    float ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const override;
    Geom* GetChild(int) override { return nullptr; }
    void ListChildrenInBox(const PholmVec&, const PholmVec&, PholmIndexList*, uint16_t) override {}

    // The operations convex shapes add, in slot order.
    virtual float GetMargin() const;
    // The point of the core furthest along a direction of the shape's local
    // frame, in that frame. The cache is the caller's, kept between calls
    // for the same shape (-1 for none); most shapes ignore it.
    virtual void Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const = 0;
    // The feature of the shape that faces a world direction.
    virtual void FillShapeRecord(const PholmVec& direction, int32_t* cache,
                                 PholmContactFeature* record) = 0;
    // Whether a contact normal computed against this shape may be used; it
    // may also replace the normal. `flip` tells whether this shape is the
    // pair's first.
    virtual bool AcceptsNormal(PholmVec* normal, int flip);
};

class GhkSkin : public ConvexGeom {
public:
    // Follows the shape's matrix as it is now; the shape is not owned and
    // must outlive the skin.
    GhkSkin(ConvexGeom* shape, float skin);

    Geom* Clone() const override { return nullptr; }
    float GetMargin() const override;
    void Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const override;
    void FillShapeRecord(const PholmVec&, int32_t*, PholmContactFeature*) override {}

    ConvexGeom* wrapped;
    float radius;
};

// The squared distance from a world point to the shape's core (kPholmFloatMax
// when the first step already shows it beyond the squared distance `limit`);
// the simplex's v ends as the vector from the core's nearest point to the
// point. The caller resets the simplex before each call.
float PholmPointConvexDistance(const PholmVec& point, const ConvexGeom* shape,
                               PholmSimplex* simplex, float limit);

// Conservative advancement of a sphere of `radius` (0 for a ray) from start
// along direction against the shape grown by its margin: true with t the
// fraction of the direction at first touch and normal the separation vector
// there (not normalised, w 1). No hit when the start lies on or inside the
// core, when it moves away, when the direction is zero or the shape is not
// reached; degenerate input is cut off after a bounded number of steps.
bool PholmConvexRayCast(const ConvexGeom* shape, const PholmVec& start, const PholmVec& direction,
                        PholmVec* normal, float* t, float radius);
