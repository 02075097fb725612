// Hits: Char_TakeHit's steps in their order, the flinch and the shield.
#include "game/characters/CharHits.h"

#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/DeathEffectSeams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/Balloon.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharCombatSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharDefLookups.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/MindControl.h"
#include "game/characters/Sleep.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"
#include "game/creatures/AttackFlags.h"
#include "game/flow/CameraFocus.h"
#include "game/flow/GameCamera.h"
#include "game/flow/HitFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/DoorPageSeams.h"
#include "game/gizmokinds/HitGizmoSeams.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/gizmos/CarriedDropSeams.h"
#include "game/hud/HudHitSeams.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/CombatSeams.h"
#include "game/interactions/DroppedHats.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/PushStates.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/CamPaths.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/CoinDropSeams.h"
#include "game/progress/GameplayLookups.h"
#include "game/progress/ProgressSeams.h"
#include "game/vehicles/VehicleHitSeams.h"

#include <algorithm>
#include <cmath>

// Options for one coming hit. Char_TakeHit copies them into its own call and then clears them, so
// they must be filled right before that call.
constinit CharHitOptions CharHit_Pending = {};
// While this is not 0, HitsPresent refuses every hit before anything else about it is looked at.
constinit uint8_t CharHits_LevelHitsOff = 0;

