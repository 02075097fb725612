/*
 * Keeps the per-view state: viewport, target, light lists, shader-side matrices and the record
 * boxes are culled against. Viewport changes all pass through one function, which picks by thread
 * whether the kept state, the device or both are updated. QoViewCullingSet fills the culling
 * record from a camera and the current view, and QoViewIsBoxVisible reads it, so it must run again
 * after either changes. QoCameraIsBoxVisible works from the camera's own planes and does not need
 * that record. Deferred lights are held in separate lists stamped with a frame number.
 */
#include "davade/qo3d/qoview.h"

#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolight.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"
#include "platform/os.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr QoMtx kViewIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

constexpr QoViewportStateRecord ViewportStart() {
    QoViewportStateRecord s{};
    const float unit[6] = {0, 0, 1, 1, 0, 1};
    for (int i = 0; i < 6; ++i)
        s.requested[i] = s.transformed[i] = s.clipped[i] = s.transform[i] = unit[i];
    // The transform is ordered offset x, offset y, scale x, scale y, so the unit rectangle the
    // loop put there has to be replaced.
    s.transform[2] = s.transform[3] = 1.0f;  // scale 1, offset 0
    s.transform[0] = s.transform[1] = 0.0f;
    s.correction = s.placement = kViewIdentity;
    return s;
}

constexpr QoCullingRecord CullingStart() {
    QoCullingRecord c{};
    for (int i = 0; i < 4; ++i)
        c.viewProj[i][i] = 1.0f;
    c.nearZ = 1.0f;
    c.farZ = 1000.0f;
    return c;
}

// Used for the static initialisers and for QoViewInit, so a view reset at run time equals one at
// start-up.
constexpr QoView ViewStart() {
    QoView v{};
    v.vpW = v.vpH = 1.0f;
    v.clearWord = 1;
    v.clearMode = 0xB00;
    v.lightListEnable = 1;
    v.clearColour = 0xFF808080u;
    v.clearDepth = 1.0f;
    v.clipMode = 7;
    return v;
}

// Computes the transformed and clipped viewport and the two matrices into s,
// then sets the clipped one on the device.
void ViewApplyViewportTo(QoViewportStateRecord& s, int32_t clip) {
    const float ox = s.transform[0], oy = s.transform[1], sx = s.transform[2], sy = s.transform[3];
    float* t = s.transformed;
    t[0] = s.requested[0] * sx + ox;
    t[1] = s.requested[1] * sy + oy;
    t[2] = s.requested[2] * sx;
    t[3] = s.requested[3] * sy;
    float cx, cy, cw, ch;
    // With clipping, the transformed request is cut to the 0 to 1 range: x 0.5 and width 0.75
    // reach 1.25, leaving width 0.5. Without it, the rectangle comes from the screen transform
    // alone, and the request acts only through the correction matrix.
    if (clip) {
        cx = std::max(t[0], 0.0f);
        cy = std::max(t[1], 0.0f);
        cw = std::min(t[0] + t[2], 1.0f) - cx;
        ch = std::min(t[1] + t[3], 1.0f) - cy;
    } else {
        cx = std::max(ox, 0.0f);
        cy = std::max(oy, 0.0f);
        cw = std::min(ox + sx, 1.0f) - ox;
        ch = std::min(oy + sy, 1.0f) - oy;
    }
    float* c = s.clipped;
    c[0] = cx;
    c[1] = cy;
    c[2] = cw;
    c[3] = ch;
    // An empty clipped rectangle keeps the correction it had.
    if (cw != 0.0f && ch != 0.0f) {
        QoMtx m = kViewIdentity;
        // The correction stretches clip space so that the picture keeps its requested size while
        // only the clipped part is shown. For x 0.5, width 0.75 cut to 0.5, the scale is 1.5 and
        // the offset 0.5: the left edge -1 stays at -1, and the right edge 1 goes to 2, out of
        // sight.
        m.m[0][0] = t[2] / cw;
        m.m[1][1] = t[3] / ch;
        m.m[3][0] = 2.0f * ((t[2] / 2.0f + t[0]) - (cw / 2.0f + cx)) / cw;
        // The divisor is negated because viewport y runs down and clip-space y runs up.
        m.m[3][1] = 2.0f * ((t[3] / 2.0f + t[1]) - (ch / 2.0f + cy)) / -ch;
        s.correction = m;
    }
    // The placement shrinks full clip space into the clipped rectangle. For x 0.5 and width 0.5
    // the scale is 0.5 and the offset 0.5, so -1 to 1 lands on 0 to 1, the right half.
    QoMtx p = kViewIdentity;
    p.m[0][0] = cw;
    p.m[1][1] = ch;
    p.m[3][0] = 2.0f * (cx + cw / 2.0f) - 1.0f;
    p.m[3][1] = -(2.0f * (cy + ch / 2.0f) - 1.0f);
    s.placement = p;
}

