// QoSimdVec, four floats x, y, z, w in one SSE register, and QoSimdMtx, four
// such rows with the QoMtx layout (rows 0 to 2 the axes, row 3 the
// translation, row vectors on the left).
//
// Every instance lies on a 16-byte boundary: locals and members through the
// type's alignment, heap blocks through pools asked for 16-byte alignment.
// The default constructor leaves the lanes undefined. Scalar results (dot
// products, lengths, the largest component) come back in lane 0 of a vector,
// the other lanes holding partial results that mean nothing; GetX turns lane
// 0 into a float. Where a vector operand carries a scalar, its x lane is the
// scalar. Everything is inline and allocation-free; only Splat and SetLane
// (which switch on the lane), NegateIfOpposed (one comparison) and the floor
// and colour helpers (scalar code) branch.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qotypes.h"

namespace qo_simd_detail {

// Lanes from bit patterns, one scalar at a time (a constant vector made by
// casting a whole struct is not accepted by every compiler).
constexpr __m128 Bits(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
    return __m128{std::bit_cast<float>(x), std::bit_cast<float>(y), std::bit_cast<float>(z),
                  std::bit_cast<float>(w)};
}

constexpr uint32_t kAll = 0xFFFFFFFFu;
constexpr __m128 kMaskX = Bits(kAll, 0, 0, 0);
constexpr __m128 kMaskY = Bits(0, kAll, 0, 0);
constexpr __m128 kMaskZ = Bits(0, 0, kAll, 0);
constexpr __m128 kMaskW = Bits(0, 0, 0, kAll);
constexpr __m128 kMaskXYZ = Bits(kAll, kAll, kAll, 0);
constexpr __m128 kAbsMask = Bits(0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu);
constexpr __m128 kSignMask = Bits(0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u);
constexpr __m128 kSignW = Bits(0, 0, 0, 0x80000000u);
constexpr __m128 kOne = {1.0f, 1.0f, 1.0f, 1.0f};

// The lanes of `value` where `mask` is set, the lanes of `old` elsewhere.
inline __m128 Blend(__m128 old, __m128 value, __m128 mask) {
    return _mm_or_ps(_mm_and_ps(value, mask), _mm_andnot_ps(mask, old));
}

template <int Lane>
inline __m128 SplatLane(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

}  // namespace qo_simd_detail

struct alignas(16) QoSimdVec {
    __m128 v;

    // ---- Construction and conversion --------------------------------------

    QoSimdVec() = default;
    QoSimdVec(const QoSimdVec&) = default;
    QoSimdVec& operator=(const QoSimdVec&) = default;
    constexpr explicit QoSimdVec(__m128 lanes) : v(lanes) {}
    explicit QoSimdVec(const QoVec4& f) : v(_mm_loadu_ps(&f.x)) {}
    explicit QoSimdVec(float s) : v(_mm_set_ss(s)) {}                            // (s, 0, 0, 0)
    QoSimdVec(float x, float y, float z) : v(_mm_setr_ps(x, y, z, 1.0f)) {}      // a point
    explicit QoSimdVec(const QoVec& p) : v(_mm_setr_ps(p.x, p.y, p.z, 1.0f)) {}  // a point

    static QoSimdVec Zero() { return QoSimdVec(_mm_setzero_ps()); }
    static QoSimdVec UnitXVec() { return QoSimdVec(_mm_set_ss(1.0f)); }
    static QoSimdVec OneVec() { return QoSimdVec(qo_simd_detail::kOne); }

    void StoreVec(QoVec* out) const {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        *out = {f[0], f[1], f[2]};
    }
    // x, y, z and 1.0.
    void StorePoint(float* out) const { _mm_storeu_ps(out, WithW1().v); }
    // All four lanes to 16-byte aligned storage, or to any address.
    void Store(float* out) const { _mm_store_ps(out, v); }
    void StoreUnaligned(float* out) const { _mm_storeu_ps(out, v); }

    // ---- Lanes ------------------------------------------------------------

