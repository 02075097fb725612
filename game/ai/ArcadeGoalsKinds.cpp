// The nine goal kinds of the arcade AI's members.
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/Locators.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/ArcadeGoals.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/interactions/TakeOver.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cstdio>

namespace {

// The frame time the goals hand to the actions they call.
constexpr float kGoalActionFrameTime = 1.0f;
// Seconds after a take-over change before the next one.
constexpr float kTakeOverPause = 10.0f;
// Squared distance below which a character can be taken over.
constexpr float kTakeOverReachSq = 5.0f;

// The movement goal on the character's AI creature record: the point, target
// radius, route position (null: none), mode and goal range.
void MoveTo(GameObject* me, const QoVec& point, float radius, const AIPathProgress* routePos,
            int32_t mode, float range) {
    // Homogeneous point: w is 1, so the goal is treated as a position and not as a direction.
    VuVec goal;
    goal.Set(point.x, point.y, point.z, 1.0f);
    AICreature_SetMoveTarget(&me->ai, &goal, 0.0f, nullptr, mode, radius);
    // Without a route the progress is reset to an empty one, so nothing is left over from an
    // earlier goal.
    me->ai.path.goalProgress = routePos ? *routePos : AIPathProgress{};
    me->ai.goalRange = range;
}

// Where the character stands on its route.
AIPathProgress RoutePos(const GameObject* c) {
    AIPathProgress pos{};
    pos.path = c->ai.path.path;
    pos.connection = c->ai.path.connection;
    pos.direction = c->ai.path.direction;
    pos.progress = c->ai.path.progress;
    return pos;
}

// Goes to the point (mode 1, no target radius or goal range) from where the
// character stands on its route.
void GoOnOwnRoute(GameObject* me, const QoVec& point) {
    const AIPathProgress route = RoutePos(me);
    MoveTo(me, point, 0.0f, &route, 1, 0.0f);
}

// Hit points over maximum hit points; a character without a maximum counts
// as unhurt.
float HealthRatio(const GameObject* c) {
    return c->maxHealth > 0 ? float(c->health) / float(c->maxHealth) : 1.0f;
}

// The character the member's character controls or rides; null none.
GameObject* Partner(const GameObject* c) {
    // While bit 0x1 of takeOverFlags is set, the rider does not count as a partner and null comes
    // back, just as for a character without one.
    return c && c->rider && !(c->takeOverFlags & 0x1) ? c->rider : nullptr;
}

bool TravelExit(const GameObject* c) {
    // Null gives false, so the result of Partner can be passed in without a test of its own.
    return c && (CharType_FlagWord(c->type, 4) & kCharTypeTravelExit);
}

bool Present(const GameObject* c) { return c && (c->charFlags & kCharFlagActive); }

// Calls a game action for the character's creature.
int32_t CallAction(AIActionFn fn, GameObject* me, char** words, int32_t count, bool first) {
    // A missing action reports 0, which the goals read as "not done yet"; a goal that waits for 1
    // therefore needs a second way to end.
    if (!fn)
        return 0;
    AISys* sys = WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr;
    // The flag after the words is 1 on the call that starts an action and 0 on those that continue
    // it, so each goal must remember whether it has started.
    return fn(sys, &me->ai.script, &me->ai, words, count, first ? 1 : 0, kGoalActionFrameTime);
}

}  // namespace

// ---------------------------------------------------------------------------
// AreaTriggerGoal

AreaTriggerGoal::AreaTriggerGoal(AITeamMember* owner)
    : BehaviourGoal(owner, 5.0f), pullLever(ArcadeGoal_FindAction("PullLever")) {}

