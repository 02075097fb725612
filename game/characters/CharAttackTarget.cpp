/*
 * Picks what a character attacks: another character, a destructible object or nothing.
 * Char_SelectAttackTarget clears the old choice, runs an ordered chain of searches and leaves the
 * winner in ctx.ctxTarget or actionGizmo. Char_FindAttackTarget does the main scan: two rule
 * functions filter the candidates, then distance, facing and reach, and the nearest is kept.
 * Details beyond the returned pointer travel through three shared globals that a later search may
 * overwrite, so they have to be read straight after the call.
 */
#include "game/characters/CharAttackTarget.h"

#include "davade/qomath/qoangle.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharSight.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/FightGroups.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ArcadeDuelSeams.h"

#include <cstdlib>
#include <initializer_list>

// The unit depends on the route: the two character searches yield a squared distance, while the
// opponent and gizmo routes store a plain one.
constinit float lastTargetDistance = 0.0f;
// Becomes 1 only for a winner that the facing test found behind. A search that skips facing leaves
// 0, wherever the target stands.
constinit int32_t lastTargetBehind = 0;
constinit float nearestInFrontDistance = 0.0f;

namespace {

// Marks "no target". It is compared with squared distances, so it corresponds to 10000 units.
constexpr float kAttackTargetNone = 1e8f;

// modeFlags side bits and the fights-everyone bit.
constexpr uint32_t kAttackSideBits = kModeFlagBaddie | kModeFlagNeutral;
constexpr uint32_t kAttackFightsAll = kModeFlagHittable;
// fightWord bits.
constexpr uint32_t kAttackFightNeverTarget = 0x8000;
constexpr uint32_t kAttackFightSparesFlat = 0x1000;
constexpr uint32_t kAttackFightPunchesBack = 0x20000000;
// type->kindFlags bits.
constexpr uint32_t kAttackTypeTeam = 0x4;
constexpr uint32_t kAttackTypeVehicle = 0x2000;
constexpr uint32_t kAttackTypeRideable = 0x40000000;
// typeKind bit: a target only while ridden or player-controlled.
constexpr uint8_t kAttackKindRiddenOnly = 0x40;
// The state row flag of states nobody is attacked in.
constexpr uint32_t kAttackRowUntouchable = 0x8000;
// Protection: status flag, and the hit-mask bits that still land.
constexpr uint32_t kAttackStatusMaskImmune = 0x10000000;
constexpr uint32_t kAttackStatusSmallMask = 0x2;
// Level flags and candidate kind bits that let a player hit a non-player.
constexpr uint32_t kAttackLevelFightsAll = 0x1000200;
// takeOverFlags bit of a character under mind control.
constexpr uint32_t kAttackTakenOver = 0x1;
// frameFlags bit that lets a character aim at destructibles.
constexpr uint32_t kAttackFrameAimsGizmos = 0x1000;
constexpr uint32_t kAttackTakeOverGizmoMode = 5;
// AngleDiff16 compares 16-bit angles, where a full turn is 0x10000, so 0x2000 allows 45 degrees to
// either side.
constexpr int32_t kAttackInFrontHalfAngle = 0x2000;
constexpr uint32_t kAttackGizmoMasks[3] = {0x110100, 0, 0x800};

// Holding a player slot and being player-controlled are separate questions: the rules below pair
// this with a false leap::IsPlayer to mean a slot holder run by the AI.
bool AttackTarget_hasSlot(const GameObject* c) { return c->playerIndex >= 0; }
bool AttackTarget_present(const GameObject* c) { return GameObject_IsActive(c) && !c->inactive; }
uint32_t AttackTarget_typeFlags(const GameObject* c) { return CharType_KindFlags(c->type); }
bool AttackTarget_stickPushed(const GameObject* c) { return leap::StickPushed(c); }
int AttackTarget_stickYaw(const GameObject* c) { return ControlAngleToWorldYaw(c, c->input); }

// Any of the listed states.
bool AttackTarget_inAny(const GameObject* c, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids)
        if (leap::In(c, id))
            return true;
    return false;
}

