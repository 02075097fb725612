// Software skinning and triangle depth keys for the mesh code.
//
// Skinning moves each vertex by up to three bone matrices of a palette with
// byte weights. The bone indices and weights sit in two 32-bit words of each
// vertex, three values in the top three bytes (byte 3 the first bone, byte 2
// the second, byte 1 the third; byte 0 unused); weights 0..255 stand for
// 0..1. The vertex declaration gives the stride (QoVtxDeclSize) and, in byte
// 0 of its elements 9 and 10, the offsets of the index and weight words.
// Source positions are QoVec values or 8-byte records of four engine halves
// (x, y, z and an unread fourth). Bone indices come from mesh data: an index
// at or beyond the palette size adds nothing to the vertex.
//
// Weighted position blending forms skinned positions of a mesh part bone by
// bone: every bone lists the vertices it moves with a byte weight each, and
// each vertex is the weighted sum of its position moved by those bones.
//
// Depth keys give each triangle of an indexed mesh (16-bit indices) a key
// along a view vector, kept positive by an offset of 10000, so that sorting
// the records by the key's bit pattern read as unsigned orders them by key.
#pragma once

#include <cstdint>

#include "davade/qo3d/qovtxdecl.h"
#include "davade/qomath/qotypes.h"

// A triangle's sort key and the position of its first index (3 * triangle).
struct QoTriKey {
    float key;
    int32_t first;
};
static_assert(sizeof(QoTriKey) == 8);

// out = sum over k of (p * bones[ik]) * (wk * 0.003921569), with i0, i1, i2
// bytes 3, 2 and 1 of indices and w0..w2 in 0..255.
void QoSkinPoint(const QoMtx* bones, int boneCount, const QoVec* p, QoVec* out, float w0, float w1,
                 float w2, uint32_t indices);

// Skins count vertices of a stream into out, from QoVec positions or from
// half records. 0 (and nothing written) when the declaration puts a bone
// word outside the vertex; else 1.
int QoSkinVertices(int count, const QoVtxDecl* decl, const QoVec* positions, const void* vertices,
                   const QoMtx* bones, int boneCount, QoVec* out);
int QoSkinVerticesHalf(int count, const QoMtx* bones, int boneCount, const uint16_t* positions,
                       const void* vertices, const QoVtxDecl* decl, QoVec* out);

// Bytes 3, 2 and 1 of the 32-bit word at base + index * stride + offset, as
// floats 0..255.
void QoUnpackTopBytes(int index, int stride, int offset, const void* base, float* out0, float* out1,
                      float* out2);

// (P0.view + P1.view + P2.view) + 10000 for the triangle whose indices start
// at indices[first].
float QoTriDepthKey(const QoVec* view, int first, const uint16_t* indices, const QoVec* positions);
float QoTriDepthKeyHalf(const QoVec* view, const uint16_t* positions, const uint16_t* indices,
                        int first);

// keys[t] = {key of triangle t, 3t} for t = 0..triCount - 1.
void QoTriDepthKeys(const QoVec* view, int triCount, const uint16_t* indices,
                    const QoVec* positions, QoTriKey* keys);
void QoTriDepthKeysHalf(const QoVec* view, int triCount, const uint16_t* indices,
                        const uint16_t* positions, QoTriKey* keys);

// Copies one triangle's three indices.
void QoTriCopyIndices(uint16_t* dst, const uint16_t* src);
// outIndices[3k..3k + 2] = the three indices from keys[k].first, for each
// record k in array order. outIndices must not overlap indices.
void QoTriWriteSorted(int triCount, const uint16_t* indices, uint16_t* outIndices,
                      const QoTriKey* keys);

// One bone's influences on a mesh part: count vertex indices and as many
// weights (0..255 for 0..1).
struct QoMeshInfluenceGroup {
    int32_t count;
    const uint16_t* vertices;
    const uint8_t* weights;
};

// A mesh part as the blending reads it: its vertex positions and, per bone,
// an influence group.
struct QoMeshPart {
    const QoVec* positions;
    int32_t vertexCount;
    int32_t boneCount;
    const QoMeshInfluenceGroup* groups;  // boneCount groups
};

struct QoMeshPartRow {
    const QoMeshPart* parts;
    int32_t partCount;
};

// The parts of a mesh, in rows.
struct QoMeshSet {
    const QoMeshPartRow* rows;
    int32_t rowCount;
};

// Blends the positions of part `partIndex` of row `row` into out (one QoVec
// per vertex): out is cleared, then for each bone b with influences, M =
// bones[b] * inverseBind[b] (times extra when given), and each influence
// adds (weight / 255) * (p * M) to its vertex. Returns the part's vertex
// count; 0, with nothing written, for a part the set does not have. The
// indices come from model data: one not below the vertex count is skipped,
// and a group without its arrays adds nothing.
int QoMeshBlendPositions(const QoMeshSet* set, QoVec* out, int row, int partIndex,
                         const QoMtx* bones, const QoMtx* inverseBind, const QoMtx* extra);
