// The grapples and the level's AI graph: the links a grapple lays across the
// gap below it, and the owners of the graph's grapple links; also the
// builder's preview of a grapple.
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/WhipTether.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/maths/gamedraw.h"

#include <cmath>
#include <cstdio>
#include <cstring>

constinit const QoHSpecial* GizmoGrapple_HookModels[3] = {};

namespace {

// Tried in this order from the hook outwards, so the nearest floor on a side wins and the link
// spans no more of the gap than it must.
constexpr float kGrappleLinksSteps[4] = {0.4f, 0.8f, 1.2f, 1.6f};
constexpr float kGrappleLinksAbove = 0.5f;
constexpr float kGrappleLinksWidth = 0.1f;
constexpr QoVec kGrappleLinksPullSwitchOffset = {0.0f, 0.02f, -0.17f};

GizmoGrapple* GrappleLinks_of(GizmoBase* g) { return static_cast<GizmoGrapple*>(g); }

QoVec GrappleLinks_turn(const QoVec& v, uint16_t angleX, uint16_t yaw) {
    QoMtx m;
    Gizmo_MtxFromAngles(&m, angleX, yaw, 0);
    QoVec turned;
    QoVecMtxRotate(&turned, &v, &m);
    return turned;
}

// Where the grapple's hook hangs once it is placed: the graph is linked
// before the level's gizmos are placed, so the hook is worked out from the
// position as placing does it (with the hook offset unless short or held).
QoVec GrappleLinks_hook(const GizmoGrapple* g) {
    // For short or held grapples the position itself is the hook, so no turn is worked out.
    if (g->IsShort() || g->held)
        return g->position;
    const QoVec o = GrappleLinks_turn(kGizmoGrappleHookOffset, g->angleX, g->angleY);
    return {g->position.x + o.x, g->position.y + o.y, g->position.z + o.z};
}

// The first node below the hook's side: at 0.4, 0.8, 1.2 and 1.6 along the
// direction, each on a segment from 0.5 above the hook down by the rope's
// length + 1. *at takes the point on the node below the probe.
ConvexNode* GrappleLinks_side(AIManager* ai, const GizmoGrapple* g, float dx, float dz, VuVec* at) {
    // With a rope of 2.0 the probe starts at the hook + 0.4 and drops 2.9, so with the extra 0.1
    // it covers 3.0, from 0.5 above the hook to 2.5 below it. Nothing is written to *at when all
    // four steps miss; callers must test the returned node before they use the point.
    const QoVec hook = GrappleLinks_hook(g);
    for (float step : kGrappleLinksSteps) {
        const float x = hook.x + dx * step, z = hook.z + dz * step;
        // FindNodeBelow starts 0.1 above the point and ends at the point
        // plus the drop.
        ConvexNode* node =
            ai->FindNodeBelow(VuVecMake(x, hook.y + kGrappleLinksAbove - 0.1f, z),
                              VuVecMake(0.0f, -(g->ropeLength + 1.0f - 0.1f), 0.0f, 0.0f));
        if (!node)
            continue;
        VuVec onto = VuVecMake(x, hook.y, z);
        node->ProjectOnto(&onto);
        *at = onto;
        return node;
    }
    return nullptr;
}

// Both ways between the two sides, into one group; the links made.
int32_t GrappleLinks_lay(AIManager* ai, GizmoGrapple* g, ConvexNode* a, const VuVec& pa,
                         ConvexNode* b, const VuVec& pb) {
    // One node under both sides means the floor runs on below the hook, so there is no gap to
    // cross and no link is laid.
    if (a == b)
        return 0;
    // The group is optional: without one the links are still added and counted, they just belong
    // to no group.
    Game_ConvexEdgePtrList* group = ai->NewEdgeGroup(false, 0);
    if (group && g->name[0])
        group->SetName(g->name);
    const uint32_t flag = GizmoGrapple_LinkFlag(g->IsShort());
    const uint32_t owner = GizmoGrapple_OwnerWord(g);
    // The cost is the straight distance between the two floor points and is the same both ways.
    // Points 0.4 either side of the hook on level floor cost 0.8.
    const float cost = VuVecDistance(pa, pb);
    int32_t made = 0;
    // Nodes and points swap together, so the start point of a link lies on its start node in both
    // directions.
    for (int32_t way = 0; way < 2; ++way) {
        ConvexLink* link =
            way == 0 ? ai->AddDynamicLink(a, b, pa, pb, kGrappleLinksWidth, kGrappleLinksWidth,
                                          0.0f, 0.0f, flag, cost, owner, false)
                     : ai->AddDynamicLink(b, a, pb, pa, kGrappleLinksWidth, kGrappleLinksWidth,
                                          0.0f, 0.0f, flag, cost, owner, false);
        // A direction that cannot be added is left out without undoing the other, so the result is
        // 0, 1 or 2.
        if (!link)
            continue;
        ++made;
        if (group)
            group->AddEdge(link);
    }
    return made;
}

}  // namespace