namespace {

// ---- Bits of the record and of the type ----
constexpr uint32_t kHitsStatusReactWhileProtected = 0x40000;
constexpr uint32_t kHitsStatusZeroBoltHits = 0x2000000;
constexpr uint32_t kHitsFrameBoltMarked = 0x8;
constexpr uint8_t kHitsLifeKnockOut = 0x10;
constexpr uint32_t kHitsTouchNoKill = 0x4000;       // touchFlags
constexpr uint32_t kHitsTouchHurts = 0x8000;        // touchFlags
constexpr uint32_t kHitsBusy = 0x2;                 // charFlags
constexpr uint32_t kHitsObjectHurtsPlayers = 0x20;  // objectFlags of an attacker
constexpr uint32_t kHitsDieTargetedFlag = 0x40;     // ctx.ctxBits of an attacker in "DieTargeted"
constexpr uint32_t kHitsNoGravity = 0x200;          // ctx.ctxBits of a victim in "DieAir"
// Flags of the state table's rows.
constexpr uint32_t kHitsRowBlocking = 0x4000000;  // ctxFlags
// A victim whose current state row carries this bit refuses the hit in HitsRefusedByState, before
// marks, sounds or damage.
constexpr uint32_t kHitsRowImmune = 0x4;          // ctxFlags2
// A player in a state with this bit keeps its gizmo links when hit; see HitsOutcome.
constexpr uint32_t kHitsRowKeepsGizmos = 0x2000;  // ctxFlags2
// Type kind bits and definition flags.
constexpr uint32_t kHitsKindSpecial = 0x40000000;
constexpr uint32_t kHitsKindKnockOutWithoutHits = 0x10;
constexpr uint32_t kHitsKindShowsPieces = 0x20;
constexpr uint32_t kHitsKindHitSound89 = 0x8;
constexpr uint32_t kHitsKindNoAdaptive = 0x80000;
constexpr uint32_t kHitsAbilitySuperStrength = 1u << 23;
constexpr uint32_t kHitsF3Critter = 1u << 10;  // flagWords[2]
constexpr uint32_t kHitsF3BackToNormal = 1u << 11;
constexpr uint32_t kHitsF3HeavyKnock = 0x80000000u;
// Bolt type flags.
constexpr uint32_t kHitsBoltSelfHit = 0x1000;
constexpr uint32_t kHitsBoltAlwaysMark = 0x2000;
// Item flag of a held item that answers a frontal blow with its own sound.
constexpr uint32_t kHitsItemFrontalSound = 0x8000;
constexpr uint32_t kHitsItemSound = 0x8;
// The anim flag of a punch that finishes on its blow.
constexpr uint32_t kHitsAnimFinishesPunch = 0x1000000;
constexpr uint32_t kHitsAnimKindBits = 0x1C000000;
// Game sounds.
constexpr int32_t kHitsSfxWhip = 116;
constexpr int32_t kHitsSfxVehicleArea = 61;
constexpr int32_t kHitsSfxPunch = 113;
constexpr int32_t kHitsSfxShield = 89;
// Hit reaction anims.
constexpr int32_t kHitsReactionAnims[] = {62, 63, 403, 404, 405, 202};
constexpr int32_t kHitsRidingReaction = 63;
constexpr float kHitsFlicker = 0.4f;
// The exposureTime a character must have built up before an exposure hit does damage, which is
// then its whole health.
constexpr float kHitsExposureFull = 4.5f;
constexpr int32_t kHitsComboFinisher = 6;
constexpr const char* kHitsPegsExtra = "CHEAT_CHARACTER_PEGS";
constexpr const char* kHitsShieldHitSound = "ShieldHit";
constexpr const char* kHitsShieldBreakSound = "ShieldBreak";

// ---- Small questions ----
bool HitsPlayer(const GameObject* c) { return c && (c->charFlags & kCharFlagPlayerControlled); }
// Having a slot is not the same as being controlled: a character can hold a player index while no
// player drives it, and several rules below turn on exactly that difference.
bool HitsHasSlot(const GameObject* c) { return c && c->playerIndex >= 0; }
bool HitsCannotDie(const GameObject* c) { return (c->statusFlags & kCharStatusCannotDie) != 0; }
bool HitsFrozen(const GameObject* c) {
    return leap::In(c, CharContextId_Frozen) || (c->controlFlags2 & kCharControl2Frozen);
}
// Deactivated covers several kinds of being out of action; just kinds 3 and 4 count as tied.
bool HitsTied(const GameObject* c) {
    return leap::In(c, CharContextId_Deactivated) && (c->ctx.ctxKind == 3 || c->ctx.ctxKind == 4);
}
bool HitsAIDriven(const GameObject* c) { return (c->modeFlags & kModeFlagAISetMember) != 0; }
bool HitsBusy(const GameObject* c) { return (c->charFlags & kHitsBusy) != 0; }
uint32_t HitsKind(const GameObject* c) { return CharType_KindFlags(c->type); }
bool HitsF3(const GameObject* c, uint32_t bit) {
    return (CharType_FlagWord(c->type, 2) & bit) != 0;
}
bool HitsSpecialKind(const GameObject* c) {
    return (HitsKind(c) & kHitsKindSpecial) || HitsF3(c, kHitsF3BackToNormal);
}
uint32_t HitsRowFlags(const GameObject* c) { return CharContext_Row(c->ctx.contextId)->ctxFlags; }
uint32_t HitsRowFlags2(const GameObject* c) { return CharContext_Row(c->ctx.contextId)->ctxFlags2; }
// Dividing by 65535 means that the top value of a 16-bit draw gives exactly 1.0, so the range
// includes both ends.
float HitsRandom() { return float(Rand16()) / 65535.0f; }
bool HitsHubArea() { return (Areas_CurrentFlags() & kAreaFlagHub) != 0; }
// Asks the current level's own flag, while HitsHubArea asks the area's flag. The two are separate
// tests and are used by different rules.
bool HitsHubLevel() {
    const LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    return level && (level->flags & kLevelFlagHub);
}
bool HitsBonusArea() { return (Areas_CurrentFlags() & kAreaFlagBonus) != 0; }
bool HitsComboFinisher(const GameObject* attacker) {
    return attacker && leap::In(attacker, CharContextId_Combo) &&
           attacker->comboIndex == kHitsComboFinisher;
}
// Whether the type name contains the text, without regard to case.
bool HitsNameHas(const GameObject* c, const char* text) {
    // Just the name's characters are lowered, so the text must be given in lower case.
    // "BigDummyChar" matches "dummychar" from its fourth letter. A type without a name matches
    // nothing.
    const char* name = c->type ? c->type->fileName : nullptr;
    if (!name)
        return false;
    for (const char* at = name; *at; ++at) {
        int32_t i = 0;
        // Stops at the end of the name as well, so a partial match at the tail does not read past
        // the terminator.
        while (text[i] && at[i] && std::tolower(uint8_t(at[i])) == text[i])
            ++i;
        if (!text[i])
            return true;
    }
    return false;
}
// The game flags of the model's anim (0 without them).
uint32_t HitsAnimFlags(const GameObject* c, int32_t anim) {
    const GAMEANIMDATA* data = c->model ? CharAnim_GetGameData(c->model, anim) : nullptr;
    return data ? data->flags : 0u;
}

void HitsRumbleAt(const GameObject* c, float strength) {
    if (HitsPlayer(c))
        Rumble_Pad(Char_RumblePad(c), strength);
}
void HitsPlaySound(int32_t sound, GameObject* at, const GameObject* attacker) {
    Sfx_Play(sound, &at->centre, Char_PlayerBit(attacker));
}

// Coins thrown out of a hurt or knocked-out player character at its centre.
void HitsLoseCoins(GameObject* victim) {
    // Characters without a purse, or not controlled by a player, lose nothing here, so callers
    // need no check of their own.
    if (!HitsPlayer(victim) || !victim->purse)
        return;
    const int32_t coins = Char_LoseCoins(victim, 1);
    if (coins > 0)
        Pickups_SpawnCoins(coins, &victim->centre, 1.0f, 2.0f, kGameObjectNoGround);
}

// The stun of a hit, for the configured stun time: kStunRefused, or
// kStunStunned / kStunStunnedToDeath when it stunned.
int32_t HitsStun(GameObject* victim, GameObject* attacker, uint32_t hitFlags, int32_t kinds) {
    return Char_Stun(victim, attacker, GameRules.stunTime, hitFlags, kinds, -1, 0.0f);
}

// ---- The pieces of the hit ----
struct HitCall {
    GameObject* attacker;
    GameObject* victim;
    // Whole hit points. -1 is a special value for a hit that takes everything, whatever the health
    // is.
    int32_t damage;
    uint32_t flags;
    CharHitOptions options;
    // Drawn once when the call starts and used for the chance of a knock-out on types without hit
    // points.
    float r1;
    float knockScale;
    // Decided in step 20 but acted on in HitsLethal alone: a hit that would have killed stuns
    // instead.
    bool stunPicked;
    // 0 for no effect to report, 1 for a hurt, 2 for a kill or knock-out. It starts at 0, and
    // paths that do not set it report that.
    int32_t result;
};

// Step 1: whether the victim can be hit at all.
bool HitsPresent(const GameObject* v) {
    if (!v || !GameObject_IsActive(v) || v->deadKind != 0 || v->respawnTime > 0.0f)
        return false;
    if (CharHits_LevelHitsOff)
        return false;
    // In a hub area, characters whose type name contains this text cannot be hit.
    return !(HitsHubArea() && HitsNameHas(v, "dummychar"));
}

// Steps 7 to 10: states and pages that refuse the hit.
bool HitsRefusedByState(const HitCall& h) {
    const GameObject* v = h.victim;
    const GameObject* a = h.attacker;
    // While certain menu pages are open, player-controlled characters are left alone; others can
    // still be hit.
    if (HitsPlayer(v) && Pages_BlocksHits(ApiMenu_CurrentPageId()))
        return true;
    if (leap::Ability(v, kCharAbilityGhost))
        return true;
    // Looked up once and kept for the rest of the run, a failed lookup included, so the state
    // table must be in place before the first hit reaches this line.
    static const int32_t grabThrow = CharContext_FindByName("GrabThrow");
    if (leap::In(v, CharContextId_DieAir) || leap::In(v, CharContextId_DieGround) ||
        (grabThrow != kCharContextNotFound && v->ctx.contextId == grabThrow))
        return true;
    // A slot holder not driven by a player cannot hurt someone who is tied up, so a
    // computer-driven partner leaves captives to the player.
    if (a && HitsHasSlot(a) && !HitsPlayer(a) && HitsTied(v))
        return true;
    // A slam with damage -1 gets past the jump and landing protections below. Either condition
    // alone does not.
    if (!(h.damage == -1 && (h.flags & kHitSlam))) {
        const bool jumpLunge =
            leap::In(v, CharContextId_Jump) && (v->ctx.ctxKind == 3 || v->ctx.ctxKind == 4);
        // This landing is recognised by its animation as well as its state, and protects just the
        // types with the strength ability.
        const bool fallLand = leap::In(v, CharContextId_LandJump) &&
                              leap::Ability(v, kHitsAbilitySuperStrength) &&
                              v->anim.currentAnim == AnimAction_FindByName("fallland");
        if (jumpLunge || leap::In(v, CharContextId_LandSlam) ||
            leap::In(v, CharContextId_LandLunge) || fallLand)
            return true;
    }
    // A player carrying out a special move on a partner cannot be interrupted, except by an
    // exposure hit or by a hit without an attacker while the camera is scripted.
    if (!(h.flags & kHitExposure) && HitsPlayer(v) &&
        leap::In(v, CharContextId_SpecialMoveAttacker) && v->specialPartner &&
        !(!a && Game_IsCameraScripted()))
        return true;
    return (HitsRowFlags2(v) & kHitsRowImmune) != 0;
}

// Steps 15 to 17: the guard, a block and the shield. True when the hit ends
// there.
bool HitsBlocked(HitCall& h) {
    GameObject* v = h.victim;
    GameObject* a = h.attacker;
    const QoVec* from = a ? &a->pos : nullptr;
    // A player in the Hold state blocks hits from every side, since the frontal test comes later.
    // The hit ends here with a rumble and no damage.
    if (HitsPlayer(v) && leap::In(v, CharContextId_Hold)) {
        HitsRumbleAt(v, 0.75f);
        Char_BlockReact(v, from);
        return true;
    }
    if ((h.flags & kHitFrontal) && a) {
        const bool guarding = (HitsRowFlags(v) & kHitsRowBlocking) ||
                              leap::In(v, CharContextId_LandLunge) ||
                              leap::In(v, CharContextId_LandSlam);
        // Headings are 16-bit angles, and the cast to a signed 16-bit number gives the shorter way
        // round: 0xF000 against 0x1000 differs by 0x2000, not 0xE000.
        const int32_t diff =
            std::abs(int32_t(int16_t(uint16_t(a->targetHeading - v->targetHeading))));
        // More than a quarter turn apart means the two face each other. An attacker at 0x8000
        // against a victim at 0 is blocked; one striking from behind, with equal headings, gets
        // through, and so does a combo finisher.
        if (guarding && diff > 0x4000 && !HitsComboFinisher(a)) {
            HitsRumbleAt(v, 0.75f);
            // Players in Hold have already returned above, so this reaction is for the others.
            if (leap::In(v, CharContextId_Hold))
                Char_BlockReact(v, from);
            return true;
        }
    }
    // A raised shield takes the hit in place of the health. Reaction-only hits pass it by.
    if (!(h.flags & kHitReactionOnly) && v->shieldOn >= 1.0f) {
        // A hit that is not frontal reaches the shield with damage 0, so it is absorbed without
        // wearing the shield down.
        int32_t d = 0;
        // Damage -1 or a combo finisher spends every remaining shield hit and so breaks the
        // shield. Otherwise a shield with 3 hits struck for 1 is left with 2.
        if (h.flags & kHitFrontal)
            d = h.damage != -1 && !HitsComboFinisher(a) ? h.damage : v->shieldHits;
        Char_ShieldHit(a, v, d, h.options.hitBolt);
        return true;
    }
    return false;
}

// Step 20.3's case of the AI-side hits: true when the damage stays.
bool HitsAISideHitLands(HitCall& h) {
    GameObject* v = h.victim;
    GameObject* a = h.attacker;
    const bool pairHolds =
        HitsHasSlot(a) && !HitsHasSlot(v) && !leap::In(v, CharContextId_Stunned) && !HitsBusy(v);
    // For a slot holder striking an ordinary character, bolts land in full while other blows land
    // one time in three. Those that land also mark the victim for a stun, unless the options
    // forbid it.
    if (!HitsCannotDie(v) && !(h.flags & kHitNoRandomStun) && pairHolds) {
        if (h.flags & kHitBolt)
            return true;
        if (HitsRandom() >= 1.0f / 3.0f)
            return false;
        if (!h.options.noStun)
            h.stunPicked = true;
        return true;
    }
    // Reached when the case above does not apply. An attacker whose touch hurts keeps its damage,
    // and one in DieTargeted is marked as having struck.
    if (a && (a->touchFlags & kHitsTouchHurts)) {
        if (leap::In(a, CharContextId_DieTargeted))
            a->ctx.ctxBits |= kHitsDieTargetedFlag;
        return true;
    }
    return false;
}

// Step 20.3: whether the damage becomes 0.
bool HitsDamageZeroed(HitCall& h) {
    GameObject* v = h.victim;
    GameObject* a = h.attacker;
    // Tested before the unstoppable flag, so even an unstoppable bolt does nothing to such a
    // victim.
    if ((v->statusFlags & kHitsStatusZeroBoltHits) && (h.flags & kHitBolt))
        return true;
    if (h.flags & kHitUnstoppable)
        return false;
    // The helper stands last because it draws a random number and can pick a stun, which must not
    // happen when one of the earlier tests already rules the case out.
    if ((h.flags & kHitFromAI) && !HitsPlayer(v) && !HitsHubLevel() &&
        !ArcadeManager_HasModeFlag(0x1) && !HitsAISideHitLands(h))
        return true;
    // The exclusive or leaves the baddie bit clear when both are on the same side, so in this
    // arcade mode team-mates do each other no damage.
    if (Arcade_On && a && ArcadeManager_HasModeFlag(0x20) &&
        ((a->modeFlags ^ v->modeFlags) & kModeFlagBaddie) == 0)
        return true;
    // Set by the target bits: a victim carrying one of them keeps the damage of a player's hit in
    // the rule below.
    const bool friendly = (v->modeFlags & kModeFlagTargetBits);
    const bool released =
        (v->takeOverFlags & kTakeOverControlled) && v->takeOverKind == kTakeOverKindTimed;
    const bool guarded = !HitsHasSlot(v) && v->playerImmuneTime > 0.0f;
    // A player's hit does nothing to an AI set member unless it is a target, in a hub level, under
    // a timed take-over or still within its immune time.
    if ((h.flags & kHitFromPlayer) && HitsAIDriven(v) && !friendly && !HitsHubLevel() &&
        !released && (HitsHasSlot(v) || !guarded))
        return true;
    // Outside hub levels and arcade play, friendly characters that no player controls cannot hurt
    // a player.
    if ((h.flags & kHitFromGoody) && !(h.flags & kHitFromPlayer) && HitsPlayer(v) &&
        !HitsHubLevel() && !Arcade_On)
        return true;
    if (HitsPlayer(v) && Game_IsCameraScripted())
        return true;
    // Whoever holds the camera's focus is spared for as long as the focus lasts.
    if (v->input && GameCam_GetFocusOwner() == v->input)
        return true;
    return (v->lifeFlags & kHitsLifeKnockOut) && !v->partner;
}

void HitsRecordAttacker(HitCall& h) {
    // A hit without an attacker leaves the earlier record standing, so the last known attacker is
    // not lost.
    if (h.attacker)
        h.victim->lastAttacker = h.attacker;
}

// Step 20. Returns 1 when the stun of 20.2 ended the call (the result),
// 0 when the call was refused, -1 to go on at step 21.
int32_t HitsStunChoice(HitCall& h) {
    GameObject* v = h.victim;
    GameObject* a = h.attacker;
    const bool guarded = !HitsHasSlot(v) && v->playerImmuneTime > 0.0f;
    // A player striking a tied character without a slot deals a fixed 4 and skips the stun and
    // zero-damage rules. This runs after the damage limits in HitsRun, so those do not reduce it.
    if (HitsPlayer(a) && HitsTied(v) && !HitsHasSlot(v)) {
        h.damage = 4;
        v->lastAttacker = a;
        return -1;
    }
    // Critters skip the stun attempt altogether and go on to the damage rules.
    if (!HitsF3(v, kHitsF3Critter)) {
        const bool forced = GameRules.punchAlwaysStun && (h.flags & (kHitWhip | kHitPunch));
        const bool reactionOnly = (h.flags & kHitReactionOnly) != 0;
        // A stun is tried when the rules force one for punches and whips, when just a reaction was
        // asked for, or when the victim is within its immune time and the blow is not a slam.
        if (forced || reactionOnly || (guarded && !(h.flags & kHitSlam))) {
            // Waking clears playerImmuneTime, which is why the answer was saved in guarded and the
            // whip case below uses the saved value.
            if (guarded)
                Sleep_Wake(v);
            if (HitsStun(v, a, h.flags, 13) != kStunRefused) {
                Char_SetFlicker(v, kHitsFlicker);
                if (HitsPlayer(a))
                    Rumble_PadForTicks(Char_RumblePad(a), 2);
                Char_PlayHurtSfx(v);
                if ((h.flags & kHitWhip) && !guarded) {
                    HitsPlaySound(kHitsSfxWhip, v, a);
                    // Takes a heart just while more than one is left, so the stun of a whip cannot
                    // itself kill.
                    if (!HitsHasSlot(v) && v->health > 1)
                        Char_LoseHearts(v, 1);
                }
                if (!HitsHasSlot(v))
                    Creature_OnHurt(v, 2);
                // Returns the final result straight away: HitsRun skips the AI event, the hit
                // sound, the outcome and the ending for this hit.
                return 1;
            }
            // A refused stun ends the hit, unless the rules had forced it. A forced one goes on as
            // a normal hit, past the zero-damage rules below.
            if (!forced)
                return 0;
            HitsRecordAttacker(h);
            return -1;
        }
    }
    if (HitsDamageZeroed(h)) {
        // Damage 0 does not end the hit: the AI event, the sound and the reaction still follow.
        h.damage = 0;
        HitsRecordAttacker(h);
        return -1;
    }
    // About one player hit in three picks a stun in place of a kill. A whip is allowed on victims
    // that are busy or cannot die. The tests of the victim and attacker come before the random
    // draw, so no number is used up when they fail.
    if ((h.flags & kHitFromPlayer) && !HitsPlayer(v) &&
        (!HitsCannotDie(v) || (h.flags & kHitWhip)) &&
        !(a && leap::Ability(a, kHitsAbilitySuperStrength)) && !(h.flags & kHitNoRandomStun) && a &&
        (!HitsBusy(v) || (h.flags & kHitWhip)) && !leap::In(v, CharContextId_Stunned) &&
        HitsRandom() < 1.0f / 3.0f && !h.options.noStun)
        h.stunPicked = true;
    HitsRecordAttacker(h);
    return -1;
}

// Step 21: the AI event, with the damage rules of the excepted players.
void HitsAIEvent(HitCall& h) {
    GameObject* v = h.victim;
    const bool excepted = h.damage >= 1 && HitsPlayer(v) && v->ctx.contextId != kCharContextNone &&
                          !(h.flags & kHitBolt) && !(h.flags & kHitSkipPlayerChecks);
    // A player struck in the middle of its own attack or item use loses no health. Bolts and hits
    // flagged to skip the player checks still hurt.
    if (excepted) {
        if (leap::In(v, CharContextId_Punch) || leap::In(v, CharContextId_Combo) ||
            leap::In(v, CharContextId_GizItem) || leap::In(v, CharContextId_Whip) ||
            leap::In(v, CharContextId_Whip_Spin))
            h.damage = 0;
        // A special-move partner whose roster entry keeps the attacker whole
        // (roster flag 0x400000) has no roster record here: not excepted.
    }
    // The specific state is tried first for a player's hit; "TakenHit" is the fallback when that
    // entry fails or the attacker is not a player.
    if (!(HitsPlayer(h.attacker) && Char_EnterAIStateNow(v, "TakenHitFromPlayer", GameFrameTime)))
        Char_EnterAIStateNow(v, "TakenHit", GameFrameTime);
}

// The held item's hit sound: none here until held items have sounds.
bool HitsHeldItemSound(const HitCall&) { return false; }

// Step 23: the hit sound.
void HitsHitSound(const HitCall& h) {
    // Bolts are silent here even when the options do not ask for quiet.
    if (h.options.quietHit || h.options.hitBolt)
        return;
    GameObject* v = h.victim;
    GameObject* a = h.attacker;
    if (h.flags & kHitWhip) {
        HitsPlaySound(kHitsSfxWhip, v, a);
        return;
    }
    if (Cheats_VehicleArea) {
        // Just players 0 and 1 are named as the source of the sound; for others the bit is 0.
        const bool bit = a && (a->playerIndex == 0 || a->playerIndex == 1);
        Sfx_Play(kHitsSfxVehicleArea, &v->centre, bit ? Char_PlayerBit(a) : 0);
        return;
    }
    if (!a || HitsHeldItemSound(h))
        return;
    if (h.flags & kHitPunch) {
        // A punch whose animation carries the finishing flag ends on contact and sounds like a
        // whip, while an ordinary one keeps playing.
        if (leap::In(a, CharContextId_Punch) &&
            (HitsAnimFlags(a, a->anim.currentAnim) & kHitsAnimFinishesPunch)) {
            Char_PunchFinish(a, 1);
            HitsPlaySound(kHitsSfxWhip, v, a);
        } else {
            HitsPlaySound(kHitsSfxPunch, v, a);
        }
        return;
    }
    // What remains is neither whip nor punch, and the attacker's type picks between the two
    // sounds.
    HitsPlaySound((HitsKind(a) & kHitsKindHitSound89) ? kHitsSfxShield : kHitsSfxPunch, v, a);
}

// Step 28.2 and 28.1: the knock-out or the special kinds' return to normal.
void HitsKnockOut(HitCall& h, bool special) {
    GameObject* v = h.victim;
    HitsLoseCoins(v);
    // Special kinds are not deactivated: they are freed from their gizmos and given full health
    // again. One already deactivated does not flicker.
    if (special) {
        if (!leap::In(v, CharContextId_Deactivated))
            Char_SetFlicker(v, kHitsFlicker);
        Char_ReleaseFromGizmos(v, 0);
        v->health = v->maxHealth;
        return;
    }
    Char_Deactivate(v, kKnockOutForGood, nullptr);
    // Breakable characters stay at 0; the others are refilled at once, so they have their health
    // when they get up.
    v->health = (v->objectFlags & kCharObjectBreakable) ? 0 : v->maxHealth;
    Char_SetFlicker(v, kHitsFlicker);
}

// The coins and heart of a character killed by a hit; false when the
// victim cannot be killed by hits (it stops there).
bool HitsDeathDrops(HitCall& h) {
    GameObject* v = h.victim;
    if (!HitsHasSlot(v) && !HitsPlayer(v)) {
        int32_t coins = 0;
        // The sources exclude each other in this order: a bonus area uses the type's own value
        // even when the cheat is on or the victim is frozen.
        if (HitsBonusArea()) {
            const CharTypeData* d = CharType_Data(v->type);
            coins = d ? d->coinValue : 0;
        } else if (Cheats_IsActiveByName(kHitsPegsExtra)) {
            coins = 350;
        } else if (HitsFrozen(v)) {
            // Integer arithmetic in steps of 10: a draw of 0 gives 50, 30000 gives 50 + 13 = 63
            // and so 60, and 65535 gives 80.
            coins = (50 + (30 * Rand16()) / 65535) / 10 * 10;
        }
        // The heart is rolled; the pickups have no heart to throw out yet.
        Pickups_RollHeartDrop();
        // Stops after the heart roll but before coins or the carried thing appear, so a protected
        // character drops nothing.
        if (v->touchFlags & kHitsTouchNoKill)
            return false;
        if (coins > 0)
            Pickups_SpawnCoins(coins, &v->centre, 1.0f, 2.0f, kGameObjectNoGround);
        if (!HitsBonusArea() && v->carried)
            Char_DropCarried(v);
        return true;
    }
    // A player loses coins and sees the flash even when the touch flag then stops the death.
    if (HitsPlayer(v)) {
        HitsLoseCoins(v);
        Hud_HurtFlash(1.5f, 1.0f, 1.0f);
    }
    if (v->touchFlags & kHitsTouchNoKill)
        return false;
    if (!HitsBonusArea() && v->carried)
        Char_DropCarried(v);
    return true;
}

// Step 28.3's death.
void HitsKill(HitCall& h) {
    GameObject* v = h.victim;
    GameObject* a = h.attacker;
    // The hearts are emptied before the drops are decided. When the drops refuse the death, just
    // the break-up and the dying are skipped, and the hit reports 0.
    Char_LoseHearts(v, v->health);
    if (!HitsDeathDrops(h)) {
        h.result = 0;
        return;
    }
    // With no given direction and neither a punch nor a slam, the pieces keep direction -1 and
    // speed 0.
    int32_t direction = -1;
    float speed = 0.0f;
    if (h.options.knockDir) {
        direction = *h.options.knockDir;
        speed = 2.0f;
    } else if (a) {
        // A hit flagged as both punch and slam uses the punch speed. A configured speed of 0 also
        // leaves the direction at -1.
        const float s = (h.flags & kHitPunch)  ? GameRules.objHitObjKillPartsSpeedPunch
                        : (h.flags & kHitSlam) ? GameRules.objHitObjKillPartsSpeedSlam
                                               : 0.0f;
        if (s != 0.0f) {
            // Points from the attacker to the victim, so the pieces fly away from the blow.
            direction = YawOfDirection(v->pos.x - a->pos.x, v->pos.z - a->pos.z);
            speed = s;
        }
    }
    Char_BreakApart(v, -1, -1, 1, h.knockScale, 0, direction, speed);
    Char_Die(v, 2, a, 0, 1, 0, 0);
    if (HitsPlayer(v))
        GameCam_Judder(&GameCam_Main, 0.2f, 0, nullptr);
    // Defeating a baddie raises the difficulty by 0.01, and a player killed by an AI hit lowers it
    // by 0.025, so one such death outweighs two defeats.
    if (HitsPlayer(a) && (v->modeFlags & kModeFlagBaddie) && !(HitsKind(v) & kHitsKindNoAdaptive) &&
        (h.flags & kHitFromPlayer))
        AdaptiveDifficulty_Add(0.01f);
    if (HitsPlayer(v) && (h.flags & kHitFromAI))
        AdaptiveDifficulty_Add(-0.025f);
    h.result = 2;
}

// Step 28.4: the victim is thrown into the air and dies when it lands.
void HitsDieInAir(HitCall& h) {
    GameObject* v = h.victim;
    GameObject* a = h.attacker;
    Char_StopPushing(v);
    // A model without the special animation uses its plain fall instead.
    int32_t anim = AnimAction_FindByName("die_air");
    if (!leap::Has(v, anim))
        anim = AnimAction_FindByName("fall");
    Char_EnterContext(v, CharContextId_DieAir, anim);
    v->lastHitBySlot =
        int8_t(a && (a->playerIndex == 0 || a->playerIndex == 1) ? a->playerIndex : -1);
    // Set after Char_EnterContext, so that entering the state cannot overwrite them.
    v->ctx.ctxTimer = 0.0f;
    v->ctx.ctxDuration = 2.0f;
    // One hit point keeps the victim alive through the flight; the result of the call stays 0 on
    // this path.
    v->health = 1;
    const float r = HitsRandom();
    const float dx = a ? v->centre.x - a->centre.x : 0.0f;
    const float dz = a ? v->centre.z - a->centre.z : 0.0f;
    const uint16_t yaw = uint16_t(YawOfDirection(dx, dz));
    // r runs from 0 to 1, so the speed lies between 0.8 and 1.2 times the configured one.
    float horizontal = (0.4f * r + 0.8f) * GameRules.dieAirSpeed;
    float vertical;
    // Turns a 16-bit draw into a percentage from 0 to 100. At a chance of 0 this branch is not
    // taken.
    if (float(Rand16()) / 655.35f < float(GameRules.dieAirNoGravityChance)) {
        v->ctx.ctxBits |= kHitsNoGravity;
        vertical = (0.3f * r + 0.2f) * GameRules.dieAirJumpSpeed;
        // Without gravity the victim flies twice as fast sideways but rises at just 0.2 to 0.5 of
        // the jump speed, for a flatter path.
        horizontal *= 2.0f;
    } else {
        vertical = (0.4f * r + 0.8f) * GameRules.dieAirJumpSpeed;
    }
    // 65536 units divided by two pi is 10430.378, so 0x4000 becomes about 1.5708. Sine goes to x
    // and cosine to z, which makes yaw 0 point along positive z.
    const float radians = float(yaw) / 10430.378f;
    v->vel = {horizontal * std::sin(radians), vertical, horizontal * std::cos(radians)};
    if (!(v->modeFlags & kModeFlagHeadingLocked)) {
        // Half a turn from the flight direction, so the victim faces its attacker while flying
        // back: a yaw of 0x2000 gives 0xA000 after the 16-bit wrap.
        v->targetHeading = uint16_t(yaw - 0x8000);
        v->heading = v->targetHeading;
    }
    Char_SetFlicker(v, kHitsFlicker);
    if (HitsPlayer(a) && !h.options.noRumble)
        Rumble_CharacterMedium(a);
    Char_PlayDeathCry(v);
}

// Step 28.3: a lethal hit.
void HitsLethal(HitCall& h, int32_t noDeath) {
    GameObject* v = h.victim;
    GameObject* a = h.attacker;
    // The caller asked for no death: the kill is reported as 2, but health and state are left
    // untouched here.
    if (noDeath) {
        h.result = 2;
        return;
    }
    // The branches from here to the stun each replace the death with something milder, and the
    // first that fits wins. They leave the result at 0.
    if (leap::In(v, CharContextId_Ballooning)) {
        Balloon_Release(v);
        v->health = 1;
        return;
    }
    // The chance draws a random number, so the mode is tested first to avoid using one up when the
    // feature is off.
    if (GameRules.dieAirMode != kDieAirOff && Char_DieInAirChance(h.flags, v, a)) {
        HitsDieInAir(h);
        return;
    }
    if ((v->takeOverFlags & kTakeOverControlled) && v->takeOverKind == kTakeOverKindTimed) {
        Player_ReleaseTakeOver(v, 1, nullptr);
        return;
    }
    // The stun picked back in step 20 is spent here. If Char_Stun refuses, the victim dies after
    // all.
    const int32_t stun = h.stunPicked ? HitsStun(v, a, h.flags, 15) : kStunRefused;
    if (stun != kStunRefused) {
        v->health = 1;
        Char_SetFlicker(v, kHitsFlicker);
        if (stun == kStunStunnedToDeath && HitsPlayer(a) && !h.options.noRumble)
            Rumble_CharacterMedium(a);
        return;
    }
    HitsKill(h);
}

// Step 28.5: a hurt.
void HitsHurt(HitCall& h, int32_t remaining) {
    GameObject* v = h.victim;
    if (HitsPlayer(v))
        Rumble_CharacterShort(v);
    // For a hit of damage 0 the remaining health equals the present one, so no hearts are lost,
    // yet the reaction still plays and the result is 1.
    const int32_t lost = v->health - remaining;
    Char_LoseHearts(v, lost);
    if (h.damage != 0) {
        Char_EnterAIStateNow(v, "LostHitPoints", GameFrameTime);
        Char_SetFlicker(v, kHitsFlicker);
    }
    h.result = 1;
    Char_HitReaction(v, h.attacker);
    // Characters without a slot have no pieces to count, so they end here after their own hurt
    // call.
    if (!HitsHasSlot(v)) {
        if (h.damage > 0)
            Creature_OnHurt(v, 1);
        return;
    }
    // The pieces cannot go below 0; a count of exactly 0 shows as 1.
    int32_t pieces = std::max(0, int32_t(v->healthLevel) - std::max(0, h.damage));
    if (pieces == 0)
        pieces = 1;
    // A level of 3 hit for 1 becomes 2. Damage -1 counts as 0 here, since it is a marker and not
    // an amount.
    v->healthLevel = uint8_t(pieces);
    if ((HitsKind(v) & kHitsKindShowsPieces) && v->model) {
        // One piece left uses locator 7, two use 8 and more use 6, so each loss breaks off at its
        // own place on the model.
        const int32_t locator = pieces == 1 ? 7 : pieces == 2 ? 8 : 6;
        const QoMtx* m = nullptr;
        if (Char_GetLocatorMatrix(v, locator, &m) && m) {
            const QoVec at = {m->m[3][0], m->m[3][1], m->m[3][2]};
            Effects_FireNamed("BreakOff", &at, nullptr);
        }
    }
}

// Steps 24 to 28; false when the call goes on at step 30 (no hurt sound).
bool HitsOutcome(HitCall& h, int32_t noDeath) {
    GameObject* v = h.victim;
    GameObject* a = h.attacker;
    // The mask names the hit kinds that still work: with the status bit set, a hit sharing no bit
    // with hitMask is refused.
    const bool immuneByMask = (v->statusFlags & kCharStatusImmuneByMask) && !(h.flags & v->hitMask);
    if ((v->protectTime > 0.0f || immuneByMask) && !(h.flags & kHitUnstoppable)) {
        if (v->statusFlags & kHitsStatusReactWhileProtected)
            Char_HitReaction(v, a);
        return false;
    }
    if (leap::In(v, CharContextId_TakeHit) && HitsCannotDie(v)) {
        // A character that cannot die and is struck again while still reacting gets 2.5 s of
        // protection, so repeated blows cannot hold it in the reaction for good.
        v->protectTime = 2.5f;
        return false;
    }
    // For types that have no hit points. The value drawn at the start passes about one time in
    // four, so most punches do not put them down.
    if ((HitsKind(v) & kHitsKindKnockOutWithoutHits) && v->maxHealth == 0 &&
        (h.flags & kHitPunch) && h.r1 > 0.75f) {
        Char_Deactivate(v, 5.0f, nullptr);
        return false;
    }
    // A victim still flickering from the last hit is spared, except from players and from hits
    // that take everything.
    if (v->flickerTime > 0.0f && h.damage != -1 && !HitsPlayer(a))
        return false;
    // A builder without the fast build loses its pile's progress.
    BuildIt_OnBuilderHit(v);
    const bool keepsLinks = HitsRowFlags2(v) & kHitsRowKeepsGizmos;
    const bool exceptedState =
        leap::In(v, CharContextId_Punch) || leap::In(v, CharContextId_Combo) ||
        leap::In(v, CharContextId_GizItem) || leap::In(v, CharContextId_Whip) ||
        leap::In(v, CharContextId_Whip_Spin) || leap::In(v, CharContextId_SpecialMoveAttacker);
    // A player in the middle of an attack keeps its hold on gizmos; everyone else is pulled off
    // them by the hit.
    if (!(HitsPlayer(v) && (exceptedState || keepsLinks))) {
        Char_ReleaseFromGizmos(v, 0);
        GizmoMagic_UpdateCharacter(v, 1);
    }
    // Stays 0 for damage -1, which therefore counts as lethal whatever the health is.
    int32_t remaining = 0;
    if (h.damage != -1) {
        // No health left to take, or an invulnerable player: the victim reacts without loss. It
        // returns true, so the hurt sound still plays.
        if (v->health == 0 || (HitsPlayer(v) && Char_IsInvulnerable(v))) {
            Char_HitReaction(v, a);
            if (HitsPlayer(v))
                Rumble_CharacterShort(v);
            return true;
        }
        remaining = std::max(0, int32_t(v->health) - h.damage);
    }
    // Special kinds also return to normal when hit while deactivated, even with health left. A hit
    // flagged for special kinds skips this and can kill them.
    const bool special = HitsSpecialKind(v) &&
                         (remaining == 0 || leap::In(v, CharContextId_Deactivated)) &&
                         !(h.flags & kHitSpecialKinds);
    // The order decides between overlapping cases: a knock-out comes before the special return,
    // and both come before a death.
    if ((v->lifeFlags & kHitsLifeKnockOut) && remaining == 0) {
        HitsKnockOut(h, false);
        h.result = 2;
    } else if (special) {
        HitsKnockOut(h, true);
        h.result = 2;
    } else if (remaining == 0 && !HitsCannotDie(v)) {
        HitsLethal(h, noDeath);
    } else {
        if (remaining == 0)
            remaining = 1;  // cannot die: keeps one hit point
        HitsHurt(h, remaining);
    }
    return true;
}

// Step 30.
void HitsEnding(const HitCall& h) {
    GameObject* a = h.attacker;
    // Also runs when HitsOutcome refused the hit, so vehicles hear of hits that did no harm.
    Vehicles_OnCharacterHit(a, h.victim);
    if (HitsPlayer(a) && !h.options.noRumble) {
        if (h.result == 2)
            Rumble_CharacterMedium(a);
        else
            Rumble_CharacterLight(a);
    }
    // Just kills and knock-outs score, and the manager may be absent.
    if (!(h.flags & kHitNoScore) && h.result == 2)
        if (ArcadeManager* arcade = g_arcadeManager.Get())
            arcade->OnHit(a, h.victim, 0);
}

// The torpedo packet's items fall when a hit hurts or kills, unless the
// level keeps them.
void HitsDropPacket(GameObject* victim) {
    constexpr uint32_t kLevelKeepsItems = 0x4;
    const LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    if (!victim->torpedoStock || (level && (level->flags & kLevelKeepsItems)))
        return;
    auto* packet = static_cast<TorpedoPacket*>(victim->torpedoStock);
    // Passing the whole count empties the packet instead of dropping one item.
    TorpedoPacket_DropItems(packet, packet->count);
}

int32_t HitsRun(HitCall& h, int32_t noDeath) {
    GameObject* v = h.victim;
    GameObject* a = h.attacker;
    // Step 5: self-hits.
    if (a == v && !(h.options.hitBolt && (h.options.hitBolt->flags & kHitsBoltSelfHit)))
        return 0;
    // Step 6.
    if (h.flags == 0)
        h.flags = Attack_DefaultHitFlags(a);
    // Must follow the default flags above, because these refusals read slam and exposure bits from
    // them.
    if (HitsRefusedByState(h))
        return 0;
    // Step 11: exposure hits.
    if (h.flags & kHitExposure) {
        // Exposure does nothing until the victim's exposureTime reaches 4.5. Then it takes the
        // whole health and the time starts again from 0; every earlier call returns without marks
        // or sounds.
        if (v->protectTime > 0.0f)
            return 0;
        h.damage = 0;
        if (v->exposureTime >= kHitsExposureFull) {
            h.damage = v->health;
            v->exposureTime = 0.0f;
        }
        if (h.damage == 0)
            return 0;
    }
    // Step 12: attacker checks.
    if (a && !(a->frameFlags & kHitsFrameDealsDamage))
        h.damage = 0;
    // An attacker no longer active is dropped for the rest of the hit, after its frame flag has
    // been read. Both the record and the local pointer are cleared so that they agree.
    if (a && !GameObject_IsActive(a))
        h.attacker = a = nullptr;
    if (leap::In(v, CharContextId_Techno) || leap::In(v, CharContextId_Signal))
        h.damage = 0;
    // Step 13: the alert.
    if (HitsPlayer(a))
        Char_RaiseAlert(a, &v->centre, 1);
    else if (HitsPlayer(v))
        Char_RaiseAlert(v, &v->centre, 1);
    // Step 14: the marks.
    if (h.damage >= 1 || h.damage == -1 ||
        (h.options.hitBolt && (h.options.hitBolt->flags & kHitsBoltAlwaysMark)))
        v->frameFlags |= kHitsFrameHurt;
    if ((v->objectFlags & kCharObjectBreakable) && (v->status & kCharStatusArmour) &&
        (h.flags & kHitSlam)) {
        // A slam on an armoured breakable takes the armour instead of health.
        Vehicle_StripArmour(v);
        h.damage = 0;
    }
    // The bolt's kind is stored before the outcome because Char_HitReaction uses it to choose the
    // animation.
    if (h.flags & kHitBolt) {
        v->frameFlags |= kHitsFrameBoltMarked;
        if (h.options.hitBolt)
            v->boltType = h.options.hitBolt->kind;
    }
    // Comes after the marks, so a blocked or shielded hit still shows in the frame flags.
    if (HitsBlocked(h))
        return 0;
    // Step 18: damage limits.
    if (HitsCannotDie(v)) {
        // Damage 5 or -1 becomes 1 while 0 stays 0. Without this, -1 would count as lethal later
        // on.
        if (h.damage > 1 || h.damage < 0)
            h.damage = 1;
    } else if (((h.flags & kHitFrontal) && HitsComboFinisher(a) && !HitsHasSlot(v)) ||
               HitsFrozen(v)) {
        // A combo finisher from the front on a character without a slot, or any hit on a frozen
        // one, takes everything.
        h.damage = -1;
    }
    const int32_t stun = HitsStunChoice(h);
    if (stun >= 0)
        return stun;
    HitsAIEvent(h);
    // Reaction-only hits that were not settled by the stun still raise the AI event, and stop
    // before sound and damage.
    if (h.flags & kHitReactionOnly)
        return 0;
    HitsHitSound(h);
    // Step 29: the hurt sound.
    if (HitsOutcome(h, noDeath) && !h.options.quietHurt && h.result != 2 &&
        !leap::In(v, CharContextId_Deactivated))
        Char_PlayHurtSfx(v);
    // Tested before the ending, and for hurts as well as kills; a victim sent flying reports 0 and
    // keeps its items.
    if (h.result != 0)
        HitsDropPacket(v);
    HitsEnding(h);
    return h.result;
}

}  // namespace

