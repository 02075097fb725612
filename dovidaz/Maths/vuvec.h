// VuVec, the framework's four-float vector, and the colour word packers.
//
// A VuVec is a QoVec with a w after it: w is 1.0 for a position and 0.0 for
// a direction. Most operations work on x, y, z and leave w as it was; those
// that write w say so. Being a QoVec, a VuVec goes wherever the engine's
// vector functions take one, and every parameter typed QoVec takes either.
// Outputs come last; an output may be the vector itself or an input.
#pragma once

#include <cstdint>

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qotypes.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Maths/vuscalar.h"

struct VuVec : QoVec {
    float w;

    VuVec() = default;
    // x, y, z from a three-float vector; w = 1.0.
    explicit VuVec(const QoVec& v) : QoVec(v), w(1.0f) {}
    VuVec& operator=(const QoVec& v) {
        SetFromVec3(v);
        return *this;
    }

    // ---- Setting ----------------------------------------------------------

    void SetFromVec3(const QoVec& v) { SetXYZW(v.x, v.y, v.z, 1.0f); }
    void SetDirection(const QoVec& v) { SetXYZW(v.x, v.y, v.z, 0.0f); }
    void Set(float nx, float ny, float nz, float nw) { SetXYZW(nx, ny, nz, nw); }
    void Copy(const VuVec& v) { *this = v; }
    void Zero() { SetXYZ(0.0f, 0.0f, 0.0f); }  // w kept
    void Clear() { SetXYZW(0.0f, 0.0f, 0.0f, 0.0f); }
    void SetUp() { SetXYZ(0.0f, 1.0f, 0.0f); }  // w kept
    void SetOrigin() { SetXYZW(0.0f, 0.0f, 0.0f, 1.0f); }

    void GetX(float* out) const { *out = x; }
    void GetY(float* out) const { *out = y; }
    void GetZ(float* out) const { *out = z; }
    void SetX(const float* in) { x = *in; }
    void SetY(const float* in) { y = *in; }
    void SetZ(const float* in) { z = *in; }
    void SetW(const float* in) { w = *in; }
    // The address of component i & 3 (0 x, 1 y, 2 z, 3 w).
    float* GetElementPtr(int i) {
        switch (i & 3) {
            case 0:
                return &x;
            case 1:
                return &y;
            case 2:
                return &z;
            default:
                return &w;
        }
    }

    // ---- Lengths and products ---------------------------------------------

    float LengthSq() const { return x * x + y * y + z * z; }
    // 0 when the squared length is not positive.
    float Length() const { return QoSqrt(LengthSq()); }
    float Dot(const QoVec& o) const { return x * o.x + y * o.y + z * o.z; }
    void Dot4(const VuVec& o, VuScalar* out) const {
        out->value = x * o.x + y * o.y + z * o.z + w * o.w;
    }
    // x, y, z to unit length (a zero vector stays zero); w = 1.0.
    void Normalise() {
        QoVecNorm(this, this);
        w = 1.0f;
    }
    void Cross(const QoVec& o, QoVec* out) const { QoVecCross(out, this, &o); }

    // ---- Arithmetic on x, y, z --------------------------------------------

    void Sum(const QoVec& o, QoVec* out) const { QoVecAdd(out, this, &o); }
    void Difference(const QoVec& o, QoVec* out) const { QoVecSub(out, this, &o); }
    void AddInPlace(const QoVec& o) { QoVecAdd(this, this, &o); }
    void Sub(const QoVec& o) { QoVecSub(this, this, &o); }
    // (-x, -y, -z, 1.0).
    void Negated(VuVec* out) const { out->SetXYZW(-x, -y, -z, 1.0f); }
    void ScaleInPlace(float s) { QoVecScale(this, this, s); }
    void Scaled(float s, QoVec* out) const { QoVecScale(out, this, s); }
    // All four components times s.
    void Scaled4(float s, VuVec* out) const { out->SetXYZW(x * s, y * s, z * s, w * s); }
    void ScaleByInt(int n) { ScaleInPlace(static_cast<float>(n)); }
    // Times the rounded reciprocal; n = 0 and s = 0 give infinities.
    void DivByInt(int n, QoVec* out) const { Scaled(1.0f / static_cast<float>(n), out); }
    void DivScalar(float s, QoVec* out) const { Scaled(1.0f / s, out); }
    // b + (this - b) t: t = 0 gives b.
    void Lerp(const QoVec& b, float t, QoVec* out) const { QoVecLerp(out, this, &b, t); }
    void Min(const QoVec& b, QoVec* out) const { QoVecMin(out, this, &b); }
    void Max(const QoVec& b, QoVec* out) const { QoVecMax(out, this, &b); }
    // min < v < max on x, y and z; a point on a face is outside.
    bool InsideBox(const QoVec& min, const QoVec& max) const {
        return min.x < x && x < max.x && min.y < y && y < max.y && min.z < z && z < max.z;
    }