bool AttackTarget_protected(const GameObject* p) {
    if (p->protectTime > 0.0f)
        return true;
    if (!(p->statusFlags & kAttackStatusMaskImmune))
        return false;
    // Picks the one hit-mask bit that gets through. With status flags 0x10000002, a hitMask of
    // 0x40 leaves p open and 0x8000 keeps it protected; without status bit 0x2 the two swap.
    const uint32_t lands = (p->statusFlags & kAttackStatusSmallMask) ? 0x40u : 0x8000u;
    return (p->hitMask & lands) == 0;
}

bool AttackTarget_riddenMount(const GameObject* c) {
    return (AttackTarget_typeFlags(c) & kAttackTypeRideable) && c->partner;
}

bool AttackTarget_vehicleLevel() { return (Areas_CurrentFlags() & kAreaFlagVehicle) != 0; }

uint32_t AttackTarget_levelFlags() {
    const WorldInfo* world = WorldInfo_Current;
    // Without a world or level all flags read as clear, so a rule that needs a level flag sees it
    // as off.
    return world && world->level ? world->level->flags : 0u;
}

// Rules 1 to 6: candidates no search ever takes.
bool AttackTarget_excluded(const GameObject* a, const GameObject* p, int32_t type, int32_t kind) {
    // The height test is one-sided: p drops out when its box starts above the top of a's box, but
    // a candidate lying lower goes on to the later rules.
    if (p == a || !AttackTarget_present(p) || p->boxMin.y > a->boxMax.y)
        return true;
    // A slot holder on the baddie side still passes a search for non-players.
    if (kind == kAttackTargetsNonPlayers && AttackTarget_hasSlot(p) &&
        !(p->modeFlags & kModeFlagBaddie))
        return true;
    if (kind == kAttackTargetsPlayers && !AttackTarget_hasSlot(p))
        return true;
    const bool playerAttacker = leap::IsPlayer(a);
    // The last clause lifts all three reasons at once for a player attacker when ctxKind is 3 or
    // 4, even at zero health.
    if (leap::In(p, CharContextId_Deactivated) &&
        (p->health == 0 || (p->typeKind & kAttackKindRiddenOnly) || type == kAttackSearchStrike) &&
        !(playerAttacker && (p->ctx.ctxKind == 3 || p->ctx.ctxKind == 4)))
        return true;
    if (leap::RowFlags(p) & kAttackRowUntouchable)
        return true;
    // ctxKind only has meaning together with its context: 3 and 4 bar a jumping candidate, yet
    // admit a deactivated one above.
    if (leap::In(p, CharContextId_Jump) && (p->ctx.ctxKind == 3 || p->ctx.ctxKind == 4))
        return true;
    if (AttackTarget_inAny(
            p, {CharContextId_LandLunge, CharContextId_LandSlam, CharContextId_ZipDown,
                CharContextId_Grapple, CharContextId_ZipUp, CharContextId_GrappleBoomerang,
                CharContextId_GrappleCatch, CharContextId_Eaten, CharContextId_BeenTakenOver,
                CharContextId_GetIn}))
        return true;
    if (leap::In(p, CharContextId_Flatten) && (a->fightWord & kAttackFightSparesFlat))
        return true;
    if ((p->fightWord & kAttackFightNeverTarget) || p == a->partner)
        return true;
    if (Char_SpecialMoveBlocks(p))
        return true;
    if ((AttackTarget_typeFlags(p) & kAttackTypeVehicle) && !AttackTarget_vehicleLevel())
        return true;
    // The exclusive or keeps a bit only where the sides differ. Baddie against neutral is opposed;
    // baddie against baddie gives zero and needs one of the other two reasons.
    const bool opposed = ((a->modeFlags | p->modeFlags) & kAttackFightsAll) || playerAttacker ||
                         ((a->modeFlags ^ p->modeFlags) & kAttackSideBits);
    return !opposed;
}

