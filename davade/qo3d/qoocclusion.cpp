/*
 * Decides whether boxes and spheres are hidden behind quads, working in projected screen space
 * with w as the depth. QoOcclusionAddQuad filters quads into the `fill` list, QoOcclusionFrameSwap
 * turns that list into `test`, and the first manager test afterwards prepares it with the current
 * camera. Preparation projects and sorts the quads; the box and sphere tests then walk the sorted
 * order and look for one quad that covers the whole object. Quads are not combined, so an object
 * covered by two of them together counts as visible. The answers err towards visible: unprepared
 * lists, objects reaching behind the eye and close depths all give false.
 */
#include "davade/qo3d/qoocclusion.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

constinit QoOcclusionManager QoOcclusionMgr = {};

namespace {

// A corner must lie at least this far inside every edge of a quad.
constexpr float kQoOcclusionInside = 0.01f;
// What lies behind an occluder must be this much deeper than its far corner.
constexpr float kQoOcclusionDepthGap = 2.0f;

bool QoOcclusion_on() { return QoOcclusionMgr.enabled && QoOcclusionMgr.active; }

QoVec4 QoOcclusion_project(const QoVec4& p, const QoMtx& m) {
    QoVec4 out;
    QoVec4MtxTransform(&out, &p, &m);
    return out;
}

// The inward unit normals of a screen quad's edges, walked so that the
// inside lies on the same side for either winding. False for a quad with an
// edge of no length, which hides nothing.
struct QoOcclusionEdges {
    float startX[4], startY[4];
    float normalX[4], normalY[4];
};

// The sign of the cross product of the diagonal 0-2 and the edge 0-1 tells the winding. For
// corners (0,0), (1,0), (1,1), (0,1) it is 1 * 0 - 1 * 1 = -1, so the walk goes forward, and the
// first edge (1,0) gets the normal (0,1), which points into the quad. The opposite winding is
// walked backwards to get the same result.
bool QoOcclusion_edges(const QoVec4* s, QoOcclusionEdges* e) {
    const float ax = s[2].x - s[0].x, ay = s[2].y - s[0].y;
    const float bx = s[1].x - s[0].x, by = s[1].y - s[0].y;
    static constexpr int kForward[5] = {0, 1, 2, 3, 0};
    static constexpr int kBackward[5] = {0, 3, 2, 1, 0};
    const int* walk = ax * by - ay * bx < 0.0f ? kForward : kBackward;
    for (int k = 0; k < 4; ++k) {
        const QoVec4& from = s[walk[k]];
        const QoVec4& to = s[walk[k + 1]];
        const float ex = to.x - from.x, ey = to.y - from.y;
        const float length = std::sqrt(ex * ex + ey * ey);
        if (!(length > 0.0f))
            return false;
        e->startX[k] = from.x;
        e->startY[k] = from.y;
        e->normalX[k] = -ey / length;
        e->normalY[k] = ex / length;
    }
    return true;
}

// True when the point lies at least `margin` inside every edge.
bool QoOcclusion_inside(const QoOcclusionEdges& e, float x, float y, float margin) {
    for (int k = 0; k < 4; ++k) {
        // The normals have unit length, so this is a signed distance in screen units, positive
        // inside, and can be compared directly with the margin.
        const float d = (x - e.startX[k]) * e.normalX[k] + (y - e.startY[k]) * e.normalY[k];
        if (d < margin)
            return false;
    }
    return true;
}

// A manager test: false while occlusion is off; otherwise the `test` list
// is prepared with the current camera when it is not, and the test and a
// hidden answer are counted.
template <class Test>
bool QoOcclusion_counted(Test test) {
    QoOcclusionManager& m = QoOcclusionMgr;
    if (!QoOcclusion_on() || !m.test)
        return false;
    // A list just swapped in is unprepared, as is one invalidated by a camera change, so the first
    // test pays for the projection and later ones reuse it. QoCameraCurrent has to be set by then.
    if (!m.test->prepared)
        QoOccluderListPrepare(m.test, &QoCameraCurrent->view, &QoCameraCurrent->viewProj);
    ++m.testsThisFrame;
    const bool hidden = test(m.test);
    if (hidden)
        ++m.hitsThisFrame;
    return hidden;
}

}  // namespace

