/*
 * Keeps a polyline as a singly linked list of pool nodes and turns each pair of neighbours into
 * collision geometry on demand: two wall triangles or one capsule, by the wall flag. The
 * constructors copy the input points into the list and then compute the local box; the destructor
 * frees the nodes. SetMatrix rewrites the nodes in place, and bounds, box gathers and debug
 * drawing read whatever they hold at the time of the call. The local box is a stored result that
 * changes only when UpdateLocalBounds runs.
 */
#include "physics/collision/splinegeom.h"

#include "physics/collision/capsulegeom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/trianglegeom.h"
#include "physics/pholmpool.h"

#include <cmath>

namespace {

constexpr float kSplinegeomDefaultHeight = 25.0f;
constexpr float kSplinegeomBuiltHeight = 10.0f;
// The bounds' growth beyond the radius, and the local box's in tube mode.
constexpr float kSplinegeomBoundsGrowth = 0.05f;
// Gives the box of a straight or single-point spline some thickness on every axis.
constexpr float kSplinegeomLocalGrowth = 0.1f;

// Appends the points in order behind the last node.
struct SplinegeomTail {
    // Starts at the head pointer itself, so the first append sets the head with no special case
    // for an empty list.
    explicit SplinegeomTail(PholmSplinePoint** head) : link(head) {}
    void Append(float x, float y, float z) {
        auto* node = new PholmSplinePoint;
        // The node's operator new is noexcept, so a null block from the pool arrives here; that
        // point is dropped and the next one links to the same place.
        if (!node)
            return;
        *node = {x, y, z, nullptr};
        *link = node;
        link = &node->next;
    }
    PholmSplinePoint** link;
};

// The per-axis minimum and maximum of the points (zero without points).
void splinegeomPointBox(const PholmSplinePoint* points, float lo[3], float hi[3]) {
    for (int a = 0; a < 3; ++a)
        lo[a] = hi[a] = 0.0f;
    for (const PholmSplinePoint* p = points; p; p = p->next) {
        const float v[3] = {p->x, p->y, p->z};
        for (int a = 0; a < 3; ++a) {
            // The first point sets both ends, so points with x from 5 to 9 give 5 to 9 and not 0
            // to 9.
            lo[a] = p == points || v[a] < lo[a] ? v[a] : lo[a];
            hi[a] = p == points || v[a] > hi[a] ? v[a] : hi[a];
        }
    }
}

}  // namespace

void* PholmSplinePoint::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

// Recomputes the pool class from the size, which must match the one used by operator new.
void PholmSplinePoint::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

bool PholmSplineSegmentNear(const PholmSplinePoint& p, const PholmSplinePoint& q, float cx,
                            float cz, float reach2) {
    const float dx = q.x - p.x, dz = q.z - p.z;
    const float length2 = dx * dx + dz * dz;
    // Position of the centre's projection along the segment; a segment without x-z length uses p.
    // From (0, 0) to (10, 0) with centre (12, 3), t is 1.2, clamped to 1, and the squared distance
    // is 4 + 9 = 13.
    float t = length2 > 0.0f ? ((cx - p.x) * dx + (cz - p.z) * dz) / length2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float ex = p.x + t * dx - cx, ez = p.z + t * dz - cz;
    return ex * ex + ez * ez <= reach2;
}

// ---- Construction ------------------------------------------------------------------

SplineGeom::SplineGeom()
    : Geom(kPholmGeomSpline),
      height(kSplinegeomDefaultHeight),
      radius(0.0f),
      points(nullptr),
      localMin{0.0f, 0.0f, 0.0f, 1.0f},
      localMax{0.0f, 0.0f, 0.0f, 1.0f},
      wall(0) {
    UpdateLocalBounds();
}

// Delegating first sets every field; the box is computed again at the end because it depends on
// the points. A null array or a count of 0 leaves the list empty.
SplineGeom::SplineGeom(int count, const PholmVec* array) : SplineGeom() {
    height = kSplinegeomBuiltHeight;
    SplinegeomTail tail(&points);
    for (int i = 0; array && i < count; ++i)
        tail.Append(array[i].x, array[i].y, array[i].z);
    UpdateLocalBounds();
}

SplineGeom::SplineGeom(const PholmSplineData* data) : SplineGeom() {
    // Height and wall must be set before the closing UpdateLocalBounds, which reads both in wall
    // mode.
    height = kSplinegeomBuiltHeight;
    wall = data->wall ? 1 : 0;
    SplinegeomTail tail(&points);
    for (int i = 0; data->points && i < data->pointCount; ++i)
        tail.Append(data->points[3 * i], data->points[3 * i + 1], data->points[3 * i + 2]);
    UpdateLocalBounds();
}

