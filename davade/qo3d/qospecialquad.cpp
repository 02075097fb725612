/*
 * Finds the world-space corners of one flat face of a placed object's bounding box, as for a panel
 * or screen. The box's thinnest axis is taken as the face's normal, the other two become up and
 * across, and the four points are built in the object's space before its matrix moves them. The
 * corners come out as top left, top right, bottom left, bottom right. Without a placed object all
 * four collapse to the default point, or to the origin if none is given.
 */
#include "davade/qo3d/qospecialquad.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qomtx.h"

namespace {

float SpecialQuadAxis(const QoVec& v, int32_t a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

void SpecialQuadSetAxis(QoVec* v, int32_t a, float value) {
    (a == 0 ? v->x : a == 1 ? v->y : v->z) = value;
}

QoVec SpecialQuadTransform(const QoVec& p, const QoMtx& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

}  // namespace

bool QoSpecialGetQuad(const QoHSpecial* handle, QoVec corners[4], QoMtx* matrix,
                      const QoVec* defaultPoint) {
    const QoMtx* placed = QoSpecialExists(handle) ? QoSpecialGetMtx(handle) : nullptr;
    if (!placed) {
        const QoVec d = defaultPoint ? *defaultPoint : QoVec{};
        for (int32_t i = 0; i < 4; ++i)
            corners[i] = d;
        if (matrix)
            QoMtxSetIdentity(matrix);
        return false;
    }
    QoVec lo{}, hi{};
    QoSpecialGetBounds(handle, &lo, &hi);
    // The thin axis n, the up axis u and the across axis r of the face.
    int32_t n = 0;
    // The strict comparison keeps the lowest axis on a tie, so a cube uses x.
    for (int32_t a = 1; a < 3; ++a)
        if (SpecialQuadAxis(hi, a) - SpecialQuadAxis(lo, a) <
            SpecialQuadAxis(hi, n) - SpecialQuadAxis(lo, n))
            n = a;
    const int32_t u = n == 1 ? 2 : 1;
    // The axis numbers add up to 3, so this is the one left over: n = 2 and u = 1 leave 0.
    const int32_t r = 3 - n - u;
    // Seen from the front the right hand runs along normal x up: across
    // axis r taken from its top end when that cross product points down it.
    const QoVec nv = {n == 0 ? -1.0f : 0.0f, n == 1 ? -1.0f : 0.0f, n == 2 ? -1.0f : 0.0f};
    const QoVec uv = {u == 0 ? 1.0f : 0.0f, u == 1 ? 1.0f : 0.0f, u == 2 ? 1.0f : 0.0f};
    const QoVec right = {nv.y * uv.z - nv.z * uv.y, nv.z * uv.x - nv.x * uv.z,
                         nv.x * uv.y - nv.y * uv.x};
    // For n = 2 the cross product is +x, so left is the low x end; for n = 0 it is -z, so left is
    // the high z end.
    const bool rightUp = SpecialQuadAxis(right, r) > 0.0f;
    const float left = rightUp ? SpecialQuadAxis(lo, r) : SpecialQuadAxis(hi, r);
    const float rightEnd = rightUp ? SpecialQuadAxis(hi, r) : SpecialQuadAxis(lo, r);
    const float top = SpecialQuadAxis(hi, u), bottom = SpecialQuadAxis(lo, u);
    // The normal points down axis n, so the face lies at the low bound. A box from (-2, 0, 0) to
    // (2, 3, 0.1) gives (-2, 3, 0), (2, 3, 0), (-2, 0, 0) and (2, 0, 0) before the transform.
    const float face = SpecialQuadAxis(lo, n);
    const float across[4] = {left, rightEnd, left, rightEnd};
    const float height[4] = {top, top, bottom, bottom};
    for (int32_t i = 0; i < 4; ++i) {
        QoVec p{};
        SpecialQuadSetAxis(&p, n, face);
        SpecialQuadSetAxis(&p, u, height[i]);
        SpecialQuadSetAxis(&p, r, across[i]);
        corners[i] = SpecialQuadTransform(p, *placed);
    }
    if (matrix)
        *matrix = *placed;
    return true;
}
