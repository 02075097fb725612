// The link traversal's step functions: one frame of a character crossing a
// link, by step id (graph and route forms).
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/RouteLookups.h"
#include "dovidaz/ai/RouteMove.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/interactions/LinkTrav.h"
#include "game/interactions/LinkTravKit.h"
#include "game/interactions/PathCnxHelpers.h"

#include <cmath>

using namespace linktrav;

namespace {

// The first three are action kinds handed to Char_SetAIAction; kLinkStepRopeEnd is a bit tested in
// ctx.grappleFlags to learn that a character climbing down has come to the rope's end.
constexpr uint8_t kLinkStepGrapple = 1;
constexpr uint8_t kLinkStepLedge = 6;
constexpr uint8_t kLinkStepClimb = 14;
constexpr uint32_t kLinkStepRopeEnd = 0x20000;

// On routes linkActive and linkSecond hold path nodes, so these casts belong to route forms; the
// graph steps test linkSecond for null and take their points from linkTarget and linkAux.
AIPathNode* StepNode(GameObject* ch) { return static_cast<AIPathNode*>(Cr(ch)->linkActive); }
AIPathNode* StepSecond(GameObject* ch) { return static_cast<AIPathNode*>(ch->linkSecond); }

// The point the step heads for: T (graph) or the active node (route).
QoVec StepTarget(GameObject* ch, bool route) {
    // The node's position is read anew on each call, so a route step follows a node that moves. A
    // route with no active node falls back on the stored linkTarget.
    if (route && StepNode(ch))
        return Pos(StepNode(ch));
    return Cr(ch)->linkTarget;
}

// Ends the traversal and hands back the 0 by which a step says it is done; a step still crossing
// answers 1.
int32_t StepEnd(GameObject* ch) {
    LinkTrav_End(ch);
    return 0;
}

// Restarts the traversal at the Approach step heading for the same point.
void StepRestartApproach(GameObject* ch, bool route) {
    // The route form rewrites the step state in place and keeps linkActive, so StepTarget still
    // gives the same node afterwards. A negative approach id cannot go into the unsigned linkStep,
    // so the traversal ends instead.
    if (route) {
        if (LinkTravStep.approach < 0) {
            LinkTrav_End(ch);
            return;
        }
        ch->linkStep = uint8_t(LinkTravStep.approach);
        ch->linkStepTimer = 0.0f;
        ch->linkStepCounter = 0;
        ch->linkSecond = nullptr;
        return;
    }
    // The graph form goes through LinkTrav_Begin. T is copied and linkItem saved first and put
    // back after, so the new step heads for the same point over the same item whatever Begin does
    // to those fields.
    const QoVec T = Cr(ch)->linkTarget;
    Cr(ch)->linkActive = nullptr;
    void* item = ch->linkItem;
    LinkTrav_Begin(ch, &T, nullptr, LinkTravStep.approach);
    ch->linkItem = item;
}

// A zero LinkFlag.ledgeMove matches no link, and the first test then spares the flag lookup.
bool StepOnLedgeLink(GameObject* ch) {
    return LinkFlag.ledgeMove && (LinkTrav_CurrentLinkFlags(ch) & LinkFlag.ledgeMove);
}

// Graph links find the grapple through the link item, routes through the first object of the
// helper entry. Null means there is no grapple to use.
GizmoGrapple* StepGrapple(GameObject* ch, bool route) {
    if (!route)
        return static_cast<GizmoGrapple*>(GrappleOfItem(ch->linkItem));
    auto* e = static_cast<AIPathCnxHelperEntry*>(ch->linkEntry);
    return e ? static_cast<GizmoGrapple*>(e->first) : nullptr;
}

// The point starts as the character's own position, so that height is the answer if
// GizmoGrapple_HangPoint writes nothing.
float StepRopeHeight(const GameObject* ch) {
    QoVec p = ch->pos;
    GizmoGrapple_HangPoint(ch, &p);
    return p.y;
}

// Steers for the target until the character arrives, drops below it, meets a blocked link or stays
// stuck. The jump and grapple steps hand over to this one once the character is in the air, which
// is why a running jump holds off several of the end tests below.
int32_t StepApproach(AISys* sys, GameObject* ch, bool route) {
    CharAIRecord* cr = Cr(ch);
    const uint32_t flags = LinkTrav_CurrentLinkFlags(ch);
    // The link's flags cut down to those this creature is able to use.
    const uint32_t u = flags & cr->capabilityFlags;
    const QoVec T = StepTarget(ch, route);
    const bool ledgeLink = StepOnLedgeLink(ch);
    bool ended = false;
    // A ledge link is done as soon as the character hangs from the ledge. On other links a graph
    // character drops a ledge order left from before, while a route character jumps off a ledge it
    // still hangs from.
    if (ledgeLink) {
        Char_SetAIAction(ch, static_cast<GameObject*>(ch->aiLedge), kLinkStepLedge, 0, 1.0f);
        if (In(ch, CharContextId_Ledge))
            ended = true;
    } else if (!route && ch->aiActionKind == kLinkStepLedge) {
        Char_SetAIAction(ch, nullptr, 0, 0, 0.0f);
    } else if (route) {
        if (In(ch, CharContextId_Ledge) || In(ch, CharContextId_LedgeTerrain))
            PressJump(ch);
        else
            Char_SetAIAction(ch, nullptr, kLinkStepLedge, 0, 1.0f);
    }
    // Without a body there is no stuck time, so the 2.0 limit below cannot end the step.
    const float stuck = cr->body ? cr->body->stuckTime : 0.0f;
    const bool inJump = In(ch, CharContextId_Jump);
    if (!ended) {
        if (stuck > 2.0f) {
            ended = true;
        } else if (route) {
            AIPathNode* node = StepNode(ch);
            // A node that rides an object and can be blocked by it counts as
            // reached only while the character stands on an object.
            bool reachable = true;
            if (node && NodeMoves(node) && node->obstacle && cr->path.path) {
                AIRoute_UpdateNodeObstacle(sys, cr->path.path, node);
                reachable = ch->onPlatform != 0;
            }
            // True when the active node is also the node the path currently stands at; the index
            // is checked before the lookup.
            const bool last = node && cr->path.path && cr->path.node >= 0 &&
                              AIPath_Node(cr->path.path, cr->path.node) == node;
            // Arrival needs the last node, within reach, with the character standing or falling.
            // Failing that, a character not in a jump gives up once it is below the node: with
            // bottom 3.0 and the character at 2.5 the step ends.
            if (!ledgeLink && last && reachable && (OnGround(ch) || Falling(ch)))
                ended = true;
            else if (!inJump && node && (node->bottom > ch->pos.y || (flags & kLinkTravBlockBit)))
                ended = true;
        } else if (!ledgeLink && (OnGround(ch) || Falling(ch)) && LinkTrav_AtLinkExit(ch)) {
            ended = true;
        } else if (!inJump) {
            // The graph form likewise ends below the target, on a blocked link, or when the
            // character stands or floats within the landing radius R of T.
            const GraphView v = Graph(ch);
            ended = T.y > ch->pos.y || (flags & kLinkTravBlockBit) ||
                    ((OnGround(ch) || In(ch, CharContextId_Float)) && Within(ch->pos, T, v.R));
        }
    }
    if (ended) {
        LinkTrav_End(ch);
        cr->linkPhase = 0;
        return 0;
    }
    // Both jump inputs are left out in a hover tube the creature can use. The pending press, armed
    // by the grapple steps, waits until the character falls and is then cleared so that it goes
    // out once. A glide link keeps the button held instead.
    if (!(LinkFlag.hoverTube && (u & LinkFlag.hoverTube))) {
        if (ch->linkJumpPending && Falling(ch)) {
            PressJump(ch);
            ch->linkJumpPending = 0;
        }
        if (LinkFlag.glide && (flags & LinkFlag.glide) && ch->input)
            ch->input->held |= kPadInputJump;
    }
    SteerTo(ch, T);
    Steering(ch);
    return 1;
}

// Presses jump on each call until the Jump context shows that the press has taken, then passes on
// to Approach. T is read before the restart, which may rewrite the link state.
int32_t StepJumpPress(GameObject* ch, bool route) {
    const QoVec T = StepTarget(ch, route);
    if (In(ch, CharContextId_Jump)) {
        StepRestartApproach(ch, route);
        SteerTo(ch, T);
        return 1;
    }
    PressJump(ch);
    Steering(ch);
    return 1;
}

// Steers for the target while the teleport lasts. Afterwards the graph form has the route worked
// out again from where the character came out and ends the traversal.
int32_t StepHatchExit(AISys* sys, AICreature* creature, GameObject* ch, bool route) {
    const QoVec T = StepTarget(ch, route);
    if (In(ch, CharContextId_Teleport)) {
        SteerTo(ch, T);
        Steering(ch);
        return 1;
    }
    if (route) {
        SteerTo(ch, T);
        return 1;
    }
    CharAIRecord* cr = Cr(ch);
    ch->linkStepCounter = 1;
    ch->linkStepTimer = 1.0f;
    // The hatch ability is taken away just for this call, so the new route cannot lead straight
    // back through a hatch. The full mask must be restored before the step returns.
    const uint32_t mask = cr->capabilityFlags;
    cr->capabilityFlags &= ~LinkFlag.useHatch;
    Char_UpdateCentre(ch);
    AICreature_FollowRoute(sys, cr->body, creature ? creature : cr, 255, true);
    cr->capabilityFlags = mask;
    return StepEnd(ch);
}

int32_t StepBigJumpLand(GameObject* ch, bool route) {
    if (!In(ch, CharContextId_BigJump))
        return StepEnd(ch);
    // Writing the target again on each frame keeps the jump aimed at a node that moves. The step
    // ends when the BigJump context is left.
    ch->ctx.ctxPoints[1] = StepTarget(ch, route);
    Steering(ch);
    return 1;
}

int32_t StepTightropeJump(GameObject* ch, bool route) {
    const QoVec T = StepTarget(ch, route);
    SteerTo(ch, T);
    Steering(ch);
    ch->stateFlags2 |= 0x1;  // the tightrope bit
    const bool inJump = In(ch, CharContextId_Jump);
    // Counter 0 means the character has not taken off yet: jump is pressed until the Jump context
    // begins, then 1 lets the landing tests run. Without it the ground under the start would count
    // as a landing.
    if (ch->linkStepCounter == 0) {
        if (!inJump) {
            PressJump(ch);
            return 1;
        }
        ch->linkStepCounter = 1;
    }
    // A route measures the fall against the node's bottom, a graph link against T. With a bottom
    // of 3.0, a character at 2.9 and no longer jumping has missed the rope, and the step ends.
    const float y = route && StepNode(ch) ? StepNode(ch)->bottom : T.y;
    if (ch->ctx.contextId == -1 || (!inJump && (OnGround(ch) || y > ch->pos.y)))
        return StepEnd(ch);
    return 1;
}

int32_t StepClimbUp(GameObject* ch, bool route) {
    CharAIRecord* cr = Cr(ch);
    const QoVec T = StepTarget(ch, route);
    if (route && !cr->climbLink)
        return StepEnd(ch);
    const float h = route ? 0.0f : Graph(ch).H;
    // The top of the climb is the node's top on a route, or T raised by the link height H on a
    // graph link.
    const float top = route && StepNode(ch) ? StepNode(ch)->top : T.y + h;
    // The character leaves once its head height less half its height is past the top. At y 4.0
    // with head height and height both 1.8 that mark is 4.9, so a top at 4.8 makes it jump off and
    // go over to Approach.
    if (top < ch->pos.y + HeadHeight(ch) - ch->height * 0.5f) {
        PressJump(ch);
        StepRestartApproach(ch, route);
        return 1;
    }
    Char_SetAIAction(ch, nullptr, kLinkStepClimb, 0, 1.0f);
    // Routes climb in the Climb context, graph links in Ladder. ropeClimb asks for movement: 1 is
    // up and 2 is down.
    const int32_t climbState = route ? CharContextId_Climb : CharContextId_Ladder;
    if (In(ch, climbState)) {
        ch->ropeClimb = 1;
    } else {
        // Not climbing yet. A route character aims at its own x and z, so it is not led sideways;
        // a graph character heads for the point R along the link from the near end.
        const GraphView v = Graph(ch);
        const QoVec start = route ? QoVec{ch->pos.x, T.y, ch->pos.z} : TakeOff(v.P, v.N, v.R);
        SteerTo(ch, {start.x, T.y, start.z});
    }
    return 1;
}

// Orders the climb with the climb path as its object and asks for downward movement while in
// Climb. Outside that context it either leads the character to the climb or notices that it has
// reached the bottom.
int32_t StepClimbDown(GameObject* ch, bool route) {
    CharAIRecord* cr = Cr(ch);
    if (route && !cr->climbLink)
        return StepEnd(ch);
    const QoVec T = StepTarget(ch, route);
    Char_SetAIAction(ch, static_cast<GameObject*>(cr->climbPath), kLinkStepClimb, 0, 1.0f);
    if (In(ch, CharContextId_Climb)) {
        ch->ropeClimb = 2;
        return 1;
    }
    if (route) {
        // Standing below the second node's bottom means the descent is over. On the ground but not
        // below it, the character still walks to the target; in the air it keeps its x and z and
        // drops straight down.
        if (OnGround(ch)) {
            if (StepSecond(ch) && StepSecond(ch)->bottom > ch->pos.y)
                return StepEnd(ch);
            SteerTo(ch, T);
        } else {
            SteerTo(ch, {ch->pos.x, T.y, ch->pos.z});
        }
        return 1;
    }
    // The same test for graph links, with linkAux as the start of the descent: if it lies at 6.0
    // and the character stands at 2.0, the step ends.
    if ((OnGround(ch) || In(ch, CharContextId_Float)) && ch->linkSecond &&
        ch->linkAux.y > ch->pos.y)
        return StepEnd(ch);
    SteerTo(ch, T);
    return 1;
}

int32_t StepGrappleApproach(GameObject* ch, bool route) {
    GizmoGrapple* g = StepGrapple(ch, route);
    if (!g)
        return StepEnd(ch);
    Char_SetAIAction(ch, reinterpret_cast<GameObject*>(g), kLinkStepGrapple, 0, 1.0f);
    // Once the character holds this grapple the swing step takes over. As in StepRestartApproach,
    // a route changes the step in place, and a graph link goes through LinkTrav_Begin with its
    // target copied and its item put back.
    if (Grappling(ch, g)) {
        Hold(ch);
        if (route) {
            ch->linkStep = uint8_t(LinkTravStep.grappleSwing);
            ch->linkStepCounter = 0;
            ch->linkStepTimer = 0.0f;
        } else {
            const QoVec T = Cr(ch)->linkTarget;
            void* item = ch->linkItem;
            Cr(ch)->linkActive = nullptr;
            LinkTrav_Begin(ch, &T, nullptr, LinkTravStep.grappleSwing);
            ch->linkItem = item;
        }
        return 1;
    }
    const float t = ch->linkStepTimer;
    const bool inJump = In(ch, CharContextId_Jump);
    // The timer's time limit is stretched by contexts: down to -1 the attempt goes on freely, at
    // -1.5 it goes on while the character is in Jump, and below -2 the Grapple context is needed
    // as well.
    if ((t >= -1.0f || inJump) && (t >= -2.0f || In(ch, CharContextId_Grapple))) {
        SteerTo(ch, g->hookPoint);
        // The flag makes StepApproach press jump a second time when the character later falls.
        if (!inJump) {
            PressJump(ch);
            ch->linkJumpPending = 1;
        }
        if (!route && LinkFlag.whipSwing && (ItemFlags(ch->linkItem) & LinkFlag.whipSwing) &&
            ch->input)
            ch->input->pressed |= kPadInputAction;
        return 1;
    }
    return StepEnd(ch);
}

// Climbs or lowers along the rope until the hang point is level with the target, then passes to
// the release step. Losing the grapple ends the traversal.
int32_t StepGrappleSwing(GameObject* ch, bool route) {
    CharAIRecord* cr = Cr(ch);
    GizmoGrapple* g = StepGrapple(ch, route);
    if (!Grappling(ch, g))
        return StepEnd(ch);
    Char_SetAIAction(ch, reinterpret_cast<GameObject*>(g), kLinkStepGrapple, 0, 1.0f);
    if (route)
        Hold(ch);
    const float y = StepRopeHeight(ch);
    GameObject* other = ch->targetCharacter;
    // When the target character hangs from the same grapple, the creature matches the height of
    // its goal point rather than the link's end. Within 0.1 either way it stays put, which keeps
    // it from jittering up and down.
    const bool shared = route ? cr->path.connection != nullptr && other && Grappling(other, g)
                              : other && Grappling(other, g);
    if (shared) {
        const float goal = cr->goalPoint.y;
        if (goal > y + 0.1f)
            ch->ropeClimb = 1;
        else if (goal < y - 0.1f)
            ch->ropeClimb = 2;
        ch->linkStepCounter = 50;
        return 1;
    }
    // The companion has let go. The counter, set to 50 while they shared the rope, now runs down:
    // values 50 to 2 keep the character hanging as long as the AI system has its path mode on, and
    // 1 ends the traversal. With no path mode it ends at once.
    if (ch->linkStepCounter) {
        const uint8_t was = ch->linkStepCounter--;
        AISys* sys = WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr;
        if (was != 1 && sys && sys->pathMode)
            return 1;
        return StepEnd(ch);
    }
    const QoVec T = StepTarget(ch, route);
    bool arrived = false;
    // Going up, the rope position reaching 0 counts as arrival even if the target is higher; going
    // down, the rope's end does. So a target beyond the rope cannot hold the character here.
    // Within 0.1 of T it has arrived.
    if (T.y > y + 0.1f) {
        ch->ropeClimb = 1;
        arrived = !(ch->ctx.grappleRopePos > 0.0f);
    } else if (T.y < y - 0.1f) {
        ch->ropeClimb = 2;
        arrived = (ch->ctx.grappleFlags & kLinkStepRopeEnd) != 0;
    } else {
        arrived = true;
    }
    if (arrived || (g->grappleFlags & 0x2)) {
        if (route) {
            ch->linkStep = uint8_t(LinkTravStep.grappleRelease);
            ch->linkStepCounter = 0;
            ch->linkStepTimer = 0.0f;
        } else {
            void* item = ch->linkItem;
            cr->linkActive = nullptr;
            LinkTrav_Begin(ch, &T, nullptr, LinkTravStep.grappleRelease);
            ch->linkItem = item;
        }
    }
    return 1;
}

int32_t StepGrappleRelease(GameObject* ch, bool route) {
    GizmoGrapple* g = StepGrapple(ch, route);
    const QoVec T = StepTarget(ch, route);
    Char_SetAIAction(ch, reinterpret_cast<GameObject*>(g), kLinkStepGrapple, 0, 1.0f);
    SteerTo(ch, T);
    // Jump is tested before the grapple: a character that has just jumped off may no longer hold
    // it and would otherwise end the traversal instead of steering to its landing. The order given
    // above is withdrawn after the restart.
    if (In(ch, CharContextId_Jump)) {
        StepRestartApproach(ch, route);
        Char_SetAIAction(ch, nullptr, 0, 0, 0.0f);
        return 1;
    }
    if (!Grappling(ch, g))
        return StepEnd(ch);
    // On a grapple that swings, the character waits until it is within 1.5 of the target before it
    // jumps; on a still one it jumps right away.
    if (g->swingFactor != 0.0f) {
        if (Within(ch->pos, T, 1.5f)) {
            PressJump(ch);
            Steering(ch);
            ch->linkJumpPending = 1;
        }
    } else {
        PressJump(ch);
        Steering(ch);
    }
    return 1;
}

int32_t StepLedgeCatch(GameObject* ch, bool route) {
    const QoVec T = StepTarget(ch, route);
    // In this stage of the big jump the aim is lowered by the head height, so the head and not the
    // feet meets the ledge: T.y 10.0 with head height 1.8 gives 8.2.
    if (In(ch, CharContextId_BigJump) && ch->ctx.ctxStage == 1) {
        ch->ctx.ctxPoints[1] = {T.x, T.y - HeadHeight(ch), T.z};
        Steering(ch);
        return 1;
    }
    GizmoLedge* ledge = nullptr;
    // A route picks the ledge from its helper entry by travel direction, second for direction 0
    // and first otherwise; a graph link uses the ledge kept on the character.
    if (route) {
        auto* e = static_cast<AIPathCnxHelperEntry*>(ch->linkEntry);
        const int32_t d = Cr(ch)->path.direction ? 1 : 0;
        ledge = e ? static_cast<GizmoLedge*>((d == 0 ? e->second : e->first)) : nullptr;
    } else {
        ledge = ch->aiLedge ? GizmoLedge_From(ch->aiLedge) : nullptr;
    }
    if (!ledge && !route)
        return 0;
    Char_SetAIAction(ch, reinterpret_cast<GameObject*>(ledge), kLinkStepLedge, 0, 1.0f);
    LinkTrav_End(ch);
    QoVec point = ch->pos;
    // The search box reaches 1.0 to each side, from 1.0 below the feet to 1.0 above the full
    // height: at y 4.0 and height 2.0 it spans 3.0 to 7.0. If no ledge is found, the traversal is
    // over all the same and nothing is grabbed.
    const QoVec bmin = {ch->pos.x - 1.0f, ch->pos.y - 1.0f, ch->pos.z - 1.0f};
    const QoVec bmax = {ch->pos.x + 1.0f, ch->pos.y + ch->height + 1.0f, ch->pos.z + 1.0f};
    uint16_t angle = 0;
    if (GizmoLedge* found =
            GizmoLedge_FindNearest(ch, WorldInfo_Current, &point, &bmin, &bmax, &angle, nullptr,
                                   nullptr, route ? nullptr : ledge))
        Ledge_Grab(ch, found, &point, angle);
    return 0;
}

// Takes the grapple from the character's context instead of from the link, so it works with
// whatever the character is hanging on.
int32_t StepGrappleSwingV3(GameObject* ch, bool route) {
    if (!InGrapple(ch))
        return StepEnd(ch);
    auto* g = static_cast<GizmoGrapple*>(ch->ctx.ctxObject);
    Char_SetAIAction(ch, reinterpret_cast<GameObject*>(g), kLinkStepGrapple, 0, 1.0f);
    const QoVec T = StepTarget(ch, route);
    if (g && g->IsRope()) {
        if (route) {
            AIPathNode* second = StepSecond(ch);
            AIPathNode* node = StepNode(ch);
            // The counter records that the swing has left both nodes' surroundings. Coming near
            // either one after that triggers the jump; before that the character holds on until
            // the timer drops below 0. A node of radius 1.0 is near within 1.5, and a missing node
            // counts as far.
            const bool farFromBoth =
                (!second || !Within(ch->pos, Pos(second), second->radius + 0.5f)) &&
                (!node || !Within(ch->pos, Pos(node), node->radius + 0.5f));
            if (farFromBoth) {
                ch->linkStepCounter = 1;
                HoldAction(ch);
            } else if (ch->linkStepCounter) {
                SteerTo(ch, T);
                PressJump(ch);
                StepRestartApproach(ch, route);
                ch->linkStepCounter = 0;
            } else if (ch->linkStepTimer < 0.0f) {
                return StepEnd(ch);
            } else {
                HoldAction(ch);
            }
            return 1;
        }
        ch->linkStepCounter = 1;
        HoldAction(ch);
        return 1;
    }
    // Not a rope that swings, so the character climbs towards the target's side. Equal heights
    // count as down.
    const float fromY = route && StepSecond(ch) ? StepSecond(ch)->position.y : ch->linkAux.y;
    const bool up = fromY < T.y;
    const bool ready =
        ch->ctx.ctxStage == 1 || (ch->ctx.ctxStage == 0 && ch->ctx.grappleTimer >= 0.5f);
    // Upwards the jump waits for stage 1, or for stage 0 with the timer at 0.5 or more; downwards
    // it waits for the rope's end.
    const bool go = up ? ready : (ch->ctx.grappleFlags & kLinkStepRopeEnd) != 0;
    if (go) {
        SteerTo(ch, T);
        PressJump(ch);
        StepRestartApproach(ch, route);
        return 1;
    }
    ch->ropeClimb = up ? 1 : 2;
    Hold(ch);
    return 1;
}

}  // namespace