    float GetX() const { return _mm_cvtss_f32(v); }
    float GetY() const { return _mm_cvtss_f32(qo_simd_detail::SplatLane<1>(v)); }
    float GetZ() const { return _mm_cvtss_f32(qo_simd_detail::SplatLane<2>(v)); }

    // One lane replaced, the other three kept bit for bit.
    void SetX(float s) { SetMasked(_mm_set1_ps(s), qo_simd_detail::kMaskX); }
    void SetY(float s) { SetMasked(_mm_set1_ps(s), qo_simd_detail::kMaskY); }
    void SetZ(float s) { SetMasked(_mm_set1_ps(s), qo_simd_detail::kMaskZ); }
    void SetW(float s) { SetMasked(_mm_set1_ps(s), qo_simd_detail::kMaskW); }
    void SetXFrom(const QoSimdVec& b) { SetMasked(b.v, qo_simd_detail::kMaskX); }
    void SetYFromX(const QoSimdVec& b) { SetMasked(b.SplatX().v, qo_simd_detail::kMaskY); }
    void SetZFromX(const QoSimdVec& b) { SetMasked(b.SplatX().v, qo_simd_detail::kMaskZ); }
    void SetWFromX(const QoSimdVec& b) { SetMasked(b.SplatX().v, qo_simd_detail::kMaskW); }
    // Lane i (0, 1 or 2) = b.x; any other i sets w.
    void SetLane(int i, const QoSimdVec& b) {
        switch (i) {
            case 0:
                SetXFrom(b);
                break;
            case 1:
                SetYFromX(b);
                break;
            case 2:
                SetZFromX(b);
                break;
            default:
                SetWFromX(b);
                break;
        }
    }

    QoSimdVec SplatX() const { return QoSimdVec(qo_simd_detail::SplatLane<0>(v)); }
    QoSimdVec SplatY() const { return QoSimdVec(qo_simd_detail::SplatLane<1>(v)); }
    QoSimdVec SplatZ() const { return QoSimdVec(qo_simd_detail::SplatLane<2>(v)); }
    QoSimdVec SplatW() const { return QoSimdVec(qo_simd_detail::SplatLane<3>(v)); }
    // As SplatX, SplatY, SplatZ for 0, 1, 2; SplatW for any other i.
    QoSimdVec Splat(int i) const {
        switch (i) {
            case 0:
                return SplatX();
            case 1:
                return SplatY();
            case 2:
                return SplatZ();
            default:
                return SplatW();
        }
    }
    // (x, y, z, 1.0).
    QoSimdVec WithW1() const {
        return QoSimdVec(qo_simd_detail::Blend(v, qo_simd_detail::kOne, qo_simd_detail::kMaskW));
    }

    // One lane plus or minus s, the others kept bit for bit.
    void AddX(float s) { SetMasked(_mm_add_ps(v, _mm_set1_ps(s)), qo_simd_detail::kMaskX); }
    void AddY(float s) { SetMasked(_mm_add_ps(v, _mm_set1_ps(s)), qo_simd_detail::kMaskY); }
    void AddZ(float s) { SetMasked(_mm_add_ps(v, _mm_set1_ps(s)), qo_simd_detail::kMaskZ); }
    void AddW(float s) { SetMasked(_mm_add_ps(v, _mm_set1_ps(s)), qo_simd_detail::kMaskW); }
    void SubX(float s) { SetMasked(_mm_sub_ps(v, _mm_set1_ps(s)), qo_simd_detail::kMaskX); }
    void SubY(float s) { SetMasked(_mm_sub_ps(v, _mm_set1_ps(s)), qo_simd_detail::kMaskY); }
    void SubZ(float s) { SetMasked(_mm_sub_ps(v, _mm_set1_ps(s)), qo_simd_detail::kMaskZ); }
    void SubW(float s) { SetMasked(_mm_sub_ps(v, _mm_set1_ps(s)), qo_simd_detail::kMaskW); }
    void AddX(const QoSimdVec& b) { SetMasked(_mm_add_ps(v, b.v), qo_simd_detail::kMaskX); }
    void AddZ(const QoSimdVec& b) {
        SetMasked(_mm_add_ps(v, b.SplatX().v), qo_simd_detail::kMaskZ);
    }

