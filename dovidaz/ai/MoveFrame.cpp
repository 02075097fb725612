// The per-frame steps of the movement commands: the AI system's frame
// update, the creature's route frame, circle steering and the locator-set
// pickers.
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/MoveOrders.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/RouteLookups.h"
#include "dovidaz/ai/RouteMove.h"

namespace {

constexpr float kMoveFrameCircleStep = 0.5f;
// Angles are integers in which 0x4000 is a quarter turn; adding or subtracting it turns the
// direction out from the centre into one along the circle.
constexpr int32_t kMoveFrameQuarterTurn = 0x4000;
// An entry's word holds the index of its claimant, or this value while it is unclaimed.
constexpr int32_t kMoveFrameClaimFree = -1;
constexpr float kMoveFrameFloorDepth = 100.0f;
constexpr float kMoveFrameProbeAbove = 0.5f;
constexpr float kMoveFrameProbeDepth = 1.0f;

using SetNode = CMList<AILocatorSetEntry>::Node;

SetNode* MoveFrameNext(SetNode* node) { return CMList<AILocatorSetEntry>::NodeOf(node->next); }

float MoveFrameDistanceSq(const QoVec& a, const QoVec& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// The squared distance from the entry's locator to the nearer point.
float MoveFrameNearer(const AIConvexLocator* locator, const AILocatorPick& pick) {
    const float a = MoveFrameDistanceSq(locator->position, pick.a);
    const float b = MoveFrameDistanceSq(locator->position, pick.b);
    return a < b ? a : b;
}

// Free entries within the range.
bool MoveFrameCandidate(const SetNode* node, const AILocatorPick& pick, float* dSq) {
    if (!node->value.locator || node->value.word != kMoveFrameClaimFree)
        return false;
    *dSq = MoveFrameNearer(node->value.locator, pick);
    // A range of 0 means no limit; otherwise squares are compared, so a range of 5 admits a
    // squared distance of up to 25.
    return pick.range == 0.0f || *dSq <= pick.range * pick.range;
}

// Writes the claim into the set entry and hands the locator to the script instance. The two belong
// together, since AILocatorSet_ReleaseClaims frees a claim whose claimant holds a different
// locator.
AIConvexLocator* MoveFrameClaim(SetNode* node, AIScriptInst* instance, int32_t index) {
    if (!node)
        return nullptr;
    node->value.word = index;
    if (instance)
        instance->locator = node->value.locator;
    return node->value.locator;
}

// The nearest (or, with `farthest`, the farthest) candidate.
AIConvexLocator* MoveFrameExtreme(AIConvexLocatorSet* set, AIScriptInst* instance, int32_t index,
                                  const AILocatorPick& pick, bool farthest) {
    if (!set)
        return nullptr;
    // Stale claims go first, so that an entry freed here can be picked in this same call.
    if (pick.release)
        AILocatorSet_ReleaseClaims(set, pick.claimant);
    SetNode* best = nullptr;
    float bestSq = 0.0f;
    for (SetNode* n = set->secondMembers.Head(); n; n = MoveFrameNext(n)) {
        float dSq = 0.0f;
        if (!MoveFrameCandidate(n, pick, &dSq))
            continue;
        // The first candidate is taken whatever its distance; the strict comparisons then keep the
        // earlier entry when two are equally far.
        if (!best || (farthest ? dSq > bestSq : dSq < bestSq)) {
            best = n;
            bestSq = dSq;
        }
    }
    return MoveFrameClaim(best, instance, index);
}

}  // namespace

void AISys_UpdateFrame(AISys* sys, AIBody* player1, AIBody* player2) {
    if (!sys)
        return;
    // The movement actions look the players up here, so a null passed in reaches them as a missing
    // player.
    sys->firstPlayer = player1;
    sys->secondPlayer = player2;
    AIGraph_CarryPlatformNodes(sys);
}

void AICreature_UpdateRouteFrame(AISys* sys, GameObject* /*character*/, AICreature* creature,
                                 int32_t steps, float dt) {
    if (!creature || !creature->body)
        return;
    const bool routeMode = sys && sys->pathMode;
    // A parked creature does not follow its route. The end nodes of its link that carry an object
    // get their obstacle state updated instead, and its time off the path starts again from zero.
    if (creature->moveFlags & kAIMoveParked) {
        AIPath* path = creature->path.path;
        if (const AIPathConnection* c = creature->path.connection; c && path)
            for (const int32_t i : {int32_t(c->nodeA), int32_t(c->nodeB)})
                if (AIPathNode* node = AIPath_Node(path, i); node && node->object)
                    AIPath_UpdateNodeObstacle(sys, path, node);
        creature->timeOffPath = 0.0f;
    } else {
        if (routeMode && sys->paths.count)
            AICreature_FollowRoute(sys, creature->body, creature, steps, false);
        else
            creature->routePoint = creature->body->position;
        const bool off = routeMode && !(creature->path.state & kAIPathOnPath);
        // The time only grows in route mode, and one frame back on the path resets it.
        creature->timeOffPath = off ? creature->timeOffPath + dt : 0.0f;
    }
    // Parking lasts for one update: the flag is cleared here and must be set again before the
    // next.
    creature->moveFlags &= ~kAIMoveParked;
}

ConvexNode* AISys_FindFloor(AISys* sys, const VuVec& point, float reach) {
    if (!sys || !sys->manager)
        return nullptr;
    VuVec down;
    down.Set(0.0f, -kMoveFrameFloorDepth, 0.0f, 0.0f);
    if (ConvexNode* floor = sys->manager->FindNodeAlong(point, down))
        return floor;
    // The second probe catches a floor just above the point: with a reach of 2 it starts 2 above
    // the point and ends at it.
    if (reach <= 0.0f)
        return nullptr;
    VuVec above;
    above.Set(point.x, point.y + reach, point.z, 1.0f);
    down.Set(0.0f, -reach, 0.0f, 0.0f);
    return sys->manager->FindNodeAlong(above, down);
}

// Aims at a point on the circle, moved half a unit along the tangent. With the centre at the
// origin, radius 5 and the creature straight along +z, the angle is 0 and the anticlockwise goal
// is x 0.5, z 5.
void AICreature_SteerCircle(AISys* sys, AICreature* creature, GameObject*) {
    if (!creature || !creature->body)
        return;
    const float radius =
        creature->goalRadius > creature->goalRange ? creature->goalRadius : creature->goalRange;
    const VuVec& centre = creature->goalPoint;
    const VuVec& at = creature->body->position;
    const int32_t angle = QoATan2Ang(at.x - centre.x, at.z - centre.z);
    const bool clockwise = (creature->moveFlags & kAIMoveCircleSide) != 0;
    const int32_t tangent = angle + (clockwise ? -kMoveFrameQuarterTurn : kMoveFrameQuarterTurn);
    QoVec point = {centre.x + radius * QoSinAng(angle) + kMoveFrameCircleStep * QoSinAng(tangent),
                   at.y,
                   centre.z + radius * QoCosAng(angle) + kMoveFrameCircleStep * QoCosAng(tangent)};
    if (sys && !sys->pathMode && sys->manager) {
        VuVec from, down;
        from.Set(point.x, point.y + kMoveFrameProbeAbove, point.z, 1.0f);
        down.Set(0.0f, -kMoveFrameProbeDepth, 0.0f, 0.0f);
        // With no floor between 0.5 above and 0.5 below the point, the side flips. This call still
        // steers to the point already computed, so the turn shows from the next call.
        if (!sys->manager->FindNodeAlong(from, down))
            creature->moveFlags ^= kAIMoveCircleSide;
    }
    creature->moveFlags |= kAIMoveCircling;
    AICreature_Steer(creature, point, 0.0f);
}

void AILocatorSet_ReleaseClaims(AIConvexLocatorSet* set, AILocatorClaimantFn claimant) {
    if (!set || !claimant)
        return;
    for (SetNode* n = set->secondMembers.Head(); n; n = MoveFrameNext(n)) {
        if (n->value.word < 0)
            continue;
        const AICreature* who = claimant(n->value.word);
        const AILOCATOR* current = who ? who->script.locator : nullptr;
        // A claim stands while the claimant's script still has this locator as its current one; an
        // index that yields no creature loses its claim.
        if (current != static_cast<AILOCATOR*>(n->value.locator))
            n->value.word = kMoveFrameClaimFree;
    }
}

AIConvexLocator* AILocatorSet_PickNearest(AIConvexLocatorSet* set, AIScriptInst* instance,
                                          int32_t index, const AILocatorPick& pick) {
    return MoveFrameExtreme(set, instance, index, pick, false);
}

AIConvexLocator* AILocatorSet_PickFarthest(AIConvexLocatorSet* set, AIScriptInst* instance,
                                           int32_t index, const AILocatorPick& pick) {
    return MoveFrameExtreme(set, instance, index, pick, true);
}

AIConvexLocator* AILocatorSet_PickRandom(AIConvexLocatorSet* set, AIScriptInst* instance,
                                         int32_t index, const AILocatorPick& pick) {
    if (!set)
        return nullptr;
    if (pick.release)
        AILocatorSet_ReleaseClaims(set, pick.claimant);
    // The first pass counts the candidates; the second walks them in the same order up to the
    // chosen one.
    int32_t n = 0;
    float dSq = 0.0f;
    for (SetNode* e = set->secondMembers.Head(); e; e = MoveFrameNext(e))
        n += MoveFrameCandidate(e, pick, &dSq) ? 1 : 0;
    if (n == 0)
        return nullptr;
    int32_t k = RandIntRange(0, n - 1);
    // k drops only on candidates, because && skips k-- for the rest: with k at 1 the first
    // candidate lowers it to 0 and the second is claimed.
    for (SetNode* e = set->secondMembers.Head(); e; e = MoveFrameNext(e))
        if (MoveFrameCandidate(e, pick, &dSq) && k-- == 0)
            return MoveFrameClaim(e, instance, index);
    return nullptr;
}
