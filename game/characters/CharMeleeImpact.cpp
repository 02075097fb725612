/*
 * Resolves close combat between characters: finding something to strike, deciding whether a blow
 * lands, is guarded or misses, and moving and animating both sides. An impact enters at
 * Char_MeleeHit, which sends a missing victim to the destructible path and a live one to the
 * armed, held or in-reach path. Each path yields the point hit or null, and that result drives the
 * flags, judder and hook at the end. State passes between calls through the character record: the
 * threat fields must be set before Char_StartBlock reads them, and Char_RegisterHitTaken stores
 * the amount a later armed blow deals. The guard starts and the guard reaction share one anim
 * picker, so successive guards vary.
 */
#include "game/characters/CharMeleeImpact.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharAttackTarget.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMelee.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPartSeams.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/ArcadeSeams.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ArcadeManager.h"

#include <cmath>

// Being constinit, the record is filled with nulls before any dynamic initialiser runs, so a hook
// installed by one is not wiped afterwards. Every call site tests its pointer first.
constinit MeleeImpactHooks MeleeImpact_Hooks = {};

namespace {

// The masks below belong to different words, so equal values are unrelated: kRowBlowProof tests
// the state row's flags while kPadAction, also 0x80, tests the held buttons.
constexpr uint32_t kRowGuardPose = 0x10000;
constexpr uint32_t kRowNoParryTurn = 0x80000000u;
constexpr uint32_t kRowBlowProof = 0x80;
constexpr uint32_t kCapabilityArmedBlow = 0x1000;
constexpr uint32_t kTypeKindSeesCombo = 0x80000000u;
constexpr uint32_t kKindNoPush = 0x2;
constexpr uint32_t kHitArmedBlow = 0x1000100;
constexpr uint32_t kStatusNoCombo = 0x10000000;
constexpr uint32_t kObjectFlagAlwaysHit = 0x20;
constexpr uint8_t kRideTouchKind = 0x60;
constexpr uint32_t kPartyDoubleDamage = 0x800;
constexpr uint32_t kPadAction = 0x80;
constexpr float kHoldTime = 0.3f;
constexpr float kLateBlockCooldown = 0.5f;
constexpr float kComboBlockTime = 0.1f;
constexpr float kBlowUpRumble = 0.25f;
constexpr int32_t kBlowUpRumbleTicks = 2;
constexpr float kHitJudder = 0.1f;

bool InState(const GameObject* ch, int32_t id) { return leap::In(ch, id); }
bool Ghost(const GameObject* ch) { return leap::Ability(ch, kCharAbilityGhost); }
bool Live(const GameObject* c) { return c && GameObject_IsActive(c) && c->deadKind == 0; }
// ctxKind is reused by other states (Char_StartBlock reads it on a combo attacker), so the mode
// means something only once the state is known to be "Jump".
bool InJumpMode(const GameObject* ch, int32_t mode) {
    return InState(ch, CharContextId_Jump) && ch->ctx.ctxKind == mode;
}

// The vertical spans [y, y + height] overlap.
bool SpansOverlap(float y0, float h0, float y1, float h1) { return y0 <= y1 + h1 && y1 <= y0 + h0; }

// A negative entry in the type's sound table means no sound for that slot.
void PlayTypeSound(const GameObject* ch, int32_t slot, const QoVec* at) {
    const CharTypeData* d = leap::Data(ch);
    if (d && d->sounds[slot] >= 0)
        Sfx_PlayRaw(d->sounds[slot], at, 0);
}

void GuardClashSound(GameObject* ch) { Char_PlaySwordSfx(-1, ch, nullptr); }

// A guard anim the model has that differs from the last one played when
// two or more exist (one pick among those others, so that repeated ids
// cannot keep the pick going); -1 when the model has none. A slot of 0 (the walk
// anim, which a record not yet given its guard anims holds) counts as empty.
// A character none of whose six guard slots is filled guards with its three
// block anims, the ones that let it block at all.
int32_t PickGuardAnim(GameObject* ch) {
    // This asks whether a slot is filled, not whether the model has the anim. A character with
    // filled slots that its model lacks therefore gets -1 and does not fall back to the block
    // anims.
    bool anySlot = false;
    for (int16_t anim : ch->guardAnims)
        anySlot = anySlot || (anim >= 0 && anim != kAnimWalk);
    int16_t have[kGuardAnimCount];
    int32_t n = 0;
    if (anySlot) {
        for (int16_t anim : ch->guardAnims)
            if (anim != kAnimWalk && leap::Has(ch, anim))
                have[n++] = anim;
    } else {
        for (int16_t anim : ch->blockAnims)
            if (anim != kAnimWalk && leap::Has(ch, anim))
                have[n++] = anim;
    }
    if (n == 0)
        return -1;
    int32_t anim = n > 1 ? CharMelee_PickOther(have, n, ch->lastGuardAnim) : have[0];
    if (anim < 0)  // every slot repeats the last one
        anim = have[0];
    // Remembered on the character, not per state, so a block that follows a hold also avoids the
    // hold's anim.
    ch->lastGuardAnim = int16_t(anim);
    return anim;
}

// An anim that is already current is not set again. ctxAnim is written in any case, since other
// code here reads the step and speed from it.
void ShowAnim(GameObject* ch, int32_t anim) {
    ch->ctx.ctxAnim = int16_t(anim);
    if (anim >= 0 && CharAnimPlayer_GetAnim(&ch->anim) != anim)
        CharAnimPlayer_SetAnim(&ch->anim, anim);
}

// Knocks the victim along the attacker's heading at the victim's own run speed. The push is added
// to the velocity, so several blows add up.
void Push(GameObject* attacker, GameObject* victim) {
    if (victim->type && (victim->type->kindFlags & kKindNoPush))
        return;
    int32_t yaw = attacker->heading;
    // Half a turn in 16-bit angle units. The sum may pass 0xFFFF, and the cast below wraps it:
    // 0xC000 + 0x8000 = 0x14000 becomes 0x4000.
    if (attacker->ctx.ctxBits & kMeleeImpactBackward)
        yaw += 0x8000;
    float speed = leap::D(victim).runSpeed;
    // Only scales above 1 count: with a run speed of 3, an attacker of scale 2 pushes at 1.5,
    // while one of scale 0.5 still pushes at 3.
    if (attacker->scale > 1.0f)
        speed /= attacker->scale;
    victim->vel.x += speed * QoSinAng(uint16_t(yaw));
    victim->vel.z += speed * QoCosAng(uint16_t(yaw));
}

// The blow on the destructible the attacker aims at; its position or null.
const QoVec* HitDestructible(GameObject* attacker) {
    auto* target = static_cast<BlowUp*>(attacker->actionGizmo);
    // Only the heights are compared here. Horizontal distance is not tested, so the action's
    // choice of actionGizmo has to have settled that.
    if (!target || !target->IsStanding() ||
        !SpansOverlap(attacker->pos.y, attacker->height, target->Base(), target->Height()))
        return nullptr;
    Char_RaiseAlert(attacker, &attacker->centre, 0);
    // The mark goes on before Hit, so that Hit already sees the object as punched.
    target->state |= kBlowUpStatePunched;
    target->Hit(WorldInfo_Current);
    if (attacker->input) {
        Rumble_PadForTicks(Char_RumblePad(attacker), kBlowUpRumbleTicks);
        Rumble_Pad(Char_RumblePad(attacker), kBlowUpRumble);
    }
    return &target->position;
}

// How far the target lies ahead of the character along its heading
// (negative behind).
float AheadOf(const GameObject* ch, const GameObject* target) {
    // Dot product of the flat offset with the heading's unit vector. Yaw 0 points along +z, so at
    // heading 0 a target 3 units further in z gives 3, whatever its x or height.
    return (target->pos.x - ch->pos.x) * QoSinAng(ch->heading) +
           (target->pos.z - ch->pos.z) * QoCosAng(ch->heading);
}

bool Punching(const GameObject* ch) { return InState(ch, CharContextId_Punch); }

// Whether a blow of the attacker goes on against the victim.
bool BlowGoesOn(const GameObject* attacker, const GameObject* victim) {
    // These cases skip the player's protection below: the arcade mode flag, a victim marked to be
    // hit regardless, and a victim no player controls.
    if (ArcadeManager_HasModeFlag(0x1) || (victim->objectFlags & kObjectFlagAlwaysHit) ||
        !leap::IsPlayer(victim))
        return true;
    const bool rideable = leap::D(attacker).rideable != 0;
    // A player in a lunge stops the blow from any attacker. A player in mid punch stops it too,
    // unless the attacker is of a rideable type.
    if ((Punching(victim) && !rideable) || InJumpMode(victim, kJumpKindLunge))
        return false;
    return true;
}

// Counts only a player's blow on an unprotected non-player. Setting *counted also keeps
// Char_MeleeHit from clearing the combo.
void CountCombo(GameObject* attacker, GameObject* victim, bool* counted) {
    if (!leap::IsPlayer(attacker) || leap::IsPlayer(victim) || victim->protectTime > 0.0f ||
        (victim->statusFlags & kStatusNoCombo) || !ArcadeCombo_RulesOn(attacker))
        return;
    *counted = true;
    // The counter holds at 255 so that a long combo cannot wrap to 0.
    if (attacker->comboHits < 255)
        ++attacker->comboHits;
    // A single hit is not a combo, so the best score is first written at 2.
    if (attacker->comboHits > 1 && attacker->comboHits > attacker->bestComboHits)
        attacker->bestComboHits = attacker->comboHits;
}

// A blow in reach of a victim that is neither holding its guard nor hit by
// an armed blow; the point hit.
const QoVec* BlowInReach(GameObject* attacker, GameObject* victim, bool* counted) {
    float damage = MeleeImpact_Hooks.damage ? MeleeImpact_Hooks.damage(attacker, victim) : 1.0f;
    if (Char_HasDoubledDamage(attacker))
        damage *= 2.0f;
    // Placed after the doubling so that -1 replaces the amount outright and is never turned into
    // -2.
    if (!leap::IsPlayer(victim) && leap::Ability(attacker, leap::kAbilitySuperStrength))
        damage = -1.0f;
    // A blow-proof state skips damage, sounds and turning, but the victim is still pushed, the
    // combo is still counted and a point is still returned.
    if (!(leap::RowFlags(victim) & kRowBlowProof)) {
        const bool guarding = Char_IsBlocking(victim) || victim->blockCooldown > 0.0f;
        const bool knockedOut = victim->koAmount == 1.0f;
        const bool rideable = leap::D(attacker).rideable != 0;
        // Damage needs a victim that is not guarding, plus one of three things: it is knocked out,
        // it cannot block punches, or a rideable attacker strikes it outside the ride touch.
        // Anything else is a clash, so a victim able to block punches turns one aside even without
        // an active block.
        if (!guarding && (knockedOut || !(victim->blockKinds & kBlockKindsPunches) ||
                          (rideable && victim->touchKind != kRideTouchKind))) {
            Char_TakeHit(attacker, victim, damage, attacker->attackFlags | kHitPunch, 0, 0);
            PlayTypeSound(attacker, kCharSoundPunchHit, &victim->centre);
        } else {
            GuardClashSound(attacker);
            GuardClashSound(victim);
            if (!(leap::RowFlags(victim) & kRowNoParryTurn))
                Char_TurnToFace(victim, &attacker->pos);
        }
    }
    // Runs for parried blows as well as damaging ones; both count as contact.
    Push(attacker, victim);
    CountCombo(attacker, victim, counted);
    return &victim->centre;
}

}  // namespace

