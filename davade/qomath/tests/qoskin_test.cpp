/*
 * Checks vertex skinning, triangle depth keys and the writing of sorted index lists, mostly by
 * comparing a batch routine with its one-at-a-time counterpart. Pseudo-random meshes with fixed
 * seeds supply the data, and their coordinates are exact as half floats, so float and half inputs
 * must give identical results. Marker values in the output buffers show what a call must leave
 * untouched. The last part builds a small mesh by hand, in which lists of vertices and weights per
 * bone are blended, and recomputes the sums with its own arithmetic.
 */
#include "davade/qomath/qoskin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "davade/qomath/qohalf.h"
#include "davade/qomath/qomtx.h"

namespace {

// A bone that only moves points lets the expected results be added up by hand.
QoMtx Translation(float x, float y, float z) {
    QoMtx m;
    const QoVec t = {x, y, z};
    QoMtxSetTrans(&m, &t);
    return m;
}

// Compares without a tolerance, so an expected value that is not exact must be computed with the
// same operations in the same order as the tested code.
void ExpectVecEq(const QoVec& a, const QoVec& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// The casts come before the shifts because a byte of 128 or more shifted left by 24 does not fit a
// signed int. TopBytes(1, 2, 3) is 0x01020300.
uint32_t TopBytes(int b3, int b2, int b1, int b0 = 0) {
    return static_cast<uint32_t>(b3) << 24 | static_cast<uint32_t>(b2) << 16 |
           static_cast<uint32_t>(b1) << 8 | static_cast<uint32_t>(b0);
}

TEST(QoSkinPoint, FullWeightOnIdentityReturnsThePoint) {
    QoMtx bones[1];
    QoMtxSetIdentity(&bones[0]);
    const QoVec p = {1.5f, -2.25f, 3.0f};
    QoVec out;
    // Weights run from 0 to 255, and 255 has to scale to exactly 1 for the point to come back
    // unchanged.
    QoSkinPoint(bones, 1, &p, &out, 255.0f, 0.0f, 0.0f, 0);
    ExpectVecEq(out, p);
}

TEST(QoSkinPoint, IndicesComeFromTheTopThreeBytes) {
    // Each bone moves along its own axis, so the result shows which ones were used; bone 0 would
    // add 5 to every coordinate.
    const QoMtx bones[4] = {Translation(5, 5, 5), Translation(10, 0, 0), Translation(0, 100, 0),
                            Translation(0, 0, 1000)};
    const QoVec zero = {0, 0, 0};
    QoVec out;
    // Byte 0 (here 0) is not a bone: bones 1, 2 and 3 each with full weight.
    QoSkinPoint(bones, 4, &zero, &out, 255.0f, 255.0f, 255.0f, TopBytes(1, 2, 3, 0));
    // The weights are not normalised: three full weights add three full results.
    ExpectVecEq(out, {10, 100, 1000});
    // The low byte now names bone 1 as well, yet only the middle weight counts and it selects bone
    // 2.
    QoSkinPoint(bones, 4, &zero, &out, 0.0f, 255.0f, 0.0f, TopBytes(1, 2, 3, 1));
    ExpectVecEq(out, {0, 100, 0});
}

TEST(QoSkinPoint, WeightsBlendTheBones) {
    const QoMtx bones[2] = {Translation(0, 0, 0), Translation(255, 510, -255)};
    const QoVec p = {1, 1, 1};
    QoVec out;
    // 204 and 51 add up to 255, so the point keeps its own 1 while the second bone adds 51 / 255 =
    // 0.2 of its translation: 51, 102 and -51.
    QoSkinPoint(bones, 2, &p, &out, 204.0f, 51.0f, 0.0f, TopBytes(0, 1, 0));
    EXPECT_NEAR(out.x, 1.0f + 51.0f, 1e-4f);
    EXPECT_NEAR(out.y, 1.0f + 102.0f, 1e-4f);
    EXPECT_NEAR(out.z, 1.0f - 51.0f, 1e-4f);
}

TEST(QoSkinPoint, IndicesBeyondThePaletteAddNothing) {
    const QoMtx bones[2] = {Translation(1, 0, 0), Translation(0, 1, 0)};
    const QoVec zero = {0, 0, 0};
    QoVec out;
    // Index 2 is the first one past a palette of two and 255 is the largest a byte can hold; only
    // index 1 contributes.
    QoSkinPoint(bones, 2, &zero, &out, 255.0f, 255.0f, 255.0f, TopBytes(1, 2, 255));
    ExpectVecEq(out, {0, 1, 0});
    // With no bones even index 0 is out of range, and the output is still written, as zero.
    QoSkinPoint(bones, 0, &zero, &out, 255.0f, 0.0f, 0.0f, TopBytes(0, 0, 0));
    ExpectVecEq(out, {0, 0, 0});
}

// A skinned stream: a position of four halves at offset 0 (type 6), a colour
// at 8, the bone-index word at 12 and the weight word at 16; 20 bytes.
struct Stream {
    QoVtxDecl decl = {};
    std::vector<unsigned char> bytes;
    std::vector<QoVec> positions;
    // Four halves per vertex, holding the same points as positions. Both skinning calls take
    // positions from a separate array, so the position slot inside bytes keeps its filler.
    std::vector<uint16_t> halves;
    int stride = 0;

    explicit Stream(int count) {
        decl.elements[kQoVtxElemPosition] = {0, kQoVtxTypeHalf4};
        decl.elements[3] = {8, 9};
        decl.elements[kQoVtxElemBoneIndices] = {12, 9};
        decl.elements[kQoVtxElemBoneWeights] = {16, 9};
        // The stride follows from the declared elements, and the data below is laid out with it,
        // so changing an element moves every vertex.
        stride = QoVtxDeclSize(&decl);
        // The filler makes a misplaced read visible: 0xEE is 238, far outside a palette of 8 when
        // taken as an index.
        bytes.assign(static_cast<size_t>(count) * stride, 0xEE);
        uint32_t s = 99;
        // The lambda advances s by reference with unsigned arithmetic that wraps, so each run of
        // the test starts from the same sequence.
        auto next = [&s] { return s = s * 1664525u + 1013904223u; };
        for (int v = 0; v < count; ++v) {
            // Positions that halves hold exactly: multiples of 1/8 below 64.
            const QoVec p = {static_cast<float>(next() % 512) / 8.0f - 32.0f,
                             static_cast<float>(next() % 512) / 8.0f - 32.0f,
                             static_cast<float>(next() % 512) / 8.0f - 32.0f};
            positions.push_back(p);
            for (float f : {p.x, p.y, p.z, 1.0f}) {
                halves.push_back(QoFloatToHalf(f));
            }
            // Bounding the second weight by what the first leaves keeps the third from going
            // negative: with w0 = 200, w1 is 0 to 55 and the third is 55 - w1. The sum is always
            // 255. The low byte 0x5A is no weight and must be ignored.
            const uint32_t w0 = next() % 256, w1 = next() % (256 - w0);
            const uint32_t weights = TopBytes(static_cast<int>(w0), static_cast<int>(w1),
                                              static_cast<int>(255 - w0 - w1), 0x5A);
            // Index bytes up to 9 against a palette of 8: some fall outside.
            const uint32_t indices =
                TopBytes(static_cast<int>(next() % 10), static_cast<int>(next() % 10),
                         static_cast<int>(next() % 10), 0xA5);
            // Copying the whole word keeps the machine's byte order, so reading it back as a
            // uint32_t gives the same top bytes.
            std::memcpy(&bytes[static_cast<size_t>(v) * stride + 12], &indices, 4);
            std::memcpy(&bytes[static_cast<size_t>(v) * stride + 16], &weights, 4);
        }
    }

    // The vertex skinned one point at a time.
    QoVec Expected(const QoMtx* bones, int boneCount, int v) const {
        float w0, w1, w2;
        // The reference goes through QoUnpackTopBytes and QoSkinPoint, so the batch tests are only
        // as good as the separate tests of those two.
        QoUnpackTopBytes(v, stride, 16, bytes.data(), &w0, &w1, &w2);
        uint32_t indices;
        std::memcpy(&indices, &bytes[static_cast<size_t>(v) * stride + 12], 4);
        QoVec out;
        QoSkinPoint(bones, boneCount, &positions[v], &out, w0, w1, w2, indices);
        return out;
    }
};

std::vector<QoMtx> Palette(int n) {
    std::vector<QoMtx> bones(n);
    for (int i = 0; i < n; ++i) {
        // Bone 0 gets zero angles and no translation, while the others all differ, so picking a
        // wrong bone changes the result.
        const int angles[3] = {i * 3000, i * 1234, -i * 777};
        QoMtxSetRotXYZ(&bones[i], angles);
        const QoVec t = {static_cast<float>(i), -2.0f * i, 0.5f * i};
        QoMtxAddTrans(&bones[i], &t);
    }
    return bones;
}

TEST(QoSkinVertices, FloatAndHalfStreamsMatchPointByPoint) {
    // 70 vertices: two unrolled steps of 32 and a remainder of 6.
    const Stream s(70);
    ASSERT_EQ(s.stride, 20);
    const std::vector<QoMtx> bones = Palette(8);
    std::vector<QoVec> out(70);
    std::vector<QoVec> outHalf(70);
    ASSERT_EQ(QoSkinVertices(70, &s.decl, s.positions.data(), s.bytes.data(), bones.data(), 8,
                             out.data()),
              1);
    ASSERT_EQ(QoSkinVerticesHalf(70, bones.data(), 8, s.halves.data(), s.bytes.data(), &s.decl,
                                 outHalf.data()),
              1);
    // One reference serves both outputs because the halves decode to exactly the same positions.
    // Equality without tolerance also requires the unrolled part and the remainder to add in the
    // order QoSkinPoint does.
    for (int v = 0; v < 70; ++v) {
        const QoVec e = s.Expected(bones.data(), 8, v);
        ExpectVecEq(out[v], e);
        ExpectVecEq(outHalf[v], e);
    }
}

TEST(QoSkinVertices, BoneWordsOutsideTheVertexAreRefused) {
    Stream s(4);
    const std::vector<QoMtx> bones = Palette(8);
    const QoVec marker = {7, 7, 7};
    std::vector<QoVec> out(4, marker);
    s.decl.elements[kQoVtxElemBoneWeights].offset = 17;  // 17 + 4 > 20
    EXPECT_EQ(
        QoSkinVertices(4, &s.decl, s.positions.data(), s.bytes.data(), bones.data(), 8, out.data()),
        0);
    // The weight offset is restored first, so that the index offset alone causes the second
    // refusal.
    s.decl.elements[kQoVtxElemBoneWeights].offset = 16;
    s.decl.elements[kQoVtxElemBoneIndices].offset = 200;
    EXPECT_EQ(QoSkinVerticesHalf(4, bones.data(), 8, s.halves.data(), s.bytes.data(), &s.decl,
                                 out.data()),
              0);
    const QoVtxDecl empty = {};
    EXPECT_EQ(
        QoSkinVertices(4, &empty, s.positions.data(), s.bytes.data(), bones.data(), 8, out.data()),
        0);
    // The markers survive all three calls, which shows that the layout is checked before the first
    // vertex is written.
    for (const QoVec& v : out) {
        ExpectVecEq(v, marker);
    }
}

TEST(QoUnpackTopBytes, ReadsBytesThreeTwoOne) {
    unsigned char buf[3 * 12] = {};
    const uint32_t word = TopBytes(0xFF, 0x80, 0x01, 0x77);
    // The word starts at byte 2 * 12 + 5 = 29 and ends within the 36 bytes. The results are the
    // raw values 0 to 255, not fractions, and the low byte 0x77 is not returned.
    std::memcpy(&buf[2 * 12 + 5], &word, 4);  // unaligned on purpose
    float a, b, c;
    QoUnpackTopBytes(2, 12, 5, buf, &a, &b, &c);
    EXPECT_EQ(a, 255.0f);
    EXPECT_EQ(b, 128.0f);
    EXPECT_EQ(c, 1.0f);
}

// A fan of triangles over positions spread along the view vector.
struct Mesh {
    std::vector<QoVec> positions;
    std::vector<uint16_t> halves;
    std::vector<uint16_t> indices;

    explicit Mesh(int triCount) {
        // Triangle t uses t + 1 and t + 2, so the last one needs index triCount + 1 and hence two
        // more vertices than triangles.
        const int verts = triCount + 2;
        uint32_t s = 7;
        auto next = [&s] { return s = s * 1664525u + 1013904223u; };
        for (int v = 0; v < verts; ++v) {
            // Quarters from 0 to 63.75 need at most 8 significant bits, so a half holds them
            // exactly.
            const QoVec p = {static_cast<float>(next() % 256) / 4.0f,
                             static_cast<float>(next() % 256) / 4.0f,
                             static_cast<float>(next() % 256) / 4.0f};
            positions.push_back(p);
            for (float f : {p.x, p.y, p.z, 0.0f}) {
                halves.push_back(QoFloatToHalf(f));
            }
        }
        for (int t = 0; t < triCount; ++t) {
            // A random first corner spreads the depths. It may repeat another corner, which does
            // no harm since only the corners' depths are added.
            indices.push_back(static_cast<uint16_t>(next() % verts));
            indices.push_back(static_cast<uint16_t>(t + 1));
            indices.push_back(static_cast<uint16_t>(t + 2));
        }
    }
};

float Dot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(QoTriDepthKeys, UnrolledStepsAndRemainder) {
    const Mesh mesh(70);  // 64 in the unrolled step, 6 in the remainder
    const QoVec view = {0.25f, -0.5f, 1.0f};
    // The extra last entry is a guard whose first of -1 must survive the call.
    std::vector<QoTriKey> keys(71, QoTriKey{-1.0f, -1});
    std::vector<QoTriKey> keysHalf(71, QoTriKey{-1.0f, -1});
    QoTriDepthKeys(&view, 70, mesh.indices.data(), mesh.positions.data(), keys.data());
    QoTriDepthKeysHalf(&view, 70, mesh.indices.data(), mesh.halves.data(), keysHalf.data());
    for (int t = 0; t < 70; ++t) {
        const uint16_t* tri = &mesh.indices[3 * t];
        const float d0 = Dot(mesh.positions[tri[0]], view);
        const float d1 = Dot(mesh.positions[tri[1]], view);
        const float d2 = Dot(mesh.positions[tri[2]], view);
        const float sum = d0 + d1 + d2;
        // The offset keeps the keys positive: with this view a corner contributes at least -0.5 *
        // 63.75, so a sum stays above -96. The sums are multiples of 1/16 small enough for a float
        // to hold exactly, so the order of adding does not matter.
        const float expected = sum + 10000.0f;
        // The key stores the position of the triangle's first index, three times its number, and
        // not the number itself.
        EXPECT_EQ(keys[t].first, 3 * t);
        EXPECT_EQ(keys[t].key, expected) << t;
        EXPECT_EQ(keysHalf[t].first, 3 * t);
        EXPECT_EQ(keysHalf[t].key, expected) << t;
        EXPECT_EQ(QoTriDepthKey(&view, 3 * t, mesh.indices.data(), mesh.positions.data()),
                  expected);
        EXPECT_EQ(QoTriDepthKeyHalf(&view, mesh.halves.data(), mesh.indices.data(), 3 * t),
                  expected);
    }
    EXPECT_EQ(keys[70].first, -1);  // nothing past the last triangle
    EXPECT_EQ(keysHalf[70].first, -1);
}

TEST(QoTriWriteSorted, IdentityOrderReproducesTheInput) {
    for (int count : {0, 5, 64, 130}) {
        const Mesh mesh(count);
        std::vector<QoTriKey> keys(count);
        for (int t = 0; t < count; ++t) {
            // All keys are equal, so the written order can only come from the entries' places in
            // the array.
            keys[t] = {0.0f, 3 * t};
        }
        // One guard element follows the output. Its value exceeds the largest index, 131, so a
        // stray write would show.
        std::vector<uint16_t> out(3 * count + 1, 0xBEEF);
        QoTriWriteSorted(count, mesh.indices.data(), out.data(), keys.data());
        EXPECT_TRUE(std::equal(mesh.indices.begin(), mesh.indices.end(), out.begin()));
        EXPECT_EQ(out[3 * count], 0xBEEF);
    }
}

TEST(QoTriWriteSorted, KeysSortedByBitPatternGiveAscendingDepth) {
    const Mesh mesh(100);
    const QoVec view = {0.0f, 0.0f, 1.0f};
    std::vector<QoTriKey> keys(100);
    QoTriDepthKeys(&view, 100, mesh.indices.data(), mesh.positions.data(), keys.data());
    // For floats that are not negative, the unsigned order of the bit patterns is the numeric
    // order. That holds here because z is at least 0 and each key is 10000 or more.
    std::sort(keys.begin(), keys.end(), [](const QoTriKey& a, const QoTriKey& b) {
        return std::bit_cast<uint32_t>(a.key) < std::bit_cast<uint32_t>(b.key);
    });
    std::vector<uint16_t> out(300);
    QoTriWriteSorted(100, mesh.indices.data(), out.data(), keys.data());
    float previous = -1e30f;
    for (int t = 0; t < 100; ++t) {
        const float z = mesh.positions[out[3 * t]].z + mesh.positions[out[3 * t + 1]].z +
                        mesh.positions[out[3 * t + 2]].z;
        // Equal depths are allowed, so the order must not decrease but need not strictly rise.
        EXPECT_GE(z, previous);
        previous = z;
        uint16_t tri[3];
        // The triangle found through the sorted key must be the one written at place t, so the
        // corners stay together and in order.
        QoTriCopyIndices(tri, &mesh.indices[keys[t].first]);
        EXPECT_TRUE(std::equal(tri, tri + 3, &out[3 * t]));
    }
}

}  // namespace

namespace {

// Three vertices; bone 0 moves vertices 0 and 1, bone 1 moves vertex 0.
struct SkinBlendMesh {
    // Vertex 2 belongs to no group, which makes it the case of a vertex without any bone.
    QoVec positions[3] = {{1.0f, 2.0f, 3.0f}, {-1.0f, 0.5f, 4.0f}, {7.0f, 7.0f, 7.0f}};
    uint16_t vertices0[2] = {0, 1};
    // Weights run parallel to the vertex lists. Vertex 0 gets 128 here and 127 from the other
    // group, 255 in all.
    uint8_t weights0[2] = {128, 255};
    uint16_t vertices1[1] = {0};
    uint8_t weights1[1] = {127};
    // A group's place in the array is its bone's number. These structures point at members of the
    // same object, so a copied mesh would still refer to the original's data.
    QoMeshInfluenceGroup groups[2] = {{2, vertices0, weights0}, {1, vertices1, weights1}};
    QoMeshPart part = {positions, 3, 2, groups};
    QoMeshPartRow row = {&part, 1};
    QoMeshSet set = {&row, 1};
    QoMtx bones[2];
    QoMtx inverseBind[2];

