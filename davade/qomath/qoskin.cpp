/*
 * Moves vertex positions by weighted bone matrices, and keys and reorders triangles by depth.
 * Skinning comes in two forms: one walks the vertices and blends three bones named by packed words
 * in a stream, the other walks the bones and adds each one's share into a cleared output. For
 * depth order, the caller has the keys filled, puts them in the wanted order and then has the
 * indices written out to match. Nothing is kept between calls, and every buffer is the caller's,
 * sized for the counts passed in.
 */
#include "davade/qomath/qoskin.h"

#include <cstring>

#include "davade/qomath/qohalf.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"

namespace {

constexpr float kByteToUnit = 0.003921569f;  // 1 / 255, rounded up
constexpr float kKeyOffset = 10000.0f;
constexpr QoMtx kZeroMtx = {};

// The palette entry for one index byte; indices beyond the palette read the
// zero matrix, so they add nothing.
inline const QoMtx* Bone(const QoMtx* bones, int boneCount, uint32_t index) {
    // The index comes from one byte, so it is at most 255 and the cast keeps its value; a
    // boneCount of 0 sends every index to the zero matrix.
    return static_cast<int>(index) < boneCount ? &bones[index] : &kZeroMtx;
}

inline float TopByte(uint32_t word, int byte) {
    return static_cast<float>((word >> (8 * byte)) & 0xFFu);
}

inline uint32_t ReadWord(const unsigned char* p) {
    uint32_t w;
    // Copying the bytes lets the word sit at any address, as packed vertex offsets need not be
    // multiples of four.
    std::memcpy(&w, p, sizeof(w));
    return w;
}

// Index and weight bytes pair up from the top: indices 0x05020100 with weights 128, 64 and 63 give
// about 0.502 of bone 5, 0.251 of bone 2 and 0.247 of bone 1. The lowest index byte is not read.
// Weights are not normalised, so a sum below 255 pulls the point towards the origin.
inline void SkinPoint(const QoMtx* bones, int boneCount, const QoVec& p, QoVec* out, float w0,
                      float w1, float w2, uint32_t indices) {
    const float s0 = w0 * kByteToUnit;
    const float s1 = w1 * kByteToUnit;
    const float s2 = w2 * kByteToUnit;
    // All three transforms finish before the output is written, so out may point at p itself.
    const QoVec t0 = QoVecMtxTransform(p, *Bone(bones, boneCount, indices >> 24));
    const QoVec t1 = QoVecMtxTransform(p, *Bone(bones, boneCount, (indices >> 16) & 0xFFu));
    const QoVec t2 = QoVecMtxTransform(p, *Bone(bones, boneCount, (indices >> 8) & 0xFFu));
    *out = {t0.x * s0 + t1.x * s1 + t2.x * s2, t0.y * s0 + t1.y * s1 + t2.y * s2,
            t0.z * s0 + t1.z * s1 + t2.z * s2};
}

// Where a skinned stream keeps its bone words; valid when both words lie
// inside the vertex.
struct BoneWords {
    int stride;
    int indexOffset;
    int weightOffset;
    bool valid;
};

BoneWords LocateBoneWords(const QoVtxDecl* decl) {
    BoneWords w;
    w.stride = QoVtxDeclSize(decl);
    w.indexOffset = decl->elements[kQoVtxElemBoneIndices].offset;
    w.weightOffset = decl->elements[kQoVtxElemBoneWeights].offset;
    // Each word needs four bytes before the stride: with a stride of 32, offset 28 passes and 30
    // fails.
    w.valid = w.indexOffset + 4 <= w.stride && w.weightOffset + 4 <= w.stride;
    return w;
}

// Skins vertex v of the stream from position p.
inline void SkinVertex(const QoMtx* bones, int boneCount, const QoVec& p,
                       const unsigned char* vertex, const BoneWords& w, QoVec* out) {
    const uint32_t indices = ReadWord(vertex + w.indexOffset);
    const uint32_t weights = ReadWord(vertex + w.weightOffset);
    SkinPoint(bones, boneCount, p, out, TopByte(weights, 3), TopByte(weights, 2),
              TopByte(weights, 1), indices);
}

// The x, y and z of a record of four halves. All four lanes are converted
// alike (the fourth is dropped) so that the conversion runs as one vector.
inline QoVec HalfPosition(const uint16_t* record) {
    uint16_t h[4];
    std::memcpy(h, record, sizeof(h));
    uint32_t bits[4];
    for (int i = 0; i < 4; ++i) {
        bits[i] = QoHalfToFloatBits(h[i]);
    }
    float f[4];
    std::memcpy(f, bits, sizeof(f));
    return {f[0], f[1], f[2]};
}

inline float Dot(const QoVec& a, const QoVec* b) { return a.x * b->x + a.y * b->y + a.z * b->z; }

// The sum is three times the depth of the triangle's centre along the view vector, which orders
// triangles as the mean would without a division. Dots of 1, 2 and 3 give 10006; keys stay
// positive while the sum is above -10000.
inline float KeyOf(float d0, float d1, float d2) { return d0 + d1 + d2 + kKeyOffset; }

inline float DepthKey(const QoVec* view, const uint16_t* tri, const QoVec* positions) {
    return KeyOf(Dot(positions[tri[0]], view), Dot(positions[tri[1]], view),
                 Dot(positions[tri[2]], view));
}

inline float DepthKeyHalf(const QoVec* view, const uint16_t* tri, const uint16_t* positions) {
    return KeyOf(Dot(HalfPosition(positions + 4 * tri[0]), view),
                 Dot(HalfPosition(positions + 4 * tri[1]), view),
                 Dot(HalfPosition(positions + 4 * tri[2]), view));
}

// Keys for triangles 0..triCount - 1: 64 per step in four blocks of 16, then
// the rest one by one.
template <typename Positions, typename KeyFn>
void DepthKeys(const QoVec* viewIn, int triCount, const uint16_t* indices, Positions positions,
               QoTriKey* keys, KeyFn key) {
    // A local copy: the key stores cannot then be taken to change it.
    const QoVec viewCopy = *viewIn;
    const QoVec* view = &viewCopy;
    int t = 0;
    // With 150 triangles this loop covers 0 to 127 and the one below the last 22. Both must store
    // the same thing, as the split is not visible to the caller.
    for (; t + 64 <= triCount; t += 64) {
        for (int block = 0; block < 64; block += 16) {
            for (int j = 0; j < 16; ++j) {
                const int tri = t + block + j;
                // The second value is a position in the index array, not a triangle number:
                // triangle 5 stores 15. QoTriWriteSorted adds it to the index pointer unscaled.
                keys[tri] = {key(view, indices + 3 * tri, positions), 3 * tri};
            }
        }
    }
    for (; t < triCount; ++t) {
        keys[t] = {key(view, indices + 3 * t, positions), 3 * t};
    }
}

}  // namespace

