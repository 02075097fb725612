// The boss maths: the helpers that are the engine's own answer as the engine
// does, and those of their own keep their rules (sign of 0, the select, the
// multiply order, the rigid inverse and the rebuilt axes).
#include "game/bosses/BossMaths.h"

#include "davade/qomath/qoangle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(BossMathsTest, TheScalarHelpers) {
    for (int32_t a : {0, 0x1234, 0x4000, 0x9000, -0x2000, 0x12345}) {
        EXPECT_EQ(BossMaths_Sin(a), QoSinAng(a)) << a;
        EXPECT_EQ(BossMaths_Cos(a), QoSinAng(a + 0x4000)) << a;
    }
    const struct { float x, sign; } signs[] = {{-2.0f, -1.0f}, {0.0f, 0.0f}, {3.0f, 1.0f}};
    for (const auto& s : signs)
        EXPECT_EQ(BossMaths_Sign(s.x), s.sign) << s.x;
    EXPECT_EQ(BossMaths_Select(0.0f, 1.0f, 2.0f), 1.0f);
    EXPECT_EQ(BossMaths_Select(-0.5f, 1.0f, 2.0f), 2.0f);
    EXPECT_EQ(BossMaths_SafeDiv(3.0f, 0.0f), 0.0f);
    EXPECT_EQ(BossMaths_SafeSqrt(-4.0f), 0.0f);
    EXPECT_EQ(BossMaths_SafeSqrt(4.0f), 2.0f);
    EXPECT_EQ(BossMaths_Min(2.0f, -1.0f), -1.0f);
    EXPECT_EQ(BossMaths_Abs(-2.5f), 2.5f);
    // The angle of (x, z): 0 along +z, a quarter along +x, a half along -z.
    EXPECT_NEAR(BossMaths_ATan2(0.0f, 1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(BossMaths_ATan2(1.0f, 0.0f), 1.5707963f, 1e-5f);
    EXPECT_NEAR(std::fabs(BossMaths_ATan2(0.0f, -1.0f)), 3.1415926f, 1e-5f);
    EXPECT_EQ(BossMaths_ASin16(1.0f), 0x4000);
    EXPECT_EQ(BossMaths_AngleDiff(0x100, 0xFF00), 0x200);
}

TEST(BossMathsTest, MatricesAndPoints) {
    // a: a translation by (1, 0, 0); b: a quarter turn about y. out = b
    // first, then a: a point on +z turns to +x and moves on by 1.
    QoMtx a, b, out;
    const QoVec4 t = {1.0f, 0.0f, 0.0f, 1.0f};
    BossMaths_MtxTranslation(&a, &t);
    BossMaths_RotationFromAngles(&b, 0, 0x4000, 0);
    BossMaths_MtxMul(&a, &b, &out);
    const QoVec4 p = {0.0f, 0.0f, 1.0f, 1.0f};
    QoVec4 q;
    BossMaths_TransformPoint(&q, &out, &p);
    EXPECT_NEAR(q.x, 2.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    EXPECT_EQ(out.m[3][3], 1.0f);
    BossMaths_MtxMul(&a, &b, &a);  // into an argument
    EXPECT_NEAR(a.m[3][0], 1.0f, 1e-6f);
    // The rigid inverse takes the point back.
    QoVec4 back;
    BossMaths_InvTransformPoint(&back, &out, &q);
    EXPECT_NEAR(back.x, p.x, 1e-5f);
    EXPECT_NEAR(back.z, p.z, 1e-5f);
    // Rebuilt axes keep the direction of X.
    QoMtx m;
    BossMaths_MtxDiagonal(&m, 3.0f, 1.0f, 5.0f, 1.0f);
    m.m[1][0] = 0.5f;
    BossMaths_MtxOrthonormalise(&m);
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_NEAR(m.m[1][0], 0.0f, 1e-6f);
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[2][2], 1.0f, 1e-6f);
    // Vectors: the normalised one has w 1; distances are horizontal.
    const QoVec4 v = {3.0f, 9.0f, 4.0f, 0.0f};
    QoVec4 n;
    BossMaths_VecNormW(&n, &v);
    EXPECT_NEAR(BossMaths_VecLength(&n), 1.0f, 1e-6f);
    EXPECT_EQ(n.w, 1.0f);
    const QoVec4 o = {0.0f, -7.0f, 0.0f, 1.0f};
    EXPECT_EQ(BossMaths_DistXZSq(&v, &o), 25.0f);
    EXPECT_EQ(BossMaths_DistXZ(&v, &o), 5.0f);
}

}  // namespace
