/*
 * Chooses, starts and ends paired moves, in which an attacker and a victim play matching actions.
 * SpecialMove_TryStart turns a button into a request, SpecialMove_Choose filters the move table
 * and draws one candidate, and SpecialMove_Start puts both characters into their states and links
 * them. The link is specialPartner plus specialMove on both sides, along with each one's slot bit
 * in the other's exclusionMask. SpecialMove_End settles the victim's fate, while
 * SpecialMove_LeaveState and SpecialMove_Abort clear states and contact masks.
 */
#include "game/characters/PairMoveChoice.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimUpdate.h"
#include "game/characters/CharCombatSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PairMovePlay.h"
#include "game/characters/PairMoves.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/gizmos/ItemFlagSeams.h"
#include "game/gizmos/WareToss.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"

#include <bit>

// Asked for attackers with the kSpecialAbilityVeto bit; an answer of 0 refuses the choice, and a
// null hook refuses nothing.
constinit SpecialMoveVetoFn SpecialMove_VetoHook = nullptr;
// Raised to 1 by SpecialMove_KillVictim for moves that throw the victim's parts up; nothing here
// lowers it again.
constinit int32_t SpecialMove_BreakUp = 0;
constinit int32_t SpecialMove_HintId = -1;
// While this is -1, SpecialMove_Choose does not rule out tied-up moves for an already tied victim.
constinit int32_t SpecialMove_TiedAction = -1;