// Makes the graph and route entry points of a step. The call text is pasted into both bodies, so
// it may use sys, creature, ch and route by those exact names. Having no owner character gives 0.
#define LINK_TRAV_STEP_FORMS(name, call)                                           \
    int32_t name##Graph(AISys* sys, AICreature* creature, GameObject* character) { \
        GameObject* ch = Owner(creature, character);                               \
        constexpr bool route = false;                                              \
        (void)sys;                                                                 \
        return ch ? (call) : 0;                                                    \
    }                                                                              \
    int32_t name##Route(AISys* sys, AICreature* creature, GameObject* character) { \
        GameObject* ch = Owner(creature, character);                               \
        constexpr bool route = true;                                               \
        (void)sys;                                                                 \
        return ch ? (call) : 0;                                                    \
    }
LINK_TRAV_STEP_FORMS(LinkTrav_StepApproach, StepApproach(sys, ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepJumpPress, StepJumpPress(ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepHatchExit, StepHatchExit(sys, creature, ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepBigJumpLand, StepBigJumpLand(ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepTightropeJump, StepTightropeJump(ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepClimbUp, StepClimbUp(ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepClimbDown, StepClimbDown(ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepGrappleApproach, StepGrappleApproach(ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepGrappleSwing, StepGrappleSwing(ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepGrappleRelease, StepGrappleRelease(ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepLedgeCatch, StepLedgeCatch(ch, route))
LINK_TRAV_STEP_FORMS(LinkTrav_StepGrappleSwingV3, StepGrappleSwingV3(ch, route))
#undef LINK_TRAV_STEP_FORMS

int32_t LinkTrav_StepEmpty(AISys*, AICreature*, GameObject*) { return 0; }

// ---------------------------------------------------------------------------
// Ledge snap after a warp

namespace {

// Puts a character on the ledge its link leads to. With a traversal running this applies in the
// ledge catch step alone; without one the current link must be a ledge link. 0 means there was
// nothing to snap to, 1 that the snap was tried, whether or not a ledge was found.
int32_t SnapLedge(GameObject* ch, bool route) {
    CharAIRecord* cr = Cr(ch);
    QoVec at{};
    if (cr->linkActive) {
        if (LinkTravStep.ledgeCatch < 0 || ch->linkStep != LinkTravStep.ledgeCatch)
            return 0;
        at = StepTarget(ch, route);
    } else {
        if (!StepOnLedgeLink(ch))
            return 0;
        if (route) {
            const RouteView v = Route(ch);
            if (!v.B)
                return 0;
            at = Pos(v.B);
            // The previous position is set too and the velocity cleared, so the warp does not look
            // like a movement.
            ch->pos = ch->prevPos = at;
            ch->linkWarpPoint = at;
            ch->vel = {};
        } else {
            const GraphView v = Graph(ch);
            if (!v.hasNext)
                return 0;
            at = v.N;
        }
    }
    cr->routePoint.Set(at.x, at.y, at.z, 1.0f);
    if (route)
        if (auto* e = static_cast<AIPathCnxHelperEntry*>(ch->linkEntry))
            Char_SetAIAction(ch, static_cast<GameObject*>(e->first), kLinkStepLedge, 0, 1.0f);
    // The search is centred on the link's point, not on the character, which the graph form has
    // not moved.
    QoVec point = at;
    const QoVec bmin = {at.x - 1.0f, at.y - 1.0f, at.z - 1.0f};
    const QoVec bmax = {at.x + 1.0f, at.y + ch->height + 1.0f, at.z + 1.0f};
    uint16_t angle = 0;
    if (GizmoLedge* l = GizmoLedge_FindNearest(ch, WorldInfo_Current, &point, &bmin, &bmax, &angle,
                                               nullptr, nullptr, nullptr))
        Ledge_Grab(ch, l, &point, angle);
    // The centre is refreshed after the grab and before the route is followed again from the new
    // place.
    Char_UpdateCentre(ch);
    AISys* sys = WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr;
    AICreature_FollowRoute(sys, cr->body, cr, 255, true);
    return 1;
}

}  // namespace

int32_t LinkTrav_SnapToLedgeAfterWarpGraph(GameObject* ch) { return ch ? SnapLedge(ch, false) : 0; }
int32_t LinkTrav_SnapToLedgeAfterWarpRoute(GameObject* ch) { return ch ? SnapLedge(ch, true) : 0; }
