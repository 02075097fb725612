// KdTerrain (kind 0): the static level geometry. A soup of quads (a quad
// whose last two indices are equal is one triangle) over a vertex array,
// indexed by a kd-tree of leaf boxes built offline. The shape never copies
// the geometry: it reads the terrain record it was built from, and makes
// TriangleGeoms only when asked, as pool objects for gathers and GetChild, or
// as one triangle on the stack while it walks the tree for a ray, sphere
// sweep or shape cast.
//
// Tree: node 0 is the root. An inner node splits on an axis; its high child
// is the next node and holds everything whose coordinate is at least the
// high bound, its low child is the node at its child index and holds
// everything at most the low bound (the ranges may overlap). A leaf node's
// child index names a leaf record, which names a run of quads. Vertices are
// in vertex space: the shape's scale applies before its matrix.
//
// Terrain records come from scene files: PholmTerrainData::IsValid is the
// check a loader runs before a terrain is built over one.
#pragma once

#include "physics/collision/geom.h"

#include <cstdint>

class TriangleGeom;

// Four vertex indices, then the slots (0 to 3) of the vertices with the
// smallest x, y, z (bits 0-1, 2-3, 4-5) and the largest x, y, z (bits 6-7,
// 8-9, 10-11).
struct PholmKdQuad {
    uint16_t index[4];
    uint16_t extremes;
};
static_assert(sizeof(PholmKdQuad) == 10);

constexpr uint8_t kPholmKdLeafAxis = 3;

struct PholmKdNode {
    float low;
    float high;
    uint16_t child;  // the low child, or for a leaf the leaf index
    uint8_t axis;    // 0 x, 1 y, 2 z, 3 leaf
    uint8_t reserved;
};
static_assert(sizeof(PholmKdNode) == 12);

struct PholmKdLeaf {
    float min[3];
    uint32_t quadCount;
    float max[3];
    uint32_t firstQuad;
};
static_assert(sizeof(PholmKdLeaf) == 32);

struct PholmKdMaterial {
    uint8_t material;
    uint8_t userByte;
    uint16_t category;
    uint8_t reserved[2];
};
static_assert(sizeof(PholmKdMaterial) == 6);

// The walks' stacks: 256 nodes for box walks, 128 for each of the near and
// far stacks of segment walks. A tree may be at most this deep (nodes on a
// path from the root to a leaf), so that the box and near stacks never fill;
// a push onto a full stack is dropped.
constexpr int kPholmKdBoxStack = 256;
constexpr int kPholmKdSegmentStack = 128;
constexpr int kPholmKdMaxDepth = 128;
// Quads a gather of the shape's own collects at most.
constexpr int kPholmKdGatherQuads = 2048;
constexpr int kPholmKdMaxNodes = 0x8000;          // node indices are signed 16-bit
constexpr int32_t kPholmKdMaxQuads = 0x3FFFFFFF;  // child indices reach twice the count

// The terrain record: the fields of the scene data block and the length of
// every list.
struct PholmTerrainData {
    uint8_t dataByte0;
    int16_t dataWord1;
    int16_t dataWord2;
    int32_t quadCount;
    uint16_t leafCount;
    uint8_t dataByte2;
    const float* vertices;  // x, y, z each
    const PholmKdQuad* quads;
    const PholmKdNode* nodes;
    const PholmKdLeaf* leaves;
    const PholmKdMaterial* materials;
    const uint16_t* edgeWords;       // one per quad, or null
    const uint8_t* materialIndices;  // one per quad
    int32_t vertexCount;
    int32_t nodeCount;
    int32_t materialCount;

    // At least one node and the arrays present for their counts; every
    // inner node's high child (the next node) and low child (after the node
    // itself) inside the node list, every node but the root the child of
    // exactly one node (a tree), every leaf node's leaf inside the leaf list,
    // at most kPholmKdMaxDepth nodes on any path; every leaf's quads inside
    // the quad list; every quad's vertices and material inside theirs.
    bool IsValid() const;
};