// Kept for the best candidate so far as well as the current one, because the marks matter only
// when both carry the same one.
struct AttackTargetMarks {
    bool preferred;
    bool stunned;
};

// Rule 7: the state rules of a typed search. False skips the candidate.
bool AttackTarget_stateRules(const GameObject* a, const GameObject* p, int32_t type, int32_t flags,
                             AttackTargetMarks* marks) {
    const bool playerAttacker = leap::IsPlayer(a);
    if (AttackTarget_inAny(
            p, {CharContextId_DieAir, CharContextId_DieGround, CharContextId_DieTargeted}))
        return false;
    // A player can still punch a stunned candidate, and can strike it unless its actionKind is 0.
    // For other attackers a stunned candidate is out in any typed search.
    if (leap::In(p, CharContextId_Stunned) &&
        ((type == kAttackSearchStrike && p->actionKind == 0) || !playerAttacker))
        return false;
    if (leap::In(p, CharContextId_Deactivated) && p->maxHealth == 0)
        return false;
    // Flicker and protection are tested for strikes only, so the other typed searches can return a
    // protected character.
    if (type == kAttackSearchStrike && (p->flickerTime > 0.0f || AttackTarget_protected(p)))
        return false;
    if (AttackTarget_hasSlot(a)) {
        // Side means the baddie bit alone here, so a neutral and a plain character count as the
        // same side, unlike in the opposed test above.
        const bool sameSide = ((a->modeFlags ^ p->modeFlags) & kModeFlagBaddie) == 0;
        bool checkNonPlayer = !AttackTarget_hasSlot(p);
        if (!Arcade_Duel.running && !playerAttacker && AttackTarget_hasSlot(p) && sameSide)
            return false;
        // Of same-side slot holders, only a player attacker, or the AI during a running duel, gets
        // this far. The AI is turned away when either of the two has an opponent; a player's
        // candidate gets the mark instead. Either of the low two flag bits switches the rule off.
        if (AttackTarget_hasSlot(p) && sameSide && !(flags & 0x3) &&
            (!Arcade_Duel.pairing || Arcade_Duel.running) &&
            (Char_Opponent(a) || Char_Opponent(p))) {
            if (!playerAttacker)
                return false;
            marks->preferred = true;
        }
        // A slot holder needs at least one of these four permissions to take a candidate without a
        // slot. Either bit of 0x1000200 satisfies the level test.
        if (checkNonPlayer && !(a->takeOverFlags & kAttackTakenOver) &&
            !(p->playerImmuneTime > 0.0f) && !(AttackTarget_levelFlags() & kAttackLevelFightsAll) &&
            !(p->modeFlags & kModeFlagTargetBits))
            return false;
    }
    if ((AttackTarget_riddenMount(p) && AttackTarget_riddenMount(a)) ||
        !(p->typeKind & kAttackKindRiddenOnly))
        return true;
    // Left for ridden-only candidates, unless both sides are ridden mounts. One counts as a target
    // when it has a partner outside the baddie side or is itself a player.
    return (p->partner && !(p->partner->modeFlags & kModeFlagBaddie)) || leap::IsPlayer(p);
}

}  // namespace

