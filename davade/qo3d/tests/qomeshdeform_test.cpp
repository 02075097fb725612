// Meshes deformed on the processor: morphs and bones per vertex, normals and
// tangents rebuilt from the triangles, and the run through the parallel loop.
#include "davade/qo3d/qomeshdeform.h"

#include "davade/qocore/qoparallel.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

QoDeformSourceVertex MeshDeformTestVertex(float x, float y, float z, float v = 0) {
    QoDeformSourceVertex s{};
    s.position[0] = x;
    s.position[1] = y;
    s.position[2] = z;
    s.positionWord = 0x3F800000u;
    s.normal[2] = 1.0f;
    s.normalPresent = 1;
    s.tangent[0] = 1.0f;
    s.u = x;
    s.v = v;
    s.weights[0] = 1.0f;
    s.bones[0] = s.bones[1] = s.bones[2] = kQoDeformNoBone;
    return s;
}

QoMtx MeshDeformTestTranslate(float x, float y, float z) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    const QoVec at{x, y, z};
    QoMtxPreTranslate(&m, &at);
    return m;
}

}  // namespace

TEST(MeshDeform, SkinBlendsMorphsFourAtATimeAndThreeBones) {
    // Five morph targets: four in one step, then the rest.
    const float weights[5] = {1, 0.5f, 0.25f, 2, 1};
    std::vector<QoVec4> deltas(5 * 3);  // five a vertex
    for (int j = 0; j < 5; ++j)
        deltas[size_t(5 + j)] = QoVec4{1, float(j), 0, 99};  // vertex 1's
    const QoMtx bones[2] = {MeshDeformTestTranslate(10, 0, 0), MeshDeformTestTranslate(0, 20, 0)};
    QoDeformSourceVertex src[3] = {MeshDeformTestVertex(1, 2, 3), MeshDeformTestVertex(0, 0, 0),
                                   MeshDeformTestVertex(1, 1, 1)};
    // Vertex 0: the identity three times, weights 0.5, 0.3, 0.2: its position.
    src[0].weights[0] = 0.5f;
    src[0].weights[1] = 0.3f;
    src[0].weights[2] = 0.2f;
    // Vertex 2: half on bone 0, a quarter on bone 1, a quarter on a bone the
    // mesh lacks (the identity).
    src[2].weights[0] = 0.5f;
    src[2].weights[1] = 0.25f;
    src[2].weights[2] = 0.25f;
    src[2].bones[0] = 0;
    src[2].bones[1] = 1;
    src[2].bones[2] = 7;
    QoDeformOutVertex out[3];
    std::memset(out, 0xCD, sizeof out);
    QoMeshDeform d{};
    d.source = src;
    d.vertexCount = 3;
    d.out = out;
    d.bones = bones;
    d.boneCount = 2;
    d.morphCount = 5;
    d.morphWeights = weights;
    d.morphDeltas = deltas.data();
    QoDeformJob job{0, 3, 77};
    EXPECT_EQ(QoDeformSkinJob(&d, &job), 1);
    EXPECT_EQ(job.result, 77);  // the skin job stores nothing
    EXPECT_NEAR(out[0].position[0], 1, 1e-6f);
    EXPECT_NEAR(out[0].position[1], 2, 1e-6f);
    EXPECT_NEAR(out[0].position[2], 3, 1e-6f);
    // Morphed: x + 4.75, y + (0 + 0.5 + 0.5 + 6 + 4).
    EXPECT_FLOAT_EQ(out[1].position[0], 4.75f);
    EXPECT_FLOAT_EQ(out[1].position[1], 11.0f);
    EXPECT_EQ(out[1].positionWord, 0x3F800000u);
    EXPECT_FLOAT_EQ(out[2].position[0], 0.5f * 11 + 0.25f * 1 + 0.25f * 1);
    EXPECT_FLOAT_EQ(out[2].position[1], 0.5f * 1 + 0.25f * 21 + 0.25f * 1);
    // Directions take no translation; u, v copied, the last words 0.
    EXPECT_FLOAT_EQ(out[2].normal[2], 1.0f);
    EXPECT_FLOAT_EQ(out[2].tangent[0], 1.0f);
    EXPECT_EQ(out[2].normalPresent, 1u);
    EXPECT_EQ(out[2].tangentPresent, 1u);
    EXPECT_EQ(out[2].u, 1.0f);
    EXPECT_EQ(out[2].zero[0] | out[2].zero[1], 0u);

    // Without morph targets the position is the source's; a range past the
    // mesh is clamped.
    d.morphCount = 0;
    QoDeformJob rest{1, 9, 0};
    QoDeformSkinJob(&d, &rest);
    EXPECT_EQ(out[1].position[0], 0.0f);
    EXPECT_EQ(out[1].position[1], 0.0f);
}

