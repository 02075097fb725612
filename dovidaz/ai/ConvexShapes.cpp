/*
 * Cuts lists of convex shapes by the vertical plane through a segment, and answers vertex and
 * point-on-segment questions about such shapes. The list operations copy the list aside, empty it
 * and let the per-shape operation fill it again, one shape at a time. Shapes hold the addresses of
 * points, not the points, so a point has to outlive the shapes that use it; the points a cut makes
 * belong to the crossing list. The front, back and uncut lists hold addresses of shapes inside the
 * destination's nodes, and go stale once that list is emptied.
 */
#include "dovidaz/ai/ConvexShapes.h"

#include <cmath>

namespace {

// Distances up to this size count as on the plane, both when the split counts its vertices and
// when the cut sorts them, so the two agree about the side of a vertex.
constexpr float kConvexShapesEpsilon = 1.0f / 8388608.0f;  // 2^-23

const CSListLinkBase* ConvexShapesNodeHolding(const ConvexShape* shape, const void* vertex) {
    for (const CSListLinkBase* l = shape->head; l; l = l->next)
        if (ConvexShape::NodeOf(const_cast<CSListLinkBase*>(l))->value == vertex)
            return l;
    return nullptr;
}

const void* ConvexShapesValue(const CSListLinkBase* l) {
    return l ? ConvexShape::NodeOf(const_cast<CSListLinkBase*>(l))->value : nullptr;
}

float ConvexShapesDistance(const VuVec& p, const VuVec& start, const VuVec& normal) {
    return normal.x * (p.x - start.x) + normal.y * (p.y - start.y) + normal.z * (p.z - start.z);
}

// Strictly inside the convex shape: on one strict side of every side.
bool ConvexShapesInside(const ConvexShape& shape, const VuVec& p) {
    if (shape.GetCount() < 3)
        return false;
    int32_t sign = 0;
    // Either winding passes, because only a change of sign between sides rejects the point; a
    // point on the line of a side gives 0 and is outside.
    for (auto* l = shape.Head(); l; l = ConvexShape::NodeOf(l->next)) {
        const VuVec& a = *l->value;
        const VuVec& b = *PolyRing_Next(&shape, l)->value;
        const float side = PolyPlane_Side(a, b, p);
        const int32_t s = side > 0.0f ? 1 : (side < 0.0f ? -1 : 0);
        if (s == 0 || (sign && s != sign))
            return false;
        sign = s;
    }
    return true;
}

bool ConvexShapesMeets(const ConvexShape& shape, const VuVec& start, const VuVec& end) {
    VuVec mid = start;
    mid.x = 0.5f * (start.x + end.x);
    mid.y = 0.5f * (start.y + end.y);
    mid.z = 0.5f * (start.z + end.z);
    // The inside tests catch a segment that lies within the shape and touches no side; one that
    // passes right through with both ends outside is caught by the side tests below.
    if (ConvexShapesInside(shape, start) || ConvexShapesInside(shape, end) ||
        ConvexShapesInside(shape, mid))
        return true;
    for (auto* l = shape.Head(); l; l = ConvexShape::NodeOf(l->next))
        if (Poly_SegmentsTouch(start, end, *l->value, *PolyRing_Next(&shape, l)->value))
            return true;
    return false;
}

float ConvexShapesCentreDistance(const ConvexShape& piece, const VuVec& start,
                                 const VuVec& normal) {
    float sum = 0.0f;
    for (auto* l = piece.Head(); l; l = ConvexShape::NodeOf(l->next))
        sum += ConvexShapesDistance(*l->value, start, normal);
    return piece.GetCount() ? sum / float(piece.GetCount()) : 0.0f;
}

// The copy of an uncut shape.
void ConvexShapesKeep(const ConvexShape& shape, ConvexShapeList* destination,
                      ConvexShapePtrList* uncut) {
    ConvexShapeNode* node = ConvexShapeList_InsertCopy(destination, shape, nullptr);
    if (node && uncut)
        uncut->AddTail(&node->shape);
}

// The cut into the two pieces; false (nothing appended) without memory.
bool ConvexShapesCut(const ConvexShape& shape, ConvexShapeList* destination, const VuVec& start,
                     const VuVec& normal, CSListHeader<ConvexCrossing>* crossings,
                     ConvexShapePtrList* front, ConvexShapePtrList* back) {
    ConvexShape pieces[2];  // 0: the positive side, 1: the negative side
    CSListHeader<ConvexCrossing> made;
    bool ok = true;
    for (auto* l = shape.Head(); l && ok; l = ConvexShape::NodeOf(l->next)) {
        VuVec* p = l->value;
        VuVec* q = PolyRing_Next(&shape, l)->value;
        float dp = ConvexShapesDistance(*p, start, normal);
        float dq = ConvexShapesDistance(*q, start, normal);
        // Snapping to exactly 0 puts a vertex near the plane into both pieces below, and keeps its
        // two sides from making another vertex beside it.
        dp = QoFabs(dp) <= kConvexShapesEpsilon ? 0.0f : dp;
        dq = QoFabs(dq) <= kConvexShapesEpsilon ? 0.0f : dq;
        if (dp >= 0.0f)
            ok = pieces[0].AddTail(p) != nullptr;
        if (ok && dp <= 0.0f)
            ok = pieces[1].AddTail(p) != nullptr;
        if (ok && ((dp > 0.0f && dq < 0.0f) || (dp < 0.0f && dq > 0.0f))) {
            ConvexCrossing* c = new ConvexCrossing;
            if (!c) {
                ok = false;
                break;
            }
            // The signs differ strictly here, so the divisor cannot be 0 and t lies between 0 and
            // 1: dp = 3 and dq = -1 give t = 0.75, three quarters of the way from p to q.
            const float t = dp / (dp - dq);
            c->point = *p;
            c->point.x = p->x + (q->x - p->x) * t;
            c->point.y = p->y + (q->y - p->y) * t;
            c->point.z = p->z + (q->z - p->z) * t;
            made.InsertAfter(c, nullptr);
            ok = pieces[0].AddTail(&c->point) && pieces[1].AddTail(&c->point);
        }
    }
    ConvexShapeNode* nodes[2] = {nullptr, nullptr};
    if (ok) {
        nodes[0] = ConvexShapeList_InsertCopy(destination, pieces[0], nullptr);
        nodes[1] = nodes[0] ? ConvexShapeList_InsertCopy(destination, pieces[1], nullptr) : nullptr;
        ok = nodes[1] != nullptr;
    }
    // Either both pieces are in the destination or neither is, since the caller then appends a
    // whole copy. The crossings are freed too, as no remaining shape uses their points.
    if (!ok) {
        if (nodes[0]) {
            destination->Remove(nodes[0]);
            delete nodes[0];
        }
        made.DeleteAll();
        return false;
    }
    // Each new vertex at the head of the crossing list, in the order made.
    while (ConvexCrossing* c = made.Head()) {
        // The nodes are relinked, not copied, so the addresses held by the pieces stay good.
        // Crossings made as A, B end up as B, A at the front of the list.
        made.Remove(c);
        crossings->InsertBefore(c, nullptr);
    }
    const float d0 = ConvexShapesCentreDistance(nodes[0]->shape, start, normal);
    const float d1 = ConvexShapesCentreDistance(nodes[1]->shape, start, normal);
    // One sign decides for both pieces, so they land in different lists even if both centres gave
    // the same sign. With d0 = 2 and d1 = -5, piece 1 is farther and goes to back, piece 0 to
    // front; a tie counts piece 0 as farther.
    const int32_t farther = QoFabs(d1) > QoFabs(d0) ? 1 : 0;
    const float distance = farther ? d1 : d0;
    ConvexShapePtrList* farList = distance > 0.0f ? front : back;
    ConvexShapePtrList* nearList = distance > 0.0f ? back : front;
    if (farList)
        farList->AddTail(&nodes[farther]->shape);
    if (nearList)
        nearList->AddTail(&nodes[1 - farther]->shape);
    return true;
}

// Both list operations: the list copied into a work list and cleared, then
// each shape of the work list handed to `apply` with the list as the
// destination and freed.
template <typename Apply>
void ConvexShapesWalk(ConvexShapeList* list, Apply apply) {
    // The work list has its own nodes but the same point addresses, so clearing the list frees no
    // point, and `apply` can append to the list without the walk meeting what it appended.
    ConvexShapeList work;
    ConvexShapeList_InsertCopies(&work, *list, nullptr);
    ConvexShapeList_Clear(list);
    Poly_SetCallbacks(&ShapeVertices);
    CMListIterator it(&work);  // at the head
    while (it.current) {
        ConvexShapeNode* node = static_cast<ConvexShapeNode*>(it.current);
        apply(node->shape);
        it.PrepareRemove();
        work.Remove(node);
        it.current = nullptr;
        delete node;
        it.Next();
    }
    ConvexShapeList_Clear(&work);
}

}  // namespace

