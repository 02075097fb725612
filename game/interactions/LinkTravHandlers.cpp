// The link handlers: what an AI character does when it reaches a flagged
// link (graph and route forms; the forms differ in where their points come
// from).
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavRoutes.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/interactions/LinkTrav.h"
#include "game/interactions/LinkTravKit.h"
#include "game/interactions/PathCnxHelpers.h"
#include "game/interactions/TakeOver.h"

#include <algorithm>
#include <cmath>

using namespace linktrav;

namespace {

// Decides, for each kind of flagged link, whether a character keeps steering, waits, is warped to
// the far end while unseen, or starts a traversal. Each public Graph/Route pair resolves the
// character and passes a constant route flag to one shared handler, which takes its end points
// from HandlerPtsOf and works the same way for both forms. Handlers run again on later calls, so
// progress is kept in the character: linkPhase, linkStepTimer, linkJumpDistance and the cached
// linkEntry and climbLink. Once a handler calls one of the begin functions, the step id it passed
// carries on the movement. The pre-check at the end instead starts from a grapple the character
// already hangs on.
constexpr int32_t kLinkTravActionNone = 0;
constexpr int32_t kLinkTravActionGrapple = 1;
constexpr int32_t kLinkTravActionHatch = 3;
constexpr int32_t kLinkTravActionLedge = 6;
constexpr int32_t kLinkTravActionMagnet = 11;
constexpr int32_t kLinkTravActionClimb = 14;
constexpr int16_t kLinkTravGrappleKind = 1;
constexpr int16_t kLinkTravLedgeKind2 = 2;

// The points of the current link in either form: P near end (A), N far end
// (B), take-off distance, landing radius (B's radius) and link height.
struct HandlerPts {
    // Stays false when the route has no far node or the graph path has no next point. The
    // remaining points are then still zero, so handlers must test this before steering or warping
    // to them.
    bool ok = false;
    bool route = false;
    QoVec P{}, N{};
    float D = 0.0f, R = 0.0f, H = 0.0f;
    float length = 0.0f;  // route: L's length
    RouteView rv;
    GraphView gv;
};

// Reads the link afresh on each call, so ends that move are followed from frame to frame. H is
// filled only on graph paths and length only on routes; the other form leaves them at 0.
HandlerPts HandlerPtsOf(GameObject* ch, bool route) {
    HandlerPts t;
    t.route = route;
    if (route) {
        t.rv = Route(ch);
        if (!t.rv.B)
            return t;
        t.P = Pos(t.rv.A);
        t.N = Pos(t.rv.B);
        t.D = t.rv.A->radius;
        t.R = t.rv.B->radius;
        t.length = t.rv.link->length;
    } else {
        t.gv = Graph(ch);
        if (!t.gv.hasNext)
            return t;
        t.P = t.gv.P;
        t.N = t.gv.N;
        t.D = t.gv.D;
        t.R = t.gv.R;
        t.H = t.gv.H;
    }
    t.ok = true;
    return t;
}

// Gives the point where the character leaves the near end. On a route it lies the near node's
// radius along the link, at the near node's height: with radius 0.5 and length 2, s is 0.25, a
// quarter of the way in x and z. A link without length gives P itself, which also avoids dividing
// by zero.
QoVec HandlerTakeOff(const HandlerPts& t) {
    if (!t.route)
        return TakeOff(t.P, t.N, t.D);
    if (!(t.length > 0.0f))
        return t.P;
    const float s = std::max(t.D, 0.0f) / t.length;
    return {t.P.x + (t.N.x - t.P.x) * s, t.P.y, t.P.z + (t.N.z - t.P.z) * s};
}

// Routes must warp to the node and graph paths to the bare point, so that the matching operation
// is used. A true result means the character was moved, and callers return at once because the
// points in t no longer describe where it stands.
bool HandlerWarpFar(GameObject* ch, const HandlerPts& t, LinkTravWarpCallback cb = nullptr) {
    return t.route ? LinkTrav_WarpToRouteNodeIfUnseen(ch, t.rv.B, cb)
                   : LinkTrav_WarpIfUnseen(ch, &t.N, cb);
}

// Begins a traversal heading for the far end; `withNear` passes the near
// end as the aux point (the route's second node).
void HandlerBegin(GameObject* ch, const HandlerPts& t, bool withNear, int32_t step) {
    if (t.route)
        LinkTrav_BeginOnRouteNode(ch, t.rv.B, withNear ? t.rv.A : nullptr, step);
    else
        LinkTrav_Begin(ch, &t.N, withNear ? &t.P : nullptr, step);
}

// The link's flags cut down to what this character is able to do. Tests on the raw flags ask what
// the link demands; tests on this result ask what the character can use.
uint32_t HandlerUsable(GameObject* ch, uint32_t flags) { return flags & Cr(ch)->capabilityFlags; }
// The check for a zero bit covers flags the variant does not register. A mask of several bits
// matches when any one of them is set.
bool Has(uint32_t word, uint32_t bit) { return bit && (word & bit); }
uint32_t AnyJumpBits() {
    return LinkFlag.jump | LinkFlag.doubleJump | LinkFlag.highJump | LinkFlag.glide;
}

// True when either end of the graph link belongs to a dynamic node, in which case the jump has to
// be timed. No current link counts as not moving.
bool HandlerItemMoves(GameObject* ch) {
    const GraphView v = Graph(ch);
    return v.link && ((v.link->owner && v.link->owner->kind == kConvexNodeDynamic) ||
                      (v.link->destination && v.link->destination->kind == kConvexNodeDynamic));
}

// Another character standing at the far end (phase 5 of the jump link).
bool HandlerFarEndTaken(GameObject* ch, const HandlerPts& t) {
    CharAIRecord* cr = Cr(ch);
    for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c)) {
        if (c == ch || c->dying || !c->active)
            continue;
        // Characters that merely wander by are ignored. Apart from the first player's character,
        // one counts if it follows a path connection, is in a traversal, or has a link phase at
        // least as high as ours; the caller is in phase 5 here, so a character still waiting in
        // phase 1 does not block on that ground.
        const bool counts = c == CurrentPlayerChar[0] || c->ai.path.connection ||
                            c->ai.linkActive || c->ai.linkPhase >= cr->linkPhase;
        if (!counts)
            continue;
        // The far point must lie within the other character's height, with 0.05 of slack at both
        // ends, so someone on a floor above or below does not block the jump.
        if (!(t.N.y >= c->pos.y - 0.05f && t.N.y <= c->pos.y + c->height + 0.05f))
            continue;
        // Twice the other's radius plus our own: with both at 0.2 the reach is 0.6. The test per
        // axis is a cheap way out before the exact circle test.
        const float reach = 2.0f * c->radius + cr->radius;
        if (std::fabs(c->pos.x - t.N.x) >= reach || std::fabs(c->pos.z - t.N.z) >= reach)
            continue;
        if (FlatDistSq(c->pos, t.N) < reach * reach)
            return true;
    }
    return false;
}