    SkinBlendMesh() {
        bones[0] = Translation(10.0f, 0.0f, 0.0f);
        bones[1] = Translation(0.0f, -20.0f, 0.0f);
        QoMtxSetIdentity(&inverseBind[0]);
        // Only bone 1 has an inverse bind that moves anything, so leaving that matrix out would
        // change vertex 0 alone.
        inverseBind[1] = Translation(0.0f, 0.0f, 5.0f);
    }
};

// (w / 255) * (p * M), in the order the blending adds.
QoVec SkinWeighted(const QoVec& p, const QoMtx& m, uint8_t weight) {
    // Multiplying by the rounded 1/255, rather than dividing by 255, gives the same last bits as
    // the blending, which the exact comparisons need.
    const float w = static_cast<float>(weight) * 0.003921569f;
    return {w * (p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0]),
            w * (p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1]),
            w * (p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2])};
}

QoVec SkinSum(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

TEST(QoMeshBlendPositions, WeightsSplitAVertexBetweenItsBones) {
    SkinBlendMesh mesh;
    QoVec out[3];
    // The 9s show that the output is cleared first: vertex 2 must end as zero, not keep its old
    // content. The return value is the part's vertex count, 3, although only two vertices have a
    // bone.
    std::fill(std::begin(out), std::end(out), QoVec{9.0f, 9.0f, 9.0f});
    ASSERT_EQ(QoMeshBlendPositions(&mesh.set, out, 0, 0, mesh.bones, mesh.inverseBind, nullptr), 3);

    QoMtx m1;
    // The combined matrix translates by (0, -20, 5), so vertex 0 at (1, 2, 3) goes to (1, -18, 8)
    // before weighting. Bone 0 needs no product because its inverse bind is the identity.
    QoMtxMulFull(&m1, &mesh.bones[1], &mesh.inverseBind[1]);
    const QoVec p0 = mesh.positions[0];
    ExpectVecEq(out[0], SkinSum(SkinWeighted(p0, mesh.bones[0], 128), SkinWeighted(p0, m1, 127)));
    // 128/255 of (11, 2, 3) and 127/255 of (1, -18, 8).
    EXPECT_NEAR(out[0].x, 11.0f * 128 / 255 + 1.0f * 127 / 255, 1e-5f);
    EXPECT_NEAR(out[0].y, 2.0f * 128 / 255 - 18.0f * 127 / 255, 1e-5f);
    EXPECT_NEAR(out[0].z, 3.0f * 128 / 255 + 8.0f * 127 / 255, 1e-5f);
    ExpectVecEq(out[1], SkinWeighted(mesh.positions[1], mesh.bones[0], 255));
    ExpectVecEq(out[2], (QoVec{0.0f, 0.0f, 0.0f}));  // no bone moves vertex 2
}

TEST(QoMeshBlendPositions, TheExtraMatrixFollowsEachBone) {
    SkinBlendMesh mesh;
    const QoMtx extra = Translation(0.0f, 0.0f, 100.0f);
    QoVec out[3];
    ASSERT_EQ(QoMeshBlendPositions(&mesh.set, out, 0, 0, mesh.bones, mesh.inverseBind, &extra), 3);
    QoMtx m0;
    // Vertex 1 hangs on bone 0 with full weight, so the extra translation arrives whole: z is 4 +
    // 100 = 104.
    QoMtxMulFull(&m0, &mesh.bones[0], &extra);
    ExpectVecEq(out[1], SkinWeighted(mesh.positions[1], m0, 255));
    EXPECT_NEAR(out[1].z, 104.0f, 1e-4f);
}

// An empty group, or one without its arrays, adds nothing; indices from the
// model at or past the vertex count are skipped.
TEST(QoMeshBlendPositions, EmptyGroupsAndStrayIndicesAddNothing) {
    SkinBlendMesh mesh;
    QoVec before[3];
    ASSERT_EQ(QoMeshBlendPositions(&mesh.set, before, 0, 0, mesh.bones, mesh.inverseBind, nullptr),
              3);

    mesh.groups[1].count = 0;
    QoVec out[3];
    QoMeshBlendPositions(&mesh.set, out, 0, 0, mesh.bones, mesh.inverseBind, nullptr);
    // The remaining weight is not scaled up to make good the lost group: vertex 0 keeps only
    // 128/255 of bone 0's result.
    ExpectVecEq(out[0], SkinWeighted(mesh.positions[0], mesh.bones[0], 128));
    ExpectVecEq(out[1], before[1]);

    // The count is 1 again, so it is the absent vertex list that must stop this group.
    mesh.groups[1] = {1, nullptr, mesh.weights1};
    QoMeshBlendPositions(&mesh.set, out, 0, 0, mesh.bones, mesh.inverseBind, nullptr);
    ExpectVecEq(out[0], SkinWeighted(mesh.positions[0], mesh.bones[0], 128));

    // Index 3 equals the vertex count and is the first invalid one. Vertex 1 thereby loses its
    // only bone and ends as zero.
    mesh.vertices0[1] = 3;
    mesh.groups[1].count = 0;
    QoMeshBlendPositions(&mesh.set, out, 0, 0, mesh.bones, mesh.inverseBind, nullptr);
    ExpectVecEq(out[1], (QoVec{0.0f, 0.0f, 0.0f}));
}

TEST(QoMeshBlendPositions, APartTheSetLacksGivesZeroAndWritesNothing) {
    SkinBlendMesh mesh;
    // The mesh has one row with one part, so 1 is just past the end in both places, and the
    // negative numbers must be refused too.
    const struct {
        int row;
        int part;
    } kCases[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& c : kCases) {
        QoVec out[3] = {{5.0f, 5.0f, 5.0f}, {5.0f, 5.0f, 5.0f}, {5.0f, 5.0f, 5.0f}};
        EXPECT_EQ(QoMeshBlendPositions(&mesh.set, out, c.row, c.part, mesh.bones, mesh.inverseBind,
                                       nullptr),
                  0);
        ExpectVecEq(out[0], (QoVec{5.0f, 5.0f, 5.0f}));
    }
    // The null set is refused before the output is touched, so a null output is acceptable here.
    EXPECT_EQ(QoMeshBlendPositions(nullptr, nullptr, 0, 0, mesh.bones, mesh.inverseBind, nullptr),
              0);
}

}  // namespace