int32_t Char_FindActionTarget(GameObject* ch, float range, float height, int32_t kind,
                              int32_t keepPrevious, CharActionTargets* result, int32_t flags) {
    CharActionTargets found = {};
    if (!ch) {
        // The result is cleared even without a character, so the caller never reads stale targets.
        if (result)
            *result = found;
        return 0;
    }
    int32_t options = (flags & 0x4) ? 1 : 0;
    if (flags & 0x8)
        options += 8;
    // A kept search skips both character passes and can only report a destructible.
    if (!keepPrevious)
        found.character = Char_FindAttackTarget(ch, range, height, kind, 1, options);
    if (!found.character) {
        const ArcadeManager* arcadeManager = g_arcadeManager.Get();
        const bool arcade = arcadeManager && arcadeManager->GetMode() >= 0;
        if ((flags & 0x10) && (leap::IsPlayer(ch) || keepPrevious)) {
            auto* manager = BlowUps_CurrentManager();
            if (manager)
                found.destructible = BlowUps_FindActionTarget(
                    ch, range, 0.0f, 0.0f, kind == 2 ? 3 : 4, 0x1840, 0, 0x110100, nullptr);
        }
        // The last resort, outside arcade mode only: the same search with 2 in place of 1. With
        // flags 0x11 the order is characters, destructibles, then this pass; with low bits of 3 it
        // never runs.
        if (!arcade && (flags & 0x3) == 1 && !keepPrevious && !found.destructible)
            found.character = Char_FindAttackTarget(ch, range, height, kind, 2, options);
    }
    if (result)
        *result = found;
    return (found.character || found.destructible) ? 1 : 0;
}