// An occupied far node does not block when it is the character's own current node, since otherwise
// it could be held up by its own presence there.
bool HandlerRouteExitBlocked(GameObject* ch, const HandlerPts& t) {
    if (!NodeOccupied(t.rv, t.rv.B))
        return false;
    const AIPathState& s = Cr(ch)->path;
    return !(t.rv.path && s.node >= 0 && AIPath_Node(t.rv.path, s.node) == t.rv.B);
}

// Runs the jump as phases kept in linkPhase: 0 not started, 1 walking to the take-off point, 2 and
// 3 timing a moving end, 4 charging, 5 jumping. Most phase changes take effect on the next call,
// because the switch leaves after setting the new value; only 4 can run on into 5.
int32_t HandlerJump(AICreature*, GameObject* ch, int32_t flag, bool route) {
    CharAIRecord* cr = Cr(ch);
    // A reference into the record, so each assignment below is stored at once and survives the
    // early returns.
    uint8_t& phase = cr->linkPhase;
    if (route && !(WorldInfo_Current && WorldInfo_Current->aiSys)) {
        phase = 0;
        return 0;
    }
    const HandlerPts t = HandlerPtsOf(ch, route);
    if (!t.ok)
        return 0;
    const LinkTravFlags& f = LinkFlag;
    const uint32_t flags = LinkTrav_CurrentLinkFlags(ch);
    const uint32_t u = HandlerUsable(ch, flags);
    const bool inLedge = In(ch, CharContextId_Ledge);
    const bool noDest = Has(flags, f.noDestCheck);
    const bool exitOk = route ? Within(ch->pos, t.N, t.R) : LinkTrav_AtLinkExit(ch);
    const bool blocked = route ? HandlerRouteExitBlocked(ch, t) : LinkTrav_ExitBlocked(ch);
    // 1-2: at or on a ledge, arrived, or waiting at the link.
    if (Has(u, f.ledgeMove) || inLedge) {
        if (inLedge) {
            if (!route && LinkTrav_AtLinkExit(ch))
                return 0;
            const float y = ch->ctx.jumpBase;
            if (route && y >= t.rv.B->bottom && y <= t.rv.B->top && Within(ch->pos, t.N, t.R))
                return 0;
        }
        if (phase == 0)
            phase = 1;
    } else if (Within(ch->pos, t.N, t.R) && t.N.y - ch->pos.y < 0.05f) {
        phase = 0;
        return 0;
    } else if (!noDest && !exitOk && blocked) {
        if (HandlerWarpFar(ch, t))
            return 1;
        phase = 1;
    } else if (phase == 0) {
        phase = 1;
        bool near = Within(ch->pos, t.N, t.R);
        // Progress is a fraction of the link, so it is scaled to a distance first. Travelling in
        // direction 0 on a link of length 4 with R 0.5, progress 0.9 gives 3.6, which is past 3.5
        // and needs no jump.
        if (route && t.length > 0.0f) {
            const float along = cr->path.progress * t.length;
            near = t.rv.d == 0 ? along > t.length - t.R : along < t.D;
        }
        if (near) {
            phase = 0;
            return 0;
        }
    }
    // 3-5: the take-off point.
    const QoVec K = HandlerTakeOff(t);
    SteerTo(ch, K);
    const float stuck = cr->body ? cr->body->stuckTime : 0.0f;
    bool atTakeOff = false;
    // Close enough is 0.1 from the take-off point. A character stuck on the way is accepted too,
    // after 1.5 on routes and 0.1 on graph paths, so an obstructed take-off point cannot hold it
    // for ever. Without the caller's flag it never counts as being at take-off.
    if (flag && (Within(ch->pos, K, 0.1f) || stuck > (route ? 1.5f : 0.1f) || Has(u, f.ledgeMove) ||
                 inLedge)) {
        Hold(ch);
        atTakeOff = true;
    }
    const float reach = LinkTrav_Config.jumpHeight ? LinkTrav_Config.jumpHeight(ch, u) : 0.8f;
    // Falls back to phase 1 even when the timing or charging had begun, so the whole sequence is
    // done again once the flag clears. The empty branch in phase 1 keeps it there meanwhile.
    if (Has(flags, f.dontJumpNow)) {
        cr->aiFlags |= kLinkTravWaiting;
        phase = 1;
    }
    const bool aMoves = route && NodeMoves(t.rv.A), bMoves = route && NodeMoves(t.rv.B);
    const float e = route ? std::sqrt(FlatDistSq(ch->pos, t.N)) : 0.0f;
    // The far end's radius extends the reach: with reach 1.2 and R 0.5, a flat distance of up to
    // 1.7 is in reach.
    const bool inReach = reach >= e - t.R;
    switch (phase) {
        case 1:
            if (atTakeOff) {
                if (noDest || exitOk || !blocked) {
                    if (Has(flags, f.dontJumpNow)) {
                    } else if (route) {
                        // Timing is needed only if the ends move against each other. Two still
                        // nodes, or two nodes riding the same object, keep their distance, so the
                        // jump goes straight to phase 4.
                        if (!aMoves && !bMoves)
                            phase = 4;
                        else if (aMoves && bMoves && t.rv.A->object == t.rv.B->object)
                            phase = 4;
                        else
                            phase = 2;
                    } else if (Has(flags, f.jumpNow) || !HandlerItemMoves(ch)) {
                        phase = 4;
                    } else if (flags & kLinkTravSkipBit) {
                        cr->route->SnapLinkBlob(cr->position);
                    } else {
                        // A moving graph link is jumped only when reachable at this moment. The
                        // flat limit is half the padded reach, so a reach of 0.8 gives 0.45.
                        // Otherwise the link goes to SnapLinkBlob and the phase stays 1, which
                        // repeats the test on the next call.
                        const float J = leap::D(ch).jumpHeight;
                        if (LinkTrav_JumpReachable(ch->pos, t.N, J + 0.1f, (reach + 0.1f) / 2.0f))
                            phase = 4;
                        else if (cr->route)
                            cr->route->SnapLinkBlob(cr->position);
                    }
                }
            } else if (blocked && HandlerWarpFar(ch, t)) {
                return 1;
            }
            break;
        case 2: {
            float stored = e;
            if (Has(flags, f.jumpNow)) {
                phase = 4;
            } else if ((!aMoves && !bMoves) || !inReach) {
                phase = 3;
                // With the stored distance at 0, a far end that is back in reach on the very next
                // call passes the growing test in phase 3 at once.
                if (bMoves)
                    stored = 0.0f;
            } else {
                ch->linkJumpDistance = stored;
                Busy(ch);
                return 1;
            }
            ch->linkJumpDistance = stored;
            break;
        }
        case 3: {
            float stored = e;
            if (Has(flags, f.jumpNow)) {
                phase = 4;
            } else if ((!aMoves && !bMoves) || inReach) {
                // Neither end moves any more, so there is no approach to wait for: clearing the
                // distance lets any positive e pass the test below.
                if (!aMoves && !bMoves)
                    ch->linkJumpDistance = 0.0f;
                // Jumps just after the closest point, when the distance begins to grow. If 1.7 is
                // in reach and the calls see 2.0, 1.6, 1.4 and 1.5, the first three are stored and
                // the fourth moves on to phase 4.
                if (e > ch->linkJumpDistance) {
                    phase = 4;
                    stored = 0.0f;
                } else {
                    ch->linkJumpDistance = stored;
                    Busy(ch);
                    return 1;
                }
            } else {
                ch->linkJumpDistance = stored;
                Busy(ch);
                return 1;
            }
            ch->linkJumpDistance = stored;
            break;
        }
        case 4:
            if (Has(flags, f.highJump | f.doubleJump | f.glide)) {
                // An empty charge meter costs one more call: linkJumpPending is raised and the
                // jump starts from phase 5 next time. With some charge present the flag is cleared
                // and the jump starts in this call.
                if (!(ch->chargeMeter > 0.0f)) {
                    phase = 5;
                    ch->linkJumpPending = 1;
                    Busy(ch);
                    return 1;
                }
            }
            phase = 5;
            ch->linkJumpPending = 0;
            [[fallthrough]];
        case 5:
            if (HandlerWarpFar(ch, t))
                return 1;
            // Checked last, right before the jump, because the far end may have been taken during
            // the timing. Going back to phase 1 repeats the approach; links with the
            // no-destination-check flag skip this.
            if (!noDest && HandlerFarEndTaken(ch, t)) {
                phase = 1;
                Busy(ch);
                return 1;
            }
            // The traversal must be begun before the button is pressed, so the jump press step is
            // already in charge when the jump starts.
            HandlerBegin(ch, t, false, LinkTravStep.jumpPress);
            PressJump(ch);
            break;
        default:
            break;
    }
    Busy(ch);
    return 1;
}