namespace {
namespace SpecialMoveChoiceImpl {

// Type flags the moves read: flag word 1 "use_special" (show the hint), flag
// word 2 "no_start_punch_sfx" and "not_using_item_sys" (the type holds no
// items), flag word 3 "can_blend_to_punch".
constexpr uint32_t kTypeUseSpecial = 1u << 1;
constexpr uint32_t kTypeNoStartPunchSfx = 1u << 17;
constexpr uint32_t kTypeNoItems = 0x80000000u;
constexpr uint32_t kTypeBlendToPunch = 1u << 7;
// The capability-mask B bit that lets an attacker use "whip_only" moves.
constexpr uint64_t kWhipCapability = 0x4000;
// Deactivation kinds of a tied-up character.
constexpr int8_t kTiedKindA = 3, kTiedKindB = 4;
// Held items: the kind that is never knocked away, the item flag that keeps
// it, and the type flag that lets it go all the same.
constexpr int32_t kFixedItemKind = 4;
constexpr uint32_t kItemKeep = 0x20;
constexpr uint32_t kItemTypeLoose = 0x100000;
// Angle units per radian: the product truncated, so that a right angle is
// 0x4000 exactly.
constexpr float kAngleUnits = 10430.378f;

const CharTypeData* TypeData(const GameObject* ch) {
    return ch ? CharType_Data(ch->type) : nullptr;
}
// The index counts from 0, so flag word 2 of the definitions is read with 1. Missing type data
// reads as no flags set.
uint32_t TypeFlagWord(const GameObject* ch, int32_t word) {
    const CharTypeData* data = TypeData(ch);
    return data ? data->flagWords[word] : 0u;
}

bool InAttacker(const GameObject* ch) {
    return SpecialMove_InState(ch, CharContextId_SpecialMoveAttacker);
}
bool InVictim(const GameObject* ch) {
    return SpecialMove_InState(ch, CharContextId_SpecialMoveVictim);
}
bool Deactivated(const GameObject* ch) {
    return SpecialMove_InState(ch, CharContextId_Deactivated);
}

// The move of a character in either state, null otherwise.
const SpecialMoveDef* MoveOf(const GameObject* ch) {
    // Leaving a move does not reset specialMove, so the state is checked first; otherwise a
    // finished move would still be reported.
    if (!InAttacker(ch) && !InVictim(ch))
        return nullptr;
    return SpecialMove_Get(ch->specialMove);
}

bool TypeIn(const uint32_t* set, const GameObject* ch) {
    const int32_t t = ch->typeIndex;
    // One bit per type, 32 to a word: type 37 is bit 5 of word 1. The range test comes first
    // because a type index may be negative or beyond the set.
    return t >= 0 && t < kSpecialMoveCharTypes && ((set[t >> 5] >> (t & 31)) & 1u);
}

// The facts of the item the character holds; false when it holds none (a
// type outside the item system holds nothing).
bool HeldFacts(const GameObject* ch, HeldItemFacts* facts) {
    *facts = HeldItemFacts{-1, 0, 0, 0, 0};
    if (TypeFlagWord(ch, 1) & kTypeNoItems)
        return false;
    const void* item = Char_GetHeldItem(ch);
    if (!item)
        return false;
    HeldItem_GetFacts(item, facts);
    return true;
}

// The type must lie in 0 to 63, since it becomes a shift count in a 64-bit mask. An empty hand
// matches no mask.
bool HoldsItemOf(const GameObject* ch, uint64_t mask) {
    HeldItemFacts facts;
    return HeldFacts(ch, &facts) && facts.type >= 0 && facts.type < 64 &&
           ((mask >> facts.type) & 1u);
}

// Whether the victim's block stops the attacker: an unarmed attacker by the
// block bit 0x100, an armed one by the held item's blockable bits.
bool Blocks(const GameObject* a, const GameObject* v) {
    HeldItemFacts facts;
    if (!HeldFacts(a, &facts))
        return (v->abilityFlags[2] & kSpecialBlockUnarmed) != 0;
    return (v->abilityFlags[2] & facts.blockBits) != 0;
}

// A move's phase against the phase asked for: -1 and 0 ask for the first
// moves (no phase, or the first of a chain), n for phase n.
bool PhaseMatches(const SpecialMoveDef& m, int32_t phase) {
    return phase <= 0 ? m.phase <= 0 : m.phase == phase;
}

// The line from the attacker's chest to the victim is clear of the world.
// The attacker's body is skipped; the victim's own body, which the line ends
// in, is the victim in sight rather than something in the way.
bool ClearSight(const GameObject* a, const GameObject* v) {
    const QoVec chest{a->pos.x, a->pos.y + a->height * a->scale, a->pos.z};
    QoVec disp{v->pos.x - chest.x, v->pos.y - chest.y, v->pos.z - chest.z};
    if (WorldRayCast(&chest, &disp, 0.0f, nullptr, 0, kSpecialMoveSightGroups, a->entity) ==
        kWorldRayMiss)
        return true;
    // The EntityNone test keeps a hit that has no entity from matching a victim that has none
    // either.
    return v->entity && v->entity != EntityNone() && WorldRayCast_GetHitEntityAny() == v->entity;
}

bool Loops(const GameObject* ch, int32_t action) { return CharAnim_IsLooping(ch->model, action); }

float Duration(const GameObject* ch, int32_t action, uint8_t endFrame) {
    // The "no frame" marker is turned into end 0 so that it is not taken for a real frame number.
    const float end = endFrame == kSpecialMoveNoFrame ? 0.0f : float(endFrame);
    return CharAnim_GetDuration(ch->typeIndex, action, 0.0f, end, 0);
}

// The 16-bit cast wraps negative angles: a target straight along -x gives -0x4000, which becomes
// 0xC000.
uint16_t YawTo(const QoVec& from, const QoVec& to) {
    // QoFtoI: a position gone NaN turns to 0 rather than an undefined value.
    return uint16_t(QoFtoI(QoATan2(to.x - from.x, to.z - from.z) * kAngleUnits));
}

// The slot bit a character has in the others' contact-ignore masks.
uint64_t SlotBit(const GameObject* ch) {
    // A slot of 64 or more has no bit, so its contacts are not masked; shifting by that much would
    // be undefined.
    return ch->spawnSlot < 64 ? uint64_t(1) << ch->spawnSlot : 0;
}

// The pair collide again: each side forgets the other's ignore bit. Both
// sides at once, since a victim knocked out or killed by the move's end never
// leaves the move itself.
void ForgetPairContacts(GameObject* a, GameObject* b) {
    a->exclusionMask &= ~SlotBit(b);
    b->exclusionMask &= ~SlotBit(a);
}

}  // namespace SpecialMoveChoiceImpl
}  // namespace