void QoSkinPoint(const QoMtx* bones, int boneCount, const QoVec* p, QoVec* out, float w0, float w1,
                 float w2, uint32_t indices) {
    SkinPoint(bones, boneCount, *p, out, w0, w1, w2, indices);
}

// Positions come from their own tight array, while the bone words come from the stream that decl
// describes. A bad layout returns 0 with out untouched; a count of 0 returns 1.
int QoSkinVertices(int count, const QoVtxDecl* decl, const QoVec* positions, const void* vertices,
                   const QoMtx* bones, int boneCount, QoVec* out) {
    const BoneWords w = LocateBoneWords(decl);
    if (!w.valid) {
        return 0;
    }
    const auto* base = static_cast<const unsigned char*>(vertices);
    for (int v = 0; v < count; ++v) {
        // The cast widens the product, so a large stream does not overflow int.
        SkinVertex(bones, boneCount, positions[v], base + static_cast<size_t>(v) * w.stride, w,
                   &out[v]);
    }
    return 1;
}

int QoSkinVerticesHalf(int count, const QoMtx* bones, int boneCount, const uint16_t* positions,
                       const void* vertices, const QoVtxDecl* decl, QoVec* out) {
    const BoneWords w = LocateBoneWords(decl);
    if (!w.valid) {
        return 0;
    }
    const auto* base = static_cast<const unsigned char*>(vertices);
    auto one = [&](int v) {
        SkinVertex(bones, boneCount, HalfPosition(positions + 4 * static_cast<size_t>(v)),
                   base + static_cast<size_t>(v) * w.stride, w, &out[v]);
    };
    int v = 0;
    // A count of 70 takes two steps of 32 here and leaves six vertices to the last loop.
    for (; v + 32 <= count; v += 32) {
        for (int group = 0; group < 32; group += 8) {
            // Positions of the group first, then the skinning, eight at a time.
            QoVec p[8];
            // Eight positions are decoded before any of the group's results are stored, so out
            // must not overlap the half positions.
            for (int j = 0; j < 8; ++j) {
                p[j] = HalfPosition(positions + 4 * static_cast<size_t>(v + group + j));
            }
            for (int j = 0; j < 8; ++j) {
                const int i = v + group + j;
                SkinVertex(bones, boneCount, p[j], base + static_cast<size_t>(i) * w.stride, w,
                           &out[i]);
            }
        }
    }
    for (; v < count; ++v) {
        one(v);
    }
    return 1;
}