bool ViewOnRenderThread() {
    return QoRenderThreadSelf.set && plat::os::currentThreadId() == QoRenderThreadSelf.threadId;
}

// The main thread keeps the viewport state its cameras and 2-D batches read;
// the device gets the viewport only from the render thread, or while no
// render thread runs. A render-thread call leaves the main thread's state
// alone.
void ViewApplyViewport(const float* requested, int32_t clip) {
    const bool renderThread = ViewOnRenderThread();
    QoViewportStateRecord local = QoRndrViewportState;
    QoViewportStateRecord& s = renderThread ? local : QoRndrViewportState;
    // A null request keeps the last rectangle, which is how a new screen transform is applied to
    // the viewport already set.
    if (requested)
        for (int i = 0; i < 4; ++i)
            s.requested[i] = requested[i];
    ViewApplyViewportTo(s, clip);
    if (renderThread || !QoRenderThreadSelf.set) {
        QoRndrViewportFraction = {s.clipped[0], s.clipped[1], s.clipped[2], s.clipped[3]};
        QoRndrViewportClamp = clip;
        QoRndrApplyViewport();
    }
}

// For row vectors, (v x m) dot plane equals v dot (m x plane). The forward matrix therefore
// carries a plane back to the space before it, with no inverse needed.
void ViewPlaneThrough(const QoMtx& m, const float* plane, float* out) {
    // m x plane (plane as a column): the plane on points before m.
    for (int r = 0; r < 4; ++r)
        out[r] = m.m[r][0] * plane[0] + m.m[r][1] * plane[1] + m.m[r][2] * plane[2] +
                 m.m[r][3] * plane[3];
}

}  // namespace

constinit const QoMtx QoMtxIdentityRecord = kViewIdentity;
// Each view needs its own initialiser here; an element without one would be zeroed instead of
// getting the start values.
constinit QoView QoViews[kQoViews] = {ViewStart(), ViewStart(), ViewStart()};
constinit QoView QoViewDefault = ViewStart();
constinit int32_t QoViewCurrentIndex = 0;
constinit int32_t QoViewTargetSizes[kQoViewTargets][2] = {};
constinit QoViewportStateRecord QoRndrViewportState = ViewportStart();
constinit QoViewConstants QoRndrViewConstantsBlock = {};
constinit QoCullingRecord QoCulling = CullingStart();
constinit QoViewProjectorQueryFn QoViewProjectorQuery = nullptr;

void QoViewInit(QoView* v) { *v = ViewStart(); }

void QoViewSnapshot(QoViewSnapshotRecord* out, const QoView* v) {
    out->viewWord = v->viewWord;
    // Decided by address, so a copy of view 0 does not count as the main view.
    out->isMain = v == &QoViews[0];
    out->viewport[0] = v->vpX;
    out->viewport[1] = v->vpY;
    out->viewport[2] = v->vpW;
    out->viewport[3] = v->vpH;
    out->clearWord = v->clearWord;
    out->clearMode = v->clearMode;
    out->clearColour = v->clearColour;
    out->clearDepth = v->clearDepth;
    std::memcpy(out->block, v->block, sizeof(out->block));
    // The lists are copied as pointers: later additions to the view do not reach the snapshot, but
    // the lights it names are the live ones and must outlast it.
    for (int l = 0; l < 2; ++l) {
        out->listCounts[l] = v->listCounts[l];
        std::memcpy(out->lists[l], v->lists[l], sizeof(out->lists[l]));
    }
    // The second flag wins when both are set.
    out->passKind = v->flags[1] ? 6 : v->flags[0] ? 5 : 4;
    out->targets[0] = v->targetIndex;
    out->targets[1] = v->targetWords[0];
    out->targets[2] = v->targetWords[1];
    if (v->hasCamera)
        out->cameraMtx = v->cameraMtx;
    else
        out->cameraMtx = QoMtx{};
}

