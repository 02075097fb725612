#include "dovidaz/ai/ConvexGraph.h"

constinit MemoryManager* g_aiNavPool = nullptr;

ConvexNode::~ConvexNode() { edges.DeleteAll(); }

// ---------------------------------------------------------------------------
// Edges

ConvexEdge::ConvexEdge(ConvexNode* edgeOwner) {
    minPoint.SetOrigin();
    maxPoint.SetOrigin();
    SetOwner(edgeOwner);
}

ConvexEdge::~ConvexEdge() { SetOwner(nullptr); }

void ConvexEdge::SetOwner(ConvexNode* node) {
    if (node == owner)
        return;
    if (owner)
        owner->edges.Remove(this);
    if (node)
        node->edges.InsertAfter(this, nullptr);
    owner = node;
}

void ConvexEdge::ComputeCrossing(const VuVec&, const VuVec&, float) {}
VuVec* ConvexEdge::GetPosition(VuVec* out) const {
    *out = position;
    return out;
}
AStarItem* ConvexEdge::FirstNeighbour() { return nullptr; }
AStarItem* ConvexEdge::NextNeighbour(AStarItem*) { return nullptr; }
bool ConvexEdge::SharesArea(const AStarItem*) const { return false; }
float ConvexEdge::GetCost() const { return 0.0f; }
int32_t ConvexEdge::GetIndex() const { return -1; }

namespace {

// (r - extent) / length held to [0, 1]; 0 for an edge without length.
float ConvexGraphInset(float r, float extent, float length) {
    if (!(length > 0.0f))
        return 0.0f;
    const float t = (r - extent) / length;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// The squared distance from p to the segment a-b (its nearest point by the
// projection parameter held to [0, 1]; a for a segment without length).
float ConvexGraphSegmentDistSq(const QoVec& p, const QoVec& a, const QoVec& b) {
    QoVec ab, ap;
    QoVecSub(&ab, &b, &a);
    QoVecSub(&ap, &p, &a);
    const float lengthSq = QoVecMagSqr(&ab);
    float t = lengthSq > 0.0f ? QoVecDot(&ap, &ab) / lengthSq : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    QoVec nearest;
    QoVecAddScaled(&nearest, &a, &ab, t);
    return QoVecDistSqrOnly(&p, &nearest);
}

}  // namespace

bool ConvexEdge::CanTurn(uint32_t, float width, const AStarItem* previousItem) const {
    const auto* previous = static_cast<const ConvexEdge*>(previousItem);
    if (!previous || previous->kind != kConvexEdgePlain)
        return true;
    const float r = width * 0.5f;
    const float r2 = r * r;
    if (r < previous->minExtent && r < previous->maxExtent && r < minExtent && r < maxExtent)
        return true;

    // Where a creature of radius r can cross each edge, and the corners
    // beyond the previous edge's ends.
    const QoVec& a = previous->minPoint;
    const QoVec& b = previous->maxPoint;
    QoVec ab, ba, ab2, ba2;
    QoVecSub(&ab, &b, &a);
    QoVecSub(&ba, &a, &b);
    QoVecSub(&ab2, &maxPoint, &minPoint);
    QoVecSub(&ba2, &minPoint, &maxPoint);
    const float lengthQ = QoVecMag(&ab);
    const float lengthE = QoVecMag(&ab2);
    QoVec p1, p2, p3, p4, k, s, u;
    QoVecAddScaled(&p1, &a, &ab, ConvexGraphInset(r, previous->minExtent, lengthQ));
    QoVecAddScaled(&p2, &b, &ba, ConvexGraphInset(r, previous->maxExtent, lengthQ));
    QoVecAddScaled(&p3, &minPoint, &ab2, ConvexGraphInset(r, minExtent, lengthE));
    QoVecAddScaled(&p4, &maxPoint, &ba2, ConvexGraphInset(r, maxExtent, lengthE));
    QoVecNorm(&u, &ab);
    QoVecAddScaled(&k, &a, &u, -previous->minExtent);
    QoVecAddScaled(&s, &b, &u, previous->maxExtent);
    for (QoVec* v : {&k, &s, &p1, &p2, &p3, &p4})
        v->y = 0.0f;

    if (r2 > ConvexGraphSegmentDistSq(s, p1, p3) && r2 > ConvexGraphSegmentDistSq(s, p1, p4))
        return false;
    if (r2 > ConvexGraphSegmentDistSq(k, p2, p3) && r2 > ConvexGraphSegmentDistSq(k, p2, p4))
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Links

ConvexLink::ConvexLink(ConvexNode* linkOwner) : ConvexEdge(linkOwner) {
    kind = kConvexEdgeLink;
    attributes = kAIAutoCreatedRuntime;
}

ConvexLink::~ConvexLink() = default;

bool ConvexLink::CanTurn(uint32_t, float, const AStarItem*) const { return true; }

ConvexDynamicLink::ConvexDynamicLink(ConvexNode* linkOwner) : ConvexLink(linkOwner) {
    kind = kConvexEdgeDynamicLink;
}

ConvexDynamicLink::~ConvexDynamicLink() = default;

bool ConvexDynamicLink::CanTurn(uint32_t, float, const AStarItem*) const { return true; }

void ConvexGraphResetForTests() { g_aiNavPool = nullptr; }