void QoOcclusionManagerInit(int32_t capacity, uintptr_t* cursor, uintptr_t* end) {
    if (capacity <= 0)
        return;
    if (!cursor || !end) {
        QO_WARNING("QoOcclusionManagerInit: no block for the occluder lists\n");
        return;
    }
    // The sizes are computed in 64 bits so that a large capacity cannot wrap before the comparison
    // with the block. The index array is rounded up to 16 bytes: 5 indices take 20 bytes and
    // reserve 32.
    const uint64_t itemBytes = uint64_t(capacity) * sizeof(QoOccluder);
    const uint64_t orderBytes = (uint64_t(capacity) * sizeof(int32_t) + 15) & ~uint64_t(15);
    const uint64_t need = 2 * (itemBytes + orderBytes);
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    // The first comparison catches a wrap from the rounding up; the second has to precede the
    // subtraction, which would otherwise wrap to a huge size.
    if (at < *cursor || at > *end || *end - at < need) {
        QO_WARNING(
            "QoOcclusionManagerInit: the start-up block cannot hold %d occluders; "
            "occlusion stays off\n",
            capacity);
        return;
    }
    QoOcclusionManager& m = QoOcclusionMgr;
    uintptr_t next = at;
    for (QoOccluderList& list : m.lists) {
        list = QoOccluderList{};
        list.items = reinterpret_cast<QoOccluder*>(next);
        next += uintptr_t(itemBytes);
        list.order = reinterpret_cast<int32_t*>(next);
        next += uintptr_t(orderBytes);
        list.capacity = capacity;
        std::memset(list.items, 0, size_t(itemBytes));
        // All bytes 0xFF make every index -1, the mark for a rejected quad.
        std::memset(list.order, 0xFF, size_t(orderBytes));
    }
    *cursor = next;
    m.fill = &m.lists[0];
    m.test = &m.lists[1];
    QoOccluderSetMinSize(0.3f);
    QoOccluderSetMinArea(-1.0f);
    m.hitsThisFrame = 0;
    m.testsThisFrame = 0;
    m.enabled = 1;
    QoOccluderSetSecondEnable(1);
}

void QoOcclusionFrameSwap() {
    QoOcclusionManager& m = QoOcclusionMgr;
    if (!QoOcclusion_on())
        return;
    // The list that was being tested is emptied and becomes the new `fill`, so its quads are gone
    // after this call and the tests see the quads submitted before it.
    std::swap(m.fill, m.test);
    m.fill->Clear();
    m.hitsThisFrame = 0;
    m.testsThisFrame = 0;
}

void QoOcclusionInvalidate() {
    if (QoOcclusion_on() && QoOcclusionMgr.test)
        QoOcclusionMgr.test->prepared = 0;
}