void QoViewSetTarget(int32_t index) {
    QoView* v = QoViewCurrentRecord();
    v->targetIndex = index;
    if (index == 0)
        return;
    if (QoScreenWidth <= 0 || QoScreenHeight <= 0 || index < 0 || index >= kQoViewTargets)
        return;  // nothing to divide by, or no size known: the viewport stays
    v->vpX = v->vpY = 0.0f;
    // Sizes become fractions of the screen: a target 512 wide on a 1024 screen gives 0.5, and one
    // 2048 wide would give 2 and is held at 1.
    v->vpW = std::min(float(QoViewTargetSizes[index][0]) / float(QoScreenWidth), 1.0f);
    v->vpH = std::min(float(QoViewTargetSizes[index][1]) / float(QoScreenHeight), 1.0f);
}

namespace {

struct QoDeferredLightList {
    int32_t count;
    int32_t frame;  // the frame its lights were handed in
    QoLight* lights[kQoViewListMax];
};
constinit QoDeferredLightList g_deferredLights[kQoDeferredLightLists] = {};
constinit int32_t g_deferredFrame = 0;

}  // namespace

bool QoDeferredListAddLight(int32_t list, QoLight* light) {
    if (!light || list < 0 || list >= kQoDeferredLightLists)
        return false;
    QoDeferredLightList& l = g_deferredLights[list];
    // The first light of a new frame empties the list. Until then the lights of the frame before
    // can still be read.
    if (l.frame != g_deferredFrame) {
        l.count = 0;
        l.frame = g_deferredFrame;
    }
    for (int32_t i = 0; i < l.count; ++i)
        if (l.lights[i] == light)
            return true;
    if (l.count >= kQoViewListMax)
        return false;
    l.lights[l.count++] = light;
    return true;
}

int32_t QoDeferredLightCount(int32_t list) {
    return list >= 0 && list < kQoDeferredLightLists ? g_deferredLights[list].count : 0;
}

QoLight* QoDeferredLightAt(int32_t list, int32_t index) {
    if (list < 0 || list >= kQoDeferredLightLists || index < 0 ||
        index >= g_deferredLights[list].count)
        return nullptr;
    return g_deferredLights[list].lights[index];
}

void QoDeferredLightsNextFrame() {
    // A list filled in frame 5 survives the call that ends frame 5, since the stamps match, and
    // stays readable in frame 6. The call that ends frame 6 empties it if nothing was added.
    // Raising the counter before the loop would drop lists that were just filled.
    for (QoDeferredLightList& l : g_deferredLights)
        if (l.frame != g_deferredFrame)
            l.count = 0;
    ++g_deferredFrame;
}

void QoDeferredLightsClear() {
    for (QoDeferredLightList& l : g_deferredLights)
        l.count = 0;
}

// True means the light is in the view's list, whether added now or earlier. The rejections come
// before the duplicate search, so a light already listed can still get false if it has since gone
// black or, for a spot, been culled.
bool QoViewAddLight(QoView* v, QoLight* light) {
    if (!light || !v || v == &QoViewDefault)
        return false;
    // The test uses the current camera, not one taken from the view, so that camera must be set
    // before spots are added.
    if (light->lightType == kQoLightSpot &&
        QoCameraCullSphere(QoCameraCurrent, &light->position, light->range, nullptr))
        return false;
    auto black = [](const float* c) { return c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f; };
    if (black(light->diffuse))
        return false;
    // Spots are judged by intensity, other types by their specular colour.
    if (light->lightType == kQoLightSpot ? light->intensity == 0.0f : black(light->specular))
        return false;
    const int32_t n = v->listCounts[0];
    for (int32_t i = 0; i < n; ++i)
        if (v->lists[0][i] == light)
            return true;
    if (n >= kQoViewListMax)
        return false;
    v->lists[0][n] = light;
    v->listCounts[0] = n + 1;
    const int32_t index = int32_t(v - QoViews);
    // The mask has 32 bits and a shift outside 0 to 31 is undefined, so other views leave it
    // untouched.
    if (index >= 0 && index < 32)
        light->viewBits |= 1u << index;
    return true;
}