// Weighs the trigger areas and leaves the winning switch in chosenSwitch, which Activate then
// uses. An active goal returns 1 before the search, so a new weighing cannot swap the switch under
// a pull in progress.
float AreaTriggerGoal::GetDesirability() {
    GameObject* me = nullptr;
    AIKnowledge* k = nullptr;
    if (!ReadyToWeigh(&me, &k))
        return 0.0f;
    if (status == kGoalActive)
        return 1.0f;
    // A member with a place to go to does not look for levers, nor does one whose model lacks the
    // pull animation.
    if (!me->model || !CharModel_HasAnim(me->model, kArcadePullAnim) || owner->gotoLocator)
        return 0.0f;
    const float now = ArcadeAI_Now();
    float best = 0.0f;
    chosenSwitch = nullptr;
    for (TriggerArea* area = k->triggerAreas.Head(); area; area = area->Next()) {
        // The limit is a squared distance: 10 means about 3.2 units. Switches claimed by somebody
        // else are passed over here.
        TriggerSwitch* sw = area->NearestFreeSwitch(me->pos, 10.0f, now);
        if (!sw)
            continue;
        const int32_t enemies = owner->team->CountOthersInArea(area->area);
        if (enemies == 0)
            continue;
        const int32_t mine = owner->team->CountInArea(area->area);
        // More opponents in the area raise the value and own members there lower it by their
        // square: 2 opponents and 1 own member give 2 / 2 = 1, while 1 opponent and 2 own members
        // give 1 / 5 = 0.2.
        const float value = float(enemies) / float(mine * mine + 1);
        if (value > best) {
            best = value;
            chosenSwitch = sw;
        }
    }
    // The cap comes after the comparison, so an area worth 3 still beats one worth 2 although both
    // would end up as 1.
    return std::min(best, 1.0f);
}

void AreaTriggerGoal::Activate() {
    BehaviourGoal::Activate();
    GameObject* me = Me();
    QoVec at;
    const float now = ArcadeAI_Now();
    // The claim is tested again because another member may have taken the same switch since this
    // one weighed it. The tests run in this order so that "at" is filled in once the switch is
    // known to be free.
    if (!me || !chosenSwitch || chosenSwitch->StillClaimed(now) || !chosenSwitch->Position(&at)) {
        Fail();
        return;
    }
    // From here NearestFreeSwitch skips this switch for other members until the claim is released
    // or runs out.
    chosenSwitch->Claim(me, now, kSwitchHoldTime);
    pulling = 0;
    GoOnOwnRoute(me, at);
}

// Works in two stages kept apart by "pulling": walk to the switch, then start the lever action and
// continue it on later calls until it reports 1 or the hold time is over.
void AreaTriggerGoal::Process() {
    GameObject* me = Me();
    QoVec at;
    if (!me || !chosenSwitch || !chosenSwitch->Position(&at)) {
        Fail();
        return;
    }
    const float now = ArcadeAI_Now();
    if (!pulling) {
        // The position is read and the move order given anew on each call, so a switch that moves
        // is followed.
        GoOnOwnRoute(me, at);
        // Squared distance again: the pull starts within about 0.7 units of the switch.
        if (QoVecDistSqrOnly(&me->pos, &at) > 0.5f)
            return;
        const char* name = Gizmo_GetName(chosenSwitch->gizmo);
        // The action takes writable words, hence local arrays instead of literals. They live just
        // for this block, and a name too long for the buffer is cut off by snprintf.
        char lever[96];
        std::snprintf(lever, sizeof lever, "lever=%s", name ? name : "");
        char radius[] = "radius=0.5";
        char* words[] = {lever, radius};
        CallAction(pullLever, me, words, 2, true);
        pulling = 1;
        pullStart = now;
        return;
    }
    // The later calls pass no words; the same 0.5 as in the radius word is put into the script's
    // scratch value before each of them.
    me->ai.script.scratchFloat = 0.5f;
    const bool done = CallAction(pullLever, me, nullptr, 0, false) == 1;
    // The time limit ends a pull that never reports success, also when there is no action to call:
    // started at 42 s, it ends with the first call at or after 52 s.
    if (done || now - pullStart >= kSwitchHoldTime) {
        chosenSwitch->Release(kSwitchHoldTime);
        Finish();
    }
}

void AreaTriggerGoal::Terminate() {
    if (chosenSwitch)
        chosenSwitch->Release(kSwitchHoldTime);
    // The switch belongs to the team's knowledge, which can be deleted and rebuilt, so no pointer
    // to it is kept once the goal is over.
    chosenSwitch = nullptr;
    pulling = 0;
    BehaviourGoal::Terminate();
}

// ---------------------------------------------------------------------------
// AvoidAreaGoal

AvoidAreaGoal::AvoidAreaGoal(AITeamMember* owner) : BehaviourGoal(owner, 0.0f) {}