// Deletes every linked node, including those handed over through PushPoint, so these must come
// from PholmSplinePoint's operator new and have no other owner.
SplineGeom::~SplineGeom() {
    while (PholmSplinePoint* p = points) {
        points = p->next;
        delete p;
    }
}

void SplineGeom::UpdateLocalBounds() {
    float lo[3], hi[3];
    splinegeomPointBox(points, lo, hi);
    // In wall mode, points with y from 0 to 2 and height 10 give y from -10 to 12; in tube mode
    // they give -0.1 to 2.1. The radius plays no part here.
    const float grow[3] = {wall ? 0.0f : kSplinegeomLocalGrowth,
                           wall ? height : kSplinegeomLocalGrowth,
                           wall ? 0.0f : kSplinegeomLocalGrowth};
    localMin = {lo[0] - grow[0], lo[1] - grow[1], lo[2] - grow[2], 1.0f};
    localMax = {hi[0] + grow[0], hi[1] + grow[1], hi[2] + grow[2], 1.0f};
}

// ---- The point list ------------------------------------------------------------------

void SplineGeom::PushPoint(PholmSplinePoint* node) {
    if (!node)
        return;
    node->next = points;
    points = node;
}

// Relinks the existing nodes, so pointers to them stay valid.
void SplineGeom::ReversePoints() {
    PholmSplinePoint* reversed = nullptr;
    while (PholmSplinePoint* p = points) {
        points = p->next;
        p->next = reversed;
        reversed = p;
    }
    points = reversed;
}

// Hands out the live nodes, which the spline still owns. The walk ends at the first Append that
// fails.
void SplineGeom::GetPoints(PholmBoundedArray<PholmSplinePoint*>* list) const {
    for (PholmSplinePoint* p = points; p && list->Append(p); p = p->next) {
    }
}

// ---- Segment shapes --------------------------------------------------------------------

void SplineGeom::SetSegmentCapsule(const PholmVec& a, const PholmVec& b, CapsuleGeom* capsule,
                                   QoMtx* pose) const {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    *pose = g_pholmSettings.identity;
    // Coinciding points would divide by zero; they keep the identity rotation and give a capsule
    // of half length 0.
    if (length > 0.0f) {
        const QoSimdVec y = QoSimdVec(_mm_setr_ps(dx / length, dy / length, dz / length, 0.0f));
        // Any axis across the segment: the cross product with the world axis
        // it leans on least.
        const QoSimdVec helper = std::fabs(dy) < 0.9f * length
                                     ? QoSimdVec(_mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f))
                                     : QoSimdVec(_mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f));
        // For a vertical segment y is (0, 1, 0) and the helper the x axis, so x becomes (0, 0, -1)
        // and the third row (1, 0, 0).
        const QoSimdVec x = PholmNormalize3(PholmCross(y, helper));
        _mm_storeu_ps(pose->m[0], x.v);
        _mm_storeu_ps(pose->m[1], y.v);
        _mm_storeu_ps(pose->m[2], PholmCross(x, y).v);
        PholmMtxOrthonormalise(pose);
    }
    pose->m[3][0] = (a.x + b.x) * 0.5f;
    pose->m[3][1] = (a.y + b.y) * 0.5f;
    pose->m[3][2] = (a.z + b.z) * 0.5f;
    pose->m[3][3] = 1.0f;
    capsule->SetMatrix(pose);
    capsule->radius = radius;
    capsule->halfLength = length * 0.5f;
    capsule->SetMaterial(material);
    capsule->SetCategory(category);
    capsule->SetBody(body);
    capsule->SetFlags(flags);
    // Must follow SetFlags, which would bring the bit back from the spline's flags.
    capsule->ClearFlags(kPholmGeomQueryable);
}