GameObject* Char_FindAttackTarget(GameObject* a, float range, float reach, int32_t type,
                                  int32_t kind, int32_t flags) {
    // Reset before the early return, so a refused call also reads as "no target".
    lastTargetBehind = 0;
    lastTargetDistance = kAttackTargetNone;
    if (!a || FightZone_NoFighting)
        return nullptr;
    const bool stick = AttackTarget_stickPushed(a);
    const int stickYaw = stick ? AttackTarget_stickYaw(a) : 0;
    // A pushed stick replaces the heading, so the search can reach a target that a does not face
    // yet.
    const int facing = stick ? stickYaw : int(a->targetHeading);
    // x takes the sine and z the cosine, so yaw 0 points along +z.
    const float dirX = QoSinAng(facing), dirZ = QoCosAng(facing);
    const bool playerAttacker = leap::IsPlayer(a);
    GameObject* aiTarget = Char_Opponent(a);
    // A slot holder punching at slot holders. This keeps the facing test on at every combo step
    // and rules out punching back.
    const bool punchGap =
        type == kAttackSearchPunch && kind == kAttackTargetsPlayers && AttackTarget_hasSlot(a);
    // Strikes ignore facing. An ordinary punch tests it at combo step 0 and drops it afterwards,
    // so a combo can go on against a target that has got behind.
    const bool facingApplies = type != kAttackSearchStrike &&
                               (type != kAttackSearchPunch || a->actionComboStep == 0 || punchGap);
    const bool mayPunchBack =
        type == kAttackSearchPunch && !punchGap &&
        (leap::Has(a, "punch_behind") || (a->fightWord & kAttackFightPunchesBack));

    GameObject* best = nullptr;
    float bestDist = kAttackTargetNone;
    AttackTargetMarks bestMarks = {};
    // An attacker that is not a player and has an opponent weighs that one alone. If the opponent
    // fails a rule the result is null; the table is not scanned instead.
    GameObject* only = !playerAttacker ? aiTarget : nullptr;
    const int32_t count = only ? 1 : (GameObjects ? NumGameObjects : 0);
    for (int32_t i = 0; i < count; ++i) {
        GameObject* p = only ? only : &GameObjects[i];
        if (AttackTarget_excluded(a, p, type, kind))
            continue;
        AttackTargetMarks marks = {};
        // Plain searches skip these rules, so their candidates have passed the general ones only
        // and never carry the preferred mark.
        if (type != kAttackSearchPlain && !AttackTarget_stateRules(a, p, type, flags, &marks))
            continue;
        marks.stunned = leap::In(p, CharContextId_Stunned) && p->actionKind == 0;
        const QoVec v = {p->pos.x - a->pos.x, p->pos.y - a->pos.y, p->pos.z - a->pos.z};
        // Squared to save the root; the limits below are squared to match.
        const float d2 = v.x * v.x + v.y * v.y + v.z * v.z;
        // The AI measured its own opponent; every other candidate is measured here.
        const bool measured = (flags & kAttackSearchForceRange) || !aiTarget ||
                              (p->modeFlags & kModeFlagBaddie) || playerAttacker;
        // With range 5, a d2 of 25 is dropped and 24.9 stays. The negated form also drops a NaN,
        // which fails every comparison. The test is waived only for an AI's own opponent outside
        // the baddie side, when the force flag is absent.
        if (measured && !(d2 < range * range))
            continue;
        // Equal team bits cancel to zero, so teammates are skipped while a duel runs.
        if (Arcade_Duel.running &&
            ((AttackTarget_typeFlags(a) ^ AttackTarget_typeFlags(p)) & kAttackTypeTeam) == 0)
            continue;
        bool behind = false;
        if (facingApplies) {
            // A negative product means more than a quarter turn away from the facing direction; a
            // candidate exactly to the side gives 0 and counts as in front. Height plays no part.
            if (v.x * dirX + v.z * dirZ < 0.0f) {
                if (!mayPunchBack)
                    continue;
                behind = true;
            } else if (punchGap && stick && YawDot(stickYaw, YawOfDirection(v.x, v.z)) < 0.0f) {
                continue;
            }
        }
        if (reach > 0.0f) {
            // Reach is measured between body edges: with reach 1 and two radii of 0.5 the centres
            // must be closer than 2, so d2 must stay below 4. A reach of 0 switches the test off.
            const float r = reach + p->collisionRadius + a->collisionRadius;
            if (!(d2 < r * r))
                continue;
        }
        // The nearest wins, with one exception: of two candidates with the same mark the earlier
        // in the table stays, even when the later is nearer. A tie in distance also keeps the
        // earlier. A mark that only one of them has gives no precedence.
        if (best && ((bestMarks.preferred && marks.preferred) ||
                     (bestMarks.stunned && marks.stunned) || bestDist <= d2))
            continue;
        best = p;
        bestDist = d2;
        bestMarks = marks;
        // Written with each new best, so a later winner in front clears the 1 left by an earlier
        // one behind.
        lastTargetBehind = behind ? 1 : 0;
    }
    lastTargetDistance = bestDist;
    return best;
}

