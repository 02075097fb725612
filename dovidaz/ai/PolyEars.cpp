#include "dovidaz/ai/PolyEars.h"

#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/PolyPlane.h"

#include <cmath>

namespace {

constexpr float kPolyEarsEpsilon = 1.0f / 8388608.0f;  // 2^-23
constexpr float kPolyEarsApart = 0.0001f;              // per-axis distance of distinct points

using PolyEarsRing = CMList<VuVec*>;

float PolyEarsAxis(const QoVec& p, int32_t axis) {
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// Whether a and b differ by more than kPolyEarsApart on some axis.
bool PolyEarsApart(const QoVec& a, const QoVec& b) {
    return QoFabs(a.x - b.x) > kPolyEarsApart || QoFabs(a.y - b.y) > kPolyEarsApart ||
           QoFabs(a.z - b.z) > kPolyEarsApart;
}

PolyEarsRing::Node* PolyEarsRingNext(const PolyEarsRing* ring, PolyEarsRing::Node* node) {
    return node->next ? PolyEarsRing::NodeOf(node->next) : ring->Head();
}

}  // namespace

bool Poly_InCorner(const QoVec& p, const QoVec& q, const QoVec& previous, const QoVec& next) {
    if (PolyPlane_Side(p, next, previous) >= 0.0f)
        return PolyPlane_Side(p, q, previous) > 0.0f && PolyPlane_Side(q, p, next) > 0.0f;
    return PolyPlane_Side(p, q, next) < 0.0f || PolyPlane_Side(q, p, previous) < 0.0f;
}

bool Poly_DiagonalClear(const void* polygon, const void* a, const void* b) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const VuVec& pa = *cb->position(polygon, a);
    const VuVec& pb = *cb->position(polygon, b);
    const int32_t n = cb->count(polygon);
    const void* p = cb->next(polygon, nullptr, true);
    for (int32_t i = 0; i < n && p; ++i) {
        const void* q = cb->next(polygon, p, true);
        if (p != a && p != b && q != a && q != b &&
            Poly_SegmentsTouch(pa, pb, *cb->position(polygon, p), *cb->position(polygon, q)))
            return false;
        p = q;
    }
    return true;
}

bool Poly_IsDiagonal(const void* polygon, const void* a, const void* b) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t n = cb->count(polygon);
    if (n < 3)
        return false;
    if (n == 3)
        return true;
    const VuVec& pa = *cb->position(polygon, a);
    const VuVec& pb = *cb->position(polygon, b);
    const VuVec& aPrev = *cb->position(polygon, cb->previous(polygon, a, true));
    const VuVec& aNext = *cb->position(polygon, cb->next(polygon, a, true));
    const VuVec& bPrev = *cb->position(polygon, cb->previous(polygon, b, true));
    const VuVec& bNext = *cb->position(polygon, cb->next(polygon, b, true));
    return Poly_InCorner(pa, pb, aPrev, aNext) && Poly_InCorner(pb, pa, bPrev, bNext) &&
           Poly_DiagonalClear(polygon, a, b);
}

float Poly_TriangleQuality(const QoVec& a, const QoVec& b, const QoVec& c) {
    int32_t u, v;
    PolyPlane_GetAxes(&u, &v);
    const QoVec* corners[3] = {&a, &b, &c};
    float longest = 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
        const QoVec& p = *corners[i];
        const QoVec& q = *corners[(i + 1) % 3];
        const float du = PolyEarsAxis(q, u) - PolyEarsAxis(p, u);
        const float dv = PolyEarsAxis(q, v) - PolyEarsAxis(p, v);
        longest = QoFMax(longest, du * du + dv * dv);
    }
    if (!(longest > 0.0f))
        return 0.0f;
    return PolyPlane_Side(a, b, c) / (0.4330127f * longest);
}

