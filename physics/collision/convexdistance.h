// The distance and the penetration depth of two convex shapes, seen only
// through their support mappings (ConvexGeom::Support) of their cores;
// margins are the callers' to add.
//
// PholmConvexDistance moves a simplex of up to four points of the Minkowski
// difference A - B towards the origin. PholmPenetrationDepth grows the final
// simplex of overlapping cores into a polytope and expands it towards the
// boundary of the difference. Everything is in A's local frame: B comes with
// the relative transform that maps B's local coordinates into A's.
//
// The penetration routine uses one library-wide work area (fixed arrays of
// 128 vertices, 256 faces and 64 horizon edges: enough for the rounded
// shapes of the contact query to converge): the physics runs on one thread,
// and a nested call (from inside a support mapping) is refused. Neither
// routine allocates.
#pragma once

#include "physics/collision/pholmmaths.h"

#include "davade/qomath/qotypes.h"

#include <cstdint>
#include <utility>

class ConvexGeom;

struct PholmSimplex {
    PholmVec w[4];  // Minkowski points a - b; w holds the vertex's weight
    PholmVec a[4];  // support points of A
    PholmVec b[4];  // support points of B, in A's frame
    PholmVec v;     // the point of the simplex nearest the origin
    int32_t count;
    int32_t order[4];  // the first `count` name the slots in use, in order
    int32_t featureA[4];
    int32_t featureB[4];
    int32_t hintA;  // support caches of the two shapes
    int32_t hintB;

    // v = (0, 1, 0, 1), empty, order 0 1 2 3, hints -1.
    void Init();
    // v = (0, 1, 0, 0), empty, order 0 1 2 3, the given hints.
    void Reset(int32_t hintOfA, int32_t hintOfB);

    // The closest points of the two cores from the weights: nothing is
    // written for four vertices (the cores overlap).
    void ClosestPoints(PholmVec* onA, PholmVec* onB) const;
    // Feature ids of A and B of the first three vertices in order; -1 beyond
    // the count.
    void GetFeatureIds(int32_t idsA[3], int32_t idsB[3]) const;
    std::pair<int32_t, int32_t> GetHints() const { return {hintA, hintB}; }
    // Some vertex in use lies within 0.01 of the point (squared 0.0001).
    bool HasVertex(const PholmVec& point) const;

    // The small steps the routines build on.
    void SetVertex(int slot, const PholmVec& point, const PholmVec& onA, const PholmVec& onB,
                   int32_t idA, int32_t idB);
    void SetWeight(int slot, float weight) { w[slot].w = weight; }
    PholmVec GetV() const { return v; }
    void SwapOrder(int i, int j) { std::swap(order[i], order[j]); }
    // Count n with the given slots first in the order, the others after them
    // in their old order.
    void Keep(int n, int slot0, int slot1 = -1, int slot2 = -1);
    void Clear();
};

// Region codes of PholmTriangleClosestPoint.
enum : int {
    kPholmTriVertexA = 0,
    kPholmTriVertexB = 1,
    kPholmTriVertexC = 2,
    kPholmTriEdgeAB = 3,
    kPholmTriEdgeBC = 4,
    kPholmTriEdgeAC = 5,
    kPholmTriFace = 6,
};

// The point of triangle abc nearest the origin, by Voronoi regions, and its
// region code. Weights: for edge a-b, y = the parameter of b; for edges b-c
// and a-c, z = the parameter of c; for the face, x, y, z = the barycentric
// coordinates of a, b, c; nothing for a vertex.
int PholmTriangleClosestPoint(const PholmVec& a, const PholmVec& b, const PholmVec& c,
                              PholmVec* nearest, PholmVec* weights);

// The squared distance of the cores of A and B (B placed by `relative`),
// with the simplex holding the final vertices, v and the updated hints.
// Returns as soon as the cores are shown further apart than the squared
// distance `limit` (0 asks only whether they meet; the result then exceeds
// the limit). Ends when a new support point repeats a vertex, when progress
// stops or when the cores touch; degenerate input that would never end is
// cut off after a bounded number of steps with the best estimate.
float PholmConvexDistance(const QoMtx& relative, const ConvexGeom* shapeA, const ConvexGeom* shapeB,
                          PholmSimplex* simplex, float limit);

// From the simplex of PholmConvexDistance for overlapping cores: the point
// of the Minkowski difference's boundary nearest the origin (from A towards
// B, its length the depth) and the matching points of A and B, in A's frame.
// The expansion starts from the simplex's tetrahedron when that is sound
// (not flat, the origin inside), else from support points along fixed
// directions. False, with nothing written, when no start holds the origin
// or the origin lies on the boundary (no depth).
bool PholmPenetrationDepth(const QoMtx& relative, const ConvexGeom* shapeA,
                           const ConvexGeom* shapeB, PholmSimplex* simplex, PholmVec* penetration,
                           PholmVec* pointA, PholmVec* pointB);

// The origin lies inside the tetrahedron p0 p1 p2 p3.
bool PholmOriginInTetrahedron(const PholmVec& p0, const PholmVec& p1, const PholmVec& p2,
                              const PholmVec& p3);