using namespace SpecialMoveChoiceImpl;

// An unregistered state has id -1, and -1 is also what a character holds after leaving a state.
// Without the -1 test, an idle character would count as being in a state that does not exist.
bool SpecialMove_InState(const GameObject* ch, int32_t stateId) {
    return ch && stateId != -1 && ch->ctx.contextId == stateId;
}

void SpecialMove_EnterState(GameObject* ch, int32_t stateId) {
    if (!ch)
        return;
    ch->ctx.contextId = int16_t(stateId);
    CharAnimCtrl_Reset(&ch->stateBlock, stateId);
}

// Answers 1 when every condition named in flags holds. The victim comes before the attacker here,
// unlike in most functions of this group. SpecialMove_IsEligible runs it twice, for the move's
// required flags and for its forbidden ones.
int32_t SpecialMove_CheckConditions(uint32_t flags, GameObject* v, GameObject* a) {
    if (!v || !a)
        return 0;
    if ((flags & kSpecialMoveExcludePlayers) && Char_IsPlayers(v))
        return 0;
    if ((flags & kSpecialMoveExcludeParty) && Players_SlotOf(v) >= 0)
        return 0;
    if ((flags & kSpecialMoveLastOpponentOnly) && Combat_EngagedCount > 1)
        return 0;
    // The whip condition fails only when the attacker's type uses items, the whip setting is on
    // and the whip capability is missing, all three together.
    if ((flags & kSpecialMoveWhipOnly) && !(TypeFlagWord(a, 1) & kTypeNoItems) &&
        Items_WhipSetting != 0 && !(Char_GetCapabilityMaskB(a) & kWhipCapability))
        return 0;
    if ((v->abilityFlags[0] & kSpecialAbilityBoss) && !(flags & kSpecialMoveCanUseOnBoss))
        return 0;
    if ((flags & kSpecialMoveAiOnly) && Char_IsPlayers(a))
        return 0;
    // A move either demands a deactivated victim or, when it would itself deactivate the victim,
    // refuses one who already is. Other moves accept both.
    if (flags & kSpecialMoveDeactivatedOnly) {
        if (!Deactivated(v))
            return 0;
    } else if ((flags &
                (kSpecialMoveDeactivateVictimAtEnd | kSpecialMoveDeactivateVictimAtRelease)) &&
               Deactivated(v)) {
        return 0;
    }
    // A deactivated victim must be of one of the two tied kinds. A victim still in a move passes
    // if that move also carries the tied-up flag, which lets one such move follow another. A
    // victim in neither state is not checked further.
    if (flags & kSpecialMoveVictimTiedUp) {
        if (Deactivated(v)) {
            if (v->ctx.ctxStage != kTiedKindA && v->ctx.ctxStage != kTiedKindB)
                return 0;
        } else if (InVictim(v)) {
            const SpecialMoveDef* own = SpecialMove_Get(v->specialMove);
            if (!own || !(own->flags & kSpecialMoveVictimTiedUp))
                return 0;
        }
    }
    if ((flags & kSpecialMoveOnlyNearObstacle) &&
        (!(v->abilityFlags[0] & kSpecialAbilityNearObstacle) || !a->specialObstacle))
        return 0;
    return 1;
}

int32_t SpecialMove_IsEligible(int32_t index, GameObject* a, GameObject* v, uint32_t buttonFlags) {
    const SpecialMoveDef* m = SpecialMove_Get(index);
    if (!m)
        return 0;
    // The button bits must match exactly, so a move asking for one button is not offered when a
    // different set is passed.
    if ((m->flags & kSpecialMoveButtonMask) != (buttonFlags & kSpecialMoveButtonMask))
        return 0;
    if (!SpecialMove_CheckConditions(m->flags, v, a))
        return 0;
    // The forbidden flags reject the move when all their conditions hold together; if one of two
    // fails, the move stays eligible.
    if (m->notFlags && SpecialMove_CheckConditions(m->notFlags, v, a))
        return 0;
    return 1;
}