// The results stay in the range 0 to 255, the scale QoSkinPoint expects for its weights. A word of
// 0x80402010 gives 128, 64 and 32, and its low byte is dropped.
void QoUnpackTopBytes(int index, int stride, int offset, const void* base, float* out0, float* out1,
                      float* out2) {
    const auto* p =
        static_cast<const unsigned char*>(base) + static_cast<ptrdiff_t>(index) * stride + offset;
    const uint32_t word = ReadWord(p);
    *out0 = TopByte(word, 3);
    *out1 = TopByte(word, 2);
    *out2 = TopByte(word, 1);
}

// Here first is a position in the index array, three times the triangle number, as in the stored
// keys.
float QoTriDepthKey(const QoVec* view, int first, const uint16_t* indices, const QoVec* positions) {
    return DepthKey(view, indices + first, positions);
}

float QoTriDepthKeyHalf(const QoVec* view, const uint16_t* positions, const uint16_t* indices,
                        int first) {
    return DepthKeyHalf(view, indices + first, positions);
}

void QoTriDepthKeys(const QoVec* view, int triCount, const uint16_t* indices,
                    const QoVec* positions, QoTriKey* keys) {
    DepthKeys(view, triCount, indices, positions, keys,
              [](const QoVec* v, const uint16_t* tri, const QoVec* pos) {
                  return DepthKey(v, tri, pos);
              });
}

void QoTriDepthKeysHalf(const QoVec* view, int triCount, const uint16_t* indices,
                        const uint16_t* positions, QoTriKey* keys) {
    DepthKeys(view, triCount, indices, positions, keys,
              [](const QoVec* v, const uint16_t* tri, const uint16_t* pos) {
                  return DepthKeyHalf(v, tri, pos);
              });
}

void QoTriCopyIndices(uint16_t* dst, const uint16_t* src) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

// The output order is simply the order of keys: entries with first 6, 0 and 3 write the third,
// first and second triangles. outIndices must not overlap indices, since later entries may still
// read any part of the source.
void QoTriWriteSorted(int triCount, const uint16_t* indices, uint16_t* outIndices,
                      const QoTriKey* keys) {
    int k = 0;
    for (; k + 64 <= triCount; k += 64) {
        for (int j = 0; j < 64; ++j) {
            QoTriCopyIndices(outIndices + 3 * (k + j), indices + keys[k + j].first);
        }
    }
    for (; k < triCount; ++k) {
        QoTriCopyIndices(outIndices + 3 * k, indices + keys[k].first);
    }
}

int QoMeshBlendPositions(const QoMeshSet* set, QoVec* out, int row, int partIndex,
                         const QoMtx* bones, const QoMtx* inverseBind, const QoMtx* extra) {
    if (!set || !set->rows || row < 0 || row >= set->rowCount)
        return 0;
    const QoMeshPartRow& parts = set->rows[row];
    if (!parts.parts || partIndex < 0 || partIndex >= parts.partCount)
        return 0;
    const QoMeshPart& part = parts.parts[partIndex];
    // Without positions the count becomes 0, so every influence is skipped below and the null
    // pointer is never read.
    const int vertexCount = part.vertexCount > 0 && part.positions ? part.vertexCount : 0;
    // The groups add into out, so it must start at zero; a vertex that no group names stays at the
    // origin.
    for (int i = 0; i < vertexCount; ++i)
        out[i] = {0.0f, 0.0f, 0.0f};
    if (!part.groups)
        return vertexCount;

    for (int b = 0; b < part.boneCount; ++b) {
        const QoMeshInfluenceGroup& group = part.groups[b];
        // Skipping comes before the multiply, so an unused bone costs nothing and its matrices are
        // not read.
        if (group.count <= 0 || !group.vertices || !group.weights)
            continue;
        QoMtx m;
        QoMtxMulFull(&m, &bones[b], &inverseBind[b]);
        // The product is written over its own first operand, so QoMtxMulFull has to allow that.
        if (extra)
            QoMtxMulFull(&m, &m, extra);
        for (int k = 0; k < group.count; ++k) {
            const int i = group.vertices[k];
            if (i >= vertexCount)
                continue;
            // A vertex shared by two groups with weights 153 and 102 gets 0.6 of one bone's result
            // and 0.4 of the other's.
            const float w = static_cast<float>(group.weights[k]) * kByteToUnit;
            const QoVec& p = part.positions[i];
            // The position counts as having a fourth component of 1, so row 3 is added whole and
            // then weighted with the rest.
            out[i].x += w * (p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0]);
            out[i].y += w * (p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1]);
            out[i].z += w * (p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
        }
    }
    return vertexCount;
}