// The ledge of the link: the path item's on graph paths, the link action
// entry's on routes (cached in the character).
AIPathCnxHelperEntry* HandlerEntry(GameObject* ch, int16_t kind) {
    const AIPathState& s = Cr(ch)->path;
    auto* cached = static_cast<AIPathCnxHelperEntry*>(ch->linkEntry);
    if (cached && cached->link == s.connection && cached->kind == kind &&
        (cached->direction == 255 || cached->direction == s.direction))
        return cached;
    cached = AIPathCnxHelper_Find(LinkTrav_HelperSys(), ch, nullptr, s.direction, kind, nullptr);
    ch->linkEntry = cached;
    return cached;
}

GizmoLedge* HandlerGraphLedge(GameObject* ch) {
    return ch->aiLedge ? GizmoLedge_From(ch->aiLedge) : nullptr;
}

int32_t HandlerLedgeJump(AICreature* creature, GameObject* ch, int32_t flag, bool route) {
    CharAIRecord* cr = Cr(ch);
    const HandlerPts t = HandlerPtsOf(ch, route);
    if (!t.ok)
        return 0;
    // Holds the character until the step timer has dropped to -0.5 or lower, which leaves a pause
    // beyond the timer's zero between one ledge move and the next.
    if (ch->linkStepTimer > -0.5f) {
        Hold(ch);
        Busy(ch);
        return 1;
    }
    const uint32_t flags = LinkTrav_CurrentLinkFlags(ch);
    if (Has(flags, LinkFlag.dontJumpNow)) {
        SteerTo(ch, t.P);
        cr->aiFlags |= kLinkTravWaiting;
        Busy(ch);
        return 1;
    }
    if (HandlerWarpFar(
            ch, t, route ? LinkTrav_SnapToLedgeAfterWarpRoute : LinkTrav_SnapToLedgeAfterWarpGraph))
        return 1;
    GizmoLedge* ledge = nullptr;
    if (route) {
        AIPathCnxHelperEntry* entry =
            HandlerEntry(ch, LinkTrav_Config.variant == 1 ? 1 : kLinkTravLedgeKind2);
        // Without a ledge entry the link is treated as a plain jump. The graph form below does the
        // same when the character has no ledge set.
        if (!entry)
            return LinkTrav_OnJumpLinkRoute(creature, ch, flag);
        // The entry holds the ledges of both ends, so the direction of travel picks the one at the
        // far end.
        ledge = static_cast<GizmoLedge*>((t.rv.d == 0 ? entry->second : entry->first));
        // Hanging on the far ledge already, or on any ledge if the entry has none there. If the
        // far point can be reached from the hanging height with a normal jump, no big jump is
        // started.
        if (In(ch, CharContextId_Ledge) && (!ledge || ch->ctx.ctxObject == ledge)) {
            const QoVec from = {ch->pos.x, ch->ctx.jumpBase, ch->pos.z};
            if (LinkTrav_JumpReachable(from, t.N, leap::D(ch).jumpHeight + 0.1f, t.R))
                return 0;
        }
    } else {
        ledge = HandlerGraphLedge(ch);
        if (!ledge)
            return LinkTrav_OnJumpLinkGraph(creature, ch, flag);
        if (In(ch, CharContextId_Ledge) && ch->ctx.ctxObject == ledge && LinkTrav_AtLinkExit(ch))
            return 0;
    }
    // Lowered by the head height so that the head, and not the feet, ends level with the ledge
    // point: with the ledge at 3.0 and a head height of 0.6 the target is 2.4.
    const QoVec target = {t.N.x, t.N.y - HeadHeight(ch), t.N.z};
    Char_BigJumpTo(ch, &target, 0, 0.25f, 1.0f, 0, 0);
    // The jump may not have started, so the context is what decides. If it did not, no traversal
    // is begun and the next call tries again.
    if (In(ch, CharContextId_BigJump)) {
        if (ledge) {
            // Half a turn from the ledge's own angle. The cast wraps within 16 bits, so 0xC000
            // becomes 0x4000.
            const uint16_t facing = uint16_t(ledge->angleY + 0x8000);
            ch->heading = ch->targetHeading = ch->heading2 = facing;
        }
        HandlerBegin(ch, t, false, LinkTravStep.ledgeCatch);
        const float run = leap::D(ch).runSpeed;
        if (run > 0.0f) {
            const float d = std::sqrt(FlatDistSq(t.P, t.N));
            // The flight is timed at 1.25 times running speed but never under 0.5: a distance of 5
            // at speed 2 takes 2.0, while a distance of 1 would give 0.4 and is raised to 0.5.
            // Without a run speed the jump keeps its own duration.
            ch->ctx.ctxDuration = std::max(d / (1.25f * run), 0.5f);
        }
    }
    Hold(ch);
    Busy(ch);
    return 1;
}

