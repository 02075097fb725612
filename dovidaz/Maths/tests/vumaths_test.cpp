/*
 * Checks the framework's vector, scalar, matrix, colour and SIMD types, partly against hand-worked
 * values and partly against the engine's own Qo functions. Vectors are rows multiplied from the
 * left, so a matrix keeps its translation in row 3, and integer angles count 0x10000 to a full
 * turn. Much of the checking concerns w and column 3: which calls write them, and which leave them
 * alone. General supplies a matrix that is not affine and Rigid one that is a pure rotation plus
 * translation, and the tests choose between them by what the function under test requires. The
 * last test also sets up and tears down the framework memory, where the order of calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qosimd.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuscalar.h"
#include "dovidaz/Maths/vusimd.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.14159265f;

VuVec V(float x, float y, float z, float w) {
    VuVec v;
    v.Set(x, y, z, w);
    return v;
}

// With the default tolerance of 0 the lanes must be equal, though -0 still matches 0. A NaN lane
// fails at any tolerance.
void ExpectVec(const VuVec& v, float x, float y, float z, float w, float tol = 0.0f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
    EXPECT_NEAR(v.w, w, tol);
}

void ExpectMtx(const QoMtx& a, const QoMtx& b, float tol = 0.0f) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << r << ", " << c;
        }
    }
}

VuMtx Identity() {
    VuMtx m;
    QoMtxSetIdentity(&m);
    return m;
}

// Sixteen different values, column 3 not (0, 0, 0, 1).
VuMtx General() {
    // The elements are small multiples of 0.5, so their products and sums are exact in float. That
    // is what lets the multiplication tests compare without a tolerance.
    VuMtx m;
    for (int i = 0; i < 16; ++i) {
        m.m[i / 4][i % 4] = static_cast<float>((i * 5) % 11) - 4.0f + 0.5f * static_cast<float>(i);
    }
    return m;
}

// The rotation goes in first because VuMtxSetRotXYZ writes the whole matrix and would wipe a
// translation set earlier. The rows stay orthonormal, which the inverse transforms below depend
// on.
VuMtx Rigid() {
    const int angles[3] = {0x1234, -0x2345, 0x3456};
    VuMtx m;
    VuMtxSetRotXYZ(angles, &m);
    m.SetTranslation(QoVec{4.0f, -5.0f, 6.0f});
    return m;
}

TEST(VuVecTest, SettersAndWhichOnesTouchW) {
    // A three-component source counts as a point, so construction and assignment set w to 1.
    // SetDirection is the one that sets 0, which keeps translation out of a four-component
    // product.
    VuVec v(QoVec{1.0f, 2.0f, 3.0f});
    ExpectVec(v, 1.0f, 2.0f, 3.0f, 1.0f);
    v.w = 5.0f;
    v = QoVec{4.0f, 5.0f, 6.0f};
    ExpectVec(v, 4.0f, 5.0f, 6.0f, 1.0f);
    v.SetFromVec3(QoVec{1.0f, 2.0f, 3.0f});
    ExpectVec(v, 1.0f, 2.0f, 3.0f, 1.0f);
    v.SetDirection(QoVec{1.0f, 2.0f, 3.0f});
    ExpectVec(v, 1.0f, 2.0f, 3.0f, 0.0f);

    // 7 marks w as untouched. Zero and SetUp keep it, while Clear writes 0 and SetOrigin writes 1.
    v = V(5.0f, 5.0f, 5.0f, 7.0f);
    v.Zero();
    ExpectVec(v, 0.0f, 0.0f, 0.0f, 7.0f);
    v.SetUp();
    ExpectVec(v, 0.0f, 1.0f, 0.0f, 7.0f);
    v.Clear();
    ExpectVec(v, 0.0f, 0.0f, 0.0f, 0.0f);
    v.SetOrigin();
    ExpectVec(v, 0.0f, 0.0f, 0.0f, 1.0f);
    VuVec c;
    c.Copy(V(1.0f, 2.0f, 3.0f, 4.0f));
    ExpectVec(c, 1.0f, 2.0f, 3.0f, 4.0f);

    float f = 0.0f;
    c.GetY(&f);
    EXPECT_EQ(f, 2.0f);
    c.GetX(&f);
    EXPECT_EQ(f, 1.0f);
    c.GetZ(&f);
    EXPECT_EQ(f, 3.0f);
    const float nine = 9.0f;
    c.SetX(&nine);
    c.SetY(&nine);
    c.SetZ(&nine);
    c.SetW(&nine);
    ExpectVec(c, 9.0f, 9.0f, 9.0f, 9.0f);
    *c.GetElementPtr(3) = 1.0f;
    *c.GetElementPtr(1) = 2.0f;
    // The element pointers refer to the members themselves, so writes through them change the
    // vector.
    EXPECT_EQ(c.GetElementPtr(0), &c.x);
    EXPECT_EQ(c.GetElementPtr(2), &c.z);
    ExpectVec(c, 9.0f, 2.0f, 9.0f, 1.0f);
}

TEST(VuVecTest, LengthsProductsAndNormalise) {
    // w is 9 to show that lengths and the plain dot product ignore it.
    EXPECT_EQ(V(0.0f, 0.0f, 0.0f, 9.0f).Length(), 0.0f);
    EXPECT_EQ(V(3.0f, 4.0f, 0.0f, 9.0f).Length(), 5.0f);
    EXPECT_EQ(V(3.0f, 4.0f, 0.0f, 9.0f).LengthSq(), 25.0f);
    EXPECT_EQ(V(1.0f, 2.0f, 3.0f, 9.0f).Dot(QoVec{4.0f, 5.0f, 6.0f}), 32.0f);
    VuScalar s;
    // All four lanes count here: 4 + 10 + 18 + 4 * 0.5 = 34.
    V(1.0f, 2.0f, 3.0f, 4.0f).Dot4(V(4.0f, 5.0f, 6.0f, 0.5f), &s);
    EXPECT_EQ(s.Get(), 34.0f);
    EXPECT_EQ(VuVecDistance(QoVec{1.0f, 1.0f, 1.0f}, QoVec{4.0f, 5.0f, 1.0f}), 5.0f);
    EXPECT_EQ(VuVecDistance(QoVec{1.0f, 1.0f, 1.0f}, QoVec{1.0f, 1.0f, 1.0f}), 0.0f);

    VuVec n = V(0.0f, 0.0f, 0.0f, 0.0f);
    // A zero vector stays zero instead of becoming NaN through a division by its length. w becomes
    // 1 even in this case.
    n.Normalise();
    ExpectVec(n, 0.0f, 0.0f, 0.0f, 1.0f);
    n = V(0.0f, 3.0f, 4.0f, 0.0f);
    n.Normalise();
    ExpectVec(n, 0.0f, 0.6f, 0.8f, 1.0f, 1e-7f);

    VuVec out = V(0.0f, 0.0f, 0.0f, 7.0f);
    V(1.0f, 0.0f, 0.0f, 3.0f).Cross(QoVec{0.0f, 1.0f, 0.0f}, &out);
    ExpectVec(out, 0.0f, 0.0f, 1.0f, 7.0f);
}

TEST(VuVecTest, ArithmeticLeavesOrSetsW) {
    const VuVec a = V(1.0f, 2.0f, 3.0f, 4.0f);
    const VuVec b = V(0.5f, -1.0f, 2.0f, 8.0f);
    // Outputs that are written on x, y, z only keep their w (7 here).
    struct Case {
        // Lambdas without captures convert to plain function pointers, so calls with different
        // signatures fit in one table.
        void (*op)(const VuVec&, const VuVec&, VuVec*);
        float x, y, z;
    };
    // Lerp weights the vector it is called on: 1 returns that vector and 0 returns the argument.
    // Swapping the two operands by habit would reverse a blend.
    const Case xyz[] = {
        {[](const VuVec& p, const VuVec& q, VuVec* o) { p.Sum(q, o); }, 1.5f, 1.0f, 5.0f},
        {[](const VuVec& p, const VuVec& q, VuVec* o) { p.Difference(q, o); }, 0.5f, 3.0f, 1.0f},
        {[](const VuVec& p, const VuVec&, VuVec* o) { p.Scaled(2.0f, o); }, 2.0f, 4.0f, 6.0f},
        {[](const VuVec& p, const VuVec&, VuVec* o) { VuVecScale(p, 2.0f, o); }, 2.0f, 4.0f, 6.0f},
        {[](const VuVec& p, const VuVec&, VuVec* o) { p.DivByInt(4, o); }, 0.25f, 0.5f, 0.75f},
        {[](const VuVec& p, const VuVec&, VuVec* o) { p.DivScalar(0.5f, o); }, 2.0f, 4.0f, 6.0f},
        {[](const VuVec& p, const VuVec& q, VuVec* o) { p.Lerp(q, 0.0f, o); }, 0.5f, -1.0f, 2.0f},
        {[](const VuVec& p, const VuVec& q, VuVec* o) { p.Lerp(q, 1.0f, o); }, 1.0f, 2.0f, 3.0f},
        {[](const VuVec& p, const VuVec& q, VuVec* o) { p.Min(q, o); }, 0.5f, -1.0f, 2.0f},
        {[](const VuVec& p, const VuVec& q, VuVec* o) { p.Max(q, o); }, 1.0f, 2.0f, 3.0f},
        {[](const VuVec& p, const VuVec&, VuVec* o) { QoVecNeg(o, &p); }, -1.0f, -2.0f, -3.0f},
    };
    for (const Case& c : xyz) {
        VuVec out = V(0.0f, 0.0f, 0.0f, 7.0f);
        c.op(a, b, &out);
        ExpectVec(out, c.x, c.y, c.z, 7.0f);
    }

    VuVec m = a;
    // The in-place forms keep the vector's own w, here 4, and do not take in the 8 from b.
    m.AddInPlace(b);
    ExpectVec(m, 1.5f, 1.0f, 5.0f, 4.0f);
    m.Sub(b);
    ExpectVec(m, 1.0f, 2.0f, 3.0f, 4.0f);
    m.ScaleInPlace(2.0f);
    ExpectVec(m, 2.0f, 4.0f, 6.0f, 4.0f);
    m.ScaleByInt(-1);
    ExpectVec(m, -2.0f, -4.0f, -6.0f, 4.0f);

    VuVec out;
    // From here the calls do write w, each by its own rule: Negated sets 1, Scaled4 gives 4 * 2 =
    // 8 and MulComponents gives 4 * 8 = 32.
    a.Negated(&out);
    ExpectVec(out, -1.0f, -2.0f, -3.0f, 1.0f);
    a.Scaled4(2.0f, &out);
    ExpectVec(out, 2.0f, 4.0f, 6.0f, 8.0f);
    a.MulComponents(b, &out);
    ExpectVec(out, 0.5f, -2.0f, 6.0f, 32.0f);
    V(-1.5f, 2.0f, -0.0f, -3.0f).Abs(&out);
    ExpectVec(out, 1.5f, 2.0f, 0.0f, 3.0f);
    // Rounding goes towards minus infinity: -1.5 gives -2, where a cast to int would give -1.
    V(-1.5f, 2.5f, 0.5f, -3.0f).Floor(&out);
    ExpectVec(out, -2.0f, 2.0f, 0.0f, -3.0f);
    VuVec sn;
    VuVec cs;
    // The four lanes are separate angles in radians. The tolerance is needed because kPi is itself
    // rounded, so the zeros are not exact.
    V(0.0f, kPi / 2, kPi, -kPi / 2).SinCos(&sn, &cs);
    ExpectVec(sn, 0.0f, 1.0f, 0.0f, -1.0f, 1e-5f);
    ExpectVec(cs, 1.0f, 0.0f, -1.0f, 0.0f, 1e-5f);

    // No guard against zero divisors.
    a.DivScalar(0.0f, &out);
    EXPECT_EQ(out.x, kInf);
    // The integer divisor must be converted to float before dividing, which gives infinity; an
    // integer division by zero would be undefined.
    a.DivByInt(0, &out);
    EXPECT_EQ(out.z, kInf);

    // An output may be the vector itself.
    VuVec self = a;
    // Input and output are the same object, so no lane may be read after it has been overwritten
    // with its result.
    self.Scaled(3.0f, &self);
    ExpectVec(self, 3.0f, 6.0f, 9.0f, 4.0f);
}

TEST(VuVecTest, InsideBoxIsStrict) {
    const QoVec lo = {0.0f, 0.0f, 0.0f};
    const QoVec hi = {1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(V(0.5f, 1.0f, 1.5f, 1.0f).InsideBox(lo, hi));
    // y = 2 lies exactly on the upper face and counts as outside, as does x = 0 on the lower face
    // below.
    EXPECT_FALSE(V(0.5f, 2.0f, 1.5f, 1.0f).InsideBox(lo, hi));
    EXPECT_FALSE(V(0.0f, 1.0f, 1.5f, 1.0f).InsideBox(lo, hi));
    EXPECT_FALSE(V(0.5f, 1.0f, 3.5f, 1.0f).InsideBox(lo, hi));
}

TEST(VuVecTest, ThroughAMatrix) {
    const VuMtx m = Rigid();
    const VuVec p = V(1.0f, -2.0f, 3.0f, 5.0f);
    VuVec out = V(0.0f, 0.0f, 0.0f, 7.0f);
    p.Transform(m, &out);
    QoVec e;
    QoVecMtxTransform(&e, &p, &m);
    ExpectVec(out, e.x, e.y, e.z, 7.0f);
    VuVec back = V(0.0f, 0.0f, 0.0f, 7.0f);
    // The inverse forms bring the point back only because the matrix is a rotation plus
    // translation. The tolerance covers rounding in the rotation.
    out.InvTransform(m, &back);
    ExpectVec(back, 1.0f, -2.0f, 3.0f, 7.0f, 1e-5f);
    p.Rotate(m, &out);
    QoVecMtxRotate(&e, &p, &m);
    ExpectVec(out, e.x, e.y, e.z, 7.0f);
    out.InvRotate(m, &back);
    ExpectVec(back, 1.0f, -2.0f, 3.0f, 7.0f, 1e-5f);

    const VuMtx g = General();
    p.MulMtx4(g, &out);
    for (int c = 0; c < 4; ++c) {
        // Each output lane is p times one column, with p.w = 5 weighting the translation row.
        // Unlike Transform, this product also writes w.
        const float expected =
            p.x * g.m[0][c] + p.y * g.m[1][c] + p.z * g.m[2][c] + p.w * g.m[3][c];
        EXPECT_EQ(*out.GetElementPtr(c), expected) << c;
    }
}

TEST(VuColour, PackClampsAndTruncates) {
    uint32_t stored = 0;
    const VuVec c = V(1.0f, 0.5f, 0.0f, 1.0f);
    // From the top byte down this layout is w, x, y, z, and the ABGR one is w, z, y, x. 0.5 * 255
    // = 127.5 truncates to 0x7F.
    EXPECT_EQ(QoColourPack(c, &stored), 0xFFFF7F00u);
    EXPECT_EQ(stored, 0xFFFF7F00u);
    EXPECT_EQ(QoColourPackABGR(c, &stored), 0xFF007FFFu);
    EXPECT_EQ(stored, 0xFF007FFFu);
    // 1.7 and -0.2 clamp to FF and 00, and 0.999 * 255 = 254.7 truncates to FE. NaN in w packs as
    // FF, whereas Pack_UNorm8 turns NaN into 0.
    EXPECT_EQ(QoColourPack(V(1.7f, -0.2f, 0.999f, kNaN), &stored), 0xFFFF00FEu);
    EXPECT_EQ(QoColourPackABGR(V(0.0f, 0.0f, 1.0f, 0.0f), &stored), 0x00FF0000u);

    // The SIMD vector's colour constructor undoes the second layout.
    for (uint32_t word : {0x00000000u, 0xFFFFFFFFu, 0x80FF4001u, 0x12345678u}) {
        alignas(16) float f[4];
        QoColourUnpack(word).Store(f);
        // Packing truncates, so an unpacked lane even slightly low could lose a whole step. Bytes
        // such as 0x01, 0x40 and 0x80 test that between the two ends.
        EXPECT_EQ(QoColourPackABGR(V(f[0], f[1], f[2], f[3]), &stored), word);
    }
}

TEST(VuScalarTest, Operations) {
    VuScalar s;
    s.Set(-2.75f);
    EXPECT_EQ(s.Get(), -2.75f);
    float f = 0.0f;
    s.Negated(&f);
    EXPECT_EQ(f, 2.75f);
    EXPECT_TRUE(s.Less(0.0f));
    EXPECT_FALSE(s.Less(-3.0f));
    int i = 0;
    // Conversion truncates towards zero, so -2.75 gives -2 and not -3. The result is both stored
    // and returned.
    EXPECT_EQ(s.ToInt(&i), -2);
    EXPECT_EQ(i, -2);
    s.Set(1e20f);
    // 1e20 does not fit in an int and saturates; a plain cast would be undefined.
    EXPECT_EQ(s.ToInt(&i), INT32_MAX);
    VuScalar::Zero(&f);
    EXPECT_EQ(f, 0.0f);
}

TEST(VuMtxTest, MembersSetRowsColumnsAndDiagonal) {
    VuMtx m = General();
    m.SetDiagonal(V(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(m.m[1][1], 2.0f);
    EXPECT_EQ(m.m[3][3], 4.0f);
    EXPECT_EQ(m.m[0][1], General().m[0][1]);
    // This makes column 3 equal to (0, 0, 0, 1). The w of 1 read through GetTranslation below
    // comes from here.
    m.SetLastColumn();
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[2][3], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    m.SetTranslation(QoVec{1.0f, 2.0f, 3.0f});
    m.AddTranslation(QoVec{1.0f, 1.0f, 1.0f});
    ExpectVec(*m.GetTranslation(), 2.0f, 3.0f, 4.0f, 1.0f);
    // GetRow returns a pointer into the matrix, so this write lands in m[1][0]. GetColumn cannot
    // do the same, as a column is not contiguous, and copies instead.
    m.GetRow(1)->x = 42.0f;
    EXPECT_EQ(m.m[1][0], 42.0f);
    VuVec col;
    m.GetColumn(1, &col);
    // The fourth lane comes out as 0, not as m[3][1], which holds 2 + 1 = 3 at this point.
    ExpectVec(col, m.m[0][1], m.m[1][1], m.m[2][1], 0.0f);

    // The fourth component goes to m[3][3], so a scale vector with w other than 1 gives a matrix
    // that is not affine.
    m.MakeScale(V(2.0f, 3.0f, 4.0f, 5.0f));
    VuMtx e;
    e.Set(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5);
    ExpectMtx(m, e);
    m.MakeTranslation(QoVec{1.0f, 2.0f, 3.0f});
    e = Identity();
    e.m[3][0] = 1.0f;
    e.m[3][1] = 2.0f;
    e.m[3][2] = 3.0f;
    ExpectMtx(m, e);
    VuMtx copy;
    VuMtxCopy(&m, &copy);
    ExpectMtx(copy, m);
}

TEST(VuMtxTest, MulIsAffineWhateverColumnThreeHolds) {
    const VuMtx a = General();
    VuMtx b = General();
    // The transpose gives b a different column 3 from a, so both inputs break the affine form and
    // neither may leak into the result's column 3.
    QoMtxTranspose(&b, &b);
    VuMtx out;
    VuMtxMul(&a, &b, &out);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Row 3 of b is weighted by a's real column 3, not by an assumed 0 or 1. An input with
            // a stray column 3 therefore still affects x, y and z.
            const float e = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                            a.m[r][3] * b.m[3][c];
            EXPECT_EQ(out.m[r][c], e) << r << ", " << c;
        }
    }
    EXPECT_EQ(out.m[0][3], 0.0f);
    EXPECT_EQ(out.m[1][3], 0.0f);
    EXPECT_EQ(out.m[2][3], 0.0f);
    EXPECT_EQ(out.m[3][3], 1.0f);

    // Into either input, and through the members.
    VuMtx inA = a;
    // The output may be either input, so the product has to be finished, or its sources saved,
    // before they are overwritten.
    VuMtxMul(&inA, &b, &inA);
    ExpectMtx(inA, out);
    VuMtx inB = b;
    VuMtxMul(&a, &inB, &inB);
    ExpectMtx(inB, out);
    VuMtx viaMember;
    // The member form takes the output first and uses its own matrix as the left operand.
    a.Multiply(&viaMember, b);
    ExpectMtx(viaMember, out);
    VuMtx inPlace = a;
    inPlace.MultiplyInPlace(b);
    ExpectMtx(inPlace, out);

    VuMtx m3;
    VuMtxMul3x3(&a, &b, &m3);
    // Only the upper 3x3 parts enter the product. Row 3 and column 3 are set as in the identity,
    // so a translation in either input is dropped.
    EXPECT_EQ(m3.m[0][0], a.m[0][0] * b.m[0][0] + a.m[0][1] * b.m[1][0] + a.m[0][2] * b.m[2][0]);
    EXPECT_EQ(m3.m[3][0], 0.0f);
    EXPECT_EQ(m3.m[3][3], 1.0f);
    EXPECT_EQ(m3.m[1][3], 0.0f);
}

TEST(VuMtxTest, TransposesAndInverse) {
    VuMtx g = General();
    VuMtx t;
    QoMtxTransposeCopy(&t, &g);
    EXPECT_EQ(t.m[1][3], g.m[3][1]);
    // Transposing in place must save each pair before writing it. From here on g holds the
    // transposed matrix.
    QoMtxTransposeCopy(&g, &g);
    ExpectMtx(g, t);

    VuMtx t3;
    VuMtxTranspose3x3(&g, &t3);
    EXPECT_EQ(t3.m[0][1], g.m[1][0]);
    EXPECT_EQ(t3.m[3][1], 0.0f);
    EXPECT_EQ(t3.m[2][3], 0.0f);
    EXPECT_EQ(t3.m[3][3], 1.0f);

    VuMtx tr;
    tr.MakeTranslation(QoVec{1.0f, 2.0f, 3.0f});
    VuMtx inv;
    // For a pure translation the inverse is the negated translation, so the comparison can be
    // exact. The -0 values that negation may produce compare equal to 0.
    VuMtxInvRotTrans(&inv, &tr);
    VuMtx e;
    e.MakeTranslation(QoVec{-1.0f, -2.0f, -3.0f});
    ExpectMtx(inv, e);
    VuMtxInvRotTrans(&tr, &tr);
    ExpectMtx(tr, e);

    const VuMtx r = Rigid();
    VuMtxInvRotTrans(&inv, &r);
    VuMtx prod;
    // Transposing a rotation inverts it only as far as its rows are orthonormal in float, hence
    // the tolerance.
    VuMtxMul(&r, &inv, &prod);
    ExpectMtx(prod, Identity(), 1e-5f);
}

TEST(VuMtxTest, RotationSetUps) {
    const int zero[3] = {0, 0, 0};
    // Starting from General shows that all sixteen elements are written, not just the rotation
    // part.
    VuMtx m = General();
    VuMtxSetRotXYZ(zero, &m);
    ExpectMtx(m, Identity());

    // 0x4000 is a quarter turn. Row 0 is where the x axis goes, so a positive turn about y takes x
    // to -z and z to x.
    const int quarterY[3] = {0, 0x4000, 0};
    VuMtxSetRotXYZ(quarterY, &m);
    ExpectVec(*m.GetRow(0), 0.0f, 0.0f, -1.0f, 0.0f);
    ExpectVec(*m.GetRow(2), 1.0f, 0.0f, 0.0f, 0.0f);

    const int angles[3] = {0x1234, -0x2345, 0x3456};
    QoMtx q;
    QoMtxSetRotXYZ(&q, angles);
    m.SetRotXYZ(angles);
    ExpectMtx(m, q);
    // The 3x3 forms leave row 3 and column 3 alone.
    m = General();
    VuMtxSetRotXYZ3x3(angles, &m);
    EXPECT_EQ(m.m[1][2], q.m[1][2]);
    EXPECT_EQ(m.m[3][0], General().m[3][0]);
    EXPECT_EQ(m.m[0][3], General().m[0][3]);

    VuMtxSetRotY(&m, 0x2000);
    QoMtxSetRotY(&q, 0x2000);
    ExpectMtx(m, q);
    m = General();
    VuMtxSetRotY3x3(&m, 0x2000);
    EXPECT_EQ(m.m[2][0], q.m[2][0]);
    // This element was 1.5 in General, so the 3x3 form has written it even though a turn about y
    // leaves the y axis alone.
    EXPECT_EQ(m.m[1][1], 1.0f);
    EXPECT_EQ(m.m[3][2], General().m[3][2]);
    EXPECT_EQ(m.m[1][3], General().m[1][3]);
}

TEST(VuMtxTest, PostRotationsTurnEveryRow) {
    VuMtx m = Identity();
    m.SetTranslation(QoVec{1.0f, 0.0f, 0.0f});
    // The rotation is applied after the existing transform, so the translation row turns as well:
    // (1, 0, 0) becomes (0, 0, -1).
    VuMtxRotateY(&m, 0x4000);
    ExpectVec(*m.GetRow(0), 0.0f, 0.0f, -1.0f, 0.0f);
    ExpectVec(*m.GetRow(3), 0.0f, 0.0f, -1.0f, 1.0f);

    using Rotate = void (*)(VuMtx*, int);
    using QoRotate = void (*)(QoMtx*, int);
    const std::pair<Rotate, QoRotate> pairs[] = {
        {VuMtxRotateX, QoMtxRotateX}, {VuMtxRotateY, QoMtxRotateY}, {VuMtxRotateZ, QoMtxRotateZ}};
    for (const auto& [vu, qo] : pairs) {
        VuMtx a = General();
        QoMtx b = General();
        // General has a filled row 3 and column 3, so the comparison covers all sixteen elements,
        // including those an affine shortcut would skip.
        vu(&a, 0x1357);
        qo(&b, 0x1357);
        ExpectMtx(a, b);
    }
}

TEST(VuMtxTest, AxisAngleTakesTheNonNegativeHalfCosine) {
    const QoVec y = {0.0f, 1.0f, 0.0f};
    VuMtx quarter;
    VuMtxSetRotAxisRad(&quarter, &y, kPi / 2);
    ExpectVec(*quarter.GetRow(0), 0.0f, 0.0f, -1.0f, 0.0f, 1e-5f);
    ExpectVec(*quarter.GetRow(3), 0.0f, 0.0f, 0.0f, 1.0f);
    VuMtx threeQuarters;
    // Half of 3 pi / 2 has a cosine of -0.707 and a sine of 0.707. Taking the cosine as +0.707
    // describes a quarter turn instead, so callers must keep the angle within -pi..pi to get the
    // rotation they ask for.
    VuMtxSetRotAxisRad(&threeQuarters, &y, 3.0f * kPi / 2);
    ExpectMtx(threeQuarters, quarter, 1e-5f);

    // Within -pi..pi it is the engine's axis rotation (which takes the half
    // cosine from the cosine approximation rather than from the sine: near
    // pi the two differ by a few 1e-5).
    const QoVec axis = {0.48f, 0.6f, 0.64f};
    for (float r : {-2.5f, -0.3f, 0.0f, 1.0f, 3.0f}) {
        VuMtx m;
        QoMtx q;
        VuMtxSetRotAxisRad(&m, &axis, r);
        QoMtxSetRotAxisf(&q, r, &axis);
        ExpectMtx(m, q, 1e-4f);
    }
}

TEST(VuMtxTest, OrthonormaliseKeepsColumnThree) {
    VuMtx m = Identity();
    m.Set(2.0f, 0.5f, 0.0f, 0.0f,  //
          0.4f, 3.0f, 0.2f, 0.0f,  //
          0.0f, 0.1f, 5.0f, 0.0f,  //
          7.0f, 8.0f, 9.0f, 1.0f);
    VuMtxOrthonormalise(&m);
    QoVec x = {m.m[0][0], m.m[0][1], m.m[0][2]};
    QoVec y = {m.m[1][0], m.m[1][1], m.m[1][2]};
    QoVec z = {m.m[2][0], m.m[2][1], m.m[2][2]};
    EXPECT_NEAR(QoVecMag(&x), 1.0f, 1e-6f);
    EXPECT_NEAR(QoVecMag(&y), 1.0f, 1e-6f);
    EXPECT_NEAR(QoVecMag(&z), 1.0f, 1e-6f);
    EXPECT_NEAR(QoVecDot(&x, &y), 0.0f, 1e-6f);
    EXPECT_NEAR(QoVecDot(&y, &z), 0.0f, 1e-6f);
    // Row 0 is rescaled but not turned, so its ratio stays 0.5 / 2 = 0.25. The other rows are the
    // ones adjusted to become perpendicular.
    EXPECT_NEAR(x.y / x.x, 0.25f, 1e-6f);
    // Still affine, so products and transforms see no stray column.
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[1][3], 0.0f);
    EXPECT_EQ(m.m[2][3], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    ExpectVec(*m.GetRow(3), 7.0f, 8.0f, 9.0f, 1.0f);
}

TEST(VuMtxTest, MirrorZConjugates) {
    VuMtx m = General();
    const VuMtx before = m;
    VuMtxMirrorZ(&m);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Mirroring negates row 2 and column 2. m[2][2] lies in both, so its two sign changes
            // cancel.
            const bool flipped = (r == 2) != (c == 2);
            EXPECT_EQ(m.m[r][c], flipped ? -before.m[r][c] : before.m[r][c]) << r << ", " << c;
        }
    }
    // A mirrored rotation plus translation moves mirrored points.
    const VuMtx rigid = Rigid();
    VuMtx mirrored = rigid;
    VuMtxMirrorZ(&mirrored);
    const VuVec p = V(1.0f, 2.0f, 3.0f, 1.0f);
    const VuVec pm = V(1.0f, 2.0f, -3.0f, 1.0f);
    VuVec a;
    VuVec b;
    p.Transform(rigid, &a);
    pm.Transform(mirrored, &b);
    EXPECT_NEAR(b.x, a.x, 1e-5f);
    EXPECT_NEAR(b.y, a.y, 1e-5f);
    EXPECT_NEAR(b.z, -a.z, 1e-5f);
}

TEST(VuSimdConstants, FrameworkSetIsTheEngineSet) {
    // The addresses are compared, not the values: both names must refer to one object, and an
    // equal copy would fail.
    EXPECT_EQ(&VuSimd::MaskX, &QoSimdVec::MaskX);
    EXPECT_EQ(&VuSimd::MaskW, &QoSimdVec::MaskW);
    EXPECT_EQ(&VuSimd::UnitX, &QoSimdVec::UnitX);
    EXPECT_EQ(&VuSimd::UnitW, &QoSimdVec::UnitW);
    EXPECT_TRUE(VuSimd::UnitY.Equal4(QoSimdVec(QoVec4{0.0f, 1.0f, 0.0f, 0.0f})));
}

// A framework class holding SIMD members gets 16-byte aligned blocks from
// the framework pool.
struct SimdHolder {
    FRAMEWORK_CLASS_ALLOCATION(SimdHolder, g_frameworkPool)
    int tag;
    // tag pushes the SIMD members off the start of the object. Padding aligns them only relative
    // to that start, so the block itself must be 16-byte aligned too.
    QoSimdMtx m;
    QoSimdVec v;
};

TEST(VuSimdConstants, FrameworkPoolBlocksAreAlignedForSimdMembers) {
    FrameworkArena arena{};
    ASSERT_TRUE(FrameworkArenaTake(&arena, 0x40000));
    MemoryManager pool{kFrameworkPoolName};
    arena.cursor += 4;  // a start that is not 16-byte aligned
    const char* argv[] = {"zubo"};
    // Start-up has to come before the first new, because the holders draw their blocks from the
    // pool. It takes the address of the cursor, already moved 4 bytes on, so the alignment cannot
    // simply come from the arena's start.
    ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x10000, 1, argv));
    // Several blocks are taken because a single one could be aligned by chance; later ones also
    // depend on how block sizes are rounded.
    SimdHolder* holders[5];
    for (auto*& h : holders) {
        h = new SimdHolder;
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 16, 0u);
        // Writing through the members uses the alignment as real code would, beyond checking the
        // address.
        h->v = QoSimdVec::OneVec();
        h->m.r3 = h->v;
    }
    for (auto* h : holders) {
        delete h;
    }
    // The reset comes after the holders are deleted and before the arena is freed, while the local
    // pool still exists. Otherwise framework state could outlive the memory it describes.
    FrameworkMemoryResetForTests();
    // free needs the address first allocated, which base still holds; the cursor has moved on.
    std::free(reinterpret_cast<void*>(arena.base));
}

}  // namespace
