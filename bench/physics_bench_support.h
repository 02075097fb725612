// Shared by the physics benchmarks: poses in our matrix layout and the same
// placement as a Bullet transform.
#pragma once

#include <LinearMath/btTransform.h>

#include "davade/qomath/qomtx.h"

// Rotation by 16-bit angles about X, then Y, then Z, then a translation.
inline QoMtx MakePose(float x, float y, float z, int ax, int ay, int az) {
    QoMtx m, r;
    QoMtxSetRotX(&m, ax);
    QoMtxSetRotY(&r, ay);
    QoMtxMul(&m, &m, &r);
    QoMtxSetRotZ(&r, az);
    QoMtxMul(&m, &m, &r);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Our rows are the local axes (row vectors on the left); Bullet's basis has
// them as columns.
inline btTransform ToBullet(const QoMtx& m) {
    const btMatrix3x3 basis(m.m[0][0], m.m[1][0], m.m[2][0], m.m[0][1], m.m[1][1], m.m[2][1],
                            m.m[0][2], m.m[1][2], m.m[2][2]);
    return btTransform(basis, btVector3(m.m[3][0], m.m[3][1], m.m[3][2]));
}