int32_t Char_TurnToFace(GameObject* ch, const QoVec* point) {
    if (!ch)
        return 0;
    if (!point) {
        const GameObject* partner = ch->ctx.ctxTarget;
        // A partner that is inactive or dying is passed over in favour of the destructible, if the
        // action has one.
        if (Live(partner))
            point = &partner->pos;
        else if (ch->actionGizmo)
            point = &static_cast<const BlowUp*>(ch->actionGizmo)->position;
        else
            return 0;
    }
    // Sets only the wanted heading. AheadOf and Char_InReach use the current heading, so a turn
    // asked for here does not change their answer straight away. A locked heading still returns 1.
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->targetHeading = YawOfDirection(point->x - ch->pos.x, point->z - ch->pos.z);
    return 1;
}

int32_t Char_InReach(const GameObject* a, const GameObject* t, float extra) {
    // The attacker must have an action partner, although the distance is measured to t, which may
    // be someone else.
    if (!a || !t || !a->ctx.ctxTarget)
        return 0;
    const float dx = t->pos.x - a->pos.x, dy = t->pos.y - a->pos.y, dz = t->pos.z - a->pos.z;
    const float dot = AheadOf(a, t);
    // A target exactly level with the attacker (dot 0) passes for both forward and backward blows.
    if ((a->ctx.ctxBits & kMeleeImpactBackward) ? dot > 0.0f : dot < 0.0f)
        return 0;
    const float reach = a->radius + t->radius + extra;
    // Squared on both sides to avoid a root. Radii of 0.5 and 0.5 with extra 0.5 give a reach of
    // 1.5, so a distance of 1.4 passes (1.96 < 2.25) and exactly 1.5 does not.
    return dx * dx + dy * dy + dz * dz < reach * reach ? 1 : 0;
}