// Runs the cheap refusals, gathers the hit and its pending options into one record, and lets
// HitsRun take that through the steps. Returns 0 for no effect, 1 for a hurt or stun and 2 for a
// kill or knock-out.
int32_t Char_TakeHit(GameObject* attacker, GameObject* victim, float damage, uint32_t hitFlags,
                     int32_t noDeath, int32_t) {
    if (!HitsPresent(victim))
        return 0;
    HitCall h = {};
    h.attacker = attacker;
    h.victim = victim;
    // The fraction is cut off: 0.9 becomes 0 and 1.9 becomes 1, while -1 passes through unchanged.
    h.damage = int32_t(damage);
    h.flags = hitFlags;
    h.options = CharHit_Pending;
    h.r1 = HitsRandom();
    if (victim->linkRole == 2 && victim->padSource)
        return 0;
    // Cleared before the steps run, so a further hit set off from inside them does not inherit
    // these options.
    CharHit_Pending = CharHitOptions{};
    // A full knock wins over the type's own scale: 1.0 when asked for, else 2.25 for heavy types,
    // else 0.
    h.knockScale = h.options.fullKnock ? 1.0f : HitsF3(victim, kHitsF3HeavyKnock) ? 2.25f : 0.0f;
    const int32_t result = HitsRun(h, noDeath);
    // Stuns and hurts knock the hat off as well as kills, because each gives a result other than
    // 0.
    if (result)
        Hat_Drop(victim);
    return result;
}