    // QoFloor on x, y, z (w kept), on all four lanes, or on x alone (the
    // other lanes kept).
    QoSimdVec Floor() const { return FloorLanes(3); }
    QoSimdVec Floor4() const { return FloorLanes(4); }
    QoSimdVec FloorX() const { return FloorLanes(1); }

    // ---- Arithmetic -------------------------------------------------------

    friend QoSimdVec operator+(const QoSimdVec& a, const QoSimdVec& b) {
        return QoSimdVec(_mm_add_ps(a.v, b.v));
    }
    friend QoSimdVec operator-(const QoSimdVec& a, const QoSimdVec& b) {
        return QoSimdVec(_mm_sub_ps(a.v, b.v));
    }
    friend QoSimdVec operator*(const QoSimdVec& a, const QoSimdVec& b) {
        return QoSimdVec(_mm_mul_ps(a.v, b.v));
    }
    friend QoSimdVec operator/(const QoSimdVec& a, const QoSimdVec& b) {
        return QoSimdVec(_mm_div_ps(a.v, b.v));
    }
    QoSimdVec& operator+=(const QoSimdVec& b) {
        v = _mm_add_ps(v, b.v);
        return *this;
    }
    QoSimdVec& operator-=(const QoSimdVec& b) {
        v = _mm_sub_ps(v, b.v);
        return *this;
    }
    QoSimdVec& operator*=(const QoSimdVec& b) {
        v = _mm_mul_ps(v, b.v);
        return *this;
    }

    // Every lane of a times b.x; the member form in place.
    static QoSimdVec MulScalar(const QoSimdVec& a, const QoSimdVec& b) { return a * b.SplatX(); }
    void MulScalar(const QoSimdVec& b) { *this *= b.SplatX(); }
    static QoSimdVec DivScalar(const QoSimdVec& a, const QoSimdVec& b) { return a / b.SplatX(); }
    // a / b, with 0 in every lane whose divisor is +0 or -0.
    static QoSimdVec SafeDiv(const QoSimdVec& a, const QoSimdVec& b) {
        const __m128 q = _mm_div_ps(a.v, b.v);
        return QoSimdVec(_mm_andnot_ps(_mm_cmpeq_ps(b.v, _mm_setzero_ps()), q));
    }

    // Every sign bit flipped (so 0 gives -0); Negated gives 0 - v, and
    // Negate sets v to 0 - v.
    QoSimdVec operator-() const { return QoSimdVec(_mm_xor_ps(v, qo_simd_detail::kSignMask)); }
    QoSimdVec Negated() const { return QoSimdVec(_mm_sub_ps(_mm_setzero_ps(), v)); }
    void Negate() { v = _mm_sub_ps(_mm_setzero_ps(), v); }
    // Negate when the four-lane dot product with b is below 0.
    void NegateIfOpposed(const QoSimdVec& b) {
        if (Dot4(b) < 0.0f) {
            Negate();
        }
    }