bool Char_IsInGuardPose(const GameObject* ch) {
    if (!ch)
        return false;
    return (leap::RowFlags(ch) & kRowGuardPose) || InJumpMode(ch, kJumpKindLunge) ||
           (Ghost(ch) && InState(ch, CharContextId_Combo));
}

// Handles one threat per call, in fixed order: blocked object, threatening object, punch, item,
// whip, combo. With none of these it is a plain block lasting the length of the anim.
int32_t Char_StartBlock(GameObject* ch) {
    if (!ch)
        return 0;
    const int32_t anim = PickGuardAnim(ch);
    if (anim < 0 || CharContextId_Block == -1) {
        leap::Leave(ch);
        return 0;
    }
    leap::Enter(ch, CharContextId_Block);
    ShowAnim(ch, anim);
    ch->blockSettled = 0;
    const float length = leap::AnimLength(ch, anim);
    if (ch->blockObject) {
        Block_PlayClash(ch, nullptr);
        ch->guardedObject = ch->blockObject;
        ch->ctx.ctxTimer = length;
        return 1;
    }
    if (ch->threatObject) {
        Block_PlayClash(ch, nullptr);
        ch->guardedPart = ch->threatObject;
        ch->ctx.ctxTimer = length;
        return 1;
    }
    GameObject* const attackers[3] = {ch->threatPunch, ch->threatItem, ch->threatWhip};
    for (int32_t i = 0; i < 3; ++i) {
        GameObject* a = attackers[i];
        if (!a)
            continue;
        Block_PlayClash(ch, a);
        ch->blockAttacker = a;
        ch->ctx.ctxTimer = length;
        // The first two entries, punch and item, share one flag; the whip has its own. Reordering
        // the array would break this.
        ch->controlFlags |= i < 2 ? kMeleeControlBlockPunch : kMeleeControlBlockWhip;
        // Keeps the low byte of the attacker's anim id: 300 (0x12C) is stored as 44 (0x2C).
        ch->blockPartnerStep = uint8_t(a->ctx.ctxAnim & 0xFF);
        return 1;
    }
    if (GameObject* a = ch->threatCombo) {
        // An attacker counts as armed only if its own capability bit is set and its type lacks the
        // flag.
        const bool armed = !(a->type && (a->type->kindFlags & kTypeKindSeesCombo)) &&
                           (a->capabilityMask2 & kCapabilityArmedBlow);
        if (!(ch->blockKinds & kBlockKindsComboWeapons) || armed) {
            // True for a non-player defender with the attacker in front of it. Then actionKind 0,
            // 3, 6 and so on make the block late; for a player only ctxByte3 == 2 does.
            const bool facing = !leap::IsPlayer(ch) && a->ctx.ctxKind == 2 && AheadOf(ch, a) > 0.0f;
            if ((facing && a->actionKind % 3 == 0) || a->ctx.ctxByte3 == 2) {
                // Too late: the character has already entered "Block" and shows the anim, but its
                // timer is 0. The cooldown still makes BlowInReach treat it as guarding for a
                // while.
                ch->ctx.ctxTimer = 0.0f;
                ch->blockCooldown = kLateBlockCooldown;
                return 0;
            }
        }
        ch->ctx.ctxTimer = kComboBlockTime;
        ch->blockAttacker = a;
        // Two sources for the partner's step: in kind 2 it is actionKind as it stands, otherwise
        // ctxByte3 plus one, so 0 is stored as 1.
        ch->blockPartnerStep = a->ctx.ctxKind == 2 ? a->actionKind : uint8_t(a->ctx.ctxByte3 + 1);
        return 1;
    }
    ch->ctx.ctxTimer = length;
    return 1;
}