// Picks a reaction animation and puts the victim into TakeHit, facing the attacker. Controlled
// players are mostly exempt, and a victim with no fitting animation keeps its state unless it
// cannot die.
void Char_HitReaction(GameObject* victim, GameObject* attacker) {
    if (!victim)
        return;
    int32_t boltAnim = -1;
    if (victim->boltType != 0)
        boltAnim = BoltType_ReactionAnim(victim->boltType);
    // A controlled player reacts just to attackers flagged as hurting players, or in the arcade
    // mode tested here.
    if (HitsPlayer(victim) && !(attacker && (attacker->objectFlags & kHitsObjectHurtsPlayers)) &&
        !ArcadeManager_HasModeFlag(0x1))
        return;
    int32_t anim = -1;
    const bool riding = victim->hoverPhase == 1;
    // A riding victim takes the riding reaction before the bolt's own, and with neither it gets no
    // animation at all.
    if (riding && leap::Has(victim, kHitsRidingReaction)) {
        anim = kHitsRidingReaction;
    } else if (leap::Has(victim, boltAnim)) {
        anim = boltAnim;
    } else if (!riding) {
        // Both arrays hold six entries to match the list of reactions; a longer list needs larger
        // arrays.
        int32_t kinds[6];
        int32_t all[6];
        int32_t nKinds = 0;
        int32_t nAll = 0;
        const bool punching = attacker && leap::In(attacker, CharContextId_Punch) &&
                              attacker->ctx.ctxTarget == victim;
        // A punch aimed at this victim carries kind bits in its animation, and reactions sharing
        // one are preferred, so blow and reaction match.
        const uint32_t kindBits =
            punching ? HitsAnimFlags(attacker, attacker->anim.currentAnim) & kHitsAnimKindBits : 0u;
        for (int32_t a : kHitsReactionAnims) {
            if (!leap::Has(victim, a))
                continue;
            all[nAll++] = a;
            if (HitsAnimFlags(victim, a) & kindBits)
                kinds[nKinds++] = a;
        }
        if (nKinds > 0)
            anim = kinds[Rand16() / (0xFFFF / nKinds + 1)];
        else if (nAll > 0)
            anim = all[Rand16() / (0xFFFF / nAll + 1)];
    }
    // The partner's move drives this victim, so it flickers and keeps its state instead of
    // breaking out into a reaction.
    if (leap::In(victim, CharContextId_SpecialMoveVictim)) {
        Char_SetFlicker(victim, kHitsFlicker);
        return;
    }
    if (anim < 0 || HitsFrozen(victim)) {
        // A character that cannot die is reset even without an animation, while the others carry
        // on as they were.
        if (HitsCannotDie(victim)) {
            Char_ReleaseFromGizmos(victim, 1);
            Char_ResetState(victim);
        }
        return;
    }
    GameObject* pushed = victim->ctx.ctxTarget;
    // Frees the object being pushed before the pusher loses its state, or it would stay in the
    // pushed state with nobody pushing.
    if (leap::In(victim, CharContextId_MagicPush) && pushed &&
        leap::In(pushed, CharContextId_MagicPushed))
        Char_EnterContext(pushed, kCharContextNone, -1);
    if ((victim->takeOverFlags & kTakeOverControlled) ||
        (victim->partner && (victim->partner->takeOverFlags & kTakeOverControlled)))
        Char_ReleaseFromGizmos(victim, 0);
    // Saved across the reset and put back, so a rider is still riding while it reacts.
    const uint8_t hover = victim->hoverPhase;
    Char_ResetState(victim);
    victim->hoverPhase = hover;
    Char_EnterContext(victim, CharContextId_TakeHit, anim);
    const float frames = CharModel_GetAnimFrames(victim->model, anim);
    const float rate = CharAnim_GetRate(victim->model, anim);
    // 30 frames at a rate of 60 give 0.5. A missing length or rate falls back to 1, so the state
    // still has an end.
    victim->ctx.ctxTimer = frames > 0.0f && rate > 0.0f ? frames / rate : 1.0f;
    victim->lastHitBySlot = int8_t(attacker ? attacker->playerIndex : -1);
    Char_SetFlicker(victim, kHitsFlicker);
    if (attacker) {
        victim->heading2 = uint16_t(
            YawOfDirection(attacker->pos.x - victim->pos.x, attacker->pos.z - victim->pos.z));
        // With a locked heading just heading2 turns to the attacker; the heading then snaps to
        // whatever target it already had.
        if (!(victim->modeFlags & kModeFlagHeadingLocked))
            victim->targetHeading = victim->heading2;
        victim->heading = victim->targetHeading;
    }
}