    // a s + b t.
    static QoSimdVec WeightedSum(const QoSimdVec& a, const QoSimdVec& b, float s, float t) {
        return QoSimdVec(
            _mm_add_ps(_mm_mul_ps(a.v, _mm_set1_ps(s)), _mm_mul_ps(b.v, _mm_set1_ps(t))));
    }
    // a + (b - a) t: a at t = 0.
    static QoSimdVec Lerp(const QoSimdVec& a, const QoSimdVec& b, float t) {
        return a + (b - a) * QoSimdVec(_mm_set1_ps(t));
    }
    // v / sqrt(x^2 + y^2 + z^2 + w^2); a zero vector gives non-numbers.
    QoSimdVec Normalize4() const {
        const __m128 len = _mm_sqrt_ps(Dot4(*this, *this).SplatX().v);
        return QoSimdVec(_mm_mul_ps(v, _mm_div_ps(qo_simd_detail::kOne, len)));
    }
    // The quaternion product, a's rotation followed by b's (w the scalar).
    static QoSimdVec QuatMul(const QoSimdVec& a, const QoSimdVec& b);
    static QoSimdVec Min(const QoSimdVec& a, const QoSimdVec& b) {
        return QoSimdVec(_mm_min_ps(a.v, b.v));
    }
    static QoSimdVec Max(const QoSimdVec& a, const QoSimdVec& b) {
        return QoSimdVec(_mm_max_ps(a.v, b.v));
    }
    void Scale(float s) { v = _mm_mul_ps(v, _mm_set1_ps(s)); }

    // ---- Reductions into lane 0 -------------------------------------------

    static QoSimdVec Dot3(const QoSimdVec& a, const QoSimdVec& b) {
        const QoSimdVec p = a * b;
        return p + p.SplatY() + p.SplatZ();
    }
    static QoSimdVec Dot4(const QoSimdVec& a, const QoSimdVec& b) {
        const QoSimdVec p = a * b;
        return p + p.SplatY() + p.SplatZ() + p.SplatW();
    }
    float Dot4(const QoSimdVec& b) const { return Dot4(*this, b).GetX(); }
    QoSimdVec LengthSq3() const { return Dot3(*this, *this); }
    QoSimdVec Length3() const { return QoSimdVec(_mm_sqrt_ps(LengthSq3().v)); }
    QoSimdVec MaxComponent() const { return Max(Max(Max(*this, SplatY()), SplatZ()), SplatW()); }

    // ---- Comparisons ------------------------------------------------------

    // 1.0 in the lanes where the relation holds, else 0.0 (NaN lanes 0.0).
    static QoSimdVec CmpEq(const QoSimdVec& a, const QoSimdVec& b) {
        return OneWhere(_mm_cmpeq_ps(a.v, b.v));
    }
    static QoSimdVec CmpLt(const QoSimdVec& a, const QoSimdVec& b) {
        return OneWhere(_mm_cmplt_ps(a.v, b.v));
    }
    static QoSimdVec CmpGt(const QoSimdVec& a, const QoSimdVec& b) {
        return OneWhere(_mm_cmpgt_ps(a.v, b.v));
    }
    // On the x lanes only; NotEqualX holds for NaN, the others do not.
    bool LessX(const QoSimdVec& b) const { return SignBits(_mm_cmplt_ss(v, b.v), 1) == 1; }
    bool LessEqualX(const QoSimdVec& b) const { return SignBits(_mm_cmple_ss(v, b.v), 1) == 1; }
    bool GreaterX(const QoSimdVec& b) const { return SignBits(_mm_cmplt_ss(b.v, v), 1) == 1; }
    bool GreaterEqualX(const QoSimdVec& b) const { return SignBits(_mm_cmple_ss(b.v, v), 1) == 1; }
    bool EqualX(const QoSimdVec& b) const { return SignBits(_mm_cmpeq_ss(v, b.v), 1) == 1; }
    bool NotEqualX(const QoSimdVec& b) const { return SignBits(_mm_cmpneq_ss(v, b.v), 1) == 1; }
    bool Equal3(const QoSimdVec& b) const { return SignBits(_mm_cmpeq_ps(v, b.v), 7) == 7; }
    bool Equal4(const QoSimdVec& b) const { return SignBits(_mm_cmpeq_ps(v, b.v), 15) == 15; }
    bool AllPositive3() const { return SignBits(_mm_cmpgt_ps(v, _mm_setzero_ps()), 7) == 7; }
    bool AllPositive4() const { return SignBits(_mm_cmpgt_ps(v, _mm_setzero_ps()), 15) == 15; }
    bool AnyPositive4() const { return SignBits(_mm_cmpgt_ps(v, _mm_setzero_ps()), 15) != 0; }
    // Some lane zero, negative or NaN.
    bool NotAllPositive4() const { return !AllPositive4(); }