float AvoidAreaGoal::GetDesirability() {
    GameObject* me = nullptr;
    AIKnowledge* k = nullptr;
    if (!ReadyToWeigh(&me, &k))
        return 0.0f;
    // An active goal holds on while the character is still inside the chosen area, even if the
    // area's enabled or fatal flag has been cleared in the meantime.
    if (status == kGoalActive && chosenArea && ArcadeAI_InArea(me, chosenArea->area))
        return 1.0f;
    for (AvoidArea* a = k->avoidAreas.Head(); a; a = a->Next()) {
        // The first matching area in list order is taken; distance plays no part, since the
        // character is already inside it.
        if (a->enabled && a->fatal && ArcadeAI_InArea(me, a->area)) {
            chosenArea = a;
            urgent = 1;
            return 1.0f;
        }
    }
    return 0.0f;
}

void AvoidAreaGoal::Activate() {
    BehaviourGoal::Activate();
    GameObject* me = Me();
    const SafePosition* safe =
        me && chosenArea ? chosenArea->NearestSafePosition(me->pos) : nullptr;
    if (!safe) {
        Fail();
        return;
    }
    // The position is copied, so the goal heads for one fixed place even though another may become
    // the nearest on the way.
    target = safe->Position();
}

void AvoidAreaGoal::Process() {
    GameObject* me = Me();
    if (!me || !chosenArea) {
        Fail();
        return;
    }
    // Leaving the area is what counts. The goal ends at its edge and does not wait until the safe
    // position is reached.
    if (!ArcadeAI_InArea(me, chosenArea->area)) {
        Finish();
        return;
    }
    GoOnOwnRoute(me, target);
}

void AvoidAreaGoal::Terminate() {
    BehaviourGoal::Terminate();
    chosenArea = nullptr;
    urgent = 0;
}

// ---------------------------------------------------------------------------
// AvoidObjectGoal

AvoidObjectGoal::AvoidObjectGoal(AITeamMember* owner) : BehaviourGoal(owner, 0.0f) {}

float AvoidObjectGoal::GetDesirability() {
    GameObject* me = nullptr;
    AIKnowledge* k = nullptr;
    if (!ReadyToWeigh(&me, &k))
        return 0.0f;
    for (AvoidObject* o = k->avoidObjects.Head(); o; o = o->Next()) {
        GameObject* it = o->character;
        // The character itself (riding an avoided vehicle) has no direction to it.
        if (!it || it == me)
            continue;
        QoVec toMe;
        QoVecSub(&toMe, &me->pos, &it->pos);
        // Normalises toMe in place and yields the old length, so the vector can serve as a
        // direction in the dot product below.
        const float distance = QoVecNormMag(&toMe, &toMe);
        if (distance > 2.0f)
            return 0.0f;
        QoVec heading;
        QoVecNorm(&heading, &it->vel);
        // Both vectors have length 1, so the dot product is the cosine of the angle between them:
        // above 0.9 means the object is heading for the character within about 26 degrees. At 30
        // degrees it is 0.87 and the object is ignored.
        if (QoVecDot(&heading, &toMe) > 0.9f) {
            avoided = it;
            return 1.0f;
        }
    }
    return 0.0f;
}

void AvoidObjectGoal::Activate() {
    BehaviourGoal::Activate();
    urgent = 1;
    GameObject* me = Me();
    if (!me || !avoided) {
        Fail();
        return;
    }
    QoVec toMe;
    QoVecSub(&toMe, &me->pos, &avoided->pos);
    const QoVec up = {0.0f, 1.0f, 0.0f};
    // The cross product with "up" is horizontal and at right angles to the line between the two,
    // whatever their difference in height. Its length varies, so it is normalised and then scaled:
    // for a line along z the step is 1.6 units along x.
    QoVecCross(&sideways, &up, &toMe);
    QoVecNorm(&sideways, &sideways);
    QoVecScaleInPlace(&sideways, 1.6f);
    // Remainders 51 to 99 choose the other side, so both sides come up about equally often.
    if (Rand16() % 100 > 50)
        QoVecNeg(&sideways, &sideways);
    startPosition = me->pos;
    // Types with the flag and models without a jump animation dodge on foot. Unless such a
    // character is in a jump already, Process then gives one move order and finishes.
    const bool noJump = CharType_FlagWord(me->type, 1) & kCharTypeNoDodgeJump;
    if (!noJump && me->model && CharModel_HasAnim(me->model, kAnimJump))
        Char_ForceJump(me, 0, -1);
    QoVec at;
    // The step is measured from the avoided object and not from the character, and the point stays
    // where it is although the object moves on.
    QoVecAdd(&at, &avoided->pos, &sideways);
    target.Set(at.x, at.y, at.z, 1.0f);
}