void QoOcclusionAddQuad(const QoVec* c0, const QoVec* c1, const QoVec* c2, const QoVec* c3) {
    QoOcclusionManager& m = QoOcclusionMgr;
    if (!QoOcclusion_on() || !m.fill || !c0 || !c1 || !c2 || !c3)
        return;
    QoOccluderList* list = m.fill;
    if (list->count >= list->capacity)
        return;
    const QoVec* in[4] = {c0, c1, c2, c3};
    QoVec4 world[4];
    for (int k = 0; k < 4; ++k)
        world[k] = QoVec4{in[k]->x, in[k]->y, in[k]->z, 1.0f};

    // With both limits at 0 or below no projection is done here, and a quad behind the eye is
    // stored; QoOccluderListPrepare rejects it later.
    if (m.minFacing > 0.0f || m.minArea > 0.0f) {
        const QoMtx& vp = QoCameraCurrent->viewProj;
        QoVec4 p[4];
        for (int k = 0; k < 3; ++k)
            p[k] = QoOcclusion_project(world[k], vp);
        if (m.minFacing > 0.0f) {
            const float ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, az = p[1].z - p[0].z;
            const float bx = p[2].x - p[0].x, by = p[2].y - p[0].y, bz = p[2].z - p[0].z;
            const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            // A quad of no area faces nowhere.
            const float facing = length > 0.0f ? std::fabs(nz / length) : 0.0f;
            // Edge-on quads cover little of the screen. The absolute value above lets either
            // winding pass: a normal along z gives 1, one at right angles to it gives 0, and the
            // starting limit of 0.3 drops the latter.
            if (facing < m.minFacing)
                return;
        }
        p[3] = QoOcclusion_project(world[3], vp);
        float minX = 1000000.0f, maxX = -1000000.0f, minY = 1000000.0f, maxY = -1000000.0f;
        for (const QoVec4& q : p) {
            // Guards the divide below, and applies even when only the facing limit is on: one
            // corner at or almost at the eye plane drops the whole quad.
            if (q.w < 0.001f)
                return;
            const float x = q.x / q.w, y = q.y / q.w;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        // The screen spans 2 by 2 units, so a quarter of the product is a fraction of the screen.
        // A rectangle from -0.5 to 0.5 on both axes gives 0.25 and fails a limit of 0.3. The
        // bounding rectangle is measured, not the quad itself, and it is not clipped to the
        // screen.
        if (m.minArea > 0.0f && m.minArea > 0.25f * (maxX - minX) * (maxY - minY))
            return;
    }
    list->Add(c0, c1, c2, c3);
}

void QoOccluderList::Clear() {
    count = 0;
    validCount = 0;
    prepared = 0;
}

void QoOccluderList::Add(const QoVec* a, const QoVec* b, const QoVec* c, const QoVec* d) {
    if (count < 0 || count >= capacity || !items || !a || !b || !c || !d)
        return;
    QoOccluder& o = items[count++];
    o = QoOccluder{};
    const QoVec* in[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k)
        o.corners[k] = QoVec4{in[k]->x, in[k]->y, in[k]->z, 1.0f};
    prepared = 0;
}

void QoOccluderList::ClearProcessed() { prepared = 0; }

int32_t QoOccluderCompare(const QoOccluderList* list, int32_t a, int32_t b) {
    // Has to come first: two rejected entries are both -1 and must compare equal, or the sort
    // would lose its strict order.
    if (a == b)
        return 0;
    if (a < 0 || b < 0)
        return a < 0 ? 1 : -1;
    const float wa = list->items[a].maxW, wb = list->items[b].maxW;
    if (wa != wb)
        return wb > wa ? -1 : 1;
    return a < b ? -1 : 1;
}

bool QoOccluderIsEnabled() { return QoOcclusionMgr.enabled != 0; }
bool QoOccluderIsFullyEnabled() { return QoOcclusion_on(); }
void QoOccluderSetSecondEnable(uint8_t on) { QoOcclusionMgr.active = on; }
void QoOccluderSetMinSize(float minFacing) { QoOcclusionMgr.minFacing = minFacing; }
void QoOccluderSetMinArea(float minArea) { QoOcclusionMgr.minArea = minArea; }

void QoOccluderListPrepare(QoOccluderList* list, const QoMtx* view, const QoMtx* viewProj) {
    if (!list || !view || !viewProj)
        return;
    list->viewProj = *viewProj;
    list->view = *view;
    // The clamp keeps the loops and the sort inside the storage; with a count of 0 the list still
    // ends up prepared, with nothing valid.
    const int32_t count = std::clamp(list->count, 0, list->capacity);
    for (int32_t k = 0; k < count; ++k) {
        QoOccluder& o = list->items[k];
        o.minX = o.minY = o.minW = 1000000.0f;
        o.maxX = o.maxY = o.maxW = -1000000.0f;
        bool behind = false;
        for (int c = 0; c < 4; ++c) {
            QoVec4 p = QoOcclusion_project(o.corners[c], *viewProj);
            // Leaves the rectangle and screen corners incomplete. That does no harm, since such a
            // quad gets -1 in `order` and the tests skip it.
            if (p.w <= 0.0f) {
                behind = true;
                break;
            }
            p = QoVec4{p.x / p.w, p.y / p.w, p.z / p.w, p.w};
            o.screenCorners[c] = p;
            o.minX = std::min(o.minX, p.x);
            o.maxX = std::max(o.maxX, p.x);
            o.minY = std::min(o.minY, p.y);
            o.maxY = std::max(o.maxY, p.y);
            o.minW = std::min(o.minW, p.w);
            o.maxW = std::max(o.maxW, p.w);
        }
        // Overlap with the screen is enough; a quad partly outside is kept with its unclipped
        // corners.
        const bool seen = !behind && o.maxW >= 0.0f && o.minW >= 0.0f && o.maxX >= -1.0f &&
                          o.minX <= 1.0f && o.maxY >= -1.0f && o.minY <= 1.0f;
        list->order[k] = seen ? k : -1;
    }
    // With quads 0 and 2 visible at farthest depths 9 and 4 and quad 1 rejected, {0, -1, 2}
    // becomes {2, 0, -1} and validCount 2. The tests depend on this order for their early exit.
    std::sort(list->order, list->order + count,
              [list](int32_t a, int32_t b) { return QoOccluderCompare(list, a, b) < 0; });
    int32_t valid = 0;
    while (valid < count && list->order[valid] >= 0)
        ++valid;
    list->validCount = valid;
    list->prepared = 1;
}

bool QoOccluderListTestBox(const QoOccluderList* list, const QoVec* min, const QoVec* max,
                           const QoMtx* object) {
    if (!list || !min || !max || !list->prepared || list->validCount == 0)
        return false;
    QoMtx m = list->viewProj;
    if (object)
        QoMtxMulFull(&m, object, &list->viewProj);
    float sx[8], sy[8];
    float boxMinX = 1000000.0f, boxMaxX = -1000000.0f, boxMinY = 1000000.0f, boxMaxY = -1000000.0f,
          boxMinW = 1000000.0f;
    for (int c = 0; c < 8; ++c) {
        // The bits of the counter choose the corner: 5 takes max x, min y and max z.
        const QoVec4 corner = {(c & 1) ? max->x : min->x, (c & 2) ? max->y : min->y,
                               (c & 4) ? max->z : min->z, 1.0f};
        // A corner at or behind the eye has no usable screen position, so the box is taken as
        // visible.
        const QoVec4 p = QoOcclusion_project(corner, m);
        if (p.w <= 0.0f)
            return false;
        sx[c] = p.x / p.w;
        sy[c] = p.y / p.w;
        boxMinX = std::min(boxMinX, sx[c]);
        boxMaxX = std::max(boxMaxX, sx[c]);
        boxMinY = std::min(boxMinY, sy[c]);
        boxMaxY = std::max(boxMaxY, sy[c]);
        boxMinW = std::min(boxMinW, p.w);
    }
    // The limit cuts off the farthest quads, because the nearest come first.
    const int32_t walk = std::min(list->count, kQoOcclusionMaxWalk);
    for (int32_t i = 0; i < walk; ++i) {
        const int32_t k = list->order[i];
        if (k < 0)
            continue;
        const QoOccluder& o = list->items[k];
        // Ends the walk instead of skipping, since later quads have an equal or greater farthest
        // depth. A box whose nearest corner is at 10 can be hidden by quads up to depth 8; one at
        // 8.5 stops the search.
        if (boxMinW - kQoOcclusionDepthGap < o.maxW)
            return false;
        if (o.maxX < boxMinX || o.minX > boxMaxX || o.maxY < boxMinY || o.minY > boxMaxY)
            continue;
        QoOcclusionEdges edges;
        if (!QoOcclusion_edges(o.screenCorners, &edges))
            continue;
        bool all = true;
        // The quad is convex, so when it contains all eight projected corners it contains
        // everything between them as well.
        for (int c = 0; c < 8 && all; ++c)
            all = QoOcclusion_inside(edges, sx[c], sy[c], kQoOcclusionInside);
        if (all)
            return true;
    }
    return false;
}

bool QoOccluderListTestSphere(const QoOccluderList* list, const QoVec* centre, float radius) {
    if (!list || !centre || !list->prepared || list->validCount == 0)
        return false;
    const QoVec4 p =
        QoOcclusion_project(QoVec4{centre->x, centre->y, centre->z, 1.0f}, list->viewProj);
    // A centre at or behind the eye has no screen position.
    if (radius > p.w || !(p.w > 0.0f))
        return false;
    // The radius shrinks with depth like the position does: radius 2 at depth 10 gives 0.2 on
    // screen.
    const float x = p.x / p.w, y = p.y / p.w, r = radius / p.w;
    const int32_t walk = std::min(list->count, kQoOcclusionMaxWalk);
    for (int32_t i = 0; i < walk; ++i) {
        const int32_t k = list->order[i];
        if (k < 0)
            continue;
        const QoOccluder& o = list->items[k];
        // The sphere's nearest depth replaces the box's nearest corner: centre 10, radius 2 and
        // the gap leave 6 as the farthest depth a hiding quad may have.
        if (p.w - radius - kQoOcclusionDepthGap < o.maxW)
            return false;
        if (o.maxX < x - r || o.maxY < y - r || o.minX > x + r || o.minY > y + r)
            continue;
        QoOcclusionEdges edges;
        // The screen radius serves as the margin, so the whole circle has to fit inside the quad,
        // not just its centre.
        if (QoOcclusion_edges(o.screenCorners, &edges) && QoOcclusion_inside(edges, x, y, r))
            return true;
    }
    return false;
}

bool QoOcclusionTestSphere(const QoVec* centre, float radius) {
    return QoOcclusion_counted(
        [&](const QoOccluderList* list) { return QoOccluderListTestSphere(list, centre, radius); });
}

bool QoOcclusionTestBox(const QoVec* min, const QoVec* max, const QoMtx* object) {
    return QoOcclusion_counted(
        [&](const QoOccluderList* list) { return QoOccluderListTestBox(list, min, max, object); });
}

// The default member values come back too: `active` is 1 and the facing limit 0.3, but `enabled`
// is 0 and the list pointers are null, so QoOcclusionManagerInit has to run again before anything
// is stored or tested.
void QoOcclusionResetForTests() { QoOcclusionMgr = QoOcclusionManager{}; }