    // ---- Lane constants ---------------------------------------------------

    static const QoSimdVec MaskX;
    static const QoSimdVec MaskY;
    static const QoSimdVec MaskZ;
    static const QoSimdVec MaskW;
    static const QoSimdVec UnitW;
    static const QoSimdVec UnitZ;
    static const QoSimdVec UnitY;
    static const QoSimdVec UnitX;
    static const QoSimdVec One;
    static const QoSimdVec AbsMask;
    static const QoSimdVec SignMask;
    static const QoSimdVec MaskXYZ;

private:
    void SetMasked(__m128 value, __m128 mask) { v = qo_simd_detail::Blend(v, value, mask); }
    static QoSimdVec OneWhere(__m128 mask) {
        return QoSimdVec(_mm_and_ps(mask, qo_simd_detail::kOne));
    }
    // The sign bits of a comparison mask, lane 0 in bit 0, under `keep`.
    static int SignBits(__m128 mask, int keep) { return _mm_movemask_ps(mask) & keep; }
    QoSimdVec FloorLanes(int lanes) const {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        for (int i = 0; i < lanes; ++i) {
            f[i] = QoFloor(f[i]);
        }
        return QoSimdVec(_mm_load_ps(f));
    }
};

inline constexpr QoSimdVec QoSimdVec::MaskX{qo_simd_detail::kMaskX};
inline constexpr QoSimdVec QoSimdVec::MaskY{qo_simd_detail::kMaskY};
inline constexpr QoSimdVec QoSimdVec::MaskZ{qo_simd_detail::kMaskZ};
inline constexpr QoSimdVec QoSimdVec::MaskW{qo_simd_detail::kMaskW};
inline constexpr QoSimdVec QoSimdVec::UnitW{__m128{0.0f, 0.0f, 0.0f, 1.0f}};
inline constexpr QoSimdVec QoSimdVec::UnitZ{__m128{0.0f, 0.0f, 1.0f, 0.0f}};
inline constexpr QoSimdVec QoSimdVec::UnitY{__m128{0.0f, 1.0f, 0.0f, 0.0f}};
inline constexpr QoSimdVec QoSimdVec::UnitX{__m128{1.0f, 0.0f, 0.0f, 0.0f}};
inline constexpr QoSimdVec QoSimdVec::One{qo_simd_detail::kOne};
inline constexpr QoSimdVec QoSimdVec::AbsMask{qo_simd_detail::kAbsMask};
inline constexpr QoSimdVec QoSimdVec::SignMask{qo_simd_detail::kSignMask};
inline constexpr QoSimdVec QoSimdVec::MaskXYZ{qo_simd_detail::kMaskXYZ};

static_assert(sizeof(QoSimdVec) == 16 && alignof(QoSimdVec) == 16);

// x = aw bx + az by + ax bw - ay bz, y = ax bz + aw by + ay bw - az bx,
// z = ay bx + az bw + aw bz - ax by, w = aw bw - ax bx - ay by - az bz, each
// summed in that order: four lane-wise products, the middle two subtracted
// in w through its sign bit.
inline QoSimdVec QoSimdVec::QuatMul(const QoSimdVec& a, const QoSimdVec& b) {
    const __m128 sw = qo_simd_detail::kSignW;
    const __m128 t1 = _mm_mul_ps(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 1, 0, 3)),
                                 _mm_shuffle_ps(b.v, b.v, _MM_SHUFFLE(3, 0, 2, 0)));
    const __m128 t2 = _mm_mul_ps(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(0, 2, 3, 2)),
                                 _mm_shuffle_ps(b.v, b.v, _MM_SHUFFLE(0, 3, 1, 1)));
    const __m128 t3 = _mm_mul_ps(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(1, 3, 1, 0)),
                                 _mm_shuffle_ps(b.v, b.v, _MM_SHUFFLE(1, 2, 3, 3)));
    const __m128 t4 = _mm_mul_ps(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(2, 0, 2, 1)),
                                 _mm_shuffle_ps(b.v, b.v, _MM_SHUFFLE(2, 1, 0, 2)));
    __m128 r = _mm_add_ps(t1, _mm_xor_ps(t2, sw));
    r = _mm_add_ps(r, _mm_xor_ps(t3, sw));
    return QoSimdVec(_mm_sub_ps(r, t4));
}