// Returns a table index or -1. Plain state tests come first, then the ray cast, and the random
// draws come last, so a refused request uses up no random numbers here.
int32_t SpecialMove_Choose(GameObject* a, GameObject* v, uint32_t buttonFlags, int32_t phase) {
    if (!SpecialMoves_Table || SpecialMoves_Count <= 0 || !a || !v)
        return -1;
    if ((a->abilityFlags[0] & kSpecialAbilityVeto) && SpecialMove_VetoHook &&
        SpecialMove_VetoHook(a, 2, 0) == 0)
        return -1;
    if (Char_IsPlayers(a) && a->specialRecovery > 0.0f)
        return -1;
    if (CharContextId_SpecialMoveAttacker == -1 || CharContextId_SpecialMoveVictim == -1)
        return -1;
    // A victim marked as no target can still be chosen if it also has the move-target bit.
    if (SpecialMove_InState(v, CharContextId_RideObject) || v->untargetableTime > 0.0f ||
        ((v->abilityFlags[0] & kSpecialAbilityNoTarget) &&
         !(v->abilityFlags[0] & kSpecialAbilityMoveTarget)) ||
        InAttacker(v))
        return -1;
    if (!ClearSight(a, v))
        return -1;

    // Collects flags that disqualify a move for the whole scan: tied-up moves when the victim is
    // already tied and its model has the tied action, and targeting-only moves unless the attacker
    // is in the targeting state.
    uint32_t excluded = 0;
    if (SpecialMove_TiedAction != -1 && CharModel_HasAnim(v->model, SpecialMove_TiedAction) &&
        Whip_VictimTiedTest(v))
        excluded |= kSpecialMoveVictimTiedUp;
    if (!SpecialMove_InState(a, CharContextId_SpecialMoveTargeting))
        excluded |= kSpecialMoveTargettingOnly;

    // One roll serves the whole table, so the chances are not independent: a roll of 40 admits
    // moves of 50 and 80 percent and drops one of 30. The roll is at most 99, so 100 percent
    // passes every time.
    const int32_t roll = Rand16() % 100;
    uint64_t candidates = 0;
    // Each index becomes one bit of the 64-bit candidate mask, so the scan is capped at
    // kSpecialMoveMax even if the table is longer.
    const int32_t count =
        SpecialMoves_Count < kSpecialMoveMax ? SpecialMoves_Count : kSpecialMoveMax;
    for (int32_t i = 0; i < count; ++i) {
        const SpecialMoveDef& m = SpecialMoves_Table[i];
        if (!PhaseMatches(m, phase) || (m.flags & excluded) ||
            !SpecialMove_IsEligible(i, a, v, buttonFlags))
            continue;
        if (roll >= m.percentChance && !(buttonFlags & kSpecialButtonAnyChance))
            continue;
        if (!TypeIn(m.attackerChars, a) || !CharModel_HasAnim(a->model, m.attackerAction))
            continue;
        if (!TypeIn(m.victimChars, v) || !CharModel_HasAnim(v->model, m.victimAction))
            continue;
        if (m.attackerItems && !HoldsItemOf(a, m.attackerItems))
            continue;
        if (m.victimItems && !HoldsItemOf(v, m.victimItems))
            continue;
        if (!(m.flags & kSpecialMoveOverrideBlocks) && Blocks(a, v))
            continue;
        candidates |= uint64_t(1) << i;
    }
    const int32_t n = std::popcount(candidates);
    if (n == 0)
        return -1;
    // Draws the k-th set bit, with k going down at set bits alone. With candidates 2, 5 and 9 and
    // k = 1, index 2 lowers k to 0 and index 5 is returned.
    int32_t k = Rand16() % n;
    for (int32_t i = 0; i < count; ++i)
        if (((candidates >> i) & 1u) && k-- == 0)
            return i;
    return -1;
}