// Applies damage to the shield alone and does not touch health. The damage is brought to 0 in
// several cases, and the sound and the rumble still follow.
void Char_ShieldHit(GameObject* attacker, GameObject* victim, int32_t damage,
                    const BoltTypeRecord*) {
    if (!victim)
        return;
    if (attacker && !GameObject_IsActive(attacker))
        attacker = nullptr;
    // While shieldTime runs after a hit, other characters cannot wear a full shield down further,
    // but a player attacker can.
    if (victim->shieldOn == 1.0f && victim->shieldTime > 0.0f && attacker &&
        !HitsPlayer(attacker) && !leap::In(attacker, CharContextId_Eaten))
        damage = 0;
    if (HitsPlayer(attacker))
        Char_RaiseAlert(attacker, &attacker->centre, 1);
    HitsPlaySound(kHitsSfxShield, victim, attacker);
    if (HitsPlayer(victim)) {
        Rumble_CharacterShort(victim);
        // A scripted camera or invulnerability protects the player's shield as it does the health.
        if (Game_IsCameraScripted())
            damage = 0;
        if (Char_IsInvulnerable(victim))
            damage = 0;
    }
    if (victim->shieldHits > 0 && damage > 0) {
        // With 3 hits left, damage 2 leaves 1 and damage 3 breaks the shield, since an equal
        // amount counts as a break. The test also keeps the subtraction above 0 for the unsigned
        // field.
        if (victim->shieldHits > damage) {
            SoundObj_PlayNamedAt(kHitsShieldHitSound, &victim->centre.x);
            victim->shieldHits = uint8_t(victim->shieldHits - damage);
            victim->shieldTime = 0.1f;
            HitsRumbleAt(attacker, 0.5f);
        } else {
            SoundObj_PlayNamedAt(kHitsShieldBreakSound, &victim->centre.x);
            victim->shieldTime = 0.5f;
            victim->shieldHits = 0;
            // From here HitsBlocked no longer stops at the shield, so the next hit reaches the
            // health.
            victim->shieldOn = 0.0f;
            HitsRumbleAt(attacker, 0.8f);
            HitsRumbleAt(attacker, 0.3f);
        }
    } else {
        // Nothing was taken, and the attacking player feels a faint rumble instead of the stronger
        // ones above.
        HitsRumbleAt(attacker, 0.1f);
    }
}

