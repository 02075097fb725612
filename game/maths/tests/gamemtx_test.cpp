/*
 * Compares the game's matrix helpers with matrices built from the engine's own rotations and
 * products. Translation sits in row 3, and products are written in the order in which the
 * rotations apply. The small functions at the top build those expected matrices, and ExpectMtxNear
 * compares all 16 elements, exactly where its tolerance is 0. Outputs often start out as Sample,
 * so that an element left alone can be told from one that was written.
 */
#include "game/maths/gamemtx.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

namespace {

// The blends read the frame time and the billboard reads the camera, and both are globals, so each
// test starts with them reset.
struct GameMtx : ::testing::Test {
    void SetUp() override {
        GameFlowResetForTests();
        QoCameraResetForTests();
    }
};

QoMtx Identity() {
    QoMtx m;
    QoMtxSetIdentity(&m);
    return m;
}

// Some matrix with every element different.
QoMtx Sample() {
    // The elements run from 0.25 to 4 in quarters, which floats hold exactly, so copies can be
    // compared with a tolerance of 0.
    QoMtx m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = static_cast<float>(i + 1) * 0.25f;
    return m;
}

// A tolerance of 0 asks for equal values, though 0 and -0 still count as equal.
void ExpectMtxNear(const QoMtx& a, const QoMtx& b, float tol = 1e-5f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i / 4][i % 4], b.m[i / 4][i % 4], tol) << "element " << i;
}

// Multiplies from left to right, with out as both the left operand and the destination.
QoMtx Product(std::initializer_list<QoMtx> factors) {
    QoMtx out = Identity();
    for (const QoMtx& f : factors)
        QoMtxMul(&out, &out, &f);
    return out;
}

QoMtx Rot(void (*set)(QoMtx*, int), int a) {
    QoMtx m;
    set(&m, a);
    return m;
}

TEST_F(GameMtx, MtxRotateEuler16TakesTheOrdersSequence) {
    const int ax = 0x1000, ay = 0x2345, az = 0x3456;
    const QoMtx rx = Rot(QoMtxSetRotX, ax), ry = Rot(QoMtxSetRotY, ay), rz = Rot(QoMtxSetRotZ, az);
    // Order 0 turns about x, y, z; 1 about y, x, z; 2 about y, z, x; and 3 about z, x, y.
    const QoMtx want[4] = {Product({rx, ry, rz}), Product({ry, rx, rz}), Product({ry, rz, rx}),
                           Product({rz, rx, ry})};
    for (int order = 0; order < 4; ++order) {
        QoMtx m = Identity();
        MtxRotateEuler16(&m, order, ax, ay, az);
        ExpectMtxNear(m, want[order]);
    }
    const int angles[3] = {ax, ay, az};
    QoMtx xyz;
    // Ties the hand-built product to the engine's own x, y, z rotation, so a mistake in Product's
    // order would show here.
    QoMtxSetRotXYZ(&xyz, angles);
    ExpectMtxNear(want[0], xyz);
}

TEST_F(GameMtx, MtxRotateEuler16LeavesTheMatrixForZeroAnglesAndUnknownOrders) {
    const QoMtx start = Sample();
    for (int order = 0; order < 4; ++order) {
        QoMtx m = start;
        // 0x10000 and 0x20000 are whole turns. The exact comparison shows that the matrix comes
        // back without any rounding.
        MtxRotateEuler16(&m, order, 0, 0x10000, 0x20000);  // low 16 bits 0: skipped
        ExpectMtxNear(m, start, 0);
    }
    for (int order : {4, -1, 100}) {
        QoMtx m = start;
        MtxRotateEuler16(&m, order, 0x1000, 0x2000, 0x3000);
        ExpectMtxNear(m, start, 0);
    }
}