// Looks only at characters outside the baddie side and applies its own shorter rules, without the
// no-fighting check. lastTargetDistance is left alone, so a caller that wants the distance there
// has to copy it.
GameObject* Char_FindNearestInFront(GameObject* a, float range, int32_t halfAngle) {
    nearestInFrontDistance = kAttackTargetNone;
    if (!a)
        return nullptr;
    const bool stick = AttackTarget_stickPushed(a);
    const int facing = stick ? AttackTarget_stickYaw(a) : int(a->targetHeading);
    const float dirX = QoSinAng(facing), dirZ = QoCosAng(facing);
    GameObject* best = nullptr;
    const int32_t count = GameObjects ? NumGameObjects : 0;
    for (int32_t i = 0; i < count; ++i) {
        GameObject* p = &GameObjects[i];
        if (p == a || !AttackTarget_present(p) || (p->modeFlags & kModeFlagBaddie))
            continue;
        // Unlike the attack search, this refuses vehicles in vehicle levels too.
        if (AttackTarget_inAny(
                p, {CharContextId_Eaten, CharContextId_BeenTakenOver, CharContextId_GetIn}) ||
            (p->fightWord & kAttackFightNeverTarget) ||
            (leap::RowFlags(p) & kAttackRowUntouchable) ||
            (AttackTarget_typeFlags(p) & kAttackTypeVehicle) || p == a->partner)
            continue;
        const QoVec v = {p->pos.x - a->pos.x, p->pos.y - a->pos.y, p->pos.z - a->pos.z};
        const float d2 = v.x * v.x + v.y * v.y + v.z * v.z;
        // The half-plane test applies only with a pushed stick; otherwise the cone below is the
        // one limit on direction.
        if (!(d2 < range * range) || (stick && v.x * dirX + v.z * dirZ < 0.0f))
            continue;
        // The cone is centred on targetHeading even while the stick is pushed, so a candidate must
        // then satisfy both directions. A halfAngle of 0 drops the cone.
        if (halfAngle != 0 &&
            std::abs(AngleDiff16(YawOfDirection(v.x, v.z), a->targetHeading)) > halfAngle)
            continue;
        // The global doubles as the running best, so it ends as the winner's squared distance, or
        // as 1e8 without one.
        if (d2 < nearestInFrontDistance) {
            nearestInFrontDistance = d2;
            best = p;
        }
    }
    return best;
}

