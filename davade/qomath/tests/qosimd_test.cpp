/*
 * Checks four-lane vectors and 4x4 matrices by building them from plain floats, applying one
 * operation and storing the lanes back to plain floats. Results that are exact in binary, or whose
 * zero sign matters, are compared as bit patterns; rounded ones are compared with a tolerance or
 * against the scalar quaternion and matrix functions. Many inputs carry a decoy lane, such as 99
 * in w, so that an operation reading or writing too many lanes is noticed. The tests share only
 * the helpers at the top and keep no state between them.
 */
#include "davade/qomath/qosimd.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qoxform.h"

namespace {

// A NaN is unequal to itself, so it serves both as a lane pattern to preserve and as the operand
// that makes ordered comparisons false.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An array cannot be returned by value, so this wrapper carries the four stored lanes out of Get.
struct Lanes {
    float f[4];
};

Lanes Get(const QoSimdVec& v) {
    // Store gets a buffer aligned to 16 bytes; StoreUnaligned is the separate call tested with
    // other addresses.
    alignas(16) float f[4];
    v.Store(f);
    return {{f[0], f[1], f[2], f[3]}};
}

QoSimdVec Make(float x, float y, float z, float w) { return QoSimdVec(QoVec4{x, y, z, w}); }

uint32_t BitsOf(float f) { return std::bit_cast<uint32_t>(f); }

// Bit-exact lane comparison, so that -0.0 and NaN patterns count.
void ExpectBits(const QoSimdVec& v, float x, float y, float z, float w) {
    const Lanes l = Get(v);
    const float e[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(BitsOf(l.f[i]), BitsOf(e[i])) << "lane " << i << ": " << l.f[i] << " vs " << e[i];
    }
}

// The tolerance is absolute and applies to each lane, so a tolerance of 0 demands equal values,
// although 0.0 and -0.0 still count as equal.
void ExpectSimdNear(const QoSimdVec& v, float x, float y, float z, float w, float tol) {
    const Lanes l = Get(v);
    EXPECT_NEAR(l.f[0], x, tol);
    EXPECT_NEAR(l.f[1], y, tol);
    EXPECT_NEAR(l.f[2], z, tol);
    EXPECT_NEAR(l.f[3], w, tol);
}

// Takes integers because an all-ones lane is a NaN when read as a float and could not be compared
// by value.
void ExpectLaneBits(const QoSimdVec& v, uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
    const Lanes l = Get(v);
    EXPECT_EQ(BitsOf(l.f[0]), x);
    EXPECT_EQ(BitsOf(l.f[1]), y);
    EXPECT_EQ(BitsOf(l.f[2]), z);
    EXPECT_EQ(BitsOf(l.f[3]), w);
}

TEST(QoSimdVecLayout, AlignedAndTheLaneConstants) {
    static_assert(alignof(QoSimdVec) == 16 && alignof(QoSimdMtx) == 16);
    // The leading char forces padding before v, and the array of two holders also tests that the
    // size of the whole struct keeps the second one aligned.
    struct Holder {
        char c;
        QoSimdVec v[3];
        QoSimdMtx m;
    };
    Holder h[2];
    for (const Holder& one : h) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&one.v[1]) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&one.m.r2) % 16, 0u);
    }
    // Plain new[] must honour the 16-byte alignment as well, and heap[1] shows that the size of a
    // matrix is a multiple of 16.
    auto* heap = new QoSimdMtx[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&heap[1]) % 16, 0u);
    delete[] heap;

    constexpr uint32_t kAll = 0xFFFFFFFFu;
    ExpectLaneBits(QoSimdVec::MaskX, kAll, 0, 0, 0);
    ExpectLaneBits(QoSimdVec::MaskY, 0, kAll, 0, 0);
    ExpectLaneBits(QoSimdVec::MaskZ, 0, 0, kAll, 0);
    ExpectLaneBits(QoSimdVec::MaskW, 0, 0, 0, kAll);
    ExpectLaneBits(QoSimdVec::MaskXYZ, kAll, kAll, kAll, 0);
    // The two masks are complements: one keeps everything but the sign bit, the other keeps the
    // sign bit alone.
    const uint32_t kAbs = 0x7FFFFFFFu;
    const uint32_t kSign = 0x80000000u;
    ExpectLaneBits(QoSimdVec::AbsMask, kAbs, kAbs, kAbs, kAbs);
    ExpectLaneBits(QoSimdVec::SignMask, kSign, kSign, kSign, kSign);
    ExpectBits(QoSimdVec::UnitX, 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectBits(QoSimdVec::UnitY, 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectBits(QoSimdVec::UnitZ, 0.0f, 0.0f, 1.0f, 0.0f);
    ExpectBits(QoSimdVec::UnitW, 0.0f, 0.0f, 0.0f, 1.0f);
    ExpectBits(QoSimdVec::One, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&QoSimdVec::MaskXYZ) % 16, 0u);
}