// Axis 2 mirrors y and axis 3 mirrors z about the plane at c. The column of that axis changes
// sign, and the translation p becomes c - (p - c), so 3 mirrored about 1 gives -1.
TEST_F(GameMtx, MtxMirrorAxisReflectsInTheAxisPlane) {
    QoMtx out;
    const QoMtx id = Identity();
    EXPECT_EQ(MtxMirrorAxis(&id, 2, 0, kNoGroundHeight, &out), 1);
    QoMtx want = Identity();
    want.m[1][1] = -1;
    ExpectMtxNear(out, want, 0);

    QoMtx moved = Identity();
    moved.m[3][1] = 3;
    EXPECT_EQ(MtxMirrorAxis(&moved, 2, 1, kNoGroundHeight, &out), 1);
    EXPECT_EQ(out.m[3][1], -1);

    const QoMtx s = Sample();
    EXPECT_EQ(MtxMirrorAxis(&s, 3, 2, 7, &out), 1);  // hookHeight only for axis 2
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(out.m[r][2], -s.m[r][2]);
        EXPECT_EQ(out.m[r][0], s.m[r][0]);
    }
    // The sample's z translation is 3.75, which becomes 2 - 1.75 = 0.25.
    EXPECT_EQ(out.m[3][2], 2 - (s.m[3][2] - 2));
    EXPECT_EQ(out.m[0][3], s.m[0][3]);

    // Other axes write nothing.
    const QoMtx before = out;
    EXPECT_EQ(MtxMirrorAxis(&s, 0, 1, 1, &out), 0);
    EXPECT_EQ(MtxMirrorAxis(&s, 4, 1, 1, &out), 0);
    ExpectMtxNear(out, before, 0);
}

// Stands in for a hook that refuses the caller's height.
int SayNo() { return 0; }

// The identity has a height of 0, so the mirrored height is twice that of the plane in use: 8 when
// the caller's 4 replaces c, and 2 when c = 1 stays.
TEST_F(GameMtx, MirrorHeightHookDecidesWhetherTheCallersHeightReplacesC) {
    QoMtx out;
    const QoMtx id = Identity();
    // No hook: any real height replaces c.
    MtxMirrorAxis(&id, 2, 1, 4, &out);
    EXPECT_EQ(out.m[3][1], 8);
    GameInstallHooks();
    MtxMirrorAxis(&id, 2, 1, 4, &out);
    EXPECT_EQ(out.m[3][1], 8);
    MtxMirrorAxis(&id, 2, 1, kNoGroundHeight, &out);  // the marker never does
    EXPECT_EQ(out.m[3][1], 2);
    MirrorHeightHook = SayNo;
    MtxMirrorAxis(&id, 2, 1, 4, &out);
    EXPECT_EQ(out.m[3][1], 2);
    // This call mirrors in y without taking an axis. The refusing hook is still set, so c = 3 is
    // used and gives 6.
    EXPECT_EQ(MtxMirrorHeight(&id, 3, 4, &out), 1);
    EXPECT_EQ(out.m[3][1], 6);
}

// MtxBlend blends the rotation and the translation, while MtxSlerpRot blends the rotation alone
// and leaves the translation at 0.
TEST_F(GameMtx, MtxBlendAndMtxSlerpRot) {
    QoMtx a = Rot(QoMtxSetRotY, 0x1000);
    QoMtx b = Rot(QoMtxSetRotX, 0x2000);
    a.m[3][0] = 1;
    a.m[3][1] = 2;
    a.m[3][2] = 3;
    b.m[3][0] = 5;
    b.m[3][1] = 6;
    b.m[3][2] = 7;
    // A stray value in the last column must not reach the result, which is why wantA clears it
    // before the comparison.
    a.m[0][3] = 9;  // forced back to 0

    QoMtx out;
    MtxBlend(&out, &a, &b, 0);
    QoMtx wantA = a;
    wantA.m[0][3] = 0;
    ExpectMtxNear(out, wantA);
    MtxBlend(&out, &a, &b, 1);
    ExpectMtxNear(out, b);
    // Halfway, the x translation is (1 + 5) / 2 and the z translation (3 + 7) / 2.
    MtxBlend(&out, &a, &b, 0.5f);
    EXPECT_FLOAT_EQ(out.m[3][0], 3);
    EXPECT_FLOAT_EQ(out.m[3][2], 5);
    EXPECT_EQ(out.m[3][3], 1);

    MtxSlerpRot(&out, &a, &b, 0.5f);
    EXPECT_EQ(out.m[3][0], 0);
    EXPECT_EQ(out.m[3][1], 0);
    EXPECT_EQ(out.m[3][2], 0);

    const QoMtx y0 = Identity(), y90 = Rot(QoMtxSetRotY, 0x4000);
    MtxSlerpRot(&out, &y0, &y90, 0.5f);
    ExpectMtxNear(out, Rot(QoMtxSetRotY, 0x2000), 1e-4f);

    // The output may be one of the inputs.
    MtxBlend(&a, &a, &b, 1);
    ExpectMtxNear(a, b);

    QoVec v;
    const QoVec p = {0, 2, 4}, q = {2, 2, 0};
    // Here the output is the third argument, after both inputs. A quarter of the way from 4 to 0
    // is 3.
    VecLerp(&p, &q, &v, 0.25f);
    EXPECT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.z, 3);
}

// Halfway between two axes a quarter turn apart, the straight blend has a length of about 0.707.
// Once normalised it is the exact eighth turn, so 0x2000 can be expected.
TEST_F(GameMtx, MtxRowsLerpFrameScaledNormalisesTheAxesAndKeepsTheTranslation) {
    GameFrameTime = 0.5f;
    QoMtx from = Identity();
    QoMtx to = Rot(QoMtxSetRotY, 0x4000);
    // This translation must not leak into the output, which keeps the one it had.
    to.m[3][0] = 50;
    QoMtx out = Sample();
    const float tx = out.m[3][0];
    MtxRowsLerpFrameScaled(&out, &from, &to, 1);  // halfway
    EXPECT_EQ(out.m[3][0], tx);
    const QoMtx want = Rot(QoMtxSetRotY, 0x2000);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out.m[r][c], want.m[r][c], 1e-5f) << r << c;
}

// The x and z parts are those of the view rotation, transposed and negated, so the object turns
// with the camera about y. The y axis stays upright and the position goes into row 3.
TEST_F(GameMtx, MtxBillboardYFacesTheCurrentView) {
    QoCameraMain.view = Rot(QoMtxSetRotY, 0x4000);
    QoMtx out = Sample();
    const QoVec pos = {1, 2, 3};
    MtxBillboardY(&out, &pos);
    const QoMtx& v = QoCameraMain.view;
    EXPECT_NEAR(out.m[0][0], -v.m[0][0], 1e-6f);
    EXPECT_NEAR(out.m[0][2], -v.m[2][0], 1e-6f);
    EXPECT_NEAR(out.m[2][0], -v.m[0][2], 1e-6f);
    EXPECT_NEAR(out.m[2][2], -v.m[2][2], 1e-6f);
    EXPECT_EQ(out.m[0][1], 0);
    EXPECT_EQ(out.m[1][1], 1);
    EXPECT_EQ(out.m[3][0], 1);
    EXPECT_EQ(out.m[3][2], 3);
    EXPECT_EQ(out.m[0][3], 0);
    EXPECT_EQ(out.m[3][3], 1);
}

TEST_F(GameMtx, RotationSetUps) {
    QoMtx m;
    MtxSetRotZ16(&m, 0x1234);
    ExpectMtxNear(m, Rot(QoMtxSetRotZ, 0x1234), 1e-6f);
    // A matrix with no special form would show a rotation multiplied on the wrong side, which an
    // identity would hide.
    m = Sample();
    QoMtx want = Sample();
    QoMtxRotateX(&want, 0x0C00);
    MtxRotateX16(&m, 0x0C00);
    ExpectMtxNear(m, want, 1e-5f);
    QoMtx copy;
    // The source comes first and the destination second, the reverse of the engine's calls above.
    MtxCopy16(&m, &copy);
    ExpectMtxNear(copy, m, 0);
}

}  // namespace