void AvoidObjectGoal::Process() {
    GameObject* me = Me();
    if (!me) {
        Fail();
        return;
    }
    // The creature gets a pointer to this goal's own member and no copy, which is why Terminate
    // has to take it back.
    me->ai.faceTarget = &target;
    MoveTo(me, target, 1.0f, nullptr, 1, 1.0f);
    // The end of the jump ends the dodge, whether or not the point was reached.
    if (!AICond_InState(me, CharContextId_Jump))
        Finish();
}

// The facing target is cleared just when it still points at this goal's target; one set elsewhere
// since then is left alone.
void AvoidObjectGoal::Terminate() {
    BehaviourGoal::Terminate();
    // The facing target must not outlive the goal's point.
    if (GameObject* me = Me(); me && me->ai.faceTarget == &target)
        me->ai.faceTarget = nullptr;
    urgent = 0;
    avoided = nullptr;
}

// ---------------------------------------------------------------------------
// DefendGoal

DefendGoal::DefendGoal(AITeamMember* owner)
    : BehaviourGoal(owner, 2.0f), attackOpponent(ArcadeGoal_FindAction("AttackOpponent")) {}

float DefendGoal::GetDesirability() {
    if (!Ready() || !owner)
        return 0.0f;
    if (owner->flagTarget)
        return 1.0f;
    // The link must hold in both directions: a point that has meanwhile been given to another
    // member no longer counts.
    return owner->defencePoint && owner->defencePoint->defender == owner ? 1.0f : 0.0f;
}

void DefendGoal::Activate() {
    BehaviourGoal::Activate();
    attacking = 0;
    if (!owner || (!owner->flagTarget && !owner->defencePoint))
        Fail();
}

// Guards the flag target if there is one, otherwise the defence point: walks back when too far
// from it, and else attacks an enemy who comes near.
void DefendGoal::Process() {
    GameObject* me = Me();
    QoVec place;
    AIPathProgress route{};
    if (me && owner->flagTarget) {
        place = owner->flagTarget->pos;
        // A guarded character brings its own route position along; for a defence point the route
        // stays empty.
        route = RoutePos(owner->flagTarget);
    } else if (me && owner->defencePoint && owner->defencePoint->locator) {
        place = owner->defencePoint->locator->position;
    } else {
        Fail();
        return;
    }
    const float d = QoVecDistSqrOnly(&me->pos, &place);
    // Two limits keep the member from switching to and fro at the edge: at a squared distance of 2
    // it walks on while it is not fighting, but carries on with a fight already begun.
    if (d > (attacking ? 3.0f : 1.0f)) {
        attacking = 0;
        MoveTo(me, place, 1.0f, &route, 1, 1.0f);
        return;
    }
    float enemySq = 0.0f;
    // The distance is taken from the guarded place and not from the member, so an enemy near the
    // member but far from the place is ignored. The limit of 10 is squared, about 3.2 units.
    if (owner->team->NearestEnemy(place, &enemySq) && enemySq <= 10.0f) {
        // "attacking" is still 0 on the first call of a fight, so the action is started once and
        // then continued; walking back or losing the enemy makes the next call a start again.
        CallAction(attackOpponent, me, nullptr, 0, !attacking);
        attacking = 1;
    } else {
        attacking = 0;
    }
}

// ---------------------------------------------------------------------------
// ExitTakeOverObjectGoal

ExitTakeOverObjectGoal::ExitTakeOverObjectGoal(AITeamMember* owner) : BehaviourGoal(owner, 2.0f) {}

float ExitTakeOverObjectGoal::GetDesirability() {
    if (!Ready() || !owner)
        return 0.0f;
    const GameObject* partner = Partner(owner->character);
    if (!partner)
        return 0.0f;
    // With a place to go to, a partner of a travel-exit type is left at once, without waiting for
    // the pause. MoveToAreaGoal weighs 0 during such a ride, so the member gets out first.
    if (owner->gotoLocator && TravelExit(partner))
        return 1.0f;
    // A take-over at 50 s gives 0 up to and including 60 s and 1 after that.
    return ArcadeAI_Now() - owner->lastTakeOverChange > kTakeOverPause ? 1.0f : 0.0f;
}

