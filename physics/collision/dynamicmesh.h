// DynamicMesh (kind 12): the collision shape of a cloth, a polygon mesh
// whose vertices move every step. The cloth built from it writes its
// particle positions back into the vertex array, so that the mesh collides
// and draws where the cloth is. Rays and sweeps never hit it; it has no
// parts. A polygon of n corners is read as the fan of triangles
// (c0, c(k+1), c(k+2)), k = 0 .. n - 3.
//
// DynamicMeshAgent serves a mesh (first) against another shape: every fan
// triangle near the other shape's box becomes a triangle on the stack under
// a convex agent, turned so that its front face looks at the other shape's
// centre (a cloth has no back); each contact carries the triangle's corner
// vertex ids, in the triangle's corner order, as its segment ids. The
// reversed pair goes through DynamicMeshMirrorAgent.
#pragma once

#include "physics/collision/agent.h"
#include "physics/collision/complexagent.h"
#include "physics/collision/geom.h"

#include <cstdint>

// A polygon of a mesh record: its first entry in the index array and its
// corner count.
struct PholmMeshPolygon {
    int32_t first;
    int32_t cornerCount;
    int32_t reserved[2];
};

// The mesh record of the scene data (not owned by the shape): rest
// positions of three floats per vertex, the polygon index array and the
// polygon records. Polygons whose index range or indices fall outside the
// arrays are passed over.
struct PholmMeshData {
    const float* restPositions;
    const int32_t* indices;
    const PholmMeshPolygon* polygons;
    int32_t vertexCount;
    int32_t indexCount;
    int32_t polygonCount;
};

// The normals ComputeVertexNormals writes, and the largest mesh it serves.
constexpr int kPholmMeshNormalCount = 128;

class DynamicMesh : public Geom {
public:
    // Kind 12, flags 2; one vertex per record vertex at its rest position
    // (w 1), from the pool (no vertices when it has no block); scene value 0.
    explicit DynamicMesh(const PholmMeshData* data);
    // Returns the vertex array to the pool; the record is left alone.
    ~DynamicMesh() override;
    DynamicMesh(const DynamicMesh&) = delete;

    // Copies the four floats into vertex `index` (nothing outside the array).
    void SetVertex(int index, const PholmVec& position);
    // Multiplies x, y and z of every vertex by the scale's.
    void SetScale(float x, float y, float z);
    // For meshes of at most 128 vertices: clears the 128 normals, adds each
    // fan triangle's unit normal (w 1) to its three corners' sums and divides
    // each used vertex's sum (x, y, z) by its count; a vertex no polygon uses
    // keeps the zero normal. A larger mesh is refused (false, nothing
    // written).
    bool ComputeVertexNormals(PholmVec out[kPholmMeshNormalCount]) const;

    // Calls `visit(polygon index, corners, corner count)` for every polygon
    // whose index range and indices are inside the arrays, in order.
    template <class Visit>
    void ForEachPolygon(Visit visit) const;
    // Calls `visit(i0, i1, i2)` for every fan triangle of those polygons.
    template <class Visit>
    void ForEachTriangle(Visit visit) const;

    void DebugDraw() override {}
    Geom* Clone() const override { return nullptr; }
    // Moves every vertex through the matrix; the pointer is not kept.
    void SetMatrix(const QoMtx* m) override;
    bool SweepTest(const PholmRayQuery&, PholmRayHit*) override { return false; }
    bool RayTest(const PholmRayQuery&, PholmRayHit*) override { return false; }
    // The vertices' box with no margin; without vertices min is +3.4e38 and
    // max -3.4e38 on every axis.
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    Geom* GetChild(int) override { return nullptr; }
    void ListChildrenInBox(const PholmVec&, const PholmVec&, PholmIndexList*, uint16_t) override {}

    const PholmMeshData* mesh;
    int32_t vertexCount;
    PholmVec* vertices;  // owned
    int32_t sceneValue;
};

template <class Visit>
void DynamicMesh::ForEachPolygon(Visit visit) const {
    if (!mesh || !mesh->polygons || !mesh->indices)
        return;
    for (int p = 0; p < mesh->polygonCount; ++p) {
        const PholmMeshPolygon& poly = mesh->polygons[p];
        if (poly.first < 0 || poly.cornerCount < 1 || poly.first > mesh->indexCount ||
            poly.cornerCount > mesh->indexCount - poly.first)
            continue;
        const int32_t* c = mesh->indices + poly.first;
        bool inside = true;
        for (int k = 0; k < poly.cornerCount; ++k)
            inside = inside && c[k] >= 0 && c[k] < vertexCount;
        if (inside)
            visit(p, c, int(poly.cornerCount));
    }
}

template <class Visit>
void DynamicMesh::ForEachTriangle(Visit visit) const {
    ForEachPolygon([&](int, const int32_t* c, int n) {
        for (int k = 0; k + 2 < n; ++k)
            visit(c[0], c[k + 1], c[k + 2]);
    });
}

class DynamicMeshAgent : public Agent {
public:
    // A new agent for (mesh, other shape).
    static Agent* Create(Geom* mesh, Geom* other);

    DynamicMeshAgent(Geom* mesh, Geom* other) : Agent(mesh, other) {}

    // Some triangle near the other shape overlaps it.
    bool TestOverlap() override;
    // The contacts of every triangle whose box meets the other shape's box
    // grown by the contact tolerance.
    void GenerateContacts(PholmContactList* list) override;
    // The same with the box grown by tolerance.x; the results ORed.
    bool ProximityTest(PholmContactList* list, const PholmVec& tolerance) override;
    // The earliest of the triangles' casts (triangles of the mesh's present
    // box against the other shape's box swept along the relative motion).
    bool CastTest(const PholmVec& motionA, const PholmVec& motionB, PholmContact* contact,
                  float* timeOfImpact) override;

private:
    // Each triangle of the mesh whose box meets [min, max], set up on the
    // stack, with its three vertex ids.
    template <class Visit>
    bool ForTrianglesNear(const PholmVec& min, const PholmVec& max, Visit visit);
};

using DynamicMeshMirrorAgent = MirrorAgent<DynamicMeshAgent, Geom, DynamicMesh>;