TEST(MeshDeform, RebuiltNormalsComeFromTheTrianglesAndAreNormalised) {
    // A quad in the z = 0 plane, two triangles wound alike; v grows with y.
    QoDeformSourceVertex src[5] = {
        MeshDeformTestVertex(0, 0, 0, 0), MeshDeformTestVertex(1, 0, 0, 0),
        MeshDeformTestVertex(1, 1, 0, 1), MeshDeformTestVertex(0, 1, 0, 1),
        MeshDeformTestVertex(5, 5, 5, 0)};
    for (QoDeformSourceVertex& s : src)
        s.normalPresent = 0;
    src[4].normalPresent = 1;  // keeps its own
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 0, 0, 1, 2, 4, 3, 0, 1, 9};
    QoDeformOutVertex out[5];
    QoMeshDeform d{};
    d.source = src;
    d.vertexCount = 5;
    d.out = out;
    d.indices = indices;
    d.triangleCount = 5;
    d.rebuildNormals = 1;
    QoDeformJob skin{0, 5, 0};
    QoDeformSkinJob(&d, &skin);
    EXPECT_EQ(out[0].normalPresent, 0u);
    EXPECT_EQ(out[0].normal[2], 0.0f);
    QoDeformJob tris{0, 5, 0};
    EXPECT_EQ(QoDeformNormalJob(&d, &tris), 1);
    EXPECT_EQ(tris.result, 1);
    // Vertex 0 is in both triangles and the degenerate one (0, 0, 1), which
    // adds nothing; the triangle touching vertex 4 and the one naming a
    // vertex past the mesh are skipped.
    EXPECT_FLOAT_EQ(std::fabs(out[0].normal[2]), 2.0f);
    EXPECT_FLOAT_EQ(std::fabs(out[1].normal[2]), 1.0f);
    EXPECT_FLOAT_EQ(std::fabs(out[3].normal[2]), 1.0f);
    QoDeformJob all{0, 5, 0};
    EXPECT_EQ(QoDeformNormaliseJob(&d, &all), 1);
    EXPECT_EQ(all.result, 1);
    for (int i = 0; i < 4; ++i) {
        const float* n = out[i].normal;
        const float* t = out[i].tangent;
        EXPECT_NEAR(std::fabs(n[2]), 1.0f, 1e-6f) << i;
        EXPECT_NEAR(n[0] * t[0] + n[1] * t[1] + n[2] * t[2], 0.0f, 1e-6f) << i;
        EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.0f, 1e-5f) << i;
    }
    EXPECT_EQ(out[4].normal[2], 1.0f);  // its own normal, skinned
    // A vertex of no normal stays at zero.
    QoDeformOutVertex zero{};
    QoMeshDeform one{};
    one.out = &zero;
    one.vertexCount = 1;
    QoDeformJob j{0, 1, 0};
    QoDeformNormaliseJob(&one, &j);
    EXPECT_EQ(zero.normal[0] + zero.normal[1] + zero.normal[2], 0.0f);
}