bool Poly_Triangulate(const void* polygon, CMList<const VuVec*>* triangles) {
    const PolyCallbacks* outer = Poly_GetCallbacks();
    if (!polygon || !triangles)
        return false;
    const int32_t n = outer->count(polygon);
    if (n < 3)
        return false;
    PolyEarsRing work;
    const void* v = outer->next(polygon, nullptr, true);
    for (int32_t i = 0; i < n && v; ++i, v = outer->next(polygon, v, true)) {
        if (!work.AddTail(const_cast<VuVec*>(outer->position(polygon, v))))
            return false;
    }
    Poly_SetCallbacks(&PolyCallbacks_PointList);
    auto* const oldTail = triangles->Tail();
    bool ok = true;
    while (ok && work.GetCount() > 3) {
        PolyEarsRing::Node* best = nullptr;
        float bestQuality = 0.0f;
        PolyEarsRing::Node* a = work.Head();
        for (int32_t i = 0; i < work.GetCount(); ++i) {
            PolyEarsRing::Node* b = PolyEarsRingNext(&work, a);
            PolyEarsRing::Node* c = PolyEarsRingNext(&work, b);
            if (Poly_IsDiagonal(&work, a, c)) {
                const float q = Poly_TriangleQuality(*a->value, *b->value, *c->value);
                if (q >= bestQuality) {
                    bestQuality = q;
                    best = b;
                }
            }
            a = b;
        }
        // No ear left that may go: the outline is dropped, never looped on.
        if (!best) {
            ok = false;
            break;
        }
        PolyEarsRing::Node* before = best->prev ? PolyEarsRing::NodeOf(best->prev) : work.Tail();
        PolyEarsRing::Node* after = PolyEarsRingNext(&work, best);
        ok = triangles->AddTail(before->value) && triangles->AddTail(best->value) &&
             triangles->AddTail(after->value);
        work.Remove(best);
    }
    if (ok && work.GetCount() == 3) {
        PolyEarsRing::Node* a = work.Head();
        ok = triangles->AddTail(a->value) &&
             triangles->AddTail(PolyEarsRingNext(&work, a)->value) &&
             triangles->AddTail(work.Tail()->value);
    }
    if (!ok) {
        // Nothing of a failed outline stays in the output.
        while (triangles->Tail() != oldTail)
            triangles->Remove(triangles->Tail());
    }
    Poly_SetCallbacks(outer);
    return ok;
}

bool Poly_InsertPointOnSide(CMList<VuVec*>* ring, VuVec* point) {
    if (!ring || !point || !ring->Head())
        return false;
    for (auto* q = ring->Head(); q; q = PolyEarsRing::NodeOf(q->next)) {
        if (q->value == point)
            return false;
    }
    for (auto* q = ring->Head(); q; q = PolyEarsRing::NodeOf(q->next)) {
        const VuVec& from = *q->value;
        const VuVec& to = *PolyEarsRingNext(ring, q)->value;
        if (!PolyPlane_Collinear(from, to, *point) || !PolyEarsApart(*point, from) ||
            !PolyEarsApart(*point, to))
            continue;
        QoVec side, rel;
        QoVecSub(&side, &to, &from);
        QoVecSub(&rel, point, &from);
        const float length = QoVecDot(&side, &side);
        if (!(length > 0.0f))
            continue;
        const float t = QoVecDot(&rel, &side) / length;
        if (t < 0.0f || t > 1.0f)
            continue;
        return ring->AddAfter(point, q) != nullptr;
    }
    return false;
}

bool Poly_IsSelfIntersecting(const void*) { return true; }
char Poly_SegmentIntersect2D(const QoVec&, const QoVec&, const QoVec&, const QoVec&, QoVec*,
                             QoVec*) {
    return 0;
}
uint8_t TerrainGrid_GetSides(const TerrainGrid*, int32_t, int32_t) { return 0; }
bool TerrainGrid_IsOpenBlock(const TerrainGrid*, int32_t) { return false; }
void ConvexGraph::AddTerrainBlock(TerrainGrid*, const TileMapGeom*, int32_t, int32_t, int32_t,
                                  int32_t) {}