// Both the links laid here and the graph links that get an owner afterwards take their word from
// this function, so the two compare equal for the same grapple.
uint32_t GizmoGrapple_OwnerWord(const GizmoGrapple* grapple) {
    return uint32_t(reinterpret_cast<uintptr_t>(grapple));
}

uint32_t GizmoGrapple_LinkFlag(bool shortGrapple) {
    return shortGrapple ? AiLinkFlag_Register("WhipSwing", "Whip Swing")
                        : AiLinkFlag_Register("Grapple", "Grapple");
}

void GizmoGrappleManager::OnSceneLinked(void* aiManager) {
    auto* ai = static_cast<AIManager*>(aiManager);
    if (!ai)
        return;
    int32_t grapples = 0, links = 0;
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next()) {
        GizmoGrapple* g = GrappleLinks_of(b);
        ++grapples;
        // A grapple can lay a pair along x and another along z, four links at most.
        const float axes[2][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
        for (const auto& axis : axes) {
            VuVec pa, pb;
            ConvexNode* a = GrappleLinks_side(ai, g, -axis[0], -axis[1], &pa);
            // The far side is probed only once the near side has a node, and the links are laid
            // only with both, so pa and pb are never read unset.
            ConvexNode* c = a ? GrappleLinks_side(ai, g, axis[0], axis[1], &pb) : nullptr;
            if (a && c)
                links += GrappleLinks_lay(ai, g, a, pa, c, pb);
        }
    }
    if (grapples && GameCam_RecordsOn()) {
        char line[96];
        std::snprintf(line, sizeof line, "grapple ai links: %d grapples, %d links\n", int(grapples),
                      int(links));
        QoDebugPrint(line);
    }
}

void GizmoGrappleManager::OnAiGraphLinked(void* aiManager) {
    auto* ai = static_cast<AIManager*>(aiManager);
    if (!ai || !gizmos.Head())
        return;
    const uint32_t flags = GizmoGrapple_LinkFlag(false) | GizmoGrapple_LinkFlag(true);
    // With no flag bits the test below would skip each edge anyway, so the walk over the graphs is
    // spared.
    if (!flags)
        return;
    for (ConvexGraph* graph = ai->graphs.Head(); graph; graph = graph->Next())
        for (ConvexNode* n = graph->FirstNode(); n; n = n->Next())
            for (ConvexEdge* e = n->edges.Head(); e; e = e->Next()) {
                // An edge that already carries an owner word is left alone, which keeps the links
                // laid by OnSceneLinked with the grapple that made them.
                if (e->kind != kConvexEdgeLink || e->data || !(e->flags & flags))
                    continue;
                const QoVec mid = {(e->minPoint.x + e->maxPoint.x) * 0.5f,
                                   (e->minPoint.y + e->maxPoint.y) * 0.5f,
                                   (e->minPoint.z + e->maxPoint.z) * 0.5f};
                GizmoGrapple* best = nullptr;
                float bestSq = 0.0f;
                for (GizmoBase* b = gizmos.Head(); b; b = b->Next()) {
                    // The distance runs to the grapple's position, not to its hook point. On a tie
                    // the grapple earlier in the list stays, because only a smaller distance
                    // replaces it. best cannot be null after the loop, as an empty list has
                    // returned already.
                    const float dx = b->position.x - mid.x, dy = b->position.y - mid.y,
                                dz = b->position.z - mid.z;
                    const float d = dx * dx + dy * dy + dz * dz;
                    if (!best || d < bestSq) {
                        best = GrappleLinks_of(b);
                        bestSq = d;
                    }
                }
                e->data = GizmoGrapple_OwnerWord(best);
            }
}

int GizmoGrappleManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int angleX, int yaw,
                                    int angleZ, float, int colour, int preview, float) {
    GizmoGrapple* g = gizmo ? GrappleLinks_of(gizmo) : nullptr;
    // A grapple without a position draws nothing but still answers 1; only a null grapple gives 0.
    if (!g || !position)
        return g ? 1 : 0;
    QoMtx at;
    Gizmo_MtxFromAngles(&at, 0, uint16_t(yaw), 0);
    QoMtxSetTrans(&at, position);
    if (Builder_EditMode == 1 && GameDraw.specialDraw) {
        if (floatModel.entry)
            GameDraw.specialDraw(&floatModel, &at, nullptr);
        if (propModel.entry) {
            QoMtx spin;
            // The propeller makes one turn a second on top of the yaw: at GameTime 3.25 the
            // fraction 0.25 adds 16384, a quarter of the 65536 steps. The 16-bit cast wraps the
            // sum.
            Gizmo_MtxFromAngles(&spin, 0,
                                uint16_t(yaw + int32_t(std::fmod(GameTime, 1.0f) * 65536.0f)), 0);
            QoMtxSetTrans(&spin, position);
            GameDraw.specialDraw(&propModel, &spin, nullptr);
        }
    }
    // Normal grapples take entry 0. Short ones take 1 or 2 by bit 1 of the kind: 0x1 gives 1 and
    // 0x3 gives 2. An entry may be null, hence the test before drawing.
    const QoHSpecial* hook =
        GizmoGrapple_HookModels[g->IsShort() ? 1 + ((g->grappleKind >> 1) & 1) : 0];
    if ((g->grappleFlags & kGrappleDrawModel) && hook && GameDraw.drawFaded) {
        QoMtx m;
        Gizmo_MtxFromAngles(&m, uint16_t(angleX), uint16_t(yaw), uint16_t(angleZ));
        QoMtxSetTrans(&m, position);
        // The colour is made unsigned before the shift so that a set top bit brings in no sign
        // bits. A top byte of 0x80 gives 128 / 255, about 0.5.
        GameDraw.drawFaded(hook, &m, float((uint32_t(colour) >> 24) & 0xFFu) / 255.0f, nullptr);
    }
    if (!g->IsRope() || !preview)
        return 1;
    QoVec top = *position;
    // A short grapple's rope starts at the position itself. Otherwise the hook offset is added,
    // and for the pull switch carrier its own offset comes first, turned by the yaw alone.
    if (!g->IsShort()) {
        if (std::strcmp(g->carrierName, "PullSwitchGrapple") == 0) {
            const QoVec o = GrappleLinks_turn(kGrappleLinksPullSwitchOffset, 0, uint16_t(yaw));
            top = {top.x + o.x, top.y + o.y, top.z + o.z};
        }
        const QoVec o = GrappleLinks_turn(kGizmoGrappleHookOffset, uint16_t(angleX), uint16_t(yaw));
        top = {top.x + o.x, top.y + o.y, top.z + o.z};
    }
    // The top plus six points below it: with a rope of 3.0 they lie 0.5 apart and the last is 3.0
    // under the top.
    QoVec points[1 + kGrappleRopePoints];
    points[0] = top;
    for (int32_t i = 1; i <= kGrappleRopePoints; ++i)
        points[i] = {top.x, top.y - float(i) * g->ropeLength / 6.0f, top.z};
    // Row 5 is the whip's, drawn as row 6 with the snake-whip extra.
    const int32_t style = g->ropeStyle == 5 ? Whip_RibbonStyle(nullptr) : g->ropeStyle;
    Whip_DrawRibbon(points, 1 + kGrappleRopePoints, 0xFFFFFFFFu, style, g->ropeLength);
    return 1;
}