int32_t ShapeVertices_Count(const void* shape) {
    return static_cast<const ConvexShape*>(shape)->GetCount();
}

const void* ShapeVertices_Next(const void* shape, const void* vertex, bool wrap) {
    const auto* s = static_cast<const ConvexShape*>(shape);
    if (!vertex)
        return ConvexShapesValue(s->head);
    const CSListLinkBase* l = ConvexShapesNodeHolding(s, vertex);
    if (!l)
        return nullptr;
    return ConvexShapesValue(l->next ? l->next : (wrap ? s->head : nullptr));
}

const void* ShapeVertices_Prev(const void* shape, const void* vertex, bool wrap) {
    const auto* s = static_cast<const ConvexShape*>(shape);
    if (!vertex)
        return ConvexShapesValue(s->tail);
    const CSListLinkBase* l = ConvexShapesNodeHolding(s, vertex);
    if (!l)
        return nullptr;
    return ConvexShapesValue(l->prev ? l->prev : (wrap ? s->tail : nullptr));
}

const VuVec* ShapeVertices_Position(const void*, const void* vertex) {
    return static_cast<const VuVec*>(vertex);
}

const PolyCallbacks ShapeVertices = {ShapeVertices_Count, ShapeVertices_Next, ShapeVertices_Prev,
                                     ShapeVertices_Position};