void ExitTakeOverObjectGoal::Activate() {
    BehaviourGoal::Activate();
    if (!owner)
        return;
    Player_ReleaseTakeOver(owner->character, 0, nullptr);
    // The release counts as a change too, so TakeOverObjectGoal waits out the same pause before it
    // takes over anything again.
    owner->lastTakeOverChange = ArcadeAI_Now();
}

// Activate has done all the work, so the first call ends the goal.
void ExitTakeOverObjectGoal::Process() { Finish(); }

// ---------------------------------------------------------------------------
// MeleeAttackGoal

MeleeAttackGoal::MeleeAttackGoal(AITeamMember* owner)
    : BehaviourGoal(owner, 0.0f), attackOpponent(ArcadeGoal_FindAction("AttackOpponent")) {}

float MeleeAttackGoal::GetDesirability() {
    GameObject* me = nullptr;
    AIKnowledge* k = nullptr;
    if (!ReadyToWeigh(&me, &k))
        return 0.0f;
    // The team's common target comes before the member's own opponent. It is stored in the
    // creature's record during the weighing, because Activate and Process look the opponent up
    // there.
    if (k->meleeTarget && k->meleeTarget->character) {
        me->ai.opponent = &k->meleeTarget->character->ai;
        return 1.0f;
    }
    GameObject* opponent = AICond_Opponent(&me->ai);
    if (!AICond_InPlay(opponent))
        return 0.0f;
    const AITeamMember* theirs = ArcadeAI_FindMember(AIGame_ActingRecord(opponent));
    if (!theirs)
        return 0.0f;
    // A member bound to an area leaves opponents outside it alone. The test uses the character the
    // opponent acts with at the moment.
    if (owner->gotoArea && !ArcadeAI_InArea(theirs->acting, owner->gotoArea))
        return 0.0f;
    const float d = QoVecDistSqrOnly(&me->pos, &opponent->pos);
    // Healthy and close gives the highest value: half health at a squared distance of 0.9 gives
    // 0.5 / 1.0 = 0.5. The 0.1 prevents a division by zero, and the cap of 0.9 keeps this below
    // goals that return 1.
    return std::min(HealthRatio(me) / (d + 0.1f), 0.9f);
}

void MeleeAttackGoal::Activate() {
    BehaviourGoal::Activate();
    GameObject* me = Me();
    if (!me || !AICond_Opponent(&me->ai)) {
        Fail();
        return;
    }
    CallAction(attackOpponent, me, nullptr, 0, true);
}

void MeleeAttackGoal::Process() {
    GameObject* me = Me();
    // The opponent is looked up on each call, so the goal fails as soon as there is none and the
    // action is not continued without one.
    if (!me || !AICond_Opponent(&me->ai)) {
        Fail();
        return;
    }
    CallAction(attackOpponent, me, nullptr, 0, false);
}

void MeleeAttackGoal::Terminate() {
    BehaviourGoal::Terminate();
    urgent = 0;
}

// ---------------------------------------------------------------------------
// MoveToAreaGoal

MoveToAreaGoal::MoveToAreaGoal(AITeamMember* owner) : BehaviourGoal(owner, 1.0f) {}

float MoveToAreaGoal::GetDesirability() {
    if (!Ready() || !owner || !owner->gotoLocator || TravelExit(Partner(owner->character)) ||
        owner->Arrived())
        return 0.0f;
    // A critical order skips the distance formula; CTFlagTeamGoal gives one to the member that
    // carries the flag.
    if (owner->critical) {
        urgent = 1;
        return 1.0f;
    }
    // The distance is squared, so the value is 1 up to 10 units away and falls from there: 20
    // units give 100 / 400 = 0.25.
    return std::min(100.0f / owner->GotoDistanceSq(), 1.0f);
}

void MoveToAreaGoal::Process() {
    GameObject* me = Me();
    // The order can be withdrawn or replaced while the goal runs, so it is read again on each
    // call; a withdrawn order ends the goal like an arrival does.
    if (!me || !owner->gotoLocator || owner->Arrived()) {
        Finish();
        return;
    }
    MoveTo(me, owner->gotoLocator->position, 0.0f, nullptr, 1, 0.0f);
}