void Char_StartHold(GameObject* ch) {
    if (!ch)
        return;
    if (MeleeImpact_Hooks.hold && MeleeImpact_Hooks.hold(ch) == 2) {
        ch->whipHoldTimeAlt = 0.0f;
        return;
    }
    // The anim is picked only when the state exists, so lastGuardAnim stays untouched otherwise.
    const int32_t anim = CharContextId_Hold != -1 ? PickGuardAnim(ch) : -1;
    if (anim < 0) {
        leap::Leave(ch);
        return;
    }
    ch->ctx.contextId = int16_t(CharContextId_Hold);
    ch->ctx.ctxTimer = kHoldTime;
    ShowAnim(ch, anim);
    PlayTypeSound(ch, kCharSoundPunch, &ch->centre);
}

void Hold_Update(GameObject* ch) {
    if (!ch || !InState(ch, CharContextId_Hold))
        return;
    ch->ctx.ctxTimer -= Char_GuardStepTime(ch);
    // Both conditions must hold, so a tap still guards for the full kHoldTime, and a longer press
    // keeps the guard up while the timer runs below zero.
    if (ch->ctx.ctxTimer <= 0.0f && !(leap::Held(ch) & kPadAction))
        leap::Leave(ch);
}

void Char_BlockReact(GameObject* ch, const QoVec* from) {
    if (!ch)
        return;
    const int32_t anim = PickGuardAnim(ch);
    if (anim < 0) {
        leap::Leave(ch);
        return;
    }
    ch->ctx.ctxAnim = int16_t(anim);
    // Set without the check in ShowAnim, so the anim is set anew for each blow even if the same
    // one is playing. State and timer are left alone.
    CharAnimPlayer_SetAnim(&ch->anim, anim);
    if (from)
        Char_TurnToFace(ch, from);
}

void Block_PlayClash(GameObject* a, GameObject* b) {
    if (!(a && Char_IsBlocking(a)) && !(b && Char_IsBlocking(b)))
        return;
    // Both sides may sound at once. The common clash plays only if neither held weapon has a sound
    // of its own, and without a first character it has no position.
    bool own = false;
    for (GameObject* c : {a, b}) {
        const int32_t sound = c ? Char_HeldWeaponClashSound(c) : -1;
        if (sound >= 0) {
            Sfx_PlayRaw(sound, &c->centre, 0);
            own = true;
        }
    }
    if (!own)
        Sfx_Play(kSfxGuardClash, a ? &a->centre : nullptr, 0);
}