float AIGeom_TriangleArea(const QoVec& a, const QoVec& b, const QoVec& c) {
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    const float square = cx * cx + cy * cy + cz * cz;
    return square > 0.0f ? 0.5f * std::sqrt(square) : 0.0f;
}

bool AIGeom_PointOnSegment(const QoVec& a, const QoVec& b, const QoVec& c, float tolerance) {
    const float area = AIGeom_TriangleArea(a, b, c);
    // The tolerance is an area, not a distance, so it is stricter on longer segments: 0.5 lets c
    // lie just under 0.1 off the line of a segment 10 long, but just under 1 off one that is 1
    // long.
    if (!(-tolerance < area && area < tolerance))
        return false;
    const float dx = QoFabs(a.x - b.x), dy = QoFabs(a.y - b.y), dz = QoFabs(a.z - b.z);
    // A small area only says that c is near the line, so the ends are checked on the longest axis.
    // For a = (0, 0, 0) and b = (10, 0, 1) that is x: c = (4, 0, 0.4) passes, while c = (12, 0,
    // 1.2) is on the line but past b.
    const int32_t axis = dy < dx ? (dz >= dx ? 2 : 0) : (dy >= dz ? 1 : 2);
    const float from = PolyPlane_Coord(a, axis), to = PolyPlane_Coord(b, axis);
    const float at = PolyPlane_Coord(c, axis);
    return (from <= at && at <= to) || (to <= at && at <= from);
}

ConvexShapeList::ConvexShapeList(const ConvexShapeList& source) : CSListHeader<ConvexShapeNode>() {
    ConvexShapeList_InsertCopies(this, source, nullptr);
}

ConvexShapeList::~ConvexShapeList() { ConvexShapeList_Clear(this); }