TEST(MeshDeform, TheRunGivesTheSameVerticesOnOneOrFourWorkers) {
    // A strip of 3000 vertices: skin chunks over more than one worker.
    const int32_t n = 3000;
    std::vector<QoDeformSourceVertex> src;
    std::vector<uint16_t> indices;
    for (int32_t i = 0; i < n; ++i) {
        src.push_back(
            MeshDeformTestVertex(float(i / 2), float(i % 2), 0.01f * float(i % 7), float(i % 2)));
        src.back().normalPresent = i % 5 == 0 ? 1 : 0;
        src.back().bones[1] = 0;
        src.back().weights[0] = 0.5f;
        src.back().weights[1] = 0.5f;
    }
    for (int32_t i = 0; i + 2 < n; ++i) {
        indices.push_back(uint16_t(i));
        indices.push_back(uint16_t(i + 1 + (i & 1)));
        indices.push_back(uint16_t(i + 2 - (i & 1)));
    }
    const QoMtx bone = MeshDeformTestTranslate(0, 0, 3);
    QoMeshDeform d{};
    d.source = src.data();
    d.vertexCount = n;
    d.bones = &bone;
    d.boneCount = 1;
    d.indices = indices.data();
    d.triangleCount = int32_t(indices.size() / 3);
    d.rebuildNormals = 1;
    std::vector<QoDeformOutVertex> one(static_cast<size_t>(n)), four(static_cast<size_t>(n));
    d.out = one.data();
    ASSERT_EQ(QoMeshDeformRun(&d), 1);
    const int32_t before = QoParallelForSetWorkers(4);
    d.out = four.data();
    ASSERT_EQ(QoMeshDeformRun(&d), 1);
    QoParallelForSetWorkers(before);
    EXPECT_EQ(std::memcmp(one.data(), four.data(), one.size() * sizeof one[0]), 0);
    EXPECT_FLOAT_EQ(one[10].position[2], 0.01f * 3 + 1.5f);
    EXPECT_EQ(QoMeshDeformRun(nullptr), 0);
    d.out = nullptr;
    EXPECT_EQ(QoMeshDeformRun(&d), 0);
}