const QoVec* Char_MeleeHit(GameObject* attacker, GameObject* victim, float, float extra) {
    if (!attacker)
        return nullptr;
    // Set before any test, so it marks the blow as spent even when it misses.
    attacker->ctx.ctxBits |= kMeleeImpactStruck;
    const QoVec* point = nullptr;
    bool counted = false;
    if (!victim) {
        point = HitDestructible(attacker);
    } else if (Live(victim) && !(victim->charFlags & kCharFlagHidden) &&
               SpansOverlap(attacker->pos.y, attacker->height, victim->pos.y, victim->height)) {
        const bool bothPlayers = leap::IsPlayer(attacker) && leap::IsPlayer(victim);
        // An armed blow comes first and skips the hold, the BlowGoesOn test and the reach test;
        // only liveness, visibility and height have been checked.
        if (attacker->capabilityMask2 & kCapabilityArmedBlow) {
            if (!(victim->blockKinds & kBlockKindsComboWeapons)) {
                int32_t damage = 0;
                // The amount stored by Char_RegisterHitTaken, used unless the held weapon gives
                // its own damage.
                float amount = attacker->hitTakenAmount;
                if (Char_HeldWeaponDamage(attacker, &damage))
                    amount = float(damage);
                Char_TakeHit(attacker, victim, amount, attacker->attackFlags | kHitArmedBlow, 0, 0);
            } else {
                // Char_StartBlock looks at threatCombo last, so a threat already noted on the
                // victim is answered before this one.
                victim->threatCombo = attacker;
                Char_StartBlock(victim);
            }
            point = &victim->centre;
        } else if (InState(victim, CharContextId_Hold)) {
            // A held guard takes no damage and needs no reach test, but it still yields a point,
            // so the blow counts as a hit below.
            Char_BlockReact(victim, &attacker->pos);
            if (MeleeImpact_Hooks.guard)
                MeleeImpact_Hooks.guard(attacker, victim);
            GuardClashSound(victim);
            point = &victim->centre;
        } else if (BlowGoesOn(attacker, victim) &&
                   !(bothPlayers && Punching(attacker) && Punching(victim))) {
            // BlowGoesOn can let a punching player be hit, for instance under the arcade flag. The
            // extra test above still cancels the blow when two players punch each other.
            if (Char_InReach(attacker, victim, extra)) {
                point = BlowInReach(attacker, victim, &counted);
            } else {
                PlayTypeSound(attacker, kCharSoundPunchHit, &attacker->centre);
            }
        }
    }
    // In these two jump modes a blow that CountCombo did not accept ends the combo, and that
    // includes armed, held and missed blows.
    if (!counted && (InJumpMode(attacker, kJumpKindFlip) || InJumpMode(attacker, kJumpKindCombo)))
        attacker->comboHits = 0;
    if (point) {
        attacker->controlFlags |= kMeleeControlBlowHit;
        if (leap::IsPlayer(attacker))
            leap::Judder(kHitJudder);
    }
    // Called for misses too, after the flags are set, so the hook sees the finished state.
    if (MeleeImpact_Hooks.result)
        MeleeImpact_Hooks.result(attacker, point);
    return point;
}

// Slows the character near its target and backs it off when too close. On 0 moveVelocity is left
// untouched, so the caller's own movement stands.
int32_t Combo_ApproachSpeed(GameObject* ch) {
    if (!ch || !(InState(ch, CharContextId_Combo) || InJumpMode(ch, kJumpKindLunge)))
        return 0;
    QoVec target;
    float targetRadius = 0.0f;
    bool gizmo = false;
    // A destructible takes precedence; only a "ghost" approaches a character, and its target's
    // radius then widens the band.
    if (const auto* blowUp = static_cast<const BlowUp*>(ch->actionGizmo)) {
        target = blowUp->position;
        gizmo = true;
    } else if (Ghost(ch) && Live(ch->ctx.ctxTarget)) {
        target = ch->ctx.ctxTarget->centre;
        targetRadius = ch->ctx.ctxTarget->radius;
    } else {
        return 0;
    }
    const float v = CharAnim_GetZSpeed(ch->model, ch->ctx.ctxAnim);
    if (v == 0.0f)
        return 0;
    // A lunge at a destructible comes a full radius closer than a combo does.
    const bool plain = gizmo && !InState(ch, CharContextId_Combo);
    // For a lunge at a destructible with radius 0.4 the band runs from 0.3 to 0.5; in a combo it
    // runs from 0.7 to 0.9.
    const float outer = (plain ? 1.25f : 2.25f) * ch->radius + targetRadius;
    const float inner = (plain ? 0.75f : 1.75f) * ch->radius + targetRadius;
    const float dx = target.x - ch->pos.x, dz = target.z - ch->pos.z;
    const float d2 = dx * dx + dz * dz;
    if (d2 >= outer * outer)
        return 0;
    const float d = std::sqrt(d2);
    // The division is reached only with inner < d < outer, so it cannot be by zero even when the
    // radius is 0.
    const float f = d <= inner ? 1.0f : 1.0f - (d - inner) / (outer - inner);
    // Runs from v at the outer edge to -v at the inner one. In the 0.3 to 0.5 band, d = 0.45 gives
    // f = 0.25 and half speed, and d = 0.4 gives f = 0.5 and a standstill.
    const float speed = v - 2.0f * v * f;
    ch->moveVelocity[0] = speed * QoSinAng(ch->heading);
    ch->moveVelocity[1] = speed * QoCosAng(ch->heading);
    return 1;
}