void SplineGeom::SetSegmentTriangles(int i, const PholmVec& p, const PholmVec& q,
                                     TriangleGeom triangles[2]) const {
    const PholmVec pl = {p.x, p.y - height, p.z, 1.0f}, ph = {p.x, p.y + height, p.z, 1.0f};
    const PholmVec ql = {q.x, q.y - height, q.z, 1.0f}, qh = {q.x, q.y + height, q.z, 1.0f};
    triangles[0].SetVertices(ql, pl, qh);
    triangles[0].userId = i;
    triangles[1].SetVertices(qh, pl, ph);
    // Segment 3 gives ids 3 and 0x10003: the low 16 bits name the segment as long as i stays below
    // 0x10000.
    triangles[1].userId = i + 0x10000;
    for (int k = 0; k < 2; ++k) {
        TriangleGeom& t = triangles[k];
        t.edgeBits = 0;
        t.owner = const_cast<SplineGeom*>(this);
        t.material = material;
        t.userByte = userByte;
        t.category = category;
        t.SetBody(body);
    }
}

// ---- Virtual operations ----------------------------------------------------------------

void SplineGeom::DebugDraw() {
    TriangleGeom triangles[2];
    CapsuleGeom capsule;
    alignas(16) QoMtx pose;
    int i = 0;
    // Needs two points for a segment, so n points draw n - 1 of them. The shapes are reused, each
    // pass setting them up afresh.
    for (const PholmSplinePoint* p = points; p && p->next; p = p->next, ++i) {
        const PholmVec a = PholmSplinePointVec(*p), b = PholmSplinePointVec(*p->next);
        if (wall) {
            SetSegmentTriangles(i, a, b, triangles);
            triangles[0].DebugDraw();
            triangles[1].DebugDraw();
        } else {
            SetSegmentCapsule(a, b, &capsule, &pose);
            capsule.DebugDraw();
        }
    }
}

void SplineGeom::SetMatrix(const QoMtx* m) {
    if (!m)
        return;
    const QoSimdMtx t = PholmLoadMtx(*m);
    for (PholmSplinePoint* p = points; p; p = p->next) {
        // The whole result is computed before any coordinate is overwritten, as each output
        // depends on all three inputs.
        const PholmVec v =
            PholmStore(PholmTransform(t, QoSimdVec(_mm_setr_ps(p->x, p->y, p->z, 1.0f))));
        p->x = v.x;
        p->y = v.y;
        p->z = v.z;
    }
}

// Works from the current points on each call, so it follows SetMatrix. Radius 0.5 grows every side
// by 0.55, and a wall of height 10 grows y by 10.55.
void SplineGeom::GetBounds(PholmVec* min, PholmVec* max) const {
    float lo[3], hi[3];
    splinegeomPointBox(points, lo, hi);
    const float g = radius + kSplinegeomBoundsGrowth;
    const float gy = wall ? g + height : g;
    *min = {lo[0] - g, lo[1] - gy, lo[2] - g, 1.0f};
    *max = {hi[0] + g, hi[1] + gy, hi[2] + g, 1.0f};
}

void SplineGeom::CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                              uint16_t) {
    if (!wall)
        return;
    const float cx = (min.x + max.x) * 0.5f, cy = (min.y + max.y) * 0.5f,
                cz = (min.z + max.z) * 0.5f;
    const float ex = max.x - cx, ey = max.y - cy, ez = max.z - cz;
    // The y extent counts too, so the test is generous: half extents 1, 2, 2 reach 3 units in x-z.
    // Wall height is not compared with the box, so triangles wholly above or below it can be
    // gathered.
    const float reach2 = ex * ex + ey * ey + ez * ez;
    int made = 0;
    for (const PholmSplinePoint* p = points; p && p->next; p = p->next) {
        const PholmSplinePoint* q = p->next;
        if (!PholmSplineSegmentNear(*p, *q, cx, cz, reach2))
            continue;
        const PholmVec pl = {p->x, p->y - height, p->z, 1.0f},
                       ph = {p->x, p->y + height, p->z, 1.0f};
        const PholmVec ql = {q->x, q->y - height, q->z, 1.0f},
                       qh = {q->x, q->y + height, q->z, 1.0f};
        // For p at the origin, q at (1, 0, 0) and height 1, this order turns counter-clockwise
        // about +z, where SetSegmentTriangles gives -z.
        const PholmVec corners[2][3] = {{pl, ql, qh}, {pl, qh, ph}};
        for (const auto& c : corners) {
            TriangleGeom* t = list->AddTriangle(c[0], c[1], c[2], nullptr);
            // A refused triangle ends the gather; those already added stay in the list, possibly
            // just the first of a segment's two.
            if (!t)
                return;
            t->owner = this;
            t->userByte = userByte;
            t->material = material;
            t->category = category;
            t->edgeBits = 0;
            t->body = body;
            // Skipped segments use up no ids, so the same wall can get different ids for different
            // boxes.
            t->userId = ++made;
        }
    }
}
