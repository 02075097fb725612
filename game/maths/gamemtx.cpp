/*
 * Rotates, mirrors and blends row-vector matrices and builds an upright frame that faces the
 * camera. Rotations are blended in two ways: MtxSlerpRot goes through quaternions, with MtxBlend
 * adding the translation, while MtxRowsLerpFrameScaled eases each axis row by itself over frame
 * time. MtxBillboardY reads QoCameraCurrent, which must point to a camera by then.
 * MirrorHeightHook is the only state kept here.
 */
#include "game/maths/gamemtx.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/maths/gamemaths.h"

constinit MirrorHeightHookFn MirrorHeightHook = nullptr;

namespace {

// The axes (0 X, 1 Y, 2 Z) in the sequence of each Euler order.
constexpr int kEulerOrderCount = 4;
constexpr int kEulerOrders[kEulerOrderCount][3] = {{0, 1, 2}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}};
constexpr void (*kAxisRotations[3])(QoMtx*, int) = {QoMtxRotateX, QoMtxRotateY, QoMtxRotateZ};

QoVec Row(const QoMtx* m, int r) { return {m->m[r][0], m->m[r][1], m->m[r][2]}; }

void SetRow(QoMtx* m, int r, const QoVec& v) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
}

void ClearLastColumn(QoMtx* m) {
    m->m[0][3] = 0.0f;
    m->m[1][3] = 0.0f;
    m->m[2][3] = 0.0f;
    m->m[3][3] = 1.0f;
}

}  // namespace

void MtxRotateEuler16(QoMtx* m, int order, int ax, int ay, int az) {
    if (order < 0 || order >= kEulerOrderCount)
        return;
    const int angles[3] = {ax, ay, az};
    // The angles are looked up by axis, not by place in the sequence: order 2 applies ay, then az,
    // then ax.
    for (const int axis : kEulerOrders[order])
        if ((angles[axis] & 0xFFFF) != 0)
            kAxisRotations[axis](m, angles[axis]);
}

int MtxMirrorAxis(const QoMtx* src, int axis, float c, float hookHeight, QoMtx* dst) {
    if (axis < 1 || axis > 3)
        return 0;
    const int k = axis - 1;
    if (axis == 2 && hookHeight != kNoGroundHeight && (!MirrorHeightHook || MirrorHeightHook()))
        c = hookHeight;
    *dst = *src;
    for (int r = 0; r < 3; ++r)
        dst->m[r][k] = -dst->m[r][k];
    // A coordinate p becomes 2c - p: with c = 10, a translation of 4 becomes 16. Only one axis is
    // negated, so the result has the opposite handedness and triangle winding is reversed.
    dst->m[3][k] = c - (dst->m[3][k] - c);
    return 1;
}

int MtxMirrorHeight(const QoMtx* src, float c, float hookHeight, QoMtx* dst) {
    return MtxMirrorAxis(src, 2, c, hookHeight, dst);
}

void MtxCopy16(const QoMtx* src, QoMtx* dst) { *dst = *src; }

void MtxSlerpRot(QoMtx* out, const QoMtx* a, const QoMtx* b, float t) {
    QoQuat qa, qb, q;
    QoMtxToQuat(a, &qa);
    QoMtxToQuat(b, &qb);
    QoQuatSlerp(&q, &qa, &qb, t);
    QoQuatToMtx(&q, out);
}

void MtxBlend(QoMtx* out, const QoMtx* a, const QoMtx* b, float t) {
    // Both translations are read before MtxSlerpRot writes to out, so out may be a or b; the
    // blended one is set afterwards because MtxSlerpRot clears that row.
    const QoVec ta = Row(a, 3);
    const QoVec tb = Row(b, 3);
    MtxSlerpRot(out, a, b, t);
    QoVec moved;
    VecLerp(&ta, &tb, &moved, t);
    SetRow(out, 3, moved);
    ClearLastColumn(out);
}

void VecLerp(const QoVec* a, const QoVec* b, QoVec* out, float t) {
    const QoVec from = *a;
    const QoVec to = *b;
    out->x = from.x + (to.x - from.x) * t;
    out->y = from.y + (to.y - from.y) * t;
    out->z = from.z + (to.z - from.z) * t;
}

void MtxRowsLerpFrameScaled(QoMtx* out, const QoMtx* from, const QoMtx* to, float t) {
    for (int r = 0; r < 3; ++r) {
        const QoVec f = Row(from, r);
        const QoVec e = Row(to, r);
        QoVec row;
        VecLerpFrameScaled(&row, &f, &e, t);
        // Easing between unit rows shortens them, to about 0.707 halfway between perpendicular
        // ones, so each is brought back to length 1. The rows are not made square to one another.
        QoVecNorm(&row, &row);
        SetRow(out, r, row);
    }
}

void MtxBillboardY(QoMtx* out, const QoVec* pos) {
    const QoMtx& view = QoCameraCurrent->view;
    // With row vectors, the view's columns hold the camera's axes in world space. Dropping y keeps
    // the frame upright, and the normalising below restores the length this takes away.
    QoVec side = {-view.m[0][0], 0.0f, -view.m[2][0]};
    QoVec ahead = {-view.m[0][2], 0.0f, -view.m[2][2]};
    QoVecNorm(&side, &side);
    QoVecNorm(&ahead, &ahead);
    SetRow(out, 0, side);
    SetRow(out, 1, {0.0f, 1.0f, 0.0f});
    SetRow(out, 2, ahead);
    SetRow(out, 3, *pos);
    ClearLastColumn(out);
}

void MtxSetRotZ16(QoMtx* m, int a) {
    const float s = QoSinAng(a);
    const float c = QoCosAng(a);
    *m = {{{c, s, 0.0f, 0.0f},
           {-s, c, 0.0f, 0.0f},
           {0.0f, 0.0f, 1.0f, 0.0f},
           {0.0f, 0.0f, 0.0f, 1.0f}}};
}

void MtxRotateX16(QoMtx* m, int a) {
    const float s = QoSinAng(a);
    const float c = QoCosAng(a);
    // Row 3 is included, so the translation turns about the origin too. Both values are saved
    // first because row[1] is overwritten before row[2] is worked out.
    for (auto& row : m->m) {
        const float y = row[1];
        const float z = row[2];
        row[1] = y * c - z * s;
        row[2] = y * s + z * c;
    }
}