TEST(QoSimdVecBuild, ConstructorsAndStores) {
    ExpectBits(Make(1.0f, 2.0f, 3.0f, 4.0f), 1.0f, 2.0f, 3.0f, 4.0f);
    // One float fills x and zeroes the rest, while the three-float and QoVec forms set w to 1, the
    // value with which Transform4 adds the translation exactly once.
    ExpectBits(QoSimdVec(7.5f), 7.5f, 0.0f, 0.0f, 0.0f);
    ExpectBits(QoSimdVec(1.0f, 2.0f, 3.0f), 1.0f, 2.0f, 3.0f, 1.0f);
    ExpectBits(QoSimdVec(QoVec{4.0f, 5.0f, 6.0f}), 4.0f, 5.0f, 6.0f, 1.0f);
    ExpectBits(QoSimdVec::Zero(), 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectBits(QoSimdVec::UnitXVec(), 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectBits(QoSimdVec::OneVec(), 1.0f, 1.0f, 1.0f, 1.0f);
    const QoSimdVec copy = Make(9.0f, 8.0f, 7.0f, 6.0f);
    QoSimdVec other(copy);
    ExpectBits(other, 9.0f, 8.0f, 7.0f, 6.0f);

    // The lowest byte goes to x.
    ExpectSimdNear(QoColourUnpack(0x80FF4000u), 0.0f, 64.0f / 255.0f, 1.0f, 128.0f / 255.0f, 1e-7f);

    const QoSimdVec v = Make(1.0f, 2.0f, 3.0f, 4.0f);
    QoVec out;
    v.StoreVec(&out);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.z, 3.0f);
    float point[5] = {0, 0, 0, 0, 0};
    // StorePoint writes 1 in the fourth place, not the w lane, which is 4 here; StoreUnaligned
    // below does store the 4.
    v.StorePoint(point + 1);  // any address
    EXPECT_EQ(point[3], 3.0f);
    EXPECT_EQ(point[4], 1.0f);
    float any[5] = {0, 0, 0, 0, 0};
    v.StoreUnaligned(any + 1);
    EXPECT_EQ(any[4], 4.0f);
    EXPECT_EQ(v.GetX(), 1.0f);
    EXPECT_EQ(v.GetY(), 2.0f);
    EXPECT_EQ(v.GetZ(), 3.0f);
}

TEST(QoSimdVecLanes, SettersChangeOneLaneOnly) {
    QoSimdVec v = Make(1.0f, 2.0f, 3.0f, 4.0f);
    v.SetY(5.0f);
    ExpectBits(v, 1.0f, 5.0f, 3.0f, 4.0f);

    // Neighbours keep their bits (a NaN target and a -0.0 neighbour).
    QoSimdVec n = Make(-0.0f, 2.0f, kNaN, 4.0f);
    n.SetW(kNaN);
    ExpectBits(n, -0.0f, 2.0f, kNaN, kNaN);
    n.SetX(1.0f);
    n.SetZ(3.0f);
    ExpectBits(n, 1.0f, 2.0f, 3.0f, kNaN);

    const QoSimdVec b = Make(9.0f, 8.0f, 7.0f, 6.0f);
    v = Make(1.0f, 2.0f, 3.0f, 4.0f);
    v.SetXFrom(b);
    // SetYFromX reads the source's x, so y becomes 9 and not b's own y of 8. The Z and W forms
    // read x too.
    v.SetYFromX(b);
    ExpectBits(v, 9.0f, 9.0f, 3.0f, 4.0f);
    v.SetZFromX(b);
    v.SetWFromX(b);
    ExpectBits(v, 9.0f, 9.0f, 9.0f, 9.0f);

    // Lane 7, like every index beyond 2, is w.
    for (int i : {0, 1, 2, 3, 7, -1}) {
        // SetLane and Splat must agree on how an index picks a lane: 0, 1 and 2 pick x, y and z,
        // and anything else, -1 included, picks w.
        QoSimdVec s = Make(1.0f, 2.0f, 3.0f, 4.0f);
        s.SetLane(i, b);
        const int lane = i >= 0 && i <= 2 ? i : 3;
        float e[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        e[lane] = 9.0f;
        ExpectBits(s, e[0], e[1], e[2], e[3]);
        // Lane n holds n + 1, so the splatted value names the lane that was read: index 7 gives 4,
        // which is w.
        const float splat = Make(1.0f, 2.0f, 3.0f, 4.0f).Splat(i).GetX();
        EXPECT_EQ(splat, static_cast<float>(lane + 1)) << i;
    }
    const QoSimdVec w = Make(1.0f, 2.0f, 3.0f, 4.0f);
    ExpectBits(w.SplatX(), 1.0f, 1.0f, 1.0f, 1.0f);
    ExpectBits(w.SplatY(), 2.0f, 2.0f, 2.0f, 2.0f);
    ExpectBits(w.SplatZ(), 3.0f, 3.0f, 3.0f, 3.0f);
    ExpectBits(w.SplatW(), 4.0f, 4.0f, 4.0f, 4.0f);
    ExpectBits(w.WithW1(), 1.0f, 2.0f, 3.0f, 1.0f);
}

TEST(QoSimdVecLanes, LaneSumsKeepTheOtherLanes) {
    // Negative zeros expose an addition that also feeds 0 to its neighbours, because -0.0 + 0.0 is
    // +0.0 and would change their bits.
    QoSimdVec v = Make(-0.0f, -0.0f, -0.0f, -0.0f);
    v.AddX(1.0f);
    ExpectBits(v, 1.0f, -0.0f, -0.0f, -0.0f);
    v.AddY(2.0f);
    v.AddZ(3.0f);
    v.AddW(4.0f);
    ExpectBits(v, 1.0f, 2.0f, 3.0f, 4.0f);
    v.SubX(0.5f);
    v.SubY(0.5f);
    v.SubZ(0.5f);
    v.SubW(0.5f);
    ExpectBits(v, 0.5f, 1.5f, 2.5f, 3.5f);
    const QoSimdVec b = Make(10.0f, 20.0f, 30.0f, 40.0f);
    // The vector forms add b's x lane to the named lane, so AddZ(b) gives 2.5 + 10 = 12.5 and not
    // 2.5 + 30.
    v.AddX(b);
    v.AddZ(b);
    ExpectBits(v, 10.5f, 1.5f, 12.5f, 3.5f);
}

TEST(QoSimdVecLanes, Floors) {
    // The negative fractions tell a floor from a truncation: -1.5 must become -2 and -0.25 must
    // become -1, where truncating would give -1 and 0.
    const QoSimdVec v = Make(1.5f, -1.5f, 2.0f, -0.25f);
    const Lanes f = Get(v.Floor());
    EXPECT_EQ(f.f[0], 1.0f);
    EXPECT_EQ(f.f[1], -2.0f);
    EXPECT_EQ(f.f[2], 2.0f);
    ExpectBits(v.Floor4(), 1.0f, -2.0f, 2.0f, -1.0f);
    EXPECT_EQ(v.FloorX().GetX(), 1.0f);
}

TEST(QoSimdVecMaths, Arithmetic) {
    const QoSimdVec a = Make(1.0f, 2.0f, 3.0f, 4.0f);
    // These operands and their results are exact in binary, so the bit comparison does not depend
    // on rounding.
    const QoSimdVec b = Make(2.0f, 4.0f, -1.0f, 0.5f);
    ExpectBits(a + b, 3.0f, 6.0f, 2.0f, 4.5f);
    ExpectBits(a - b, -1.0f, -2.0f, 4.0f, 3.5f);
    ExpectBits(a * b, 2.0f, 8.0f, -3.0f, 2.0f);
    ExpectBits(a / b, 0.5f, 0.5f, -3.0f, 8.0f);
    QoSimdVec c = a;
    // Adding b and then subtracting a leaves b itself, so the last step squares it: 2, 4, -1, 0.5
    // becomes 4, 16, 1, 0.25.
    c += b;
    c -= a;
    c *= b;
    ExpectBits(c, 4.0f, 16.0f, 1.0f, 0.25f);

    // Only the x lane of the second vector is the scalar: b.x = 2 multiplies all of a, and b's
    // other lanes have no effect.
    ExpectBits(QoSimdVec::MulScalar(a, b), 2.0f, 4.0f, 6.0f, 8.0f);
    c = a;
    c.MulScalar(b);
    ExpectBits(c, 2.0f, 4.0f, 6.0f, 8.0f);
    ExpectBits(QoSimdVec::DivScalar(a, b), 0.5f, 1.0f, 1.5f, 2.0f);
    c = a;
    c.Scale(0.5f);
    ExpectBits(c, 0.5f, 1.0f, 1.5f, 2.0f);

    // The weights follow the order of the vectors: z is 3 * 2 + (-1) * 0.5 = 5.5.
    ExpectBits(QoSimdVec::WeightedSum(a, b, 2.0f, 0.5f), 3.0f, 6.0f, 5.5f, 8.25f);
    ExpectBits(QoSimdVec::Lerp(a, b, 0.0f), 1.0f, 2.0f, 3.0f, 4.0f);
    ExpectBits(QoSimdVec::Lerp(a, b, 0.5f), 1.5f, 3.0f, 1.0f, 2.25f);
    ExpectBits(QoSimdVec::Min(a, b), 1.0f, 2.0f, -1.0f, 0.5f);
    ExpectBits(QoSimdVec::Max(a, b), 2.0f, 4.0f, 3.0f, 4.0f);
    // The length is sqrt(4) = 2, so the tolerance of 0 asks for exactly 0.5; a rough reciprocal
    // square root would not do.
    ExpectSimdNear(Make(1.0f, 1.0f, 1.0f, 1.0f).Normalize4(), 0.5f, 0.5f, 0.5f, 0.5f, 0.0f);
}

TEST(QoSimdVecMaths, SafeDivZeroesSignedZeroDivisors) {
    // A divisor of either zero gives +0 in its own lane instead of an infinity, while the other
    // lanes divide as usual: 2 / 2 = 1 and 4 / 8 = 0.5.
    const QoSimdVec q =
        QoSimdVec::SafeDiv(Make(1.0f, 2.0f, 3.0f, 4.0f), Make(0.0f, 2.0f, -0.0f, 8.0f));
    ExpectBits(q, 0.0f, 1.0f, 0.0f, 0.5f);
    // 0 / 0 is 0 as well.
    ExpectBits(QoSimdVec::SafeDiv(QoSimdVec::Zero(), QoSimdVec::Zero()), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(QoSimdVecMaths, NegationsDifferOnZero) {
    const QoSimdVec v = Make(0.0f, -2.0f, 3.0f, -0.0f);
    // The operator flips the sign bit, so 0.0 becomes -0.0. Negated and Negate act like 0 - v,
    // which gives +0.0 for both zeros.
    ExpectBits(-v, -0.0f, 2.0f, -3.0f, 0.0f);
    ExpectBits(v.Negated(), 0.0f, 2.0f, -3.0f, 0.0f);
    QoSimdVec n = v;
    n.Negate();
    ExpectBits(n, 0.0f, 2.0f, -3.0f, 0.0f);

    QoSimdVec q = Make(1.0f, 0.0f, 0.0f, 0.0f);
    // The dot product is -1, so q is negated. The zero lanes must stay +0.0, as with Negate and
    // unlike the unary minus.
    q.NegateIfOpposed(Make(-1.0f, 0.0f, 0.0f, 0.0f));
    ExpectBits(q, -1.0f, 0.0f, 0.0f, 0.0f);
    q.NegateIfOpposed(Make(0.0f, 1.0f, 0.0f, 0.0f));  // dot 0: unchanged
    ExpectBits(q, -1.0f, 0.0f, 0.0f, 0.0f);
}

TEST(QoSimdVecMaths, QuatMulMatchesTheScalarProduct) {
    const QoQuat a = {0.1f, -0.5f, 0.3f, 0.8f};
    const QoQuat b = {-0.7f, 0.2f, 0.4f, 0.55f};
    QoQuat expected;
    QoQuatMul(&expected, &a, &b);
    const QoSimdVec p = QoSimdVec::QuatMul(QoSimdVec(a), QoSimdVec(b));
    ExpectSimdNear(p, expected.x, expected.y, expected.z, expected.w, 1e-7f);
    const Lanes l = Get(p);
    // Exact equality pins the grouping of the terms, since another order may round differently.
    // The signs in x, plus a.z * b.y and minus a.y * b.z, pin the operand order: swapping the
    // arguments gives another rotation.
    EXPECT_EQ(l.f[3], ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z);
    EXPECT_EQ(l.f[0], ((a.w * b.x + a.z * b.y) + a.x * b.w) - a.y * b.z);
}

TEST(QoSimdVecReduce, ValuesLandInLaneZero) {
    // The 99 in w must not enter the three-lane results: 9 + 16 + 0 = 25, and its root is 5.
    const QoSimdVec v = Make(3.0f, 4.0f, 0.0f, 99.0f);
    EXPECT_EQ(v.Length3().GetX(), 5.0f);
    EXPECT_EQ(v.LengthSq3().GetX(), 25.0f);
    const QoSimdVec a = Make(1.0f, 2.0f, 3.0f, 4.0f);
    const QoSimdVec b = Make(5.0f, 6.0f, 7.0f, 8.0f);
    EXPECT_EQ(QoSimdVec::Dot3(a, b).GetX(), 38.0f);
    EXPECT_EQ(QoSimdVec::Dot4(a, b).GetX(), 70.0f);
    // The member form returns a float directly, while the static form leaves its result in lane x.
    EXPECT_EQ(a.Dot4(b), 70.0f);
    // The w lane takes part: raising it from 2 to 9 moves the maximum from 7 to 9.
    EXPECT_EQ(Make(1.0f, 7.0f, -3.0f, 2.0f).MaxComponent().GetX(), 7.0f);
    EXPECT_EQ(Make(1.0f, 7.0f, -3.0f, 9.0f).MaxComponent().GetX(), 9.0f);
}

TEST(QoSimdVecCompare, LaneMasksAndNaN) {
    const QoSimdVec a = Make(1.0f, 2.0f, kNaN, 4.0f);
    const QoSimdVec b = Make(1.0f, 3.0f, 0.0f, 2.0f);
    // These comparisons yield 1.0 or 0.0 per lane, not all-ones bit masks, and a NaN lane yields
    // 0.0 in all three.
    ExpectBits(QoSimdVec::CmpEq(a, b), 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectBits(QoSimdVec::CmpLt(a, b), 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectBits(QoSimdVec::CmpGt(a, b), 0.0f, 0.0f, 0.0f, 1.0f);

    const QoSimdVec one = QoSimdVec(1.0f);
    const QoSimdVec two = QoSimdVec(2.0f);
    const QoSimdVec nan = QoSimdVec(kNaN);
    struct Case {
        const QoSimdVec* l;
        const QoSimdVec* r;
        bool lt, le, gt, ge, eq, ne;
    };
    // With a NaN on either side only the not-equal test holds, so negating LessX is no substitute
    // for GreaterEqualX.
    const Case cases[] = {{&one, &two, true, true, false, false, false, true},
                          {&two, &one, false, false, true, true, false, true},
                          {&one, &one, false, true, false, true, true, false},
                          {&nan, &one, false, false, false, false, false, true},
                          {&one, &nan, false, false, false, false, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.l->LessX(*c.r), c.lt);
        EXPECT_EQ(c.l->LessEqualX(*c.r), c.le);
        EXPECT_EQ(c.l->GreaterX(*c.r), c.gt);
        EXPECT_EQ(c.l->GreaterEqualX(*c.r), c.ge);
        EXPECT_EQ(c.l->EqualX(*c.r), c.eq);
        EXPECT_EQ(c.l->NotEqualX(*c.r), c.ne);
    }
    // Only x decides the X tests.
    EXPECT_TRUE(Make(1.0f, 5.0f, 5.0f, 5.0f).EqualX(Make(1.0f, 0.0f, kNaN, 0.0f)));

    // Equal3 ignores the differing w, 4 against 5, which makes Equal4 fail on the same pair.
    EXPECT_TRUE(Make(1.0f, 2.0f, 3.0f, 4.0f).Equal3(Make(1.0f, 2.0f, 3.0f, 5.0f)));
    EXPECT_FALSE(Make(1.0f, 2.0f, 3.0f, 4.0f).Equal4(Make(1.0f, 2.0f, 3.0f, 5.0f)));
    EXPECT_TRUE(Make(1.0f, 2.0f, 3.0f, 4.0f).Equal4(Make(1.0f, 2.0f, 3.0f, 4.0f)));
    EXPECT_FALSE(Make(kNaN, 2.0f, 3.0f, 4.0f).Equal3(Make(kNaN, 2.0f, 3.0f, 4.0f)));

    // Positive means strictly above zero, so a lane of 0 fails, and the three-lane form disregards
    // the -1 in w.
    EXPECT_TRUE(Make(1.0f, 1.0f, 1.0f, -1.0f).AllPositive3());
    EXPECT_FALSE(Make(1.0f, 0.0f, 1.0f, 1.0f).AllPositive3());
    EXPECT_TRUE(Make(1.0f, 1.0f, 1.0f, 1.0f).AllPositive4());
    EXPECT_FALSE(Make(1.0f, 1.0f, 1.0f, kNaN).AllPositive4());
    // NotAllPositive4 is the exact opposite of AllPositive4 even for a NaN lane, which counts as
    // not positive.
    EXPECT_TRUE(Make(1.0f, 1.0f, 1.0f, kNaN).NotAllPositive4());
    EXPECT_FALSE(Make(1.0f, 1.0f, 1.0f, 1.0f).NotAllPositive4());
    EXPECT_TRUE(Make(-1.0f, 0.0f, kNaN, 0.5f).AnyPositive4());
    EXPECT_FALSE(Make(-1.0f, 0.0f, kNaN, -0.0f).AnyPositive4());
}

TEST(QoSimdMtxTest, TransformsAndTranslation) {
    QoSimdMtx m(2.0f, 0.0f, 0.0f, 0.5f,    //
                0.0f, 3.0f, 0.0f, 0.25f,   //
                0.0f, 0.0f, 4.0f, 0.125f,  //
                10.0f, 20.0f, 30.0f, 1.0f);
    // w is ignored: the translation is added although it is 0.
    const QoSimdVec p = Make(1.0f, 2.0f, 3.0f, 0.0f);
    // Points are row vectors: x is 1 * 2 + 10 = 12, and w comes from the fourth column, 0.5 + 2 *
    // 0.25 + 3 * 0.125 + 1 = 2.375.
    ExpectBits(m.TransformPoint(p), 12.0f, 26.0f, 42.0f, 0.5f + 1.0f + 0.5f + 0.375f);
    ExpectBits(m.TransformDir(p), 2.0f, 6.0f, 12.0f, 0.5f + 0.5f + 0.375f);
    // Here w does scale the translation: x is 1 * 2 + 2 * 10 = 22.
    ExpectBits(m.Transform4(Make(1.0f, 2.0f, 3.0f, 2.0f)), 22.0f, 46.0f, 72.0f,
               0.5f + 0.5f + 0.375f + 2.0f);
    ExpectBits(m.GetTranslation(), 10.0f, 20.0f, 30.0f, 1.0f);
    // The 7 in w is dropped and the row's w stays 1, without which TransformPoint would no longer
    // give points a w of 1.
    m.SetTranslation(Make(-1.0f, -2.0f, -3.0f, 7.0f));
    ExpectBits(m.r3, -1.0f, -2.0f, -3.0f, 1.0f);
    const QoSimdMtx copy(m);
    ExpectBits(copy.r0, 2.0f, 0.0f, 0.0f, 0.5f);
    ExpectBits(copy.r3, -1.0f, -2.0f, -3.0f, 1.0f);
}

TEST(QoSimdMtxTest, TransformPointAgreesWithTheScalarTransform) {
    const int angles[3] = {0x1234, -0x2345, 0x3456};
    QoMtx q;
    QoMtxSetRotXYZ(&q, angles);
    q.m[3][0] = 4.0f;
    q.m[3][1] = -5.0f;
    q.m[3][2] = 6.0f;
    // The scalar matrix is passed row by row with the translation in the last row, so both types
    // share one layout. The expected w of 1 also relies on the rotation having 0, 0, 0, 1 as its
    // fourth column.
    const QoSimdMtx m(q.m[0][0], q.m[0][1], q.m[0][2], q.m[0][3], q.m[1][0], q.m[1][1], q.m[1][2],
                      q.m[1][3], q.m[2][0], q.m[2][1], q.m[2][2], q.m[2][3], q.m[3][0], q.m[3][1],
                      q.m[3][2], q.m[3][3]);
    const QoVec p = {1.5f, -2.5f, 0.75f};
    QoVec expected;
    QoVecMtxTransform(&expected, &p, &q);
    ExpectSimdNear(m.TransformPoint(QoSimdVec(p)), expected.x, expected.y, expected.z, 1.0f, 2e-6f);
}

TEST(QoSimdMtxTest, BoxCornersAreTheColumns) {
    const QoSimdVec a = Make(1.0f, 2.0f, 3.0f, 0.0f);
    const QoSimdVec b = Make(4.0f, 5.0f, 6.0f, 0.0f);
    QoSimdMtx low;
    QoSimdMtx high;
    // Column i of a result is corner i, so each row gathers one coordinate of four corners. The
    // low matrix walks round the face at a's z: (1,2,3), (1,5,3), (4,5,3), (4,2,3); the high one
    // repeats it at b's z of 6. The last rows are 1 although both inputs have w = 0.
    QoSimdMtx::BoxCorners(a, b, &low, &high);
    ExpectBits(low.r0, 1.0f, 1.0f, 4.0f, 4.0f);
    ExpectBits(low.r1, 2.0f, 5.0f, 5.0f, 2.0f);
    ExpectBits(low.r2, 3.0f, 3.0f, 3.0f, 3.0f);
    ExpectBits(low.r3, 1.0f, 1.0f, 1.0f, 1.0f);
    ExpectBits(high.r0, 1.0f, 1.0f, 4.0f, 4.0f);
    ExpectBits(high.r1, 2.0f, 5.0f, 5.0f, 2.0f);
    ExpectBits(high.r2, 6.0f, 6.0f, 6.0f, 6.0f);
    ExpectBits(high.r3, 1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace
