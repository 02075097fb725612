// The larger ready-made shapes: frustums, tubes along smoothed paths and the
// view gradient over the screen.
#include "davade/qo3d/qoprimshape.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qocurve.h"
#include "davade/qomath/qohalf.h"
#include "davade/qomath/qotypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPrimShape3dPi = 3.14159265358979f;
// Degrees per radian: multiplying by it gives degrees, dividing by it gives radians.
constexpr float kPrimShape3dDegrees = 180.0f / kPrimShape3dPi;
constexpr int32_t kPrimShape3dMaxSteps = 256;

void PrimShape3dVtx(const QoVec& p, uint32_t colour) {
    QoPrimVtxColour(0, colour);
    QoPrimVtxPos(0, p.x, p.y, p.z);
}

// Row-vector product: rows 0 to 2 carry the axes and row 3 the translation, so (1, 0, 0) lands on
// row 0 plus row 3.
QoVec PrimShape3dPoint(const QoVec& p, const QoMtx* m) {
    if (!m)
        return p;
    return {p.x * m->m[0][0] + p.y * m->m[1][0] + p.z * m->m[2][0] + m->m[3][0],
            p.x * m->m[0][1] + p.y * m->m[1][1] + p.z * m->m[2][1] + m->m[3][1],
            p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2] + m->m[3][2]};
}

float PrimShape3dDot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

QoVec PrimShape3dCross(const QoVec& a, const QoVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The vector scaled to length 1; false (and unchanged) when it has none.
bool PrimShape3dNormalise(QoVec* v) {
    const float l = std::sqrt(PrimShape3dDot(*v, *v));
    if (!(l > 1e-12f) || !std::isfinite(l))
        return false;
    v->x /= l, v->y /= l, v->z /= l;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Frustum

bool QoPrimFrustumCorners(float fovDegrees, float aspect, float nearDist, float farDist,
                          QoVec out[8]) {
    // The negated comparisons refuse NaN arguments as well. A near distance of 0 passes and
    // collapses the near rectangle into the origin.
    if (!out || !(fovDegrees > 0.0f && fovDegrees < 180.0f) || !(aspect > 0.0f) ||
        !(nearDist >= 0.0f) || !(nearDist < farDist) || !std::isfinite(farDist))
        return false;
    // The tangent of half the vertical angle is the half height at distance 1. With 90 degrees,
    // aspect 0.5 and z = 2, h is 2 and w is 4.
    const float slope = std::tan(fovDegrees * 0.5f / kPrimShape3dDegrees);
    const float d[2] = {nearDist, farDist};
    for (int32_t k = 0; k < 2; ++k) {
        const float h = d[k] * slope, w = h / aspect;
        // The corners keep the numbering of QoPrimBoxCorner, near for min z and far for max z,
        // which lets QoPrimFrustum3d join them with the box's edge table.
        out[4 * k + 0] = {-w, -h, d[k]};
        out[4 * k + 1] = {-w, h, d[k]};
        out[4 * k + 2] = {w, h, d[k]};
        out[4 * k + 3] = {w, -h, d[k]};
    }
    return true;
}

void QoPrimFrustum3d(float fovDegrees, float aspect, float nearDist, float farDist,
                     const QoMtx* matrix, uint32_t colour) {
    QoVec c[8];
    if (!QoPrimFrustumCorners(fovDegrees, aspect, nearDist, farDist, c))
        return;
    if (!QoPrim3dBegin(kQoPrimTypeLineList, 5, nullptr, matrix, 24, 0, 0, nullptr))
        return;
    for (uint8_t i : kQoPrimBoxEdgeIndices)
        PrimShape3dVtx(c[i], colour);
    QoPrim3dEnd(0);
}

// ---------------------------------------------------------------------------
// Tubes

namespace {

constexpr int32_t kPrimTubeSides = 8;
constexpr int32_t kPrimTubeMaxSamples = 256;

// The sampled centre line with its box. PrimTubeSample sets n and the box only when it succeeds; n
// is then at least 2, which the division by n - 1 in PrimTubeVertex relies on.
struct PrimTubePath {
    QoVec p[kPrimTubeMaxSamples];
    int32_t n;
    QoVec boxMin, boxMax;  // the samples grown by the radius
};

// Samples the smoothed path; false when there is no tube to draw.
bool PrimTubeSample(const QoVec* points, int32_t count, float radius, int32_t subdivisions,
                    PrimTubePath* path) {
    if (!points || count < 2 || count > kPrimTubeMaxSamples || !(radius > 0.0f) ||
        !std::isfinite(radius))
        return false;
    const int32_t sub = std::clamp(subdivisions, 1, kPrimShape3dMaxSteps);
    // One sample per subdivision of each segment plus the last end: 4 points at 8 subdivisions
    // want 25, while 100 points at 16 want 1585 and are cut to 256.
    const int64_t want = int64_t(count - 1) * sub + 1;
    const int32_t m = int32_t(std::min<int64_t>(want, kPrimTubeMaxSamples));
    // The curve code samples x and y; z goes through it again in the x place.
    QoVec zs[kPrimTubeMaxSamples], zOut[kPrimTubeMaxSamples];
    for (int32_t i = 0; i < count; ++i)
        zs[i] = {points[i].z, 0.0f, 0.0f};
    // The first pass leaves x and y in path->p, the second the smoothed z in zOut[i].x. Both need
    // the same counts, so that index i is the same place on the path when the loop below merges
    // them.
    QoCurveSampleSmooth(count - 1, points, path->p, m);
    QoCurveSampleSmooth(count - 1, zs, zOut, m);
    float length = 0.0f;
    for (int32_t i = 0; i < m; ++i) {
        QoVec& q = path->p[i];
        q.z = zOut[i].x;
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
            return false;
        if (i > 0) {
            const QoVec d = {q.x - path->p[i - 1].x, q.y - path->p[i - 1].y,
                             q.z - path->p[i - 1].z};
            length += std::sqrt(PrimShape3dDot(d, d));
        }
    }
    if (!(length > 0.0f))
        return false;
    path->n = m;
    path->boxMin = path->boxMax = path->p[0];
    for (int32_t i = 1; i < m; ++i) {
        const QoVec& q = path->p[i];
        path->boxMin = {std::min(path->boxMin.x, q.x), std::min(path->boxMin.y, q.y),
                        std::min(path->boxMin.z, q.z)};
        path->boxMax = {std::max(path->boxMax.x, q.x), std::max(path->boxMax.y, q.y),
                        std::max(path->boxMax.z, q.z)};
    }
    path->boxMin = {path->boxMin.x - radius, path->boxMin.y - radius, path->boxMin.z - radius};
    path->boxMax = {path->boxMax.x + radius, path->boxMax.y + radius, path->boxMax.z + radius};
    return true;
}

// The ring directions around each sample: a frame carried along the path
// (each normal the last one with its part along the new tangent removed).
void PrimTubeFrames(const PrimTubePath& path, QoVec (*rings)[kPrimTubeSides]) {
    QoVec tangent = {0, 0, 1}, normal = {0, 0, 0};
    bool haveNormal = false;
    for (int32_t i = 0; i < path.n; ++i) {
        const QoVec& a = path.p[i > 0 ? i - 1 : 0];
        const QoVec& b = path.p[i + 1 < path.n ? i + 1 : path.n - 1];
        QoVec t = {b.x - a.x, b.y - a.y, b.z - a.z};
        if (PrimShape3dNormalise(&t))
            tangent = t;  // a sample without direction keeps the last one
        const float along = PrimShape3dDot(normal, tangent);
        QoVec nrm = {normal.x - along * tangent.x, normal.y - along * tangent.y,
                     normal.z - along * tangent.z};
        // The second test also scales nrm to length 1. The fallback serves the first sample and a
        // bend where the old normal lies along the new tangent.
        if (!haveNormal || !PrimShape3dNormalise(&nrm)) {
            // The reference must stay well away from the tangent. With |tangent.y| below 0.9, the
            // part of +y across it is longer than 0.43; otherwise +x keeps at least 0.9 of its
            // length. The normalise below therefore has a usable vector.
            const QoVec ref = std::fabs(tangent.y) < 0.9f ? QoVec{0, 1, 0} : QoVec{1, 0, 0};
            const float r = PrimShape3dDot(ref, tangent);
            nrm = {ref.x - r * tangent.x, ref.y - r * tangent.y, ref.z - r * tangent.z};
            PrimShape3dNormalise(&nrm);
            haveNormal = true;
        }
        normal = nrm;
        // Tangent and normal are perpendicular unit vectors, so the ring directions have length 1
        // too. For a tangent of +z and a normal of +y, bin is -x and the ring goes from +y at k =
        // 0 to -x at k = 2.
        const QoVec bin = PrimShape3dCross(tangent, normal);
        for (int32_t k = 0; k < kPrimTubeSides; ++k) {
            const int32_t ang = k * (0x10000 / kPrimTubeSides);
            const float c = QoCosAng(ang), s = QoSinAng(ang);
            rings[i][k] = {c * normal.x + s * bin.x, c * normal.y + s * bin.y,
                           c * normal.z + s * bin.z};
        }
    }
}

// k runs up to 8, not 7: at 8 the remainder reuses direction 0 and closes the ring, while u
// becomes 1. With k wrapped to 0 beforehand, the last side would run u from 7/8 back to 0.
void PrimTubeVertex(const PrimTubePath& path, const QoVec (*rings)[kPrimTubeSides], float radius,
                    int32_t i, int32_t k, uint32_t colour) {
    const QoVec& n = rings[i][k % kPrimTubeSides];
    QoPrimSlot& s = QoPrimSlots[0];
    if (s.write && s.layout->normal != kQoPrimNoAttr) {
        const uint32_t packed = QoNormalToColour(&n, 0.0f);
        std::memcpy(s.write + s.layout->normal, &packed, 3);  // the alpha byte is the colour's
    }
    QoPrimVtxColour(0, colour);
    QoPrimVtxUV(0, float(k) / float(kPrimTubeSides), float(i) / float(path.n - 1));
    const QoVec& p = path.p[i];
    QoPrimVtxPos(0, p.x + radius * n.x, p.y + radius * n.y, p.z + radius * n.z);
}

void PrimTubeDraw(const PrimTubePath& path, float radius, uint32_t colour, QoMaterial* material,
                  const QoMtx* matrix, int32_t castsShadow, const uint32_t* masks) {
    // Shared by all calls, so two tubes must not be drawn at the same time.
    static QoVec rings[kPrimTubeMaxSamples][kPrimTubeSides];
    PrimTubeFrames(path, rings);
    // Two triangles for each of the 8 sides between neighbouring samples: 25 samples make 24 x 8 x
    // 6 = 1152 vertices, the maximum of 256 makes 12240.
    const uint32_t count = uint32_t(path.n - 1) * kPrimTubeSides * 6;
    if (!QoPrim3dBegin(kQoPrimTypeTriList, 0x2d, material, matrix, count, castsShadow, 0, masks))
        return;
    for (int32_t i = 0; i + 1 < path.n; ++i)
        for (int32_t k = 0; k < kPrimTubeSides; ++k) {
            const int32_t corners[6][2] = {{i, k},     {i + 1, k}, {i, k + 1},
                                           {i, k + 1}, {i + 1, k}, {i + 1, k + 1}};
            for (const auto& c : corners)
                PrimTubeVertex(path, rings, radius, c[0], c[1], colour);
        }
    QoPrim3dEnd(0);
}

}  // namespace

void QoPrimTube3d(const QoVec* points, int32_t count, float radius, int32_t subdivisions,
                  uint32_t colour, QoMaterial* material, const QoMtx* matrix) {
    static PrimTubePath path;
    if (PrimTubeSample(points, count, radius, subdivisions, &path))
        PrimTubeDraw(path, radius, colour, material, matrix, 0, nullptr);
}

int32_t QoPrimTube3dVisible(const QoVec* points, int32_t count, float radius, int32_t subdivisions,
                            uint32_t colour, QoMaterial* material, const QoMtx* matrix) {
    static PrimTubePath path;
    if (!PrimTubeSample(points, count, radius, subdivisions, &path))
        return 0;
    const QoCamera* camera = QoCameraCurrent;
    // The box is in the caller's frame, so the matrix goes with it. A tube out of view leaves
    // here, before it is entered into a shadow pass.
    if (QoCameraTestBox(camera, &path.boxMin, &path.boxMax, nullptr, camera->farclip, matrix, 0) ==
        0)
        return 0;
    // The box's world box, registered with the view's shadow-map lights;
    // their masks choose the shadow views the tube is drawn into.
    QoVec lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (int32_t i = 0; i < 8; ++i) {
        QoVec corner;
        QoPrimBoxCorner(&corner, &path.boxMin, &path.boxMax, i);
        const QoVec w = PrimShape3dPoint(corner, matrix);
        lo = {std::fmin(lo.x, w.x), std::fmin(lo.y, w.y), std::fmin(lo.z, w.z)};
        hi = {std::fmax(hi.x, w.x), std::fmax(hi.y, w.y), std::fmax(hi.z, w.z)};
    }
    // The box is registered before the masks are fetched, and the tube is begun as a caster only
    // when the registration reports non-zero and there are masks.
    const uint8_t any = QoShadowAddCasterBox(&lo, &hi, 1);
    const uint32_t* masks = QoLightMaskWords();
    PrimTubeDraw(path, radius, colour, material, matrix, any && masks ? 1 : 0, masks);
    return 1;
}

// ---------------------------------------------------------------------------
// View gradient

int32_t QoPrimViewGradientAlpha(const float direction[3], float alphaLow, float alphaHigh,
                                float elevLow, float elevHigh, const QoPrimGradientBoost* boost) {
    QoVec d = {direction[0], direction[1], direction[2]};
    if (!PrimShape3dNormalise(&d))
        return 0;
    // A unit vector's y is the sine of its elevation. The clamp keeps a rounding excess above 1
    // from turning asin into NaN.
    const float elev = std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kPrimShape3dDegrees;
    float t;
    // The ratio also holds with elevHigh below elevLow, as both differences change sign. Equal
    // limits would divide by zero, so they act as a step.
    if (elevHigh != elevLow)
        t = std::clamp((elev - elevLow) / (elevHigh - elevLow), 0.0f, 1.0f);
    else
        t = elev >= elevHigh ? 1.0f : 0.0f;
    float alpha = alphaLow + (alphaHigh - alphaLow) * t;
    QoVec b = boost ? QoVec{boost->direction[0], boost->direction[1], boost->direction[2]}
                    : QoVec{0, 0, 0};
    if (boost && PrimShape3dNormalise(&b)) {
        const float angle =
            std::acos(std::clamp(PrimShape3dDot(d, b), -1.0f, 1.0f)) * kPrimShape3dDegrees;
        if (angle < boost->outer) {
            // With inner 10, outer 30, an angle of 20 and exponent 2, u is 0.5 and f 0.25; amounts
            // of 0.2 at outer and 1 at inner then add 0.2 + 0.8 x 0.25 = 0.4. When inner is not
            // below outer, u stays 1 and the whole cone gets innerAmount.
            float u = 1.0f;
            if (boost->inner < boost->outer)
                u = std::clamp((boost->outer - angle) / (boost->outer - boost->inner), 0.0f, 1.0f);
            const float f = std::pow(u, boost->exponent > 0.0f ? boost->exponent : 1.0f);
            alpha += boost->outerAmount + (boost->innerAmount - boost->outerAmount) * f;
        }
    }
    // An alpha of 1 becomes 128, which leaves a boost room up to nearly 2 before the cap. A level
    // direction on a ramp of 0 to 1 from -90 to 90 degrees gives 0.5, thus 64. The negated test
    // sends NaN to 0 before the integer conversion.
    const float a = alpha * 128.0f;
    if (!(a > 0.0f))
        return 0;
    return a >= 255.0f ? 255 : int32_t(a);
}

namespace {

// What all vertices of one grid share. The callers initialise it by position, so a change in the
// member order must be carried into them; PrimGradientSetUp then fills in the members after boost.
struct PrimGradient {
    int32_t a, b;
    float alphaLow, alphaHigh, elevLow, elevHigh;
    const QoPrimGradientBoost* boost;
    float du, dv;  // half a texel
    float slopeX, slopeY;
    const QoCamera* camera;
};

bool PrimGradientSetUp(PrimGradient* g, QoMaterial* material) {
    // Fewer than 2 points a side would make no cell, and 1 would make a - 1 or b - 1 a zero
    // divisor in PrimGradientVertex.
    if (g->a < 2 || g->b < 2 || g->a > kPrimShape3dMaxSteps || g->b > kPrimShape3dMaxSteps)
        return false;
    g->du = g->dv = 0.0f;
    if (material) {
        const QoTexTableEntry* e = QoTexTableEntryOf(material->textureHandle);
        if (e && e->texture && e->texture->width > 0 && e->texture->height > 0) {
            g->du = 0.5f / float(e->texture->width);
            g->dv = 0.5f / float(e->texture->height);
        }
    }
    g->camera = QoCameraCurrent;
    const QoCamera& c = *g->camera;
    if (c.ortho != 0.0f) {
        g->slopeX = g->slopeY = 0.0f;  // every point looks straight ahead
    } else {
        // The camera's fov enters the tangent unconverted and is thus in radians, unlike the
        // degrees of QoPrimFrustumCorners. The slopes are the half height and half width of the
        // view at distance 1.
        g->slopeY = std::tan(c.fov * 0.5f);
        g->slopeX = c.aspect > 0.0f ? g->slopeY / c.aspect : g->slopeY;
    }
    return true;
}

// Grid point (i, j): its colour, texture coordinates and clip-space position.
void PrimGradientVertex(const PrimGradient& g, int32_t i, int32_t j) {
    const float fx = float(i) / float(g.a - 1), fy = float(j) / float(g.b - 1);
    const float x = -1.0f + 2.0f * fx, y = 1.0f - 2.0f * fy;
    const QoMtx& m = g.camera->mtx;
    const float vx = x * g.slopeX, vy = y * g.slopeY;
    // The view ray (vx, vy, 1) turned into world axes by the first three rows of the camera
    // matrix. Row 3, the translation, is left out because this is a direction; its length does not
    // matter, as QoPrimViewGradientAlpha normalises it.
    const float dir[3] = {vx * m.m[0][0] + vy * m.m[1][0] + m.m[2][0],
                          vx * m.m[0][1] + vy * m.m[1][1] + m.m[2][1],
                          vx * m.m[0][2] + vy * m.m[1][2] + m.m[2][2]};
    const uint32_t alpha = uint32_t(
        QoPrimViewGradientAlpha(dir, g.alphaLow, g.alphaHigh, g.elevLow, g.elevHigh, g.boost));
    QoPrimVtxColour(0, 0x00808080u | alpha << 24);
    QoPrimVtxUV(0, fx + g.du, 0.9f * fy + g.dv);
    QoPrimVtxPos2D(0, x, y, 0.0f);
}

}  // namespace

void QoPrimViewGradient(int32_t a, int32_t b, float alphaLow, float alphaHigh, float elevLow,
                        float elevHigh, const QoPrimGradientBoost* boost, QoMaterial* material) {
    PrimGradient g = {a, b, alphaLow, alphaHigh, elevLow, elevHigh, boost, 0, 0, 0, 0, nullptr};
    if (!PrimGradientSetUp(&g, material))
        return;
    // Pushed only once the set-up has succeeded, so the early return has nothing to pop. A refused
    // batch leaves the loop by break rather than return, so that the pop still runs.
    QoPrimPushCoordSys(1, 0);
    for (int32_t j = 0; j + 1 < b; ++j) {
        if (!QoPrim2dBegin(kQoPrimTypeTriStrip, 0x25, material, uint32_t(a) * 2, 0))
            break;
        for (int32_t i = 0; i < a; ++i) {
            PrimGradientVertex(g, i, j);
            PrimGradientVertex(g, i, j + 1);
        }
        QoPrim2dEnd(0);
    }
    QoPrimPopCoordSys(0);
}

void QoPrimViewGradientGrid(int32_t a, int32_t b, float alphaLow, float alphaHigh, float elevLow,
                            float elevHigh, const QoPrimGradientBoost* boost,
                            QoMaterial* material) {
    PrimGradient g = {a, b, alphaLow, alphaHigh, elevLow, elevHigh, boost, 0, 0, 0, 0, nullptr};
    if (!PrimGradientSetUp(&g, material))
        return;
    // Six vertices a cell, none shared: 16 x 9 points need 15 x 8 x 6 = 720, against 8 strips of
    // 32 in QoPrimViewGradient.
    const int64_t count = int64_t(a - 1) * (b - 1) * 6;
    const uint16_t stride = QoPrimVtxDescs[0x25].stride;
    if (!stride || count > int64_t(kQoPrimBufferBytes / stride) - 1) {
        QO_WARNING("QoPrimViewGradientGrid: a %d x %d grid does not fit one batch", a, b);
        return;
    }
    QoPrimPushCoordSys(1, 0);
    if (QoPrim2dBegin(kQoPrimTypeTriList, 0x25, material, uint32_t(count), 0)) {
        for (int32_t j = 0; j + 1 < b; ++j)
            for (int32_t i = 0; i + 1 < a; ++i) {
                const int32_t corners[6][2] = {{i, j},     {i + 1, j}, {i, j + 1},
                                               {i, j + 1}, {i + 1, j}, {i + 1, j + 1}};
                for (const auto& c : corners)
                    PrimGradientVertex(g, c[0], c[1]);
            }
        QoPrim2dEnd(0);
    }
    QoPrimPopCoordSys(0);
}