void QoRndrSetViewport(float x, float y, float width, float height, int32_t clip) {
    const float requested[4] = {x, y, width, height};
    ViewApplyViewport(requested, clip);
    // Judged on the rectangle as requested, before the screen transform and clipping.
    bool full = x == 0.0f && y == 0.0f && width == 1.0f && height == 1.0f;
    QoRenderTraceAdd(kQoRopViewport, -1, full ? 1 : 0);
}

void QoRndrSetViewportRect(const float* rect) {
    QoRndrSetViewport(rect[0], rect[1], rect[2], rect[3], 1);
}

void QoRndrSetScreenTransform(float offsetX, float offsetY, float scaleX, float scaleY) {
    float* t = QoRndrViewportState.transform;
    t[0] = offsetX;
    t[1] = offsetY;
    t[2] = scaleX;
    t[3] = scaleY;
    ViewApplyViewport(nullptr, 1);
}

void QoRndrViewConstants(const QoMtx* V, const QoMtx* P) {
    QoViewConstants& b = QoRndrViewConstantsBlock;
    b.proj = *P;
    b.view = *V;
    QoMtxMulFull(&b.viewProj, V, P);
    QoMtxInv(&b.invViewProj, &b.viewProj);
    QoMtx inv = *V;
    QoMtxInv(&inv, V);
    // The camera position is the translation row of the inverse view matrix, divided by its w; a w
    // of 0 is read as 1 to avoid the division.
    const float w = inv.m[3][3] != 0.0f ? inv.m[3][3] : 1.0f;
    b.position = QoVec4{inv.m[3][0] / w, inv.m[3][1] / w, inv.m[3][2] / w, 1.0f};
    const float m22 = P->m[2][2];
    float n = 0.0f, f = 0.0f;
    // Near and far are solved back from the projection, where m22 = f / (f - n) and m32 = -n x
    // m22. With near 1 and far 5, m22 is 1.25 and m32 is -1.25, giving n = 1 and f = 1.25 / 0.25 =
    // 5. An m22 of exactly 1 means an infinite far plane, and f stays 0.
    if (m22 != 0.0f) {
        n = -P->m[3][2] / m22;
        if (m22 != 1.0f)
            f = m22 * n / (m22 - 1.0f);
    }
    b.nearZ = n;
    b.farZ = f;
    b.depthRange = f - n;
    b.invM22 = m22 != 0.0f ? 1.0f / m22 : 0.0f;
    // This is the outcome of an m22 of 0, where nothing could be solved; near becomes 1 so that
    // the four values are not all zero.
    if (b.nearZ == 0.0f && b.farZ == 0.0f && b.depthRange == 0.0f && b.invM22 == 0.0f)
        b.nearZ = 1.0f;
    const float m00 = P->m[0][0], m11 = P->m[1][1];
    // For a perspective matrix whose w is view z, these turn a projected x or y back into a
    // view-space slope: x / z = ndc x invM00 + offsetX. With m00 2 and m20 0.5, an ndc of 0.5
    // gives 0.25 - 0.25 = 0.
    b.invM00 = m00 != 0.0f ? 1.0f / m00 : 0.0f;
    b.invM11 = m11 != 0.0f ? 1.0f / m11 : 0.0f;
    b.offsetX = m00 != 0.0f ? -P->m[2][0] / m00 : 0.0f;
    b.offsetY = m11 != 0.0f ? -P->m[2][1] / m11 : 0.0f;
    float l = 0, r = 0, bottom = 0, top = 0;
    QoMtxProjExtents(&b.proj, &l, &r, &bottom, &top, nullptr, nullptr);
    b.left = l;
    b.width = r - l;
    b.top = top;
    // Bottom minus top, so top + height x t runs downwards as t goes from 0 to 1. With top 1 and
    // bottom -1 the height is -2.
    b.height = bottom - top;
}

