// The shadow-volume extruders: box, capsule, ring and face outlines, the
// batch list and the bound of the vertex array.
#include "davade/qo3d/qoshadowextrude.h"

#include "davade/qomath/qodirfan.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ShadowExtrude : public ::testing::Test {
protected:
    void SetUp() override {
        QoShadowExtrudeResetForTests();
        QoMtxSetIdentity(&ident);
        QoMtxSetIdentity(&moved);
        const QoVec t{10, 2, 3};
        QoMtxSetTrans(&moved, &t);
    }
    void TearDown() override { QoShadowExtrudeResetForTests(); }
    QoMtx ident;
    QoMtx moved;
};

void ExpectVecNear(const QoVec& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

const QoShadowShape kShadowExtrudeBox = {0, {0, 0, 0}, {1, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};

TEST_F(ShadowExtrude, BoxOutlineIsTheRectangleSeenAlongTheDirection) {
    QoShadowExtrudeLength = 2.0f;
    const QoVec down{0, -1, 0};
    QoShadowExtrudeShape(&kShadowExtrudeBox, &moved, &down);
    ASSERT_EQ(QoShadowVolumeVertexCount, 24);
    ASSERT_EQ(QoShadowBatchCount, 1);
    EXPECT_EQ(QoShadowBatches[0].first, 0);
    EXPECT_EQ(QoShadowBatches[0].kind, kQoShadowBatchBox);
    EXPECT_EQ(QoShadowTriangleCount, 8);
    // n = (0, 0, -1), D = 0.5: s + a + v, s - a + v, s - a - v, s + a - v.
    const float corners[4][2] = {{1, -0.5f}, {-1, -0.5f}, {-1, 0.5f}, {1, 0.5f}};
    for (int e = 0; e < 4; ++e) {
        const float* p = corners[e];
        const float* h = corners[(e + 1) % 4];
        const QoVec* v = QoShadowVolumeVerts + e * 6;
        ExpectVecNear(v[0], 10 + p[0], 2, 3 + p[1]);
        ExpectVecNear(v[1], 10 + p[0], 0, 3 + p[1]);
        ExpectVecNear(v[2], 10 + h[0], 0, 3 + h[1]);
        ExpectVecNear(v[3], 10 + p[0], 2, 3 + p[1]);
        ExpectVecNear(v[4], 10 + h[0], 0, 3 + h[1]);
        ExpectVecNear(v[5], 10 + h[0], 2, 3 + h[1]);
    }
}

TEST_F(ShadowExtrude, CapsuleOutlineIsTwoStraightEdgesAndTwoHalfCircles) {
    QoShadowShape capsule = kShadowExtrudeBox;
    capsule.flags = kQoShadowShapeCapsule;
    const QoVec down{0, -1, 0};
    QoShadowExtrudeShape(&capsule, &ident, &down);
    ASSERT_EQ(QoShadowVolumeVertexCount, 60);
    ASSERT_EQ(QoShadowBatchCount, 1);
    EXPECT_EQ(QoShadowBatches[0].kind, kQoShadowBatchCapsule);
    EXPECT_EQ(QoShadowTriangleCount, 20);
    // The outline points are each edge's first vertex; the ends of the
    // half circles lie D = 0.5 beyond the axis ends.
    const float c = 0.707f * 0.5f;
    const float pts[10][2] = {{1, -0.5f},  {-1, -0.5f},    {-1 - c, -c}, {-1.5f, 0}, {-1 - c, c},
                              {-1, 0.5f},  {1, 0.5f},      {1 + c, c},   {1.5f, 0},  {1 + c, -c}};
    for (int i = 0; i < 10; ++i) {
        ExpectVecNear(QoShadowVolumeVerts[i * 6], pts[i][0], 0, pts[i][1]);
        ExpectVecNear(QoShadowVolumeVerts[i * 6 + 5], pts[(i + 1) % 10][0], 0, pts[(i + 1) % 10][1]);
    }
}

TEST_F(ShadowExtrude, RingOutlineFollowsTheDirectionFanScaledByTheAxes) {
    QoVec down{0, -1, 0};
    QoDirFan(&down);
    const QoShadowShape ball = {0, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    QoShadowExtrudeRing(&ball, &moved, &down);
    ASSERT_EQ(QoShadowVolumeVertexCount, 48);
    ASSERT_EQ(QoShadowBatchCount, 1);
    EXPECT_EQ(QoShadowBatches[0].kind, kQoShadowBatchRing);
    for (int i = 0; i < 8; ++i) {
        const QoVec& t = QoDirFanRing[i];
        ExpectVecNear(QoShadowVolumeVerts[i * 6], 10 + 2 * t.x, 2 + 2 * t.y, 3 + 2 * t.z);
        ExpectVecNear(QoShadowVolumeVerts[i * 6 + 1], 10 + 2 * t.x, 1 + 2 * t.y, 3 + 2 * t.z);
    }
}

TEST_F(ShadowExtrude, OnlyFacesNotPointingAlongTheDirectionAreExtruded) {
    // A unit square on top and one at the bottom; turned upside down by the
    // matrix, the bottom face points up and the top one along the direction.
    const QoShadowFace faces[] = {{{0, 1, 0}, 4}, {{0, -1, 0}, 3}, {{0, 0, 0}, 0}};
    const QoVec verts[] = {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
    QoMtx flip;
    QoMtxSetIdentity(&flip);
    flip.m[1][1] = -1;
    flip.m[2][2] = -1;
    const QoVec down{0, -1, 0};
    QoShadowExtrudeFaces(&flip, faces, verts, &down);
    ASSERT_EQ(QoShadowBatchCount, 1);
    EXPECT_EQ(QoShadowBatches[0].kind, 3);
    ASSERT_EQ(QoShadowVolumeVertexCount, 18);
    EXPECT_EQ(QoShadowTriangleCount, 6);
    // The loop of the bottom face through the matrix, closing on its first.
    ExpectVecNear(QoShadowVolumeVerts[0], 0, 0, 0);
    ExpectVecNear(QoShadowVolumeVerts[5], 1, 0, 0);
    ExpectVecNear(QoShadowVolumeVerts[11], 1, 0, -1);
    ExpectVecNear(QoShadowVolumeVerts[17], 0, 0, 0);

    QoShadowExtrudeClear();
    QoShadowExtrudeFaces(&ident, faces, verts, &down);
    ASSERT_EQ(QoShadowBatchCount, 1);
    EXPECT_EQ(QoShadowBatches[0].kind, 4);
    EXPECT_EQ(QoShadowVolumeVertexCount, 24);
}

TEST_F(ShadowExtrude, BatchListAndVertexArrayLimits) {
    const QoVec down{0, -1, 0};
    // A full batch list still takes the vertices.
    QoShadowBatchCount = kQoShadowBatchMax;
    QoShadowExtrudeShape(&kShadowExtrudeBox, &ident, &down);
    EXPECT_EQ(QoShadowVolumeVertexCount, 24);
    EXPECT_EQ(QoShadowBatchCount, kQoShadowBatchMax);

    // An outline that does not fit whole is dropped and counted; one that
    // fits exactly is taken.
    QoShadowExtrudeClear();
    QoShadowVolumeVertexCount = kQoShadowVolumeVertices - 48;
    QoShadowExtrudeShape(&kShadowExtrudeBox, &ident, &down);
    EXPECT_EQ(QoShadowVolumeVertexCount, kQoShadowVolumeVertices - 24);
    QoShadowShape capsule = kShadowExtrudeBox;
    capsule.flags = kQoShadowShapeCapsule;
    QoShadowExtrudeShape(&capsule, &ident, &down);
    const QoShadowFace faces[] = {{{0, 1, 0}, 5}, {{0, 0, 0}, 0}};
    const QoVec verts[5] = {};
    QoShadowExtrudeFaces(&ident, faces, verts, &down);
    EXPECT_EQ(QoShadowVolumeVertexCount, kQoShadowVolumeVertices - 24);
    EXPECT_EQ(QoShadowOutlinesDropped, 2);
    QoShadowExtrudeShape(&kShadowExtrudeBox, &ident, &down);
    EXPECT_EQ(QoShadowVolumeVertexCount, kQoShadowVolumeVertices);
    EXPECT_EQ(QoShadowBatchCount, 2);
    EXPECT_EQ(QoShadowOutlinesDropped, 2);
}

}  // namespace
