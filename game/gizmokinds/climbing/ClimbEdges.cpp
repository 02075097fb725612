/*
 * Ties a gizmo to the level's AI graph. The gizmo's address, cut to a 32-bit word, is stored with
 * the areas and links made here, and the same word later finds the owner's edges so they can be
 * blocked or opened. An area from GizmoClimb_AddArea can be handed to GizmoClimb_LinkLedgeWith,
 * which probes straight down from points around its centre and links it to the nodes it hits.
 */
#include "game/gizmokinds/climbing/ClimbEdges.h"

#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmos/NamedSetups.h"
#include "game/gizmos/gizmomanager.h"

#include <cmath>

uint32_t GizmoClimb_OwnerWord(const void* owner) {
    return uint32_t(reinterpret_cast<uintptr_t>(owner));
}

void GizmoClimb_SetEdgesOpen(AIManager* ai, const void* owner, int32_t on) {
    if (!ai || !owner)
        return;
    ConvexEdgePtrList list;
    ai->CollectEdges(&list, 0, GizmoClimb_OwnerWord(owner));
    if (on)
        list.ClearEdgeFlags(kClimbEdgeBlocked);
    else
        list.SetEdgeFlags(kClimbEdgeBlocked);
    EdgeList_Clear(&list);
}

uint32_t GizmoClimb_LedgeLinkFlags(bool withJump) {
    return kGameLinkLedgeMove | (withJump ? kGameLinkJump : 0u);
}

namespace {

constexpr float kClimbEdgesWidth = 0.1524f;
constexpr float kClimbEdgesCost = 1.0f;

// The node under the point and the point dropped onto it.
ConvexNode* ClimbEdges_below(AIManager* ai, const VuVec& at, VuVec* dropped) {
    // With no node below, dropped still holds the probe point, so callers test the returned node
    // before using it.
    ConvexNode* n = ai->FindNodeBelow(at, VuVecMake(0.0f, -1000.0f, 0.0f, 0.0f));
    *dropped = at;
    if (n)
        n->ProjectOnto(dropped);
    return n;
}

}  // namespace

int32_t GizmoClimb_LinkLedgeWith(AIManager* ai, const GizmoBase* ledge, void* nodeIn,
                                 bool (*isLedge)(const void* context, const void* owner),
                                 const void* context) {
    auto* node = static_cast<ConvexNode*>(nodeIn);
    if (!ai || !ledge || !node)
        return 0;
    int32_t made = 0;
    // A null group doesn't stop the work: the links are still made and counted, just not
    // collected.
    Game_ConvexEdgePtrList* group = ai->NewEdgeGroup(false, 0);
    if (group)
        group->SetName(ledge->name);
    const uint32_t plain = GizmoClimb_LedgeLinkFlags(false);
    const uint32_t jump = GizmoClimb_LedgeLinkFlags(true);
    const uint32_t data = GizmoClimb_OwnerWord(ledge);
    const float h = NamedSetups_GetStandardHeight();
    VuVec c;
    node->GetCentre(&c);
    const auto ownedByLedge = [&](const ConvexNode* n) {
        return n->data != 0 && isLedge(context, reinterpret_cast<const void*>(uintptr_t(n->data)));
    };
    const auto link = [&](ConvexNode* from, ConvexNode* to, const VuVec& a, const VuVec& b,
                          uint32_t flags) {
        ConvexLink* l = ai->AddDynamicLink(from, to, a, b, kClimbEdgesWidth, kClimbEdgesWidth, 0.0f,
                                           0.0f, flags, kClimbEdgesCost, data, false);
        made += l ? 1 : 0;
        if (group && l)
            group->AddEdge(static_cast<ConvexEdge*>(l));
    };
    VuVec p;
    // Below.
    if (ConvexNode* n = ClimbEdges_below(ai, VuVecMake(c.x, c.y - 0.2f, c.z), &p)) {
        // Once a node is found the way down is linked whatever the drop, the way up only for a
        // short one. With h at 1.0 the limit is 2.2, so a drop of 2.0 links both ways and one of
        // 2.5 only down.
        const float dh = std::fabs(p.y - c.y);
        if (dh < 2.2f * h)
            link(n, node, p, c, jump);
        link(node, n, c, p, ownedByLedge(n) ? jump : plain);
    }
    // Around.
    const float offsets[4][2] = {{0.4f, 0.0f}, {-0.4f, 0.0f}, {0.0f, 0.4f}, {0.0f, -0.4f}};
    for (const auto& o : offsets) {
        ConvexNode* first = nullptr;
        // Each side is probed at 0.4 and again at 0.35 from the centre. The second hit counts only
        // if it is a different node from the first, so one area isn't linked twice from the same
        // side.
        for (const float k : {1.0f, 0.875f}) {
            ConvexNode* n =
                ClimbEdges_below(ai, VuVecMake(c.x + o[0] * k, c.y + h, c.z + o[1] * k), &p);
            if (!n || n == first || n == node || ownedByLedge(n) || !(std::fabs(p.y - c.y) < h))
                continue;
            if (k == 1.0f)
                first = n;
            link(node, n, c, p, plain);
            link(n, node, p, c, plain);
        }
    }
    // Above.
    if (ConvexNode* n = ClimbEdges_below(ai, VuVecMake(c.x, c.y + h, c.z), &p);
        n && n != node && ownedByLedge(n) && std::fabs(p.y - c.y) < 0.4f) {
        // Only another ledge's area gets here, and both directions carry the jump flag.
        link(node, n, c, p, jump);
        link(n, node, p, c, jump);
    }
    return made;
}

void* GizmoClimb_AddArea(AIManager* ai, const QoVec* points, int32_t count, const char* name,
                         const void* owner) {
    if (!ai || !points || count < 3)
        return nullptr;
    // The loop holds pointers into this array, so the array must outlive the call that reads it.
    // Points past the eighth are dropped.
    VuVec at[8];
    CMList<VuVec*> loop;
    for (int32_t i = 0; i < count && i < 8; ++i) {
        at[i] = VuVecMake(points[i].x, points[i].y, points[i].z);
        loop.AddTail(&at[i]);
    }
    void* area = ai->AddCustomNode(loop, name, GizmoClimb_OwnerWord(owner));
    loop.Clear();
    return area;
}