class KdTerrain : public Geom {
public:
    // Kind 0, flags 2, scale (1, 1, 1, 1), the record's fields, the local
    // bounds. The record must outlive the shape and its clones.
    explicit KdTerrain(const PholmTerrainData* terrain);
    KdTerrain(const KdTerrain& other) = default;

    // Stores x, y, z of the scale and recomputes the local bounds.
    void SetScale(float x, float y, float z);
    // The union of the leaf boxes, each axis at least 0.002 wide.
    void UpdateBounds();
    // Fills a triangle with quad q's first (which 0) or second triangle,
    // scaled and through the matrix, with owner, entity, material, user byte,
    // category, edge bits and user id. For the second triangle of a
    // single-triangle quad only entity and material are set and the answer
    // is false.
    bool MakeTriangle(int quad, int which, TriangleGeom* t) const;
    // Appends, while the list has room, every quad whose box touches the
    // world box, passing over quads whose material category shares a bit
    // with the mask.
    void GatherQuads(const PholmVec& min, const PholmVec& max, PholmIndexList* list,
                     uint16_t ignoreMask) const;

    // The triangles of each leaf whose box, scaled and through the matrix,
    // is in the camera's view, coloured by their material's user byte; quads
    // only when their category and the terrain's pass the debug mask.
    void DebugDraw() override;
    Geom* Clone() const override;
    // A matrix equal to the identity is replaced by the shared identity, so
    // that box gathers skip the transform.
    void SetMatrix(const QoMtx* m) override;
    bool SweepTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    bool CastTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    bool RayTest(const PholmRayQuery& query, PholmRayHit* hit) override;
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    // The nearest point of the triangles within the square root of `limit`
    // of the world point (up to 2048 quads), or kPholmFloatMax.
    float ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const override;
    // A new pool triangle the caller deletes: index q < quad count is quad
    // q's first triangle, quad count + q its second; null for any other
    // index.
    Geom* GetChild(int index) override;
    void CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                      uint16_t mask) override;
    // The quads' indices, then quad count + q for those with a second
    // triangle, from the last quad found back.
    void ListChildrenInBox(const PholmVec& min, const PholmVec& max, PholmIndexList* list,
                           uint16_t mask) override;
    float GetVolume() const override;
    void ComputeMass(float mass, PholmMassProps* out) const override;
    void AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                             float* volume) const override;

    PholmVec localMin, localMax;
    PholmVec scale;
    uint8_t dataByte0;
    const PholmKdQuad* quads;
    const PholmKdNode* nodes;
    const float* vertices;
    int32_t spare;
    const PholmKdLeaf* leaves;
    const uint16_t* edgeWords;
    const PholmKdMaterial* materials;
    const uint8_t* materialIndices;
    int32_t quadCount;
    int16_t dataWord1;
    int16_t dataWord2;
    uint16_t leafCount;
    uint8_t dataByte2;
    const PholmTerrainData* data;

private:
    // Vertex i scaled (w = 1).
    PholmVec Corner(int i) const;
    // The three corners of quad q's triangle `which`, scaled, in data order.
    void TriangleCorners(int quad, int which, PholmVec out[3]) const;
    // Material, user byte, category, edge bits, user id, owner and entity.
    void SetTriangleFields(int quad, int which, TriangleGeom* t) const;
    // The near and far stack walk of a frame-space query grown by g; runs
    // test(triangle, query, hit) on each triangle the segment may reach.
    template <class Test>
    bool Walk(const PholmRayQuery& frameQuery, const float grow[3], PholmRayHit* hit, Test test);
    // A query turned into the shape's frame (not scaled).
    void ToFrame(const PholmRayQuery& query, PholmRayQuery* out) const;
    // The hit's point and normal back to world space, the normal unit.
    void HitToWorld(PholmRayHit* hit) const;
};