// Builds a frame whose third row is the direction exactly as given, with two perpendicular rows
// and the position as translation. The direction must have unit length, since it is not normalised
// here and the branch below relies on it. For (0, 0, 1) the first two rows come out as (0, -1, 0)
// and (1, 0, 0).
void QoMtxBasisFromDirection(QoMtx* out, const QoVec* d, const QoVec* p) {
    QoMtx m = kViewIdentity;
    float r0[3];
    // The limit is the cosine of 45 degrees. Whichever branch is taken, the two squares under the
    // root add up to about a half or more for a unit direction, so the division never nears zero.
    if (std::fabs(d->z) > 0.70710677f) {
        const float k = 1.0f / std::sqrt(d->y * d->y + d->z * d->z);
        r0[0] = 0.0f;
        r0[1] = -d->z * k;
        r0[2] = d->y * k;
    } else {
        const float k = 1.0f / std::sqrt(d->x * d->x + d->y * d->y);
        r0[0] = -d->y * k;
        r0[1] = d->x * k;
        r0[2] = 0.0f;
    }
    float r1[3] = {d->y * r0[2] - d->z * r0[1], d->z * r0[0] - d->x * r0[2],
                   d->x * r0[1] - d->y * r0[0]};
    for (float* row : {r0, r1}) {
        const float len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        if (len > 0.0f)
            for (int i = 0; i < 3; ++i)
                row[i] /= len;
    }
    for (int i = 0; i < 3; ++i) {
        m.m[0][i] = r0[i];
        m.m[1][i] = r1[i];
    }
    m.m[2][0] = d->x;
    m.m[2][1] = d->y;
    m.m[2][2] = d->z;
    m.m[3][0] = p->x;
    m.m[3][1] = p->y;
    m.m[3][2] = p->z;
    *out = m;
}

// A row vector goes through the table entry first and then through m. The table must reach as far
// as the index.
void QoMtxMulIndexed(const QoMtx* table, uint8_t index, const QoMtx* m, QoMtx* out) {
    QoMtxMulFull(out, &table[index], m);
}

// Places flat (u, v) pairs on the plane of the matrix's first two rows. Directions leave out both
// radius and translation, so they have unit length only if the pairs and rows do. With radius 2,
// unrotated axes and translation (5, 0, 0), the pair (1, 0) gives position (7, 0, 0) and direction
// (1, 0, 0).
void QoMtxTransformRing(const QoMtx* m, QoVec* directions, const float* ring, QoVec* positions,
                        int32_t count, float radius) {
    for (int32_t i = 0; i < count; ++i) {
        const float u = ring[2 * i], v = ring[2 * i + 1];
        const float pu = radius * u, pv = radius * v;
        positions[i] = QoVec{pu * m->m[0][0] + pv * m->m[1][0] + m->m[3][0],
                             pu * m->m[0][1] + pv * m->m[1][1] + m->m[3][1],
                             pu * m->m[0][2] + pv * m->m[1][2] + m->m[3][2]};
        directions[i] = QoVec{u * m->m[0][0] + v * m->m[1][0], u * m->m[0][1] + v * m->m[1][1],
                              u * m->m[0][2] + v * m->m[1][2]};
    }
}

// ---------------------------------------------------------------------------

void QoViewCullingSet(const QoCamera* c) {
    QoCullingRecord& k = QoCulling;
    // The z column is swapped for the view matrix's, so a transformed corner carries its
    // view-space depth. That lets the box test compare z directly with near and far distances,
    // while x, y and w stay projected.
    QoMtx m = c->viewProj;
    for (int r = 0; r < 4; ++r)
        m.m[r][2] = c->view.m[r][2];
    std::memcpy(k.viewProj, m.m, sizeof(k.viewProj));
    k.nearZ = c->nearclip;
    k.farZ = c->farclip;
    // The clip plane belongs to the current view and is stored here in world space, so the right
    // view must be current before this call.
    const QoView* v = QoViewCurrentRecord();
    ViewPlaneThrough(c->view, v->clipPlane, k.clipPlaneWorld);
}

