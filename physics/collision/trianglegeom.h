// TriangleGeom (kind 2): the one-sided single triangle. Nothing places
// triangles in a world: the mesh-like shapes (terrain, tile map, spline walls)
// hand them out as their parts, either as pool objects that the receiver of a
// shape list deletes, or as one triangle on the stack while they walk their
// geometry for a query.
//
// The corners A, B, C are in world space (the shape's matrix is ignored) and
// the front face is the side of n = (B - A) x (C - A); the triangle is solid
// from the front only. Edge 0 runs A to B, edge 1 B to C, edge 2 C to A; bits
// 0-2 of the edge bits mark inner edges (edges shared with a neighbour, across
// which contact normals are turned to the face normal), bits 3-5 are handed to
// the contact code as they are.
#pragma once

#include "physics/collision/convexgeom.h"

#include <cstdint>

class TriangleGeom : public ConvexGeom {
public:
    // Kind 2, edge bits 0, no owner, every corner at the origin.
    TriangleGeom();
    TriangleGeom(const TriangleGeom& other) = default;

    // A, B, C = the points (w = 1), then UpdateBounds.
    void SetVertices(const PholmVec& a, const PholmVec& b, const PholmVec& c);
    // The same with each point taken through the matrix (row vectors).
    void SetVerticesThroughMatrix(const PholmVec& a, const PholmVec& b, const PholmVec& c,
                                  const QoMtx& m);
    // The box of the corners.
    void UpdateBounds();
    // n = (B - A) x (C - A), not normalised.
    void GetFaceNormal(PholmVec* out) const;

    Geom* Clone() const override;
    // Ignored: the corners are world-space.
    void SetMatrix(const QoMtx*) override {}
    // The exact sphere sweep: the sphere must approach the front face (either
    // face with the two-sided query bit) from in front of the plane; the
    // contact is found by the Voronoi region of the centre where the sphere
    // meets the plane. A sphere that starts overlapping hits at 0 unless the
    // query rejects overlaps.
    bool SweepTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    // An ellipsoid (its z radius taken as its x radius) is swept as a sphere
    // in space squeezed along y; any other shape goes through a pair agent.
    bool CastTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    // The front face only unless the query is two-sided; edges and corners
    // count as inside. The hit normal is the unit face normal.
    bool RayTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    // The nearest point of the triangle and its squared distance (the limit
    // is not used).
    float ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const override;
    float GetVolume() const override { return 0.0f; }
    void ComputeMass(float, PholmMassProps*) const override {}
    // The library-wide triangle margin.
    float GetMargin() const override;
    // The corner furthest along the direction (ties to the later corner);
    // its index 0, 1 or 2 goes to the cache.
    void Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const override;
    // The face: three corners, the normal pointing into the triangle, the
    // flip flag set, the user id as feature id and the edge bits.
    void FillShapeRecord(const PholmVec& direction, int32_t* cache,
                         PholmContactFeature* record) override;
    // Refuses a normal from behind the face; one whose in-plane part crosses
    // an inner edge becomes the face normal (towards the triangle when this
    // is the pair's second shape).
    bool AcceptsNormal(PholmVec* normal, int flip) override;

    uint8_t edgeBits;
    Geom* owner;  // the shape that made the triangle, or null
    PholmVec a, b, c;
    PholmVec boundsMin, boundsMax;
};

// The shape a contact names for a shape of a pair: a triangle made by a
// mesh, terrain or tile map stands for its owner.
Geom* PholmContactShapeOf(Geom* g);