int32_t Char_PickAttackAnim(GameObject* ch, int32_t current, const int16_t* anims, int32_t count,
                            int16_t* out, int32_t a, uint32_t mask) {
    if (!ch || !out)
        return 0;
    constexpr int32_t kMax = 15;
    if (!anims || count < 0)
        count = 0;
    // out has room for 15 entries, so longer lists are cut; a current anim beyond the cut counts
    // as not found.
    if (count > kMax)
        count = kMax;
    int32_t n = 0;
    int32_t at = -1;
    for (int32_t i = 0; i < count && at < 0; ++i)
        if (anims[i] == current)
            at = i;
    // Without a current anim the whole list is offered. With one that is not in the list, nothing
    // is taken here and the later fallbacks decide.
    if (current < 0 || at < 0) {
        if (current < 0)
            for (int32_t i = 0; i < count; ++i)
                if (leap::Has(ch, anims[i]))
                    out[n++] = anims[i];
    } else {
        const bool single = leap::D(ch).singleAttackAnim != 0;
        // Starts after the current anim and wraps round, leaving it out: for {4, 7, 9} with
        // current 7 the result is 9, 4, or just 9 when the type allows a single anim.
        for (int32_t k = 1; k < count && (!single || n == 0); ++k) {
            const int16_t anim = anims[(at + k) % count];
            if (leap::Has(ch, anim))
                out[n++] = anim;
        }
    }
    if (n == 0 && a) {
        // The model's own set: its anims whose game anim data flags share a
        // bit with `a`, from the one after the current anim on, at most
        // `mask` (and 15) of them.
        const int32_t most = int32_t(mask) < kMax ? int32_t(mask) : kMax;
        // Starting from -1 makes the first id tried 0.
        const int32_t from = current < 0 ? -1 : current;
        for (int32_t k = 1; k <= kCharAnimIdCount && n < most; ++k) {
            const int32_t id = (from + k) % kCharAnimIdCount;
            if (id == current)
                continue;
            const GAMEANIMDATA* data = CharAnim_GetGameData(ch->model, id);
            if (data && (data->flags & uint32_t(a)))
                out[n++] = int16_t(id);
        }
    }
    // Repeats the current anim rather than leave the attacker without one; 0 comes back only if
    // the model lacks that too.
    if (n == 0 && current >= 0 && leap::Has(ch, current))
        out[n++] = int16_t(current);
    return n;
}

void Char_RegisterHitTaken(GameObject* ch, float amount) {
    if (!ch)
        return;
    ch->ctx.ctxBits |= kMeleeImpactStruck;
    ch->glowOn |= kMeleeHitTakenRegistered;
    // Doubled once, when stored; the armed path of Char_MeleeHit uses the amount without doubling
    // it again.
    if (leap::IsPlayer(ch) && Char_HasDoubledDamage(ch))
        amount *= 2.0f;
    ch->hitTakenAmount = amount;
    // Silent unless the character or its partner is blocking.
    Block_PlayClash(ch, ch->ctx.ctxTarget);
}

bool Char_HasDoubledDamage(const GameObject* ch) {
    // The party power is not tied to ch, so while it is on this holds for any character passed in;
    // Char_RegisterHitTaken adds its own player test.
    return ch && ((Party_AbilityMask() & kPartyDoubleDamage) || ch->powerUpTime > 0.0f);
}

void CharMeleeImpactResetForTests() { MeleeImpact_Hooks = {}; }