int32_t SpecialMove_Start(GameObject* a, GameObject* v, int32_t index, int32_t byButton) {
    const SpecialMoveDef* m = SpecialMove_Get(index);
    if (!a || !v || !m || CharContextId_SpecialMoveAttacker == -1 ||
        CharContextId_SpecialMoveVictim == -1)
        return 0;
    // An attacker may hold one victim at a time. The given victim is left out of the search so
    // that a chained move can go on with the same partner.
    for (GameObject* o = GameObjects_NextInUse(nullptr); o; o = GameObjects_NextInUse(o))
        if (o != v && InVictim(o) && o->specialPartner == a)
            return 0;

    // A looping action has no end of its own, so its hold time comes from a constant for players
    // and from the move's maxDuration for others.
    const bool attackerLoops = Loops(a, m->attackerAction);
    float hold;
    if (attackerLoops)
        hold = Char_IsPlayers(a) ? kSpecialMovePlayerLoopHold : m->maxDuration;
    else
        hold = Duration(a, m->attackerAction, kSpecialMoveNoFrame);
    // Written as a negated test so that a NaN is refused too. It is the last refusal: up to here
    // neither character has been changed.
    if (!(hold > 0.0f))
        return 0;

    // Worked out before the state change and before specialChain is overwritten. Only a player in
    // stage 1 or 2 continues a chain, so 2 becomes 3; everything else starts at 1. A count of 255
    // is excluded because adding one would wrap it to 0, the value for no chain.
    const bool chained = a->specialChain != 0 && a->specialChain != 255 && Char_IsPlayers(a) &&
                         (a->ctx.ctxStage == 1 || a->ctx.ctxStage == 2);
    const uint8_t chain = chained ? uint8_t(a->specialChain + 1) : uint8_t(1);

    // The attacker.
    SpecialMove_EnterState(a, CharContextId_SpecialMoveAttacker);
    if (m->flags & kSpecialMoveTargeting)
        SpecialMove_StartTargeting(a);
    a->specialHoldStart = a->pos;
    a->specialMove = int8_t(index);
    a->specialPartner = v;
    a->specialAction = m->attackerAction;
    a->specialDisarmTimer = a->specialThrowTimer = 0.0f;
    a->smFollowUp = 0;
    a->specialFlags &= ~(kSpecialStateSettle | kSpecialStateDoomedSfx | kSpecialStateMoving |
                         kSpecialStateVictimDone | kSpecialStateDisarmed | kSpecialStateBreakout);
    a->specialPhase = m->phase;
    a->specialChain = chain;
    // SpecialMove_SpeedFactor reads the state, specialMove and specialAction, so all three must be
    // set before this. A 2 second action at factor 0.5 holds for 4 seconds.
    a->stateTimer = hold / SpecialMove_SpeedFactor(a);
    a->specialBreakoutDelay = kSpecialMoveBreakoutDelay;
    if (byButton)
        CharAnimPlayer_SetAnim(&a->anim, m->attackerAction);
    if (TypeFlagWord(a, 0) & kTypeUseSpecial)
        Hint_Show(SpecialMove_HintId);

    // The victim.
    Char_ReleaseFromGizmos(v, 0);
    SpecialMove_EnterState(v, CharContextId_SpecialMoveVictim);
    v->specialFlags &= ~(kSpecialStateDoomedSfx | kSpecialStateVictimDone);
    v->specialPartner = a;
    v->specialMove = int8_t(index);
    v->specialAction = m->victimAction;
    v->specialChain = chain;
    v->specialPhase = m->phase;
    // With a looping attacker the victim shares the attacker's hold; otherwise it holds for its
    // own action up to the kill frame. Each side divides by its own speed factor, since the two
    // actions may have different rates.
    const float victimHold =
        attackerLoops ? hold : Duration(v, m->victimAction, m->killVictimFrame);
    v->stateTimer = victimHold / SpecialMove_SpeedFactor(v);
    v->waggleMeter = 0.0f;
    v->waggleCount = 0;

    // The partners ignore each other's contacts for the length of the move; ForgetPairContacts
    // takes both bits out again.
    a->exclusionMask |= SlotBit(v);
    v->exclusionMask |= SlotBit(a);

    if (byButton) {
        CharAnimPlayer_SetAnim(&v->anim, m->victimAction);
        if (!(a->modeFlags & kModeFlagHeadingLocked))
            a->heading = a->targetHeading = YawTo(a->pos, v->pos);
        // The victim faces half a turn from the attacker, with the sum wrapping in 16 bits: 0xC000
        // gives 0x4000. A locked attacker keeps its heading, and the victim is still turned
        // opposite to it.
        if (!(v->modeFlags & kModeFlagHeadingLocked))
            v->heading = v->targetHeading = uint16_t(a->heading + 0x8000);
    }

    // Taken after the headings are set, because the attacker is passed in as it now stands.
    SpecialMove_VictimPlace(index, a, &v->specialVictimPlace);
    v->specialAttackerStart = a->pos;

    // At most one of the two timers runs: a disarm frame takes precedence over a throw frame, and
    // the other timer stays at 0.
    v->specialDisarmTimer = v->specialThrowTimer = 0.0f;
    if (m->disarmVictimFrame != kSpecialMoveNoFrame)
        v->specialDisarmTimer = Duration(v, m->victimAction, m->disarmVictimFrame);
    else if (m->throwVictimFrame != kSpecialMoveNoFrame)
        v->specialThrowTimer = Duration(v, m->victimAction, m->throwVictimFrame);

    if (m->flags & kSpecialMoveMash)
        GameCam_BlendFromCurrent(nullptr, kSpecialMoveCameraBlend, 0.0f, 1);

    // The play's copies of the attacker's place and facing start from now.
    a->smPosCopy = a->pos;
    a->smTurnYaw = a->heading;
    v->smAttackerPos = a->pos;
    v->smYawCopy = a->heading;
    return 1;
}