int32_t HandlerLedgeMove(AICreature* creature, GameObject* ch, int32_t flag, bool route) {
    const uint32_t flags = LinkTrav_CurrentLinkFlags(ch);
    // A ledge link that also carries a jump bit is crossed by the ledge jump, if the character can
    // use one of those bits. If it can use none, nothing is requested.
    if (flags & AnyJumpBits()) {
        if (HandlerUsable(ch, flags) & AnyJumpBits())
            return HandlerLedgeJump(creature, ch, flag, route);
        return 1;
    }
    const HandlerPts t = HandlerPtsOf(ch, route);
    Request(ch, nullptr, kLinkTravActionLedge);
    if (!t.ok)
        return 0;
    return HandlerWarpFar(
               ch, t,
               route ? LinkTrav_SnapToLedgeAfterWarpRoute : LinkTrav_SnapToLedgeAfterWarpGraph)
               ? 1
               : 0;
}

int32_t HandlerBigJump(GameObject* ch, bool route) {
    const HandlerPts t = HandlerPtsOf(ch, route);
    if (!t.ok)
        return 0;
    if (Has(LinkTrav_CurrentLinkFlags(ch), LinkFlag.dontJumpNow)) {
        SteerTo(ch, t.P);
        Cr(ch)->aiFlags |= kLinkTravWaiting;
        Busy(ch);
        return 1;
    }
    if (HandlerWarpFar(ch, t))
        return 1;
    Char_BigJumpTo(ch, &t.N, 0, 0.5f, 1.0f, 0, 0);
    if (route)
        LinkTrav_BeginOnRouteNode(ch, t.rv.B, nullptr, LinkTravStep.bigJumpLand);
    else
        LinkTrav_Begin(ch, &t.P, &t.N, LinkTravStep.bigJumpLand);
    return 0;
}