// Answers 0 only if all eight corners lie outside one and the same plane. A box outside the view
// but across two planes may still answer 1, so 1 means possibly visible.
int32_t QoViewIsBoxVisible(const QoVec* bmin, const QoVec* bmax, const QoMtx* m,
                           float farDistance) {
    const QoCullingRecord& k = QoCulling;
    // A distance of 0 or below means the camera's far plane as stored.
    const float farLimit = farDistance > 0.0f ? farDistance : k.farZ;
    alignas(16) QoMtx t;
    if (!m || QoMtxIsIdentityRecord(m)) {
        std::memcpy(t.m, k.viewProj, sizeof(t.m));
    } else {
        QoMtx c;
        std::memcpy(c.m, k.viewProj, sizeof(c.m));
        QoMtxMulFull(&t, m, &c);
    }
    // Corners in two groups of four lanes: x alternates, y in pairs, z per group.
    const __m128 xs = _mm_setr_ps(bmin->x, bmax->x, bmin->x, bmax->x);
    const __m128 ys = _mm_setr_ps(bmin->y, bmin->y, bmax->y, bmax->y);
    __m128 out[4][2];  // clip x, y, z, w of each group
    for (int col = 0; col < 4; ++col) {
        // The x, y and translation terms are the same for both groups, so only the z term is added
        // separately.
        const __m128 base = _mm_add_ps(
            _mm_mul_ps(xs, _mm_set1_ps(t.m[0][col])),
            _mm_add_ps(_mm_mul_ps(ys, _mm_set1_ps(t.m[1][col])), _mm_set1_ps(t.m[3][col])));
        out[col][0] = _mm_add_ps(base, _mm_set1_ps(bmin->z * t.m[2][col]));
        out[col][1] = _mm_add_ps(base, _mm_set1_ps(bmax->z * t.m[2][col]));
    }
    const QoView* v = QoViewCurrentRecord();
    if (QoViewHasClipPlane(v)) {
        // The plane on the box's own points: through the matrix when there is one.
        float p[4];
        if (!m || QoMtxIsIdentityRecord(m))
            std::memcpy(p, k.clipPlaneWorld, sizeof(p));
        else
            ViewPlaneThrough(*m, k.clipPlaneWorld, p);
        const __m128 base = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(xs, _mm_set1_ps(p[0])), _mm_mul_ps(ys, _mm_set1_ps(p[1]))),
            _mm_set1_ps(p[3]));
        const __m128 d0 = _mm_add_ps(base, _mm_set1_ps(bmin->z * p[2]));
        const __m128 d1 = _mm_add_ps(base, _mm_set1_ps(bmax->z * p[2]));
        // A corner exactly on the plane counts as inside, and a single such corner keeps the box.
        const int neg = _mm_movemask_ps(_mm_cmplt_ps(d0, _mm_setzero_ps())) &
                        _mm_movemask_ps(_mm_cmplt_ps(d1, _mm_setzero_ps()));
        if (neg == 0xF)
            return 0;
    }
    const __m128 nearV = _mm_set1_ps(k.nearZ), farV = _mm_set1_ps(farLimit);
    int allOut = 0;
    // Each mask starts full and is ANDed with both groups, so it stays 0xF only if all eight
    // corners fail that plane. Results of 0xF and 0x7 leave 0x7, and the plane does not reject the
    // box.
    int masks[6] = {0xF, 0xF, 0xF, 0xF, 0xF, 0xF};
    for (int g = 0; g < 2; ++g) {
        const __m128 x = out[0][g], y = out[1][g], z = out[2][g], w = out[3][g];
        const __m128 nw = _mm_sub_ps(_mm_setzero_ps(), w);
        // Comparing with w and -w avoids a division, so a corner with w 0 needs no special case.
        masks[0] &= _mm_movemask_ps(_mm_cmpgt_ps(x, w));
        masks[1] &= _mm_movemask_ps(_mm_cmplt_ps(x, nw));
        masks[2] &= _mm_movemask_ps(_mm_cmpgt_ps(y, w));
        masks[3] &= _mm_movemask_ps(_mm_cmplt_ps(y, nw));
        masks[4] &= _mm_movemask_ps(_mm_cmplt_ps(z, nearV));
        masks[5] &= _mm_movemask_ps(_mm_cmpgt_ps(z, farV));
    }
    for (int mask : masks)
        allOut |= mask == 0xF;
    return allOut ? 0 : 1;
}

int32_t QoViewIsBoxVisibleDefault(const QoVec* bmin, const QoVec* bmax) {
    return QoViewIsBoxVisible(bmin, bmax, &QoMtxIdentityRecord, 0.0f);
}