int32_t SpecialMove_TryStart(GameObject* a, GameObject* v, int32_t attack, int32_t special) {
    if (!a || !v)
        return 0;
    if (InVictim(v) || SpecialMove_InState(v, CharContextId_Frozen) ||
        (v->abilityFlags[0] & kSpecialAbilityFrozenMarker) ||
        SpecialMove_InState(v, CharContextId_InPot))
        return 0;
    uint32_t buttons = kSpecialButtonAttack;
    // Attack wins when both buttons are given; with neither, nothing starts.
    if (!attack) {
        if (!special)
            return 0;
        buttons = kSpecialButtonSpecial;
    }
    const int32_t index = SpecialMove_Choose(a, v, buttons, 0);
    // A choice of -1 is caught by the null test on the move, so index needs no check of its own.
    const SpecialMoveDef* m = SpecialMove_Get(index);
    if (!m || !CharModel_HasAnim(a->model, m->attackerAction))
        return 0;
    const float length = Duration(a, m->attackerAction, kSpecialMoveNoFrame) / a->speedFactor;
    if (!(length > 0.0f))
        return 0;
    if (!(TypeFlagWord(a, 2) & kTypeBlendToPunch))
        CharAnimPlayer_SetAnim(&a->anim, -1);
    if (!(TypeFlagWord(a, 1) & kTypeNoStartPunchSfx))
        Char_PlayAttackSfx(a);
    if (!SpecialMove_Start(a, v, index, 1))
        return 0;
    // SpecialMove_Start leaves these two bits alone, so both are removed before one is set; a bit
    // from an earlier move would otherwise remain.
    const uint32_t by = attack ? kSpecialStateByAttack : kSpecialStateBySpecial;
    a->specialFlags = (a->specialFlags & ~(kSpecialStateByAttack | kSpecialStateBySpecial)) | by;
    return 1;
}