namespace {

// One output triangle at (0,0,0), (2,0,0), (0,2,0) facing +z, tangent +x.
struct MeshDeformCardFixture {
    QoDeformOutVertex out[3] = {};
    const uint16_t indices[3] = {0, 1, 2};
    QoMtx joints[2];
    std::vector<QoDeformCard> cards;
    std::vector<QoDeformCardGroup> groups;
    std::vector<QoDeformOutCard> written;
    QoMeshDeform d{};
    MeshDeformCardFixture() {
        const float at[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
        for (int i = 0; i < 3; ++i) {
            std::memcpy(out[i].position, at[i], sizeof at[i]);
            out[i].normal[2] = 1;
            out[i].tangent[0] = 1;
        }
        QoMtxSetIdentity(&joints[0]);
        QoMtxSetIdentity(&joints[1]);
        QoMtxScale3x3(&joints[1], 2.0f);
        d.out = out;
        d.vertexCount = 3;
        d.indices = indices;
        d.triangleCount = 1;
    }
    // A card at barycentric (0.5, 0.25, 0.25) with corners along its x.
    void Add(uint8_t jointCount) {
        QoDeformCard c{};
        for (int i = 0; i < 4; ++i) {
            c.corners[i][0] = float(i);
            c.corners[i][1] = i == 0 ? 2.0f : 0.0f;
            c.corners[i][2] = i == 0 ? 3.0f : 0.0f;
            c.packed[i] = 0xA0u + uint32_t(i);
        }
        c.barycentric[0] = 0.5f;
        c.barycentric[1] = c.barycentric[2] = 0.25f;
        c.jointCount = jointCount;
        c.joints[0] = 1;
        c.jointWeights[0] = 255;
        c.joints[1] = 9;  // a joint the skeleton lacks
        c.jointWeights[1] = 255;
        cards.push_back(c);
    }
    void Bind(int32_t jointCount) {
        written.assign(cards.size(), QoDeformOutCard{});
        d.cards = {cards.data(),   int32_t(cards.size()),
                   groups.data(),  int32_t(groups.size()),
                   written.data(), joints,
                   jointCount};
    }
};

}  // namespace

TEST(MeshDeform, CardsSitOnTheSurfaceInItsFrameAndBendWithTheirJoints) {
    MeshDeformCardFixture f;
    f.Add(0);
    f.Add(2);
    f.groups = {{2, 0, 0}, {1, 1, 5}, {3, 0, 0}};  // a triangle and a card range outside
    f.Bind(2);
    QoDeformJob job{0, 3, 0};
    ASSERT_EQ(QoDeformCardJob(&f.d, &job), 1);
    EXPECT_EQ(job.result, 2) << "only the first group's two cards";
    // The surface point (0.5, 0.5, 0); x along -t, y along n x -t, z along n.
    const QoDeformOutCard& plain = f.written[0];
    EXPECT_FLOAT_EQ(plain.corners[0][0], 0.5f);
    EXPECT_FLOAT_EQ(plain.corners[0][1], 0.5f - 2.0f);
    EXPECT_FLOAT_EQ(plain.corners[0][2], 3.0f);
    EXPECT_FLOAT_EQ(plain.corners[3][0], 0.5f - 3.0f);
    uint32_t word = 0;
    std::memcpy(&word, &plain.corners[2][3], sizeof word);
    EXPECT_EQ(word, 0xA2u);
    EXPECT_FLOAT_EQ(plain.normal[2], 1.0f);
    EXPECT_EQ(plain.zero, 0u);
    // Joint 1 doubles each step from the corner before (corner 0 stays).
    const QoDeformOutCard& bent = f.written[1];
    EXPECT_FLOAT_EQ(bent.corners[0][0], 0.5f);
    EXPECT_FLOAT_EQ(bent.corners[1][0], 0.5f - 2.0f);
    EXPECT_FLOAT_EQ(bent.corners[3][0], 0.5f - 6.0f);
    // With fewer than two joints the cards are not bent.
    f.Bind(1);
    QoDeformCardJob(&f.d, &job);
    EXPECT_FLOAT_EQ(f.written[1].corners[3][0], 0.5f - 3.0f);
}

TEST(MeshDeform, TheRunPlacesCardsAlikeOnOneOrFourWorkers) {
    // 600 groups of one card each, then the same with overlapping groups.
    MeshDeformCardFixture f;
    std::vector<QoDeformSourceVertex> src(3, MeshDeformTestVertex(0, 0, 0));
    src[1].position[0] = 2;
    src[2].position[1] = 2;
    f.d.source = src.data();
    for (int32_t i = 0; i < 600; ++i) {
        f.Add(uint8_t(i % 2));
        f.groups.push_back({1, i, 0});
    }
    f.Bind(2);
    ASSERT_EQ(QoMeshDeformRun(&f.d), 1);
    const std::vector<QoDeformOutCard> one = f.written;
    const int32_t before = QoParallelForSetWorkers(4);
    f.Bind(2);
    ASSERT_EQ(QoMeshDeformRun(&f.d), 1);
    EXPECT_EQ(std::memcmp(one.data(), f.written.data(), one.size() * sizeof one[0]), 0);
    f.groups[5] = {10, 0, 0};  // overlaps the groups after it: one range
    f.Bind(2);
    ASSERT_EQ(QoMeshDeformRun(&f.d), 1);
    QoParallelForSetWorkers(before);
    EXPECT_EQ(std::memcmp(one.data(), f.written.data(), one.size() * sizeof one[0]), 0);
    EXPECT_FLOAT_EQ(one[1].corners[3][0], 0.5f - 6.0f);
}
