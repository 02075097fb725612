/*
 * Turns a camera's placement and lens into matrices, planes and slopes, and tests points, boxes
 * and spheres against them. QoCameraUpdateMatrices must run before QoCameraUpdatePlanes, which
 * reads its products, and both again after the placement, lens, viewport or screen size changes.
 * The point and box tests share one outcode helper working on view-space slopes, while the sphere
 * test uses view-space planes. An optional object matrix is multiplied in front of the camera's.
 */
#include "davade/qo3d/qocamera.h"

#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr QoMtx kCameraIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Slopes and planes stay zero here, so both updates have to run before a visibility test on this
// camera means anything.
constexpr QoCamera CameraStart() {
    QoCamera c{};
    c.mtx = kCameraIdentity;
    c.fov = 1.0f;
    c.aspect = 0.75f;
    c.nearclip = 1.0f;
    c.farclip = 1000.0f;
    c.view = c.viewProj = c.viewProjScreen = c.proj = c.projScreen = c.screen = c.viewClip =
        c.viewClipPixel = kCameraIdentity;
    c.poolIndex = -1;
    return c;
}

constinit QoCamera g_cameras[kQoCameraPoolSize] = {};
// Bit i belongs to g_cameras[i]; 32 records fill the word, so a larger pool needs a wider bitmap.
constinit uint32_t g_used = 0;

// Rigid inverse: transposed axes, translation -p times them.
void CameraRigidInverse(QoMtx* out, const QoMtx& m) {
    QoMtx r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m.m[j][i];
    // Holds for unit, perpendicular axes without scale. A camera at (0, 0, 5) with identity axes
    // gets the translation (0, 0, -5).
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = -(m.m[3][0] * m.m[j][0] + m.m[3][1] * m.m[j][1] + m.m[3][2] * m.m[j][2]);
    r.m[3][3] = 1.0f;
    *out = r;
}

// The side planes of a 4 x 4 matrix's columns: right, left, top, bottom,
// each normalised by its (x, y, z) length (zero length: left as it is).
void CameraPlanesFrom(const QoMtx& m, float planes[4][4], float absRows[4][4]) {
    float p[4][4];
    for (int r = 0; r < 4; ++r) {
        // A point is inside the right edge when its clip x is at most w, so w - x >= 0: column 3
        // minus column 0 gives that plane, its normal pointing inward.
        p[0][r] = m.m[r][3] - m.m[r][0];
        p[1][r] = m.m[r][3] + m.m[r][0];
        p[2][r] = m.m[r][3] - m.m[r][1];
        p[3][r] = m.m[r][3] + m.m[r][1];
    }
    for (auto& q : p) {
        float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (len > 0.0f)
            for (float& v : q)
                v /= len;
    }
    for (int plane = 0; plane < 4; ++plane)
        for (int r = 0; r < 4; ++r)
            planes[r][plane] = p[plane][r];
    for (int r = 0; r < 3; ++r)
        for (int plane = 0; plane < 4; ++plane)
            absRows[r][plane] = std::fabs(planes[r][plane]);
    for (int plane = 0; plane < 4; ++plane)
        absRows[3][plane] = 0.0f;
}

// Also used with projection matrices, where the fourth output is the clip w. The input is taken as
// a point with w 1.
void CameraToView(const QoMtx& m, const float* p, float* out) {
    float x = p[0], y = p[1], z = p[2];
    for (int j = 0; j < 4; ++j)
        out[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
}

// Points on an edge count as inside. At a negative depth the side limits swap: for v = (0, 0, -1)
// and slopes of 1, x is below 1 and above -1, so left and right are both set, and likewise top and
// bottom.
int32_t CameraOutcode(const QoCamera& c, const float* v, float sx, float sy, float farDist,
                      bool nearTest) {
    int32_t code = 0;
    if (v[0] < -v[2] * sx)
        code |= kQoOutLeft;
    if (v[0] > v[2] * sx)
        code |= kQoOutRight;
    if (v[1] > v[2] * sy)
        code |= kQoOutTop;
    if (v[1] < -v[2] * sy)
        code |= kQoOutBottom;
    if (v[2] > farDist)
        code |= kQoOutFar;
    if (nearTest && v[2] < c.nearclip)
        code |= kQoOutNear;
    return code;
}

// (object x) m, or m alone.
const QoMtx& CameraWithObject(const QoMtx* object, const QoMtx& m, QoMtx* scratch) {
    if (!object)
        return m;
    QoMtxMulFull(scratch, object, &m);
    return *scratch;
}

int32_t CameraTestPointsStrided(const QoCamera* c, const float* points, int32_t count,
                                const QoMtx* object, int32_t stride) {
    if (count <= 0)
        return -1;
    QoMtx scratch;
    const QoMtx& m = CameraWithObject(object, c->view, &scratch);
    const QoView* view = QoViewCurrentRecord();
    bool clip = QoViewHasClipPlane(view);
    // All bits start set, so the AND ends with the planes that every point lies beyond; 0 means no
    // single plane rejects them.
    int32_t result = -1, counted = 0;
    bool givenUp = !clip;
    for (int32_t i = count - 1; i >= 0; --i) {
        float v[4];
        CameraToView(m, points + i * stride, v);
        result &= CameraOutcode(*c, v, c->slopeX, c->slopeY, c->farclip, true);
        // The clip plane rejects the set only when all points are behind it, so the first one in
        // front ends this count.
        if (!givenUp) {
            const float* pl = view->clipPlane;
            if (pl[0] * v[0] + pl[1] * v[1] + pl[2] * v[2] + pl[3] < 0.0f)
                ++counted;
            else
                givenUp = true;
        }
    }
    return !givenUp && counted == count ? -1 : result;
}

}  // namespace