// Decides what becomes of the victim and leaves the attacker's own state to the caller. Both sides
// must still name each other, so a stale partner link gives 0 and changes nothing.
int32_t SpecialMove_End(GameObject* a, uint32_t extraFlags) {
    if (!InAttacker(a))
        return 0;
    const SpecialMoveDef* m = SpecialMove_Get(a->specialMove);
    GameObject* v = a->specialPartner;
    if (!m || !InVictim(v) || v->specialPartner != a)
        return 0;
    // Nonzero when the move is whip-only or shares a flag with extraFlags. The branches then run
    // in order: kill, plain release, or knock-out. The tie follows a knock-out only if
    // Char_Deactivate succeeded.
    const uint32_t tie = m->flags & (extraFlags | kSpecialMoveWhipOnly);
    if (m->flags & kSpecialMoveKillVictimAtRelease) {
        SpecialMove_KillVictim(v, a);
    } else if (tie == 0 && !(m->flags & kSpecialMoveDeactivateVictimAtEnd)) {
        SpecialMove_LeaveState(v);
    } else if (Char_Deactivate(v, kSpecialMoveKnockOutTime, a) && tie != 0) {
        const CharTypeData* data = TypeData(a);
        Char_WhipTie(v, data ? data->whipTexture : 0);
    }
    return 1;
}

void SpecialMove_LeaveState(GameObject* ch) {
    if (!ch)
        return;
    // Both answers are taken before the state is cleared, because afterwards InAttacker and
    // InVictim would be false and neither the contacts nor the camera would be restored.
    const bool mashAttacker = InAttacker(ch) && Char_IsPlayers(ch) &&
                              (SpecialMove_Flags(ch->specialMove, kSpecialMoveMash) != 0);
    const bool inMove = InAttacker(ch) || InVictim(ch) ||
                        SpecialMove_InState(ch, CharContextId_SpecialMoveTargeting);
    // specialPartner and specialMove keep their values here, so readers have to check the state
    // before trusting either.
    SpecialMove_EnterState(ch, -1);
    if (inMove && ch->specialPartner)
        ForgetPairContacts(ch, ch->specialPartner);
    if (mashAttacker)
        GameCam_BlendFromCurrent(nullptr, kSpecialMoveCameraBlend, 0.0f, 0);
}

void SpecialMove_Abort(GameObject* ch) {
    if (!ch)
        return;
    const bool attacker = InAttacker(ch) && SpecialMove_Get(ch->specialMove);
    if (!attacker && !InVictim(ch))
        return;
    // The partner is released only if it still points back and is still in a move; it may have
    // been paired with someone else since.
    GameObject* partner = ch->specialPartner;
    SpecialMove_LeaveState(ch);
    if (partner && partner->specialPartner == ch && (InAttacker(partner) || InVictim(partner)))
        SpecialMove_LeaveState(partner);
}

void SpecialMove_KillVictim(GameObject* v, GameObject* a) {
    if (!v)
        return;
    // The victim's own move decides, with the attacker's as the fallback when the victim has no
    // valid index.
    const SpecialMoveDef* m = SpecialMove_Get(v->specialMove);
    if (!m && a)
        m = SpecialMove_Get(a->specialMove);
    // Set ahead of Char_TakeHit so that the flag is already up while the hit is handled.
    if (m && (m->flags & kSpecialMoveThrowKillPartsUp))
        SpecialMove_BreakUp = 1;
    if (a && Char_IsPlayers(a))
        GameCam_JudderRandom(nullptr);
    if (a && a->purse && a->purse->combo >= 2) {
        CoinCombo_Raise(a, 1, 10, 2.0f);
        CoinCombo_ShowMultiplier(a, v);
    }
    Char_TakeHit(a, v, 0.0f, kSpecialMoveKillHit, 0, 0);
    // A phase of 0 or more counts as phased, so the opening move of a chain gets the phased amount
    // too. Without a move the plain amount is used.
    const int32_t coins = m && m->phase != -1 ? kSpecialMovePhasedCoins : kSpecialMoveCoins;
    Pickups_SpawnCoinsAt(&v->pos, -1, coins, 0, 1);
}