int32_t HandlerHatch(GameObject* ch, bool route) {
    if (ch->linkStepTimer > 0.0f) {
        Hold(ch);
        Busy(ch);
        return 1;
    }
    const HandlerPts t = HandlerPtsOf(ch, route);
    // The teleport context shows that the hatch has taken the character in, so from here the exit
    // step leads it to the far end. This is tested before the warp, which therefore cannot cut
    // into a running hatch passage.
    if (t.ok && In(ch, CharContextId_Teleport)) {
        SteerTo(ch, t.N);
        HandlerBegin(ch, t, false, LinkTravStep.hatchExit);
    } else if (t.ok && HandlerWarpFar(ch, t)) {
        return 1;
    } else {
        if (t.ok)
            SteerTo(ch, t.P);
        HoldAction(ch);
        Request(ch, nullptr, kLinkTravActionHatch, 1, 0.0f);
    }
    Busy(ch);
    return 1;
}

int32_t HandlerClimb(GameObject* ch, bool route) {
    CharAIRecord* cr = Cr(ch);
    const HandlerPts t = HandlerPtsOf(ch, route);
    if (!t.ok)
        return 1;
    // The climbable of the link (cached with the link it belongs to).
    void* link = route ? static_cast<void*>(t.rv.link) : static_cast<void*>(t.gv.edge);
    // A climbPath found for another link must not be reused, so it is dropped whenever the link
    // changes.
    if (cr->climbLink != link) {
        cr->climbLink = link;
        cr->climbPath = nullptr;
    }
    const uint32_t flags = LinkTrav_CurrentLinkFlags(ch);
    if (route ? !cr->climbPath && !t.rv.link : !HandlerUsable(ch, flags))
        return 1;
    // On graph paths the ends are swapped in the take-off call, which insets the goal from the far
    // end by its radius towards the near end.
    const QoVec Q = route ? t.N : TakeOff(t.N, t.P, t.R);
    const bool magnet = Has(flags, LinkFlag.magnetClimb);
    if (!magnet && HandlerWarpFar(ch, t))
        return 1;
    // Magnet climbs begin no traversal: the action is requested anew on each call, and the
    // character is steered to the near end at its own height until the climb context takes over.
    if (magnet) {
        Request(ch, nullptr, kLinkTravActionMagnet, 0, 5.0f);
        if (!In(ch, CharContextId_Climb))
            SteerTo(ch, {t.P.x, ch->pos.y, t.P.z});
        return 1;
    }
    int32_t step = LinkTravStep.climbUp;
    const float nearY = route ? t.rv.A->bottom : t.P.y;
    // A far end that is not higher, a level one included, is climbed down to. A character standing
    // on the ground below the near end has nothing left to descend: with the near end at 3 and the
    // character at 0, the handler returns 0.
    if (!(t.P.y < Q.y)) {
        if (OnGround(ch) && nearY > ch->pos.y)
            return 0;
        step = LinkTravStep.climbDown;
    }
    if (route)
        LinkTrav_BeginOnRouteNode(ch, t.rv.B, t.rv.A, step);
    else
        LinkTrav_Begin(ch, &Q, &t.P, step);
    return 1;
}