ConvexShapeNode* ConvexShapeList_InsertCopy(ConvexShapeList* list, const ConvexShape& source,
                                            ConvexShapeNode* after) {
    ConvexShapeNode* node = list ? new ConvexShapeNode : nullptr;
    if (!node)
        return nullptr;
    // CopyFrom is skipped for an empty source, so a null from it counts as failure only when there
    // were vertices to copy.
    if (source.GetCount() && node->shape.CopyFrom(source, nullptr) == nullptr) {
        delete node;
        return nullptr;
    }
    if (node->shape.GetCount() != source.GetCount()) {
        delete node;  // a shape short of its vertices is not kept
        return nullptr;
    }
    list->InsertAfter(node, after);
    return node;
}

ConvexShapeNode* ConvexShapeList_InsertCopies(ConvexShapeList* list, const ConvexShapeList& source,
                                              ConvexShapeNode* after) {
    // Copying a list onto its own tail would keep finding the nodes just added and never end.
    if (!list || list == &source)
        return nullptr;
    ConvexShapeNode* first = nullptr;
    for (ConvexShapeNode* s = source.Head(); s; s = s->Next()) {
        ConvexShapeNode* node = ConvexShapeList_InsertCopy(list, s->shape, after);
        if (!node)
            break;
        first = first ? first : node;
        after = node;
    }
    return first;
}

void ConvexShapeList_Clear(ConvexShapeList* list) {
    if (list)
        list->DeleteAll();  // each node's shape gives its nodes back to their pool
}

ConvexShapeNode* ConvexShape_ApplyChain(const ConvexShape&, ConvexShapeList* destination,
                                        const ConvexChain&, int32_t) {
    ConvexShapeNode* node = destination ? new ConvexShapeNode : nullptr;
    if (node)
        destination->InsertAfter(node, nullptr);
    return node;
}

void ConvexShape_SplitBySegment(const ConvexShape& shape, ConvexShapeList* destination,
                                const VuVec& start, const VuVec& end, const VuVec& normal,
                                CSListHeader<ConvexCrossing>* crossings, ConvexShapePtrList* front,
                                ConvexShapePtrList* back, ConvexShapePtrList* uncut) {
    if (!destination)
        return;
    int32_t above = 0, below = 0;
    for (auto* l = shape.Head(); l; l = ConvexShape::NodeOf(l->next)) {
        const float d = ConvexShapesDistance(*l->value, start, normal);
        above += d > kConvexShapesEpsilon;
        below += d < -kConvexShapesEpsilon;
    }
    // A failed cut has appended nothing, so falling through to the copy cannot duplicate the
    // shape.
    if (above && below && crossings && ConvexShapesMeets(shape, start, end) &&
        ConvexShapesCut(shape, destination, start, normal, crossings, front, back))
        return;
    ConvexShapesKeep(shape, destination, uncut);
}

void ConvexShapeList_ApplyChain(ConvexShapeList* list, const ConvexChain& chain, int32_t value) {
    if (!list) {
        Poly_SetCallbacks(&ShapeVertices);
        return;
    }
    ConvexShapesWalk(
        list, [&](const ConvexShape& shape) { ConvexShape_ApplyChain(shape, list, chain, value); });
}

void ConvexShapeList_SplitBySegment(ConvexShapeList* list, const ConvexSegment& segment,
                                    CSListHeader<ConvexCrossing>* crossings,
                                    ConvexShapePtrList* front, ConvexShapePtrList* back,
                                    ConvexShapePtrList* uncut) {
    // These may hold addresses of shapes the walk is about to free, so they are emptied before it
    // starts.
    for (ConvexShapePtrList* piece : {front, back, uncut})
        if (piece)
            piece->Clear();
    if (!list || !segment.start || !segment.end) {
        Poly_SetCallbacks(&ShapeVertices);
        return;
    }
    const VuVec& start = *segment.start;
    const VuVec& end = *segment.end;
    // The normal keeps the segment's length. For start (0, 0, 0) and end (4, 0, 0) it is (0, 0,
    // -4), so a point at z = -1 has distance 4 and lies in front.
    VuVec normal = start;
    normal.x = end.z - start.z;
    normal.y = 0.0f;
    normal.z = -(end.x - start.x);
    ConvexShapesWalk(list, [&](const ConvexShape& shape) {
        ConvexShape_SplitBySegment(shape, list, start, end, normal, crossings, front, back, uncut);
    });
}