constinit QoCamera QoCameraMain = CameraStart();
constinit QoCamera* QoCameraCurrent = &QoCameraMain;
constinit int32_t QoGuardBandWidth = 4096;
constinit int32_t QoGuardBandHeight = 4096;

// Takes the lowest free record and zeroes it, matrices included; placement and lens must be set
// before an update.
QoCamera* QoCameraCreate() {
    for (int32_t i = 0; i < kQoCameraPoolSize; ++i) {
        if (!(g_used & (1u << i))) {
            g_used |= 1u << i;
            g_cameras[i] = QoCamera{};
            g_cameras[i].poolIndex = i;
            return &g_cameras[i];
        }
    }
    return nullptr;
}

// The main camera's index of -1 fails the range test, so releasing it does nothing.
void QoCameraPoolRelease(QoCamera* camera) {
    if (camera && camera->poolIndex >= 0 && camera->poolIndex < kQoCameraPoolSize)
        g_used &= ~(1u << camera->poolIndex);
}

uint32_t QoCameraPoolBitmap() { return g_used; }

void QoCameraPoolResetForTests() { g_used = 0; }

void QoCameraUpdateMatrices(QoCamera* c) {
    CameraRigidInverse(&c->view, c->mtx);
    const float n = c->nearclip, f = c->farclip;
    if (c->ortho == 0.0f) {
        QoMtxSetPerspectiveScaled(&c->proj, c->fov, c->aspect, n, f, 0.0f, 1.0f, 2.0f, 2.0f);
    } else {
        QoMtx p{};
        const float w = c->ortho;
        // Depth is linear and w stays 1: with near 1 and far 101, z = 1 gives 0 and z = 101 gives
        // 1.
        p.m[0][0] = 2.0f / w;
        p.m[1][1] = 2.0f / (w * c->aspect);
        p.m[2][2] = 1.0f / (f - n);
        p.m[3][2] = -n / (f - n);
        p.m[3][3] = 1.0f;
        c->proj = p;
    }
    QoMtxMulFull(&c->viewProj, &c->view, &c->proj);
    c->screen = QoRndrViewportState.correction;
    QoMtxMulFull(&c->projScreen, &c->proj, &c->screen);
    QoMtxMulFull(&c->viewProjScreen, &c->view, &c->projScreen);

    // A zero override falls back to the lens distance. The far distance is then drawn in by 0.1,
    // overridden or not.
    const float cn = c->nearOverride != 0.0f ? c->nearOverride : c->nearclip;
    const float cf = (c->farOverride != 0.0f ? c->farOverride : c->farclip) - 0.1f;
    const float fw = QoRndrViewportState.clipped[2], fh = QoRndrViewportState.clipped[3];
    QoMtx p;
    QoMtxSetPerspectiveScaled(&p, c->fov, c->aspect, cn, cf, -1.0f, 1.0f, 2.0f, 2.0f);
    p.m[0][0] *= fw;
    p.m[1][1] *= fh;
    QoMtxMulFull(&c->viewClip, &c->view, &p);
    QoMtxSetPerspectiveScaled(&p, c->fov, c->aspect, cn, cf, -1.0f, 1.0f,
                              float(QoScreenWidth) / 1800.0f, float(QoScreenHeight) / 1800.0f);
    p.m[0][0] *= fw;
    p.m[1][1] *= fh;
    QoMtxMulFull(&c->viewClipPixel, &c->view, &p);
}