GizmoGrapple* HandlerGrappleOf(GameObject* ch, bool route) {
    if (!route)
        return static_cast<GizmoGrapple*>(GrappleOfItem(ItemAt(ch)));
    AIPathCnxHelperEntry* entry = HandlerEntry(ch, kLinkTravGrappleKind);
    return entry ? static_cast<GizmoGrapple*>(entry->first) : nullptr;
}

int32_t HandlerGrapple(GameObject* ch, int32_t flag, bool route) {
    CharAIRecord* cr = Cr(ch);
    GizmoGrapple* g = HandlerGrappleOf(ch, route);
    if (!g) {
        Hold(ch);
        return 1;
    }
    const HandlerPts t = HandlerPtsOf(ch, route);
    if (!t.ok) {
        Hold(ch);
        return 1;
    }
    if (HandlerWarpFar(ch, t))
        return 1;
    if (!Grappling(ch, g)) {
        const QoVec K = HandlerTakeOff(t);
        SteerTo(ch, K);
        GameObject* users[2] = {};
        // One user at a time: while another character is on the grapple, this one stands still and
        // looks at it, and makes no request.
        if (GizmoGrapple_CountUsers(users, g, ch, nullptr) > 0 && users[0]) {
            Hold(ch);
            cr->faceTarget = users[0];
            Char_LookAtCharacter(ch, users[0]);
            return 1;
        }
        if (flag && Within(ch->pos, K, 0.1f)) {
            RequestGizmo(ch, g, kLinkTravActionGrapple);
            // The near end goes along as the second point, in the approach here and in the swing
            // below, so the step knows both ends of the link.
            HandlerBegin(ch, t, true, LinkTravStep.grappleApproach);
        }
        return 1;
    }
    Hold(ch);
    RequestGizmo(ch, g, kLinkTravActionGrapple);
    HandlerBegin(ch, t, true, LinkTravStep.grappleSwing);
    return 1;
}

int32_t HandlerObstacle(GameObject* ch, bool route) {
    CharAIRecord* cr = Cr(ch);
    uint8_t& phase = cr->linkPhase;
    // Chooses the end by which half of the link the character is in: up to 0.5 the waiting point
    // is at nodeA and the goal is nodeB, beyond that the reverse.
    const int32_t s = cr->path.progress <= 0.5f ? 1 : 0;
    const HandlerPts t = HandlerPtsOf(ch, route);
    if (route && t.ok) {
        const AIPathNode* F = s == 1
                                  ? t.rv.link ? AIPath_Node(t.rv.path, t.rv.link->nodeB) : nullptr
                                  : AIPath_Node(t.rv.path, t.rv.link->nodeA);
        const AIPathNode* G = s == 1 ? AIPath_Node(t.rv.path, t.rv.link->nodeA)
                                     : AIPath_Node(t.rv.path, t.rv.link->nodeB);
        if (!F || !G)
            return 0;
        const QoVec f = Pos(F), gp = Pos(G);
        // The waiting point stays inside the node by the character's own radius: a node radius of
        // 0.5, an own radius of 0.2 and a length of 3 put it a tenth of the way along. A character
        // wider than the node waits at its centre.
        const float along =
            t.length > 0.0f ? std::max(G->radius - cr->radius, 0.0f) / t.length : 0.0f;
        const QoVec Q = {gp.x + (f.x - gp.x) * along, gp.y, gp.z + (f.z - gp.z) * along};
        SteerTo(ch, Q);
        if (Within(ch->pos, Q, cr->radius)) {
            const float frac = t.length > 0.0f ? F->radius / t.length : 0.0f;
            const float p = cr->path.progress;
            const bool notPast = s == 0 ? p > frac : p < 1.0f - frac;
            if (notPast) {
                phase = 0;
            } else if (cr->path.direction == s) {
                return 0;
            } else if (phase == 0) {
                // Phase 1 remembers that the link was seen closed. Only a later call that finds it
                // open begins the approach, so a link that was open all along does not start one
                // here.
                if (t.rv.link->open == 0)
                    phase = 1;
            } else if (phase == 1 && t.rv.link->open) {
                LinkTrav_BeginOnRouteNode(ch, const_cast<AIPathNode*>(F), nullptr,
                                          LinkTravStep.approach);
            }
        } else {
            phase = 0;
        }
        Busy(ch);
        return 1;
    }
    const QoVec target = {cr->steerTarget.x, cr->steerTarget.y, cr->steerTarget.z};
    if (Within(ch->pos, target, cr->radius)) {
        if (cr->path.direction == s)
            return 0;
        // The graph form watches the obstacle bit of the edge instead: it must be seen clear first
        // and then set before the approach begins. Leaving the waiting spot resets the phase, so
        // both must be seen while standing there.
        const uint32_t obstacle = t.gv.edge ? (t.gv.edge->flags & kLinkTravObstacle) : 0;
        if (phase == 0) {
            if (!obstacle)
                phase = 1;
        } else if (phase == 1 && obstacle && t.ok) {
            LinkTrav_Begin(ch, &t.N, nullptr, LinkTravStep.approach);
        }
        Busy(ch);
        return 1;
    }
    phase = 0;
    Busy(ch);
    return 1;
}