void SpecialMove_Disarm(GameObject* a, GameObject* v, int32_t move) {
    if (!v)
        return;
    HeldItemFacts facts;
    // An item stays in the hand if it is of the fixed kind, or if it has the keep flag and its
    // type lacks the loose flag.
    if (HeldFacts(v, &facts) && facts.kind != kFixedItemKind &&
        (!(facts.flags & kItemKeep) || (facts.typeFlags & kItemTypeLoose))) {
        const SpecialMoveDef* m = SpecialMove_Get(move);
        // The momentum is given relative to the victim's facing and is turned by its heading. The
        // fallback points straight up, which a turn about the vertical axis does not change.
        const QoVec local = m ? m->disarmMomentum : QoVec{0.0f, 1.0f, 0.0f};
        QoVec velocity;
        QoVecRotateY(&velocity, &local, int(v->heading));
        Char_PutDownItem(v, Char_GetHeldItem(v), 1, &velocity);
    }
    if (a && Char_IsPlayers(a))
        GameCam_JudderRandom(nullptr);
}

// The move plays at its own rate: fps frames a second against the action's
// own rate, so a move of 15 fps on an action made at 30 plays at 0.5. Without
// a move, without fps or without a rate the action plays as it is (1).
float SpecialMove_SpeedFactor(const GameObject* ch) {
    const SpecialMoveDef* m = MoveOf(ch);
    // MoveOf covers the attacker and victim states alone, so the targeting state is looked up
    // separately.
    if (!m)
        m = SpecialMove_InState(ch, CharContextId_SpecialMoveTargeting)
                ? SpecialMove_Get(ch->specialMove)
                : nullptr;
    if (!m || m->fps == 0)
        return 1.0f;
    const float rate = CharAnim_GetRate(ch->model, ch->specialAction);
    return rate > 0.0f ? float(m->fps) / rate : 1.0f;
}

uint32_t SpecialMove_AddExtraLayers(uint32_t mask, const GameObject* ch) {
    const SpecialMoveDef* m = MoveOf(ch);
    return m ? (mask | m->extraLayers) : mask;
}

// Fills in whichever sides can be confirmed: ch from its state, the partner only if it points back
// and is in the matching state. A lone attacker thus gives a null victim and still answers 1.
// Either output pointer may be null.
int32_t SpecialMove_Pair(GameObject* ch, GameObject** attacker, GameObject** victim) {
    GameObject* att = nullptr;
    GameObject* vic = nullptr;
    if (InAttacker(ch) || SpecialMove_InState(ch, CharContextId_SpecialMoveTargeting)) {
        att = ch;
        if (InVictim(ch->specialPartner) && ch->specialPartner->specialPartner == ch)
            vic = ch->specialPartner;
    } else if (InVictim(ch)) {
        vic = ch;
        GameObject* p = ch->specialPartner;
        if (p && p->specialPartner == ch &&
            (InAttacker(p) || SpecialMove_InState(p, CharContextId_SpecialMoveTargeting)))
            att = p;
    }
    if (attacker)
        *attacker = att;
    if (victim)
        *victim = vic;
    return att || vic;
}

// Phase 0 opens a chain and is not a later phase, whereas SpecialMove_InPhasedMove counts it. This
// test covers attackers alone; that one accepts victims as well.
int32_t SpecialMove_IsLaterPhase(const GameObject* ch) {
    const SpecialMoveDef* m = InAttacker(ch) ? SpecialMove_Get(ch->specialMove) : nullptr;
    return m && m->phase > 0;
}

int32_t SpecialMove_InPhasedMove(const GameObject* ch) {
    const SpecialMoveDef* m = MoveOf(ch);
    return m && m->phase != -1;
}

int32_t SpecialMove_VictimIgnoresAttacks(const GameObject* ch) {
    const SpecialMoveDef* m = InVictim(ch) ? SpecialMove_Get(ch->specialMove) : nullptr;
    return m && (m->flags & kSpecialMoveVictimIgnoresAttacks);
}

// The moving flag may outlast the move, as SpecialMove_LeaveState does not clear it, so it counts
// only together with the attacker state and a valid move.
int32_t SpecialMove_IsMovingVariant(const GameObject* ch) {
    return InAttacker(ch) && SpecialMove_Get(ch->specialMove) &&
           (ch->specialFlags & kSpecialStateMoving);
}