void QoCameraUpdatePlanes(QoCamera* c) {
    CameraPlanesFrom(c->viewProjScreen, c->sidePlanes, c->sidePlanesAbs);
    const float W = float(QoScreenWidth), H = float(QoScreenHeight);
    const bool haveTarget = W > 0.0f && H > 0.0f;
    if (haveTarget) {
        QoMtx ps = c->projScreen;
        for (int r = 0; r < 4; ++r) {
            // Shrinking a column widens the planes taken from it: a 1024-pixel screen with a 4096
            // band scales x by 0.25, which admits points up to four times the view's half width.
            ps.m[r][0] *= W / float(QoGuardBandWidth);
            ps.m[r][1] *= H / float(QoGuardBandHeight);
        }
        QoMtx g;
        QoMtxMulFull(&g, &c->view, &ps);
        CameraPlanesFrom(g, c->guardPlanes, c->guardPlanesAbs);
    }

    const float* F = c->mtx.m[2];
    const float* P = c->mtx.m[3];
    // fp is the camera's own depth along its forward axis. With fp = 10, near 1 and far 1000 the
    // offsets are -11 and 1010, so a point at depth 11 lies on the near plane.
    const float fp = F[0] * P[0] + F[1] * P[1] + F[2] * P[2];
    const float farPlane[4] = {-F[0], -F[1], -F[2], fp + c->farclip};
    const float nearPlane[4] = {F[0], F[1], F[2], -fp - c->nearclip};
    for (int r = 0; r < 4; ++r) {
        c->depthPlanes[r][0] = farPlane[r];
        c->depthPlanes[r][1] = nearPlane[r];
        c->depthPlanes[r][2] = std::fabs(farPlane[r]);
        c->depthPlanes[r][3] = std::fabs(nearPlane[r]);
    }

    const float h = c->fov * 0.5f;
    if (c->ortho == 0.0f) {
        if (c->aspect != 0.0f) {
            // With a half-angle tangent of 0.75 and an aspect of 0.75, slopeY is 0.75 and slopeX
            // is 1.
            c->slopeY = std::tan(h);
            c->slopeX = c->slopeY / c->aspect;
        }
    } else {
        c->slopeX = c->ortho;
        c->slopeY = c->ortho * c->aspect;
    }
    if (haveTarget) {
        c->guardSlopeX = c->slopeX * float(QoGuardBandWidth) / W;
        c->guardSlopeY = c->slopeY * float(QoGuardBandHeight) / H;
    }

    const float hh = c->ortho == 0.0f ? h : 0.0f;
    if (c->aspect != 0.0f) {
        const float t = std::tan(hh) / c->aspect;
        // k gives the side normals unit length, which QoCameraCullSphere needs to compare plane
        // distances with a radius.
        const float k = 1.0f / std::sqrt(t * t + 1.0f);
        const float ch = std::cos(hh), sh = std::sin(hh);
        const float vp[4][4] = {
            {-k, 0, k * t, 0}, {k, 0, k * t, 0}, {0, ch, sh, 0}, {0, -ch, sh, 0}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                c->viewPlanes[i][j] = vp[i][j];
    }
}

int32_t QoCameraTestPoints(const QoCamera* c, const float* points, int32_t count,
                           const QoMtx* object) {
    return CameraTestPointsStrided(c, points, count, object, 3);
}

int32_t QoCameraTestPoints4(const QoCamera* c, const float* points, int32_t count,
                            const QoMtx* object) {
    return CameraTestPointsStrided(c, points, count, object, 4);
}

int32_t QoCameraTestBox(const QoCamera* c, const QoVec* boxMin, const QoVec* boxMax, float* nearest,
                        float farDistance, const QoMtx* object, int32_t flags) {
    QoMtx scratch;
    const bool identity = object && QoMtxIsIdentityRecord(object);
    const QoMtx& m = CameraWithObject(identity ? nullptr : object, c->view, &scratch);
    const bool nearTest = !(flags & kQoTestBoxNoNear);
    float v[8][4];
    float nearZ = FLT_MAX;
    int32_t all = -1, any = 0;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the maximum of x, y and z: i = 5 is (max x, min y, max z).
        const float p[3] = {i & 1 ? boxMax->x : boxMin->x, i & 2 ? boxMax->y : boxMin->y,
                            i & 4 ? boxMax->z : boxMin->z};
        CameraToView(m, p, v[i]);
        if (v[i][2] < nearZ)
            nearZ = v[i][2];
        int32_t code = CameraOutcode(*c, v[i], c->slopeX, c->slopeY, farDistance, nearTest);
        all &= code;
        any |= code;
    }
    if (nearest)
        *nearest = nearZ;
    // One plane with all eight corners beyond it proves the box is out. A box outside near a
    // frustum corner may have no such plane and then counts as crossing.
    if (all)
        return 0;
    if (!any)
        return 1;
    if (flags & kQoTestBoxNoGuard)
        return 2;
    // Only the side slopes widen here; the far test and any near test are unchanged, so a box
    // crossing those still returns 2.
    for (auto& p : v)
        if (CameraOutcode(*c, p, c->guardSlopeX, c->guardSlopeY, farDistance, nearTest))
            return 2;
    return 1;
}