int32_t HandlerGrappleV3(GameObject* ch, bool route) {
    const HandlerPts t = HandlerPtsOf(ch, route);
    if (t.ok && HandlerWarpFar(ch, t))
        return 1;
    Busy(ch);
    if (InGrapple(ch) && t.ok) {
        RequestGizmo(ch, ch->ctx.ctxObject, kLinkTravActionGrapple);
        HandlerBegin(ch, t, true, LinkTravStep.grappleSwing);
        // Written after the begin call, so this is the value the swing step starts with.
        ch->linkStepTimer = 1.0f;
        return 1;
    }
    if (t.ok)
        SteerTo(ch, t.P);
    // While the timer runs the character only walks to the near end; the grapple is not requested
    // again until it has run out.
    if (ch->linkStepTimer > 0.0f)
        return 0;
    Request(ch, nullptr, kLinkTravActionGrapple);
    HoldAction(ch);
    return 0;
}

// Needs an object as well as the context. A tube whose flag 0x4 is set does not count, while
// gliding counts with any object.
bool HandlerInTube(const GameObject* ch) {
    const auto* g = static_cast<const GizmoBase*>(ch->ctx.ctxObject);
    return (In(ch, CharContextId_Tube) && g && !(g->flags & 0x4)) ||
           (In(ch, CharContextId_Glide) && g);
}

int32_t HandlerHoverTube(GameObject* ch, bool route) {
    CharAIRecord* cr = Cr(ch);
    uint8_t& phase = cr->linkPhase;
    const HandlerPts t = HandlerPtsOf(ch, route);
    if (!t.ok)
        return 0;
    SteerTo(ch, t.P);
    const uint32_t flags = LinkTrav_CurrentLinkFlags(ch);
    const bool occupied = route ? NodeOccupied(t.rv, t.rv.B) : false;
    // Only routes can find the far end occupied here. The phase goes back to 0, so the tube has to
    // be entered anew after the wait.
    if (!Has(flags, LinkFlag.noDestCheck) && occupied) {
        if (HandlerWarpFar(ch, t))
            return 1;
        phase = 0;
        Busy(ch);
        return 1;
    }
    if (phase != 0 && HandlerWarpFar(ch, t))
        return 1;
    // Phase 0 waits at the near end until the character is in the tube. It then runs straight on,
    // so one that is already rising leaves for the far end in the same call.
    if (phase == 0) {
        if (!HandlerInTube(ch)) {
            Busy(ch);
            return 1;
        }
        phase = 1;
    }
    if (phase <= 1) {
        if (!HandlerInTube(ch) || ch->vel.y > 0.0f)
            phase = 2;
        else {
            Busy(ch);
            return 1;
        }
        // Cleared before the traversal begins, so that the next link with phases starts from the
        // beginning.
        phase = 0;
        HandlerBegin(ch, t, false, LinkTravStep.approach);
        SteerTo(ch, t.N);
    }
    Busy(ch);
    return 1;
}

int32_t HandlerTightrope(GameObject* ch, bool route) {
    const HandlerPts t = HandlerPtsOf(ch, route);
    if (!t.ok)
        return 0;
    if (HandlerWarpFar(ch, t))
        return 1;
    // A character in no context, or one whose step timer is still running, does not jump yet.
    if (ch->ctx.contextId == -1 || ch->linkStepTimer > 0.0f)
        return 0;
    HandlerBegin(ch, t, false, LinkTravStep.tightropeJump);
    Busy(ch);
    return 1;
}