// The colour word's bytes, lowest in x, each divided by 255.
inline QoSimdVec QoColourUnpack(uint32_t c) {
    const __m128i bytes =
        _mm_setr_epi32(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                       static_cast<int>((c >> 16) & 0xFFu), static_cast<int>(c >> 24));
    return QoSimdVec(_mm_div_ps(_mm_cvtepi32_ps(bytes), _mm_set1_ps(255.0f)));
}

struct alignas(16) QoSimdMtx {
    QoSimdVec r0;
    QoSimdVec r1;
    QoSimdVec r2;
    QoSimdVec r3;

    QoSimdMtx() = default;
    QoSimdMtx(const QoSimdMtx&) = default;
    QoSimdMtx& operator=(const QoSimdMtx&) = default;
    // Rows from floats 0-3, 4-7, 8-11 and 12-15.
    QoSimdMtx(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
              float m13, float m20, float m21, float m22, float m23, float m30, float m31,
              float m32, float m33)
        : r0(_mm_setr_ps(m00, m01, m02, m03)),
          r1(_mm_setr_ps(m10, m11, m12, m13)),
          r2(_mm_setr_ps(m20, m21, m22, m23)),
          r3(_mm_setr_ps(m30, m31, m32, m33)) {}

    // The eight corners of the box from a to b as the columns of two
    // matrices, with 1 in row 3: (a.x, a.y), (a.x, b.y), (b.x, b.y),
    // (b.x, a.y) at z = a.z in `low` and at z = b.z in `high`.
    static void BoxCorners(const QoSimdVec& a, const QoSimdVec& b, QoSimdMtx* low,
                           QoSimdMtx* high) {
        const __m128 xs =
            _mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(0, 0, 0, 0));  // (a.x, a.x, b.x, b.x)
        const __m128 ab = _mm_unpacklo_ps(a.v, b.v);            // (a.x, b.x, a.y, b.y)
        const __m128 ys = _mm_shuffle_ps(ab, ab, _MM_SHUFFLE(2, 3, 3, 2));
        low->r0 = QoSimdVec(xs);
        low->r1 = QoSimdVec(ys);
        low->r2 = a.SplatZ();
        low->r3 = QoSimdVec::OneVec();
        high->r0 = low->r0;
        high->r1 = low->r1;
        high->r2 = b.SplatZ();
        high->r3 = low->r3;
    }

    // v.x r0 + v.y r1 + v.z r2 (v.w ignored).
    QoSimdVec TransformDir(const QoSimdVec& v) const {
        return v.SplatX() * r0 + v.SplatY() * r1 + v.SplatZ() * r2;
    }
    // v.x r0 + r3 + v.y r1 + v.z r2 (v.w ignored, taken as 1).
    QoSimdVec TransformPoint(const QoSimdVec& v) const {
        return v.SplatX() * r0 + r3 + v.SplatY() * r1 + v.SplatZ() * r2;
    }
    // v.x r0 + v.y r1 + v.z r2 + v.w r3.
    QoSimdVec Transform4(const QoSimdVec& v) const {
        return v.SplatX() * r0 + v.SplatY() * r1 + v.SplatZ() * r2 + v.SplatW() * r3;
    }
    QoSimdVec GetTranslation() const { return r3; }
    // Row 3 = (v.x, v.y, v.z, 1.0).
    void SetTranslation(const QoSimdVec& v) { r3 = v.WithW1(); }
};

static_assert(sizeof(QoSimdMtx) == 64 && alignof(QoSimdMtx) == 16);
