#include "game/bosses/BossMaths.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "game/gizmos/gizmomanager.h"

#include <cmath>

float BossMaths_Sin(int32_t angle) { return QoSinAng(angle); }
float BossMaths_Cos(int32_t angle) { return QoCosAng(angle); }
float BossMaths_ATan(float x) { return QoATan(x); }
float BossMaths_ATan2(float x, float z) { return QoATan2(x, z); }
int32_t BossMaths_ASin16(float x) { return QoASinAng(x); }
int32_t BossMaths_AngleDiff(int32_t a, int32_t b) { return QoAngleDiff(a, b); }
float BossMaths_Sign(float x) { return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f; }
float BossMaths_Abs(float x) { return std::fabs(x); }
float BossMaths_Min(float a, float b) { return b < a ? b : a; }
float BossMaths_Select(float a, float b, float c) { return a >= 0.0f ? b : c; }
float BossMaths_SafeDiv(float a, float b) { return QoSafeDiv(a, b); }
float BossMaths_SafeSqrt(float x) { return QoSqrt(x); }

void BossMaths_RotationFromAngles(QoMtx* out, int32_t x, int32_t y, int32_t z) {
    if (out)
        Gizmo_MtxFromAngles(out, uint16_t(x), uint16_t(y), uint16_t(z));
}

void BossMaths_MtxMul(const QoMtx* a, const QoMtx* b, QoMtx* out) {
    QoMtx t;
    QoMtxMul(&t, b, a);
    t.m[0][3] = t.m[1][3] = t.m[2][3] = 0.0f;
    t.m[3][3] = 1.0f;
    *out = t;
}

void BossMaths_MtxCopy(const QoMtx* src, QoMtx* dst) { QoMtxCopy(src, dst); }
void BossMaths_MtxCopy2(const QoMtx* src, QoMtx* dst) { QoMtxCopy(src, dst); }
void BossMaths_MtxInvRigid(QoMtx* out, const QoMtx* m) { QoMtxInvRotTrans(out, m); }

void BossMaths_MtxOrthonormalise(QoMtx* m) {
    QoVec4 x = {m->m[0][0], m->m[0][1], m->m[0][2], 0.0f};
    const QoVec4 y = {m->m[1][0], m->m[1][1], m->m[1][2], 0.0f};
    QoVec4 z;
    const float lx = BossMaths_VecLength(&x);
    BossMaths_VecScale(&x, &x, QoSafeDiv(1.0f, lx));
    BossMaths_VecCross(&z, &x, &y);
    BossMaths_VecScale(&z, &z, QoSafeDiv(1.0f, BossMaths_VecLength(&z)));
    QoVec4 y2;
    BossMaths_VecCross(&y2, &z, &x);
    const QoVec4* rows[3] = {&x, &y2, &z};
    for (int r = 0; r < 3; ++r) {
        m->m[r][0] = rows[r]->x;
        m->m[r][1] = rows[r]->y;
        m->m[r][2] = rows[r]->z;
    }
}

void BossMaths_MtxTranslation(QoMtx* out, const QoVec4* t) {
    BossMaths_MtxDiagonal(out, 1.0f, 1.0f, 1.0f, 1.0f);
    BossMaths_MtxSetTranslation(out, t);
}

void BossMaths_MtxSetTranslation(QoMtx* m, const QoVec4* t) {
    m->m[3][0] = t->x;
    m->m[3][1] = t->y;
    m->m[3][2] = t->z;
    m->m[3][3] = 1.0f;
}

void BossMaths_MtxDiagonal(QoMtx* out, float a, float b, float c, float d) {
    *out = {};
    out->m[0][0] = a;
    out->m[1][1] = b;
    out->m[2][2] = c;
    out->m[3][3] = d;
}

void BossMaths_TransformPoint(QoVec4* out, const QoMtx* m, const QoVec4* p) {
    const QoVec4 v = *p;
    out->x = v.x * m->m[0][0] + v.y * m->m[1][0] + v.z * m->m[2][0] + m->m[3][0];
    out->y = v.x * m->m[0][1] + v.y * m->m[1][1] + v.z * m->m[2][1] + m->m[3][1];
    out->z = v.x * m->m[0][2] + v.y * m->m[1][2] + v.z * m->m[2][2] + m->m[3][2];
    out->w = 1.0f;
}

void BossMaths_InvTransformPoint(QoVec4* out, const QoMtx* m, const QoVec4* p) {
    QoMtx inv;
    QoMtxInvRotTrans(&inv, m);
    BossMaths_TransformPoint(out, &inv, p);
}

void BossMaths_VecAdd(QoVec4* out, const QoVec4* a, const QoVec4* b) {
    *out = {a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w};
}
void BossMaths_VecSub(QoVec4* out, const QoVec4* a, const QoVec4* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w};
}
void BossMaths_VecScale(QoVec4* out, const QoVec4* a, float s) {
    *out = {a->x * s, a->y * s, a->z * s, a->w * s};
}
void BossMaths_VecCross(QoVec4* out, const QoVec4* a, const QoVec4* b) {
    *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x, 0.0f};
}
float BossMaths_VecDot(const QoVec4* a, const QoVec4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}
float BossMaths_VecLengthSq(const QoVec4* a) { return BossMaths_VecDot(a, a); }
float BossMaths_VecLength(const QoVec4* a) { return QoSqrt(BossMaths_VecLengthSq(a)); }
void BossMaths_VecNormW(QoVec4* out, const QoVec4* a) {
    BossMaths_VecScale(out, a, QoSafeDiv(1.0f, BossMaths_VecLength(a)));
    out->w = 1.0f;
}
void BossMaths_Vec4Set(QoVec4* out, float x, float y, float z, float w) { *out = {x, y, z, w}; }
void BossMaths_Vec4Copy(const QoVec4* src, QoVec4* dst) { *dst = *src; }
const void* BossMaths_Identity(const void* value) { return value; }
float BossMaths_DistXZSq(const QoVec4* a, const QoVec4* b) {
    const float dx = a->x - b->x;
    const float dz = a->z - b->z;
    return dx * dx + dz * dz;
}
float BossMaths_DistXZ(const QoVec4* a, const QoVec4* b) {
    return QoSqrt(BossMaths_DistXZSq(a, b));
}