int32_t HandlerTakeOver(GameObject* ch, bool route) {
    if (!leap::Ability(ch, 1u << 6))  // "can_take_over"
        return 0;
    const HandlerPts t = HandlerPtsOf(ch, route);
    // The rider makes the crossing, not the character that reached the link: it is released first,
    // then thrown to the far end, and the traversal is begun on the rider's record. The points
    // were read from the carrier's link beforehand.
    if (GameObject* c = ch->rider; c && t.ok) {
        Player_ReleaseTakeOver(c, 1, nullptr);
        Char_BigJumpTo(c, &t.N, 0, 0.5f, 1.0f, 0, 0);
        if (route)
            LinkTrav_BeginOnRouteNode(c, t.rv.B, nullptr, LinkTravStep.bigJumpLand);
        else
            LinkTrav_Begin(c, &t.N, nullptr, LinkTravStep.bigJumpLand);
    }
    return 1;
}

}  // namespace

// The call text is pasted into both functions and picks up creature, ch, flag and route by name,
// so those names must stay as they are. Without a character it is not evaluated and the result is
// 0.
#define LINK_TRAV_FORMS(name, call)                                                  \
    int32_t name##Graph(AICreature* creature, GameObject* character, int32_t flag) { \
        GameObject* ch = Owner(creature, character);                                 \
        constexpr bool route = false;                                                \
        (void)flag;                                                                  \
        return ch ? (call) : 0;                                                      \
    }                                                                                \
    int32_t name##Route(AICreature* creature, GameObject* character, int32_t flag) { \
        GameObject* ch = Owner(creature, character);                                 \
        constexpr bool route = true;                                                 \
        (void)flag;                                                                  \
        return ch ? (call) : 0;                                                      \
    }
LINK_TRAV_FORMS(LinkTrav_OnJumpLink, HandlerJump(creature, ch, flag, route))
LINK_TRAV_FORMS(LinkTrav_OnLedgeMoveLink, HandlerLedgeMove(creature, ch, flag, route))
LINK_TRAV_FORMS(LinkTrav_LedgeJump, HandlerLedgeJump(creature, ch, flag, route))
LINK_TRAV_FORMS(LinkTrav_OnBigJumpLink, HandlerBigJump(ch, route))
LINK_TRAV_FORMS(LinkTrav_OnHatchLink, HandlerHatch(ch, route))
LINK_TRAV_FORMS(LinkTrav_OnClimbLink, HandlerClimb(ch, route))
LINK_TRAV_FORMS(LinkTrav_OnGrappleLink, HandlerGrapple(ch, flag, route))
LINK_TRAV_FORMS(LinkTrav_OnObstacleLink, HandlerObstacle(ch, route))
LINK_TRAV_FORMS(LinkTrav_OnGrappleLinkV3, HandlerGrappleV3(ch, route))
LINK_TRAV_FORMS(LinkTrav_OnHoverTubeLink, HandlerHoverTube(ch, route))
LINK_TRAV_FORMS(LinkTrav_OnTightropeLink, HandlerTightrope(ch, route))
LINK_TRAV_FORMS(LinkTrav_OnTakeOverLink, HandlerTakeOver(ch, route))
#undef LINK_TRAV_FORMS

bool LinkTrav_JumpReachable(const QoVec& from, const QoVec& to, float rise, float reach) {
    const float d = std::sqrt(FlatDistSq(from, to));
    const float dy = to.y - from.y;
    // Within reach the full rise is allowed; beyond it the allowance falls with the square of the
    // excess. With rise 1.1 and reach 0.45, a distance of 0.95 still allows 0.85. The first half
    // is needed because the square would also lower the allowance for targets closer than the
    // reach.
    return (d <= reach && dy < rise) || dy < rise - (d - reach) * (d - reach);
}

// Catches a character that already hangs on a grapple before its route has brought it to the link,
// and goes straight to the swing step.
int32_t LinkTrav_GrapplePreCheck(AICreature* creature, GameObject* character, int32_t) {
    GameObject* ch = Owner(creature, character);
    if (!ch || !In(ch, CharContextId_Grapple) || !ch->ctx.ctxObject)
        return 0;
    CharAIRecord* cr = Cr(ch);
    AIRoute* route = cr->route;
    if (!route || !LinkFlag.grapple)
        return 0;
    // Searches the whole route for a grapple link that uses the very object the character hangs
    // on, and takes the first match.
    for (AIBlob* b = route->blobs.Head(); b; b = b->Next()) {
        ConvexEdge* e = AIBlob_Edge(b->item);
        if (!e || !AIBlob_IsLink(e) || !(e->flags & LinkFlag.grapple) ||
            GrappleOfItem(b->item) != ch->ctx.ctxObject)
            continue;
        auto* link = static_cast<ConvexLink*>(e);
        VuVec s, d;
        link->GetRootPosition(&s);
        link->GetDestPosition(&d);
        const QoVec start = {s.x, s.y, s.z}, end = {d.x, d.y, d.z};
        Hold(ch);
        // Any traversal still marked active is dropped before the new one is begun.
        cr->linkActive = nullptr;
        LinkTrav_Begin(ch, &end, &start, LinkTravStep.grappleSwing);
        // The match may lie further along the route than the current item, so the item found is
        // recorded for the swing.
        ch->linkItem = b->item;
        return 1;
    }
    return 0;
}