namespace {

// The destructible-object search of the level's blow-ups (null none): the
// masks are the any, exact and exclude masks of the action search.
void* AttackTarget_findGizmo(GameObject* ch, float range, int32_t, const uint32_t (&masks)[3]) {
    void* found =
        BlowUps_FindActionTarget(ch, range, 0.0f, 0.0f, 0, masks[0], masks[1], masks[2], nullptr);
    // On a miss the value of the previous search stays in place.
    if (found)
        lastTargetDistance = std::sqrt(BlowUps_ActionDistSq);
    return found;
}

int32_t AttackTarget_select(GameObject* ch, float range, int32_t noCharacterSearch) {
    const bool player = leap::IsPlayer(ch);
    bool searched = false;
    // With the stick pushed, the direction the player points in outranks the opponent; with it at
    // rest the opponent comes first.
    if (player && AttackTarget_stickPushed(ch) && !noCharacterSearch) {
        ch->ctx.ctxTarget =
            Char_FindAttackTarget(ch, range, 0.0f, kAttackSearchPlain, kAttackTargetsNonPlayers, 0);
        searched = true;
        if (ch->ctx.ctxTarget)
            return kAttackChoseCharacter;
    }
    GameObject* opponent = Char_Opponent(ch);
    // opponentDistance is compared with range unsquared and is not measured again here, so the
    // choice is as fresh as the value in the AI record.
    if (!FightZone_NoFighting && opponent && ch->ai.opponentDistance < range) {
        ch->ctx.ctxTarget = opponent;
        lastTargetDistance = ch->ai.opponentDistance;
        return kAttackChoseCharacter;
    }
    // Others than players end here: they do not scan for characters, and they try gizmos only with
    // the frame bit or in take-over mode 5.
    if (!player) {
        if ((ch->frameFlags & kAttackFrameAimsGizmos) ||
            ch->takeOverKind == kAttackTakeOverGizmoMode) {
            // The any and exclude masks trade places: {0x110100, 0, 0x800} becomes {0x800, 0,
            // 0x110100}, so this search asks for what a player's search rules out.
            static constexpr uint32_t kSwapped[3] = {kAttackGizmoMasks[2], kAttackGizmoMasks[1],
                                                     kAttackGizmoMasks[0]};
            ch->actionGizmo = AttackTarget_findGizmo(ch, range, noCharacterSearch, kSwapped);
            if (ch->actionGizmo)
                return kAttackChoseGizmo;
        }
        return kAttackChoseNothing;
    }
    // Runs when the first search was skipped. For a player, noCharacterSearch therefore moves the
    // scan behind the opponent check instead of dropping it.
    if (!searched) {
        ch->ctx.ctxTarget =
            Char_FindAttackTarget(ch, range, 0.0f, kAttackSearchPlain, kAttackTargetsNonPlayers, 0);
        if (ch->ctx.ctxTarget)
            return kAttackChoseCharacter;
    }
    ch->actionGizmo = AttackTarget_findGizmo(ch, range, noCharacterSearch, kAttackGizmoMasks);
    if (ch->actionGizmo)
        return kAttackChoseGizmo;
    // The last resort, reached only after the scan and the gizmo search have both come back empty.
    ch->ctx.ctxTarget = Char_FindNearestInFront(ch, range, kAttackInFrontHalfAngle);
    if (ch->ctx.ctxTarget) {
        lastTargetDistance = nearestInFrontDistance;
        return kAttackChoseInFront;
    }
    return kAttackChoseNothing;
}

}  // namespace

int32_t Char_SelectAttackTarget(GameObject* ch, float range, int32_t turnToStick,
                                int32_t noCharacterSearch) {
    if (!ch)
        return kAttackChoseNothing;
    // Cleared first, so nothing from an earlier attack survives when this one finds no target or
    // chooses the other kind.
    ch->ctx.ctxTarget = nullptr;
    ch->actionGizmo = nullptr;
    ch->actionGizmoPart = 0;
    const int32_t result = AttackTarget_select(ch, range, noCharacterSearch);
    // Turning waits until the choice is made because the searches read targetHeading; an earlier
    // turn would swing the in-front cone.
    if (turnToStick && result == kAttackChoseNothing && AttackTarget_stickPushed(ch) &&
        (ch->followFlags & kCharFollowStickValid) && !(ch->modeFlags & kModeFlagHeadingLocked))
        ch->targetHeading = ch->stickHeading;
    return result;
}

void CharAttackTargetResetForTests() {
    // Back to the start value 0, not the 1e8 that a search without a winner leaves.
    lastTargetDistance = 0.0f;
    lastTargetBehind = 0;
    nearestInFrontDistance = 0.0f;
}
