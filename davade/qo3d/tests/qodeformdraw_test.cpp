// Skinned meshes deformed on the processor: which vertex formats the jobs
// read and where, the vertices read and written back, and the palette the
// deformed copy is drawn with.
#include "davade/qo3d/qodeformdraw.h"

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qomeshdeform.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class DeformDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        keptLevel_ = QoShaderLevel;
        QoShaderLevel = 6;
    }
    void TearDown() override {
        QoShaderLevel = keptLevel_;
        QoRndrSkinOnProcessorResetForTests();
    }
    int32_t keptLevel_ = 0;
};

constexpr uint32_t kPos = kQoVtxFmtPosition;
constexpr uint32_t kNrm = kQoVtxFmtNormal;
constexpr uint32_t kWts = kQoVtxFmtBlendWeights;
constexpr uint32_t kIdx = kQoVtxFmtBlendIndicesPacked;
// The character vertex of the content tool: position, normal, colour, two
// weights, four index bytes.
constexpr uint32_t kCharFormat = kPos | kNrm | kQoVtxFmtColour0 | kWts | kIdx;

TEST_F(DeformDrawTest, TheJobsReadTheFormatsOfFloatPositionsWeightsAndIndices) {
    struct Case {
        const char* what;
        uint32_t format, stride;
        int32_t level;
        bool read;
        QoDeformVertexLayout layout;
    };
    const Case cases[] = {
        {"the character vertex", kCharFormat, 40, 6, true, {40, 12, -1, 28, 36, 0}},
        {"a tangent, a pair of coordinates, float indices",
         kPos | kNrm | kQoVtxFmtTangent | (1u << kQoVtxFmtTexShift) | kWts | kQoVtxFmtBlendIndices,
         64,
         6,
         true,
         {64, 12, 24, 44, 52, 1}},
        {"two half quads, two colours, extras, no normal",
         kPos | kQoVtxFmtColour0 | kQoVtxFmtColour1 | (4u << kQoVtxFmtTexShift) | kQoVtxFmtTexHalf |
             kWts | kIdx | kQoVtxFmtExtras,
         56,
         6,
         true,
         {56, -1, -1, 36, 44, 0}},
        {"a stride that is not the format's", kCharFormat, 44, 6, false, {}},
        {"packed indices read as a colour", kCharFormat, 40, 1, false, {}},
        {"float indices below level 2",
         kPos | kWts | kQoVtxFmtBlendIndices,
         32,
         1,
         true,
         {32, -1, -1, 12, 20, 1}},
        {"a packed normal", kPos | kQoVtxFmtNormalPacked | kWts | kIdx, 28, 6, false, {}},
        {"a second tangent", kCharFormat | kQoVtxFmtBinormal, 52, 6, false, {}},
        {"morph positions", (kCharFormat & ~kPos) | kQoVtxFmtMorph, 28, 6, false, {}},
        {"packed weights", kPos | kQoVtxFmtBlendWeightsPacked | kIdx, 20, 6, false, {}},
        {"no weights", kPos | kNrm | kIdx, 28, 6, false, {}},
        {"no indices", kPos | kNrm | kWts, 32, 6, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QoShaderLevel = c.level;
        QoDeformVertexLayout l{};
        ASSERT_EQ(QoDeformLayoutOf(c.format, c.stride, &l), c.read);
        if (!c.read)
            continue;
        EXPECT_EQ(l.stride, c.layout.stride);
        EXPECT_EQ(l.normal, c.layout.normal);
        EXPECT_EQ(l.tangent, c.layout.tangent);
        EXPECT_EQ(l.weights, c.layout.weights);
        EXPECT_EQ(l.bones, c.layout.bones);
        EXPECT_EQ(l.bonesAsFloats, c.layout.bonesAsFloats);
    }
}

// The character vertex as the content tool writes it.
struct DeformDrawVertex {
    float pos[3];
    float normal[3];
    uint32_t colour;
    float weights[2];
    uint8_t bones[4];
};
static_assert(sizeof(DeformDrawVertex) == 40);

// Read, skinned by the jobs with two palette entries and written back: the
// first weight and what it leaves blend the two entries as the device's
// palette would, and everything but the position and normal stays.
TEST_F(DeformDrawTest, VerticesReadSkinnedAndWrittenBackBlendTheirTwoEntries) {
    QoDeformVertexLayout l{};
    ASSERT_TRUE(QoDeformLayoutOf(kCharFormat, 40, &l));
    const DeformDrawVertex in[3] = {
        {{1, 2, 3}, {0, 0, 1}, 0x11223344u, {1.0f, 0.0f}, {0, 9, 7, 7}},
        {{1, 2, 3}, {0, 0, 1}, 0x55667788u, {0.25f, 0.5f}, {0, 1, 7, 7}},
        {{1, 2, 3}, {0, 0, 1}, 0x99AABBCCu, {0.5f, 0.0f}, {1, 5, 7, 7}},  // entry 5: none
    };
    std::vector<QoDeformSourceVertex> source(3);
    QoDeformReadVertices(l, reinterpret_cast<const uint8_t*>(in), 3, source.data());
    EXPECT_FLOAT_EQ(source[1].weights[0], 0.25f);
    EXPECT_FLOAT_EQ(source[1].weights[1], 0.75f) << "what the first leaves";
    EXPECT_EQ(source[1].weights[2], 0.0f);
    EXPECT_EQ(source[1].bones[2], kQoDeformNoBone);
    EXPECT_EQ(source[0].normalPresent, 1u);

    // Entry 0 moves by (10, 0, 0); entry 1 turns a quarter about z (x to y).
    QoMtx palette[2];
    QoMtxSetIdentity(&palette[0]);
    palette[0].m[3][0] = 10.0f;
    QoMtxSetIdentity(&palette[1]);
    palette[1].m[0][0] = 0.0f;
    palette[1].m[0][1] = 1.0f;
    palette[1].m[1][0] = -1.0f;
    palette[1].m[1][1] = 0.0f;
    std::vector<QoDeformOutVertex> out(3);
    QoMeshDeform d{};
    d.source = source.data();
    d.vertexCount = 3;
    d.out = out.data();
    d.bones = palette;
    d.boneCount = 2;
    ASSERT_EQ(QoMeshDeformRun(&d), 1);

    DeformDrawVertex written[3];
    std::memcpy(written, in, sizeof in);
    QoDeformWriteVertices(l, out.data(), 3, reinterpret_cast<uint8_t*>(written));
    const float expected[3][3] = {
        {11, 2, 3},                                           // all of entry 0
        {0.25f * 11 + 0.75f * -2, 0.25f * 2 + 0.75f * 1, 3},  // a quarter of 0, the rest of 1
        {0.5f * -2 + 0.5f * 1, 0.5f * 1 + 0.5f * 2, 3},       // half of 1, half unmoved
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(written[i].pos[k], expected[i][k]);
        EXPECT_FLOAT_EQ(written[i].normal[2], 1.0f) << "the normal turns in the plane only";
        EXPECT_EQ(written[i].colour, in[i].colour);
        EXPECT_EQ(std::memcmp(written[i].weights, in[i].weights, 12), 0) << "blend data kept";
    }
}

// Float indices outside the entries a byte can name read as none.
TEST_F(DeformDrawTest, FloatIndicesOutsideAByteReadAsNone) {
    QoDeformVertexLayout l{};
    ASSERT_TRUE(QoDeformLayoutOf(kPos | kWts | kQoVtxFmtBlendIndices, 32, &l));
    const float vertex[8] = {0, 0, 0, 1, 0, 3.7f, -1.0f, 400.0f};
    QoDeformSourceVertex s{};
    QoDeformReadVertices(l, reinterpret_cast<const uint8_t*>(vertex), 1, &s);
    EXPECT_EQ(s.bones[0], 3) << "taken to the entry below, as the device does";
    EXPECT_EQ(s.bones[1], kQoDeformNoBone);
    EXPECT_EQ(s.normalPresent, 0u);
}

// p x M of a row-vector matrix.
QoVec DeformDrawPoint(const QoVec& p, const QoMtx& m) {
    float o[3];
    for (int c = 0; c < 3; ++c)
        o[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
    return {o[0], o[1], o[2]};
}

// A vertex of one joint, skinned to world space with the current matrix,
// is taken by the drawn palette's previous entry to where the previous
// matrix put it; the current entries are identities.
TEST_F(DeformDrawTest, TheDrawnPaletteKeepsThePreviousPlaceOfEachJoint) {
    QoMtx m[4];
    QoMtxSetRotYf(&m[0], 0.6f);
    m[0].m[3][0] = 2.0f;
    m[0].m[3][1] = -1.0f;
    QoMtxSetIdentity(&m[1]);
    for (int r = 0; r < 3; ++r)
        m[1].m[r][r] = 0.0f;  // no inverse
    m[2] = m[0];
    m[2].m[3][2] = 5.0f;  // the previous frame of entry 0
    m[3] = m[0];          // of entry 1
    const QoMtx current = m[0], previous = m[2];
    QoRndrPaletteAfterSkinning(m, 2, 2);

    QoMtx identity;
    QoMtxSetIdentity(&identity);
    EXPECT_EQ(std::memcmp(&m[0], &identity, sizeof identity), 0);
    EXPECT_EQ(std::memcmp(&m[1], &identity, sizeof identity), 0);
    EXPECT_EQ(std::memcmp(&m[3], &identity, sizeof identity), 0) << "without an inverse";
    const QoVec p{0.5f, 1.5f, -2.0f};
    const QoVec world = DeformDrawPoint(p, current);
    const QoVec then = DeformDrawPoint(world, m[2]);
    const QoVec wanted = DeformDrawPoint(p, previous);
    EXPECT_NEAR(then.x, wanted.x, 1e-4f);
    EXPECT_NEAR(then.y, wanted.y, 1e-4f);
    EXPECT_NEAR(then.z, wanted.z, 1e-4f);
}

}  // namespace
