// ConvexMesh (kind 3): a convex polyhedron over a hull data record
// (PholmHullData) that the physics scene data carries and that several shapes
// may share. The shape refers to the record's arrays without owning them and
// adds a per-shape scale, applied to every vertex, plane and moment.
//
// The support mapping climbs from vertex to neighbouring vertex, starting at
// the caller's cached vertex, so the hull carries a vertex adjacency list,
// built once when the hull is loaded (PholmHullData::BuildNeighbours).
//
// Hull records come from scene files: PholmHullData::IsValid is the check a
// loader runs before any shape uses one.
#pragma once

#include "physics/collision/convexgeom.h"

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct PholmHullFace {
    uint16_t vertexCount;
    uint16_t firstIndex;  // into the face index list
};
static_assert(sizeof(PholmHullFace) == 4);

// The faces a hull may have: the contact clipper takes polygons of up to 32
// sides (and the feature record holds 50 points).
constexpr int kPholmHullMinFaceVertices = 3;
constexpr int kPholmHullMaxFaceVertices = 32;

struct PholmHullData {
    // Upper-left 3x3: the second moments per unit mass (the mean of x_i x_j
    // over the solid); row 3: the centroid in the hull's frame.
    alignas(16) QoMtx frame;
    // x, y, z; the w word holds, as bits, (first neighbour << 16) | number
    // of neighbours, written by BuildNeighbours.
    PholmVec* vertices;
    const PholmHullFace* faces;
    const uint16_t* faceIndices;  // each face's vertices in loop order
    const PholmVec* facePlanes;   // unit normal and offset, one per face
    // For each vertex the faces around it, with the same first entry and
    // count as its range in the neighbour list.
    const uint16_t* vertexFaces;
    uint16_t* neighbours;
    uint16_t vertexFaceCount;
    uint16_t neighbourCount;
    uint16_t faceCount;
    uint16_t vertexCount;
    uint16_t furtherCount;
    // The length of the face index list.
    uint32_t faceIndexCount;
    // The neighbour list came from the physics pool (FreeNeighbours).
    uint8_t ownsNeighbours;

    // The neighbour list: for each vertex in order, wherever it stands in a
    // face, the face's next vertex, faces and positions in order. The list
    // goes at the cursor rounded up to 16 bytes, which it then passes (false,
    // with nothing written, when it would pass `end`); without a cursor it
    // comes from the physics pool. False as well for faces that IsValid
    // refuses or more than 65535 entries.
    static bool BuildNeighbours(PholmHullData* hull, uint8_t** cursor, const uint8_t* end);
    // Returns a neighbour list taken from the pool.
    void FreeNeighbours();

    // Faces of 3 to 32 vertices inside the face index list, vertex indices
    // below the vertex count, the arrays present for their counts; once the
    // neighbour list exists, every vertex's range inside it and inside the
    // vertex face list, with indices inside theirs. A vertex face list needs
    // the neighbour list.
    bool IsValid() const;
    // The face part of IsValid.
    bool FacesValid() const;
};

class ConvexMesh : public ConvexGeom {
public:
    // Kind 3, scale (1, 1, 1, 1), extents (0, 0, 0, 1), no hull and no
    // arrays; the caller fills them.
    ConvexMesh();
    // Takes the hull's arrays and counts and computes the extents.
    explicit ConvexMesh(PholmHullData* hull);
    // A copy of every field with the scale (1, 1, 1, 1) again.
    ConvexMesh(const ConvexMesh& other);

    // The scale's x, y, z; the extents follow.
    void SetScale(const PholmVec& s);
    // The hull centroid (the mean of the vertices without a hull) times the
    // scale, w = 1.
    void GetCentre(PholmVec* out) const;
    // The half extents of the scaled hull about its centre.
    void UpdateExtents();

    Geom* Clone() const override;
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    float GetVolume() const override;
    // Mass and the inertia from the hull's second moments about the centre;
    // without a hull mass x identity.
    void ComputeMass(float mass, PholmMassProps* out) const override;
    void AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                             float* volume) const override;
    // Hill climbing from the cached vertex (vertex 0 without one).
    void Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const override;
    // The face around the cached vertex that best faces the direction.
    void FillShapeRecord(const PholmVec& direction, int32_t* cache,
                         PholmContactFeature* record) override;
    // Each face as a filled polygon (a fan of triangles) in 0x7f7f under the
    // debug alpha, when the shape's category is 0 or shares a bit with the
    // debug mask.
    void DebugDraw() override;
    // Follows another hull record's frame (the arrays stay).
    virtual void SetHull(PholmHullData* other);

    PholmVec scale;
    PholmVec extents;  // w = 1
    PholmHullData* hull;
    PholmVec* vertices;
    const PholmHullFace* faces;
    const uint16_t* faceIndices;
    const PholmVec* facePlanes;
    const uint16_t* vertexFaces;
    const uint16_t* neighbours;
    uint16_t vertexFaceCount;
    uint16_t neighbourCount;
    uint16_t faceCount;
    uint16_t vertexCount;
    uint16_t furtherCount;
    int32_t spare;  // copied by clones only
};