bool Char_DieInAirChance(uint32_t hitFlags, const GameObject* victim, const GameObject* attacker) {
    if (!victim || !attacker || !(hitFlags & kHitPunch))
        return false;
    // The attacker must be a controlled player or a character without a slot; a slot holder that
    // nobody controls does not send victims flying.
    if (!HitsPlayer(attacker) && HitsHasSlot(attacker))
        return false;
    // Victims need the animation itself here, although HitsDieInAir could fall back to another.
    if (HitsHasSlot(victim) || HitsCannotDie(victim) || HitsFrozen(victim) || HitsTied(victim) ||
        leap::In(victim, CharContextId_SpecialMoveAttacker) ||
        leap::In(victim, CharContextId_SpecialMoveVictim) ||
        !leap::Has(victim, AnimAction_FindByName("die_air")))
        return false;
    const CharTypeData* d = CharType_Data(attacker->type);
    int32_t chance = d ? d->dieAirPunchChance : 0;
    // The automatic mode raises the type's own chance to at least 75 for strong attackers, or 25
    // for players and those who cannot die. A higher chance of its own is kept.
    if (GameRules.dieAirMode == kDieAirAuto) {
        if (leap::Ability(attacker, kHitsAbilitySuperStrength))
            chance = std::max(chance, 75);
        else if (HitsPlayer(attacker) || HitsCannotDie(attacker))
            chance = std::max(chance, 25);
    }
    // The draw is cut to a whole number from 0 to 100 and equality counts, so a chance of 25
    // passes for draws 0 to 25.
    return chance >= int32_t(100.0f * HitsRandom());
}

uint32_t Char_HitTypeBits(const GameObject* character) {
    return character ? Attack_DefaultHitFlags(character) : 0u;
}

void CharHitsResetForTests() {
    CharHit_Pending = CharHitOptions{};
    CharHits_LevelHitsOff = 0;
}