int32_t QoCameraCullSphere(const QoCamera* c, const QoVec* centre, float r, const QoMtx* object) {
    QoMtx scratch;
    const QoMtx& m = CameraWithObject(object, c->view, &scratch);
    float v[4];
    CameraToView(m, &centre->x, v);
    // The radius is compared in view units and the object matrix does not change it, so a scaling
    // matrix needs a radius scaled beforehand. With near 1, a sphere at depth -1 is culled at
    // radius 1.5 and kept at radius 2.
    if (v[2] + r < c->nearclip || v[2] - r > c->farclip)
        return 1;
    for (const auto& p : c->viewPlanes)
        if (p[0] * v[0] + p[1] * v[1] + p[2] * v[2] + p[3] < -r)
            return 1;
    const QoView* view = QoViewCurrentRecord();
    if (QoViewHasClipPlane(view)) {
        const float* pl = view->clipPlane;
        if (pl[0] * v[0] + pl[1] * v[1] + pl[2] * v[2] + pl[3] < -r)
            return 1;
    }
    return 0;
}

void QoCameraToClip(const QoCamera* c, QoVec4* out, const QoVec4* in, const QoMtx* object,
                    int32_t count) {
    QoMtx scratch;
    const QoMtx& m = CameraWithObject(object, c->viewProj, &scratch);
    for (int32_t i = count - 1; i >= 0; --i) {
        float r[4];
        CameraToView(m, &in[i].x, r);
        out[i] = QoVec4{r[0], r[1], r[2], r[3]};
    }
}

void QoCameraProjectPoints(const QoCamera* c, QoVec* out, const QoVec* in, const QoMtx* object,
                           int32_t count) {
    QoMtx scratch;
    const QoMtx& m = CameraWithObject(object, c->viewProj, &scratch);
    for (int32_t i = count - 1; i >= 0; --i) {
        float r[4];
        CameraToView(m, &in[i].x, r);
        // A negative w is divided as it stands, so points behind the eye come out with flipped
        // signs: x = 2 at w = -2 gives -1.
        const float inv = r[3] != 0.0f ? 1.0f / r[3] : 0.0f;
        out[i] = QoVec{r[0] * inv, r[1] * inv, r[2] * inv};
    }
}

void QoCameraFrustumCorners(const QoCamera* c, float a, float b, QoVec4* out) {
    const int half = int(c->fov * 0.5f * 10430.378f);
    const float t = QoSinAng(half) / QoCosAng(half);
    const float g = t * a;
    const float h = c->aspect != 0.0f ? g / c->aspect : g;
    // The far corners are the near ones scaled: a = 2 and b = 100 multiply them by 50, which puts
    // them at depth 100. With a = 0 all eight corners fall on the camera's position.
    const float s = a != 0.0f ? b / a : 0.0f;
    const QoVec4 nearCorners[4] = {{-h, -g, a, 1}, {-h, g, a, 1}, {h, g, a, 1}, {h, -g, a, 1}};
    for (int i = 0; i < 4; ++i) {
        out[i] = nearCorners[i];
        out[i + 4] = QoVec4{nearCorners[i].x * s, nearCorners[i].y * s, nearCorners[i].z * s, 0};
    }
    const QoMtx& m = c->mtx;
    for (int i = 0; i < 8; ++i) {
        float p[4];
        CameraToView(m, &out[i].x, p);  // as a point (x, y, z, 1)
        out[i] = QoVec4{p[0], p[1], p[2], out[i].w};
    }
}

void QoCameraResetForTests() {
    QoCameraMain = CameraStart();
    QoCameraCurrent = &QoCameraMain;
    QoGuardBandWidth = QoGuardBandHeight = 4096;
}