    // ---- All four components ----------------------------------------------

    void MulComponents(const VuVec& b, VuVec* out) const {
        out->SetXYZW(x * b.x, y * b.y, z * b.z, w * b.w);
    }
    void Abs(VuVec* out) const { out->SetXYZW(QoFabs(x), QoFabs(y), QoFabs(z), QoFabs(w)); }
    void Floor(VuVec* out) const { out->SetXYZW(QoFloor(x), QoFloor(y), QoFloor(z), QoFloor(w)); }
    // The sine of each component to sinOut, its cosine to cosOut.
    void SinCos(VuVec* sinOut, VuVec* cosOut) const {
        VuVec s;
        VuVec c;
        QoSinCosf(x, &s.x, &c.x);
        QoSinCosf(y, &s.y, &c.y);
        QoSinCosf(z, &s.z, &c.z);
        QoSinCosf(w, &s.w, &c.w);
        *sinOut = s;
        *cosOut = c;
    }

    // ---- Through a matrix -------------------------------------------------

    // (x, y, z, 1) * m, and back through an orthonormal m.
    void Transform(const QoMtx& m, QoVec* out) const { QoVecMtxTransform(out, this, &m); }
    void InvTransform(const QoMtx& m, QoVec* out) const { QoVecInvMtxTransform(out, this, &m); }
    // (x, y, z) * m3, and back through an orthonormal m3.
    void Rotate(const QoMtx& m, QoVec* out) const { QoVecMtxRotate(out, this, &m); }
    void InvRotate(const QoMtx& m, QoVec* out) const { QoVecMtxRotateInv(out, this, &m); }
    // (x, y, z, w) * m, all four columns.
    void MulMtx4(const QoMtx& m, VuVec* out) const {
        const QoVec4 h = {x, y, z, w};
        QoVec4 r;
        QoVec4MtxTransform(&r, &h, &m);
        out->SetXYZW(r.x, r.y, r.z, r.w);
    }

private:
    void SetXYZ(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
    }
    void SetXYZW(float nx, float ny, float nz, float nw) {
        SetXYZ(nx, ny, nz);
        w = nw;
    }
};

static_assert(sizeof(VuVec) == 16);

// (x, y, z, w) as a value; w = 1.0 (a position) unless given.
inline VuVec VuVecMake(float x, float y, float z, float w = 1.0f) {
    VuVec v;
    v.Set(x, y, z, w);
    return v;
}

// The distance between two points (0 when the squared sum is not positive).
inline float VuVecDistance(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return QoSqrt(dx * dx + dy * dy + dz * dz);
}

// out = v * s on x, y, z.
inline void VuVecScale(const QoVec& v, float s, QoVec* out) { QoVecScale(out, &v, s); }

// A colour held as (red, green, blue, alpha) in x, y, z, w, each clamped to
// 0..1 (NaN counts as 1), times 255 and truncated: alpha in bits 24..31,
// then x, y, z from bits 16..23 down (QoColourPack) or z, y, x
// (QoColourPackABGR). The word is stored and returned.
// Inline: engine code packs colours with them.
inline uint32_t VuColourByte(float v) {
    const float c = !(v < 1.0f) ? 1.0f : (v <= 0.0f ? 0.0f : v);
    return static_cast<uint32_t>(c * 255.0f);
}
inline uint32_t QoColourPack(const VuVec& c, uint32_t* out) {
    return *out = VuColourByte(c.w) << 24 | VuColourByte(c.x) << 16 | VuColourByte(c.y) << 8 |
                  VuColourByte(c.z);
}
inline uint32_t QoColourPackABGR(const VuVec& c, uint32_t* out) {
    return *out = VuColourByte(c.w) << 24 | VuColourByte(c.z) << 16 | VuColourByte(c.y) << 8 |
                  VuColourByte(c.x);
}