void MoveToAreaGoal::Terminate() {
    urgent = 0;
    BehaviourGoal::Terminate();
}

// ---------------------------------------------------------------------------
// TakeOverObjectGoal

TakeOverObjectGoal::TakeOverObjectGoal(AITeamMember* owner) : BehaviourGoal(owner, 5.0f) {}

float TakeOverObjectGoal::GetDesirability() {
    GameObject* me = Me();
    if (!me)
        return 0.0f;
    // The search runs just when the goal is ready; otherwise the target found earlier is weighed
    // again.
    if (Ready()) {
        if (ArcadeAI_Now() - owner->lastTakeOverChange <= kTakeOverPause ||
            Partner(owner->character))
            return 0.0f;
        ArcadeNearest<GameObject> nearest;
        for (int32_t i = 0; i < NumGameObjects; ++i) {
            GameObject* c = &GameObjects[i];
            if (c == me || !AICond_InPlay(c) ||
                !(CharType_KindFlags(c->type) & (kCharTypeKindTakeOver | kCharTypeKindVehicle)))
                continue;
            // Activate links both characters through "partner", so a candidate linked to somebody
            // else is already spoken for.
            if (c->partner && c->partner != me)
                continue;
            // An occupied candidate is passed over, unless it is in the taken-over state itself
            // and its rider is not.
            if (c->rider && !(AICond_InState(c, CharContextId_BeenTakenOver) &&
                              !AICond_InState(c->rider, CharContextId_BeenTakenOver)))
                continue;
            // Measured between the centres and not the positions. The limit of 5 is squared, about
            // 2.2 units.
            const float d = QoVecDistSqrOnly(&c->centre, &me->centre);
            if (d < kTakeOverReachSq)
                nearest.Offer(c, d);
        }
        if (nearest.best)
            target = nearest.best;
    }
    if (!target)
        return 0.0f;
    // Nobody starts for a target that a character is already getting into.
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        const GameObject* c = &GameObjects[i];
        if (AICond_InPlay(c) && AICond_InState(c, CharContextId_GetIn) &&
            c->ctx.ctxTarget == target)
            return 0.0f;
    }
    // The worse the character's health, the more a take-over is worth: full health gives 0.5, a
    // fifth of it 1 - 0.5 * 0.2 = 0.9.
    return std::min(1.0f - 0.5f * HealthRatio(me), 1.0f);
}

void TakeOverObjectGoal::Activate() {
    BehaviourGoal::Activate();
    GameObject* me = Me();
    // The partner is tested again because it may have changed since the weighing.
    if (!me || !target || Partner(owner->character)) {
        Fail();
        return;
    }
    me->partner = target;
    target->partner = me;
    if (!Present(target))
        return;
    // Only a leap of its own counts (another character may be leaping
    // at the target already).
    if (Char_BeginGetIn(me, target) == me)
        owner->lastTakeOverChange = ArcadeAI_Now();
    else
        Fail();
}

// The leap was started in Activate and runs on without the goal, so there is nothing left to do
// here.
void TakeOverObjectGoal::Process() { Finish(); }

void TakeOverObjectGoal::Terminate() {
    BehaviourGoal::Terminate();
    target = nullptr;
}

// ---------------------------------------------------------------------------
// WanderGoal

WanderGoal::WanderGoal(AITeamMember* owner) : BehaviourGoal(owner, 1.0f) {}

float WanderGoal::GetDesirability() {
    GameObject* me = Me();
    if (!Ready() || !me || owner->gotoLocator)
        return 0.0f;
    // A hurt character wanders more readily: a quarter of its health gives 0.75. The floor of 0.1
    // keeps wandering available to an unhurt one when nothing else is worth doing.
    return std::max(1.0f - HealthRatio(me), 0.1f);
}

void WanderGoal::Activate() {
    BehaviourGoal::Activate();
    // Gives the move order at once instead of waiting for the first Process.
    Process();
}

void WanderGoal::Process() {
    if (GameObject* me = Me()) {
        // Wandering has no destination, hence the null point; mode 4 takes the place of the mode 1
        // that the other goals use.
        AICreature_SetMoveTarget(&me->ai, nullptr, 0.0f, nullptr, 4);
        me->ai.goalRange = 1.0f;
    }
}
