/*
 * Bulk edits on pooled lists of edge pointers, and the pass that gives the links of an automatic
 * group their jump flags again. Update sends each listed link to EvaluateJump, which asks
 * CanJumpTo how far the destination lies from the root and turns the answer into flag bits. The
 * bits themselves come from the graph's link settings. The edges are shared with the graph, so a
 * flag or data word written through one list shows in every other list that holds the same edge.
 */
#include "dovidaz/ai/EdgeSets.h"

#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavKeeper.h"

namespace {

constexpr uint32_t kEdgeSetsBit31 = 0x80000000u;

// The kind is tested before the cast, because dynamicFlags exists only in the dynamic node type. A
// null node counts as not idle.
bool EdgeSetsIsIdleDynamic(const ConvexNode* node) {
    return node && node->kind == kConvexNodeDynamic &&
           !(static_cast<const ConvexDynamicNode*>(node)->dynamicFlags &
             ConvexDynamicNode::kActive);
}

}  // namespace

// ---------------------------------------------------------------------------
// Edge lists

void EdgeList_Clear(ConvexEdgePtrList* list) {
    if (list)
        list->Clear();
}

void ConvexEdgePtrList::SetEdgeFlags(uint32_t mask) {
    for (Node* n = Head(); n; n = NodeOf(n->next))
        n->value->flags |= mask;
}

void ConvexEdgePtrList::ClearEdgeFlags(uint32_t mask) {
    for (Node* n = Head(); n; n = NodeOf(n->next))
        n->value->flags &= ~mask;
}

void ConvexEdgePtrList::SetData(uint32_t value) {
    for (Node* n = Head(); n; n = NodeOf(n->next))
        n->value->data = value;
}

void ConvexEdgePtrList::ClearData() { SetData(0); }

void ConvexEdgePtrList::RemoveEdgesWithFlags(uint32_t mask) {
    // Remove hands back the node to go on with, so next is read only from nodes that stay in the
    // list.
    for (Node* n = Head(); n;)
        n = (n->value->flags & mask) ? Remove(n) : NodeOf(n->next);
}

void ConvexEdgePtrList::RemoveEdgesWithData() {
    for (Node* n = Head(); n;)
        n = n->value->data != 0 ? Remove(n) : NodeOf(n->next);
}

void ConvexEdgePtrList::RemoveEdgesWithoutData() {
    for (Node* n = Head(); n;)
        n = n->value->data == 0 ? Remove(n) : NodeOf(n->next);
}

bool ConvexEdgePtrList::HasEdge(const ConvexEdge* edge) const {
    for (Node* n = Head(); n; n = NodeOf(n->next))
        if (n->value == edge)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Edge groups

Game_ConvexEdgePtrList::~Game_ConvexEdgePtrList() { ShortString_Free(g_aiNavPool, name); }

void Game_ConvexEdgePtrList::SetName(const char* text) {
    ShortString_Set(g_aiNavPool, &name, text);
}

const char* Game_ConvexEdgePtrList::GetName() const { return ShortString_Text(name); }

bool Game_ConvexEdgePtrList::AddEdge(ConvexEdge* edge) { return AddTail(edge) != nullptr; }

void AutoEdgeGroup::Update() {
    if (count == 0 || rules == 0)
        return;
    for (Node* n = Head(); n; n = NodeOf(n->next))
        if (n->value && n->value->kind == kConvexEdgeLink)
            EvaluateJump(static_cast<ConvexLink*>(n->value));
}

// A null node matches a listed edge that has no destination.
bool AutoEdgeGroup::HoldsEdgeInto(const ConvexNode* node) const {
    for (Node* n = Head(); n; n = NodeOf(n->next))
        if (n->value && n->value->GetDestination() == node)
            return true;
    return false;
}

void AutoEdgeGroup::EvaluateJump(ConvexLink* link) {
    if (!link || EdgeSetsIsIdleDynamic(link->destination) || EdgeSetsIsIdleDynamic(link->owner))
        return;
    VuVec s;
    VuVec e;
    link->GetRootPosition(&s);
    link->GetDestPosition(&e);
    const uint32_t j = AIGraph_GetLinkSetting(kAIGraphJumpLinkFlags);
    const uint32_t m2 = AIGraph_GetLinkSetting(kAIGraphDoubleJumpLinkFlags);
    const uint32_t m3 = AIGraph_GetLinkSetting(kAIGraphHighJumpLinkFlags);
    uint32_t flags = link->flags;
    // The bits a rule governs are dropped first, so that a result from an earlier update cannot
    // outlive a change of position.
    if (rules & kAutoEdgeJump)
        flags &= ~j;
    if (rules & kAutoEdgeDoubleJump)
        flags &= ~(m2 | j);
    if (rules & kAutoEdgeHighJump)
        flags &= ~(m3 | j);
    // With radius 1.5 the reach is 3: dx = dz = 2 gives 8 < 9, and a rise under 0.01 then clears
    // the whole flag word, not just the jump bits.
    if (rules & kAutoEdgeFlat) {
        const float dx = e.x - s.x;
        const float dz = e.z - s.z;
        const float reach = 2.0f * radius;
        const float dy = e.y - s.y;
        if (dx * dx + dz * dz < reach * reach && (dy < 0.0f ? -dy : dy) < 0.01f) {
            link->flags = 0;
            return;
        }
    }
    if ((rules & kAutoEdgeJump) && CanJumpTo(s, e, 0.5f, 0.4f))
        flags = (flags | j) & ~kEdgeSetsBit31;
    // The wider reach is tried first and the plain jump after it. At distance 0.5 and rise 0.495
    // the plain jump allows only 0.49, so the link gets m2.
    if (rules & kAutoEdgeDoubleJump) {
        if (!CanJumpTo(s, e, 0.5f, 0.64f))
            flags |= kEdgeSetsBit31;
        else if (CanJumpTo(s, e, 0.5f, 0.4f))
            flags = (flags | j) & ~kEdgeSetsBit31;
        else
            flags = (flags | m2) & ~kEdgeSetsBit31;
    }
    if (rules & kAutoEdgeHighJump) {
        if (!CanJumpTo(s, e, 0.86f, 0.5f))
            flags |= kEdgeSetsBit31;
        else if (CanJumpTo(s, e, 0.5f, 0.4f))
            flags |= j;
        else
            flags = (flags | m3) & ~kEdgeSetsBit31;
    }
    // With the mark still set, all the bits the active rules dropped above are put back together,
    // and bit 31 stays in the stored word.
    if (flags & kEdgeSetsBit31) {
        if (rules & kAutoEdgeJump)
            flags |= j;
        if (rules & kAutoEdgeDoubleJump)
            flags |= j | m2;
        if (rules & kAutoEdgeHighJump)
            flags |= j | m3;
    }
    link->flags = flags;
}

bool CanJumpTo(const VuVec& from, const VuVec& to, float height, float flatDistance) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float d = QoSqrt(dx * dx + dz * dz);
    const float dy = to.y - from.y;
    if (d <= flatDistance && dy < height)
        return true;
    // Past the flat distance the allowed rise falls with the square of the excess. With height 0.5
    // and flat distance 0.4, a distance of 0.9 allows a rise below 0.25, and 1.4 needs a drop of
    // more than 0.5.
    const float beyond = d - flatDistance;
    return dy < height - beyond * beyond;
}
