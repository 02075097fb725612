// The unit meshes the primitive layer keeps for debug and effect drawing: a
// sphere, a cone, 128 boxes over one shared index list and 24 pairs of small
// meshes. Their vertices are three floats (a position) in managed device
// buffers; they are made by the primitive layer's start-up (QoPrimInit) when
// a device exists. A mesh that cannot be made leaves its slot null.
#pragma once

#include <cstdint>

struct QoAllocator;
struct QoIdxBuffer;
struct QoMeshLayout;
struct QoRenderMesh;
struct QoVtxBuffer;

constexpr int32_t kQoPrimSphereBands = 32;
constexpr int32_t kQoPrimSphereColumns = 33;
constexpr int32_t kQoPrimSphereVertices = kQoPrimSphereBands * kQoPrimSphereColumns * 2;  // 2112
constexpr int32_t kQoPrimSphereIndices = (kQoPrimSphereVertices - 2) * 3;                 // 6330
constexpr int32_t kQoPrimConeSides = 36;
constexpr int32_t kQoPrimBoxMeshes = 128;
constexpr int32_t kQoPrimBoxIndexCount = 36;
constexpr int32_t kQoPrimPairs = 24;
constexpr int32_t kQoPrimPairFirstVertices = 117;
constexpr int32_t kQoPrimPairFirstIndices = 9;
constexpr int32_t kQoPrimPairSecondVertices = 9;

extern QoRenderMesh* QoPrimSphereMesh;
extern QoRenderMesh* QoPrimConeMesh;
extern QoRenderMesh* QoPrimBoxMeshes[kQoPrimBoxMeshes];
extern QoRenderMesh* QoPrimPairFirst[kQoPrimPairs];
extern QoRenderMesh* QoPrimPairSecond[kQoPrimPairs];

// The box index list over the corners 0 to 7.
extern const uint16_t kQoPrimBoxIndexList[kQoPrimBoxIndexCount];

// The sphere's vertices (2112 x 3 floats) and indices (6330), as the sphere
// mesh holds them: band i from the top, column j, each column a pair of
// vertices on the band's upper and lower edge; the strip written as a list
// with alternating winding.
void QoPrimSphereVertices(float* out);
void QoPrimSphereIndexList(uint16_t* out);
// A cone of n rim vertices at depth `depth`, the apex (vertex n) and the base
// centre (vertex n + 1): (n + 2) x 3 floats and 6 x n indices.
void QoPrimConeVertices(int32_t n, float depth, float* out);
void QoPrimConeIndexList(int32_t n, uint16_t* out);

// The builders; each leaves a slot it cannot fill null. The cone's third
// argument is not used. The boxes' corners and the pairs' contents belong to
// the primitive drawing that uses them: they are made zero here.
void QoPrimBuildSphere(const QoAllocator* allocator);
void QoPrimBuildCone(const QoAllocator* allocator, int32_t n, int32_t unused, float depth);
void QoPrimBuildBoxes(const QoAllocator* allocator);
void QoPrimBuildPairs(const QoAllocator* allocator);
// All four, for the slots still null (the start-up's step).
void QoPrimBuildMeshes(const QoAllocator* allocator);

// Every mesh and its buffers given back, the slots null.
void QoPrimMeshesRelease();

// A triangle-list mesh of positions over its own managed buffers: the
// vertex buffer filled from `vertices` (zeros when null), and with an index
// record the index buffer from `indices` (zeros when null). Null, with the
// buffers freed, when any part cannot be made. The position declaration is
// set into `layout`, the mesh's layout (null: the primitive layer's own).
QoRenderMesh* QoPrimMeshBuild(const QoAllocator* allocator, QoMeshLayout* layout, QoVtxBuffer* vb,
                              int32_t vertexCount, const float* vertices, QoIdxBuffer* ib,
                              int32_t indexCount, const uint16_t* indices);
// The mesh destroyed and its slot null, its buffers freed (ib may be null).
void QoPrimMeshDrop(QoRenderMesh*& mesh, QoVtxBuffer* vb, QoIdxBuffer* ib);