int32_t QoCameraIsBoxVisible(const QoCamera* c, const QoVec* centre, const QoVec* half,
                             float farDistance) {
    const __m128 cx = _mm_set1_ps(centre->x), cy = _mm_set1_ps(centre->y),
                 cz = _mm_set1_ps(centre->z);
    const __m128 ex = _mm_set1_ps(half->x), ey = _mm_set1_ps(half->y), ez = _mm_set1_ps(half->z);
    // Tests a box against four planes at once. The radius r is the box's reach along each normal,
    // and the box is outside when its centre lies more than r behind the plane. For normal (1, 0,
    // 0), d 0 and half size 2, a centre at x -3 is outside (-3 < -2) and one at -1 is not.
    auto outside = [&](__m128 nx, __m128 ny, __m128 nz, __m128 d, __m128 ax, __m128 ay, __m128 az) {
        const __m128 dist = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)),
                                       _mm_add_ps(_mm_mul_ps(nz, cz), d));
        const __m128 r =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, ex), _mm_mul_ps(ay, ey)), _mm_mul_ps(az, ez));
        return _mm_movemask_ps(_mm_cmplt_ps(dist, _mm_sub_ps(_mm_setzero_ps(), r)));
    };
    const auto& s = c->sidePlanes;
    const auto& sa = c->sidePlanesAbs;
    int hit =
        outside(_mm_loadu_ps(s[0]), _mm_loadu_ps(s[1]), _mm_loadu_ps(s[2]), _mm_loadu_ps(s[3]),
                _mm_loadu_ps(sa[0]), _mm_loadu_ps(sa[1]), _mm_loadu_ps(sa[2]));
    // Far, near and the clip plane; lane 3 (and lane 2 without a clip plane)
    // masked off.
    const auto& dp = c->depthPlanes;
    float clip[4] = {0, 0, 0, 0};
    int laneMask = 0x3;
    if (QoViewHasClipPlane(QoViewCurrentRecord())) {
        // The view's plane is in view space, so this camera's view matrix takes it to the world
        // space of the box.
        ViewPlaneThrough(c->view, QoViewCurrentRecord()->clipPlane, clip);
        laneMask = 0x7;
    }
    // Moves the far plane by changing its d: a far clip of 1000 and a distance of 200 lower d by
    // 800. Any value but 0 takes effect here, whereas QoViewIsBoxVisible takes only positive ones.
    const float farD = dp[3][0] + (farDistance != 0.0f ? farDistance - c->farclip : 0.0f);
    const __m128 nx = _mm_setr_ps(dp[0][0], dp[0][1], clip[0], 0);
    const __m128 ny = _mm_setr_ps(dp[1][0], dp[1][1], clip[1], 0);
    const __m128 nz = _mm_setr_ps(dp[2][0], dp[2][1], clip[2], 0);
    const __m128 d = _mm_setr_ps(farD, dp[3][1], clip[3], 0);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    // Absolute normals for these planes are made on the spot, while the side planes bring theirs
    // from the camera.
    hit |= outside(nx, ny, nz, d, _mm_and_ps(nx, absMask), _mm_and_ps(ny, absMask),
                   _mm_and_ps(nz, absMask)) &
           laneMask;
    return hit ? 0 : 1;
}

int32_t QoViewProjectorTest(const QoVec* boxMin, const QoVec* boxMax) {
    // Answers 0 as long as no query function has been installed.
    return QoViewProjectorQuery ? QoViewProjectorQuery(QoViewCurrentRecord(), boxMin, boxMax) : 0;
}

void QoViewResetForTests() {
    // Only the counts are zeroed. The frame counter and the lists' stamps run on, which is enough
    // because readers are bounded by the count.
    QoDeferredLightsClear();
    for (QoView& v : QoViews)
        QoViewInit(&v);
    QoViewInit(&QoViewDefault);
    QoViewCurrentIndex = 0;
    std::memset(QoViewTargetSizes, 0, sizeof(QoViewTargetSizes));
    QoRndrViewportState = ViewportStart();
    QoRndrViewConstantsBlock = QoViewConstants{};
    QoCulling = CullingStart();
    QoViewProjectorQuery = nullptr;
}
