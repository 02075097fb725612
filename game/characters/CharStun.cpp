/*
 * Stuns characters, knocks them out, ties them and sets them going again. A stun or knock-out
 * first passes its refusals and settles on an anim, then releases and resets the character and
 * enters the state. Entering clears the whole context, so slide, timer and kind are written after
 * it, and whatever must outlive it is read before. The tie marks the context kind, which the untie
 * reads to pick the script state. Knock-out, tie and untie also move the character's AI script,
 * running it at once.
 */
#include "game/characters/CharStun.h"

#include "dovidaz/ai/AIScript.h"
#include "game/ai/AISets.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharReset.h"
#include "game/characters/WhipTieSeams.h"
#include "game/characters/gameobject.h"
#include "game/interactions/CombatSeams.h"
#include "game/interactions/DroppedHats.h"
#include "game/interactions/PushStates.h"
#include "game/levels/GameConfig.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

// Each hook can only forbid a stun; a null hook forbids nothing.
bool (*CharHook_PartyForbidsStun)(const GameObject*) = nullptr;
bool (*CharHook_TypeUnstunnable)(const GameObject*) = nullptr;

namespace {

constexpr uint32_t kCharStunNeverStunned = 0x40000;        // objectFlags
constexpr uint32_t kCharStunUninterruptible = 0x10000000;  // a state row's ctxFlags
// The start and held anims are found by adding 0 to 9 to kAnimStun and kAnimStunned, so both runs
// must stay consecutive and in the same order.
constexpr int32_t kCharStunPairs = 10;
// Stun candidates: the whip anim, three stun-death anims, ten pairs, "takehit".
constexpr int32_t kCharStunCandidates = 15;
constexpr float kCharStunMinSlide = 0.8f;
constexpr float kCharStunNoSlide = 1.0f;
constexpr float kCharStunShortAnim = 0.6f;
constexpr float kCharStunKnockOutRumble = 0.1f;
constexpr int8_t kCharStunKeepNoMode = -1;  // 255 as the knock-out kind byte

bool CharStun_has(const GameObject* ch, int32_t anim) { return leap::Has(ch, anim); }

// The anim's length for the stun: its own, or stunTime for an anim that
// has none of its own.
float CharStun_length(const GameObject* ch, int32_t anim, float stunTime) {
    return CharModel_AnimTest(ch->model, anim) ? stunTime : leap::AnimLength(ch, anim);
}

struct CharStunList {
    int32_t anims[kCharStunCandidates];
    int32_t count = 0;
    // An anim beyond the array is dropped. A choice lists at most 12: the whip anim, ten pairs and
    // "takehit", since death anims replace the pairs.
    void Add(int32_t anim) {
        if (count < kCharStunCandidates)
            anims[count++] = anim;
    }
};

// The ten pairs: the start anim when the model has it, else its held form.
// With a limit, only pairs (or single anims) whose length is below it.
void CharStun_addPairs(CharStunList& list, const GameObject* ch, float stunTime, float limit) {
    for (int32_t i = 0; i < kCharStunPairs; ++i) {
        const int32_t start = kAnimStun + i;
        const int32_t held = kAnimStunned + i;
        const bool hasStart = CharStun_has(ch, start);
        const bool hasHeld = CharStun_has(ch, held);
        // A limit of 0 or less turns the length test off, so an anim of any length is listed.
        if (limit <= 0.0f) {
            if (hasStart)
                list.Add(start);
            else if (hasHeld)
                list.Add(held);
            continue;
        }
        if (hasStart && hasHeld) {
            // Both parts count, and the sum must be strictly below the limit: 0.5 + 1.5 seconds
            // fails a limit of 2. Only the start anim is listed, standing for the pair.
            if (CharStun_length(ch, start, stunTime) + CharStun_length(ch, held, stunTime) < limit)
                list.Add(start);
        } else if (hasStart || hasHeld) {
            const int32_t one = hasStart ? start : held;
            if (CharStun_length(ch, one, stunTime) < limit)
                list.Add(one);
        }
    }
}

// Gathers the anims the model has for the allowed kinds and draws one evenly; -1 when there are
// none, which makes Char_Stun refuse.
int32_t CharStun_choose(const GameObject* victim, const GameObject* attacker, float stunTime,
                        uint32_t hitFlags, uint32_t kinds, float fitTime) {
    CharStunList list;
    if ((kinds & kStunKindWhip) && (hitFlags & kHitWhip) && CharStun_has(victim, kAnimWhipStunned))
        list.Add(kAnimWhipStunned);
    bool deathFamily = false;
    if ((kinds & kStunKindDeath) && attacker && leap::IsPlayer(attacker) &&
        !(hitFlags & kHitSlam)) {
        const float chance = leap::D(victim).stunDeathChance;
        // The roll runs from 0 to 1 and must be below the chance, so a chance of 0 never passes.
        if (float(Rand16()) / 65535.0f < chance) {
            static constexpr int32_t kDeathAnims[] = {kAnimStunDie1, kAnimStunDie2, kAnimStunDie3};
            for (int32_t anim : kDeathAnims) {
                if (CharStun_has(victim, anim)) {
                    list.Add(anim);
                    deathFamily = true;
                }
            }
        }
    }
    // Also reached when the roll passed but the model has no death anim, so a lucky roll cannot
    // leave the victim without candidates.
    if (!deathFamily) {
        // Counted after the whip anim, so having that one does not stop the search for pairs.
        const int32_t before = list.count;
        // The limit loosens in steps: with fitTime 2 and a single pair 2.5 long, the first pass
        // lists nothing and the second, with limit 3, finds it. If that fails too, the pass below
        // takes pairs of any length.
        if (fitTime > 0.0f) {
            CharStun_addPairs(list, victim, stunTime, fitTime);
            if (list.count == before)
                CharStun_addPairs(list, victim, stunTime, fitTime + 1.0f);
        }
        if (list.count == before)
            CharStun_addPairs(list, victim, stunTime, 0.0f);
    }
    if ((kinds & kStunKindTakeHit) && !(hitFlags & kHitSlam) && CharStun_has(victim, kAnimTakeHit))
        list.Add(kAnimTakeHit);
    if (list.count == 0)
        return -1;
    if (list.count == 1)
        return list.anims[0];
    // The + 1 keeps the index in range: with 3 candidates the divisor is 21846 and the top roll
    // 65535 gives 2, where 21845 would give 3.
    return list.anims[Rand16() / (0xFFFF / list.count + 1)];
}

// Enters the state (-1: none): the context and the rest of the action block
// start afresh.
void CharStun_enter(GameObject* ch, int32_t state, int32_t anim) {
    // Everything in the old context is lost here, so callers save what they need first and write
    // their timer, kind and slide afterwards.
    ch->ctx = GameObjectContext{};
    Char_EnterContext(ch, state, anim);
    ch->actionKind = 0;
    ch->actionCount = 0;
    ch->actionPhase = 0.0f;
}

}  // namespace

bool Char_EnterAIStateNow(GameObject* character, const char* state, float frameTime) {
    if (!character)
        return false;
    AISys* sys = AISys_Get();
    CharAIRecord& ai = character->ai;
    // When the state is not set, the script is not run either. Otherwise the update below runs it
    // within this call instead of waiting for its next turn.
    if (!AIScriptInst_SetState(sys, &ai, &ai.script, state))
        return false;
    AIScriptInst_Update(sys, ai.body, &ai, &ai.script, frameTime, 1);
    return true;
}

int32_t Char_Stun(GameObject* victim, GameObject* attacker, float stunTime, uint32_t hitFlags,
                  int32_t kinds, int32_t anim, float fitTime) {
    // 1 to 3. Who may be stunned.
    if (!victim || leap::In(victim, CharContextId_Frozen) || victim->frozenFlag)
        return kStunRefused;
    if ((hitFlags & kHitNoRandomStun) || (victim->objectFlags & kCharStunNeverStunned) ||
        (CharHook_PartyForbidsStun && CharHook_PartyForbidsStun(victim)) ||
        (CharHook_TypeUnstunnable && CharHook_TypeUnstunnable(victim)))
        return kStunRefused;
    // A character in a player slot is stunned only by a hit that carries kHitStunsSlots.
    if (victim->playerIndex >= 0 && !(hitFlags & kHitStunsSlots))
        return kStunRefused;
    // A state table without "Stunned" has nowhere to put the victim.
    if (CharContextId_Stunned == -1)
        return kStunRefused;

    // 4. The anim.
    const bool given = anim >= 0 && CharStun_has(victim, anim);
    // A given anim the model lacks counts as not given, and one is drawn instead.
    if (!given)
        anim = CharStun_choose(victim, attacker, stunTime, hitFlags, uint32_t(kinds), fitTime);
    if (anim < 0)
        return kStunRefused;
    const uint32_t rowFlags = CharAnimTable_RowFlags(anim);
    const bool toDeath = (rowFlags & kAnimRowStunDeath) != 0;

    // 5. Into "Stunned".
    const uint8_t hoverPhase = victim->hoverPhase;
    if (!given)
        CharAnimPlayer_SetAnim(&victim->anim, anim);
    Char_ReleaseFromGizmos(victim, 1);
    // hoverPhase was read before the release and reset and is written back at the end, so the stun
    // keeps it whatever they do to it.
    Char_ResetState(victim);
    CharStun_enter(victim, CharContextId_Stunned, anim);
    Hat_Drop(victim);
    victim->lastHitBySlot = attacker ? attacker->playerIndex : int8_t(-1);

    // 6. The backward slide.
    float slide = CharAnim_GetZSpeed(victim->model, anim);
    // An anim speed of 0.5 becomes 0.8, 2.0 stays, and 0 or less becomes 1.0. Stun-death anims and
    // "takehit" keep their own speed, even 0.
    if (!toDeath && anim != kAnimTakeHit)
        slide = slide > 0.0f ? (slide < kCharStunMinSlide ? kCharStunMinSlide : slide)
                             : kCharStunNoSlide;
    // CharCtl_Stunned reads the slide speed from here.
    victim->ctx.ctxPoints[0].z = slide;
    if (toDeath)
        Char_StopPushing(victim);

    // 7. The times.
    victim->actionPhase = stunTime;
    const bool noLength = CharModel_AnimTest(victim->model, anim);
    // A given anim is held in place: actionKind 1 and no slide, with the timer from the game rules
    // and not from stunTime.
    if (given) {
        victim->actionKind = 1;
        victim->ctx.ctxTimer = GameRules.stunTime;
        victim->ctx.ctxPoints[0].z = 0.0f;
    } else if (rowFlags & kAnimRowHeld) {
        victim->actionKind = 1;
        victim->ctx.ctxTimer = noLength ? stunTime : leap::AnimLength(victim, anim);
    } else {
        victim->actionKind = 0;
        // Turning the victim toward the attacker makes the backward slide carry it away from the
        // attacker.
        if (attacker) {
            const uint16_t toward =
                YawOfDirection(attacker->pos.x - victim->pos.x, attacker->pos.z - victim->pos.z);
            victim->heading2 = toward;
            if (!(victim->modeFlags & kModeFlagHeadingLocked))
                victim->targetHeading = toward;
            // With the heading locked this is the target from before the hit, so only heading2
            // turns to the attacker.
            victim->heading = victim->targetHeading;
        }
        // Without a stunTime the timer is random between 1 and 1.5 seconds; a roll at the middle
        // gives about 1.25.
        if (noLength) {
            victim->ctx.ctxTimer =
                stunTime > 0.0f ? stunTime : 1.0f + 0.5f * (float(Rand16()) / 65535.0f);
        } else {
            const float length = leap::AnimLength(victim, anim);
            victim->ctx.ctxTimer = length > 0.0f ? length : kCharStunShortAnim;
        }
    }

    // 8.
    victim->hoverPhase = hoverPhase;
    return toDeath ? kStunStunnedToDeath : kStunStunned;
}

// Gives 1 only when the knock-out starts. The refusals before the release from gizmos leave the
// character as it was.
int32_t Char_Deactivate(GameObject* ch, float time, GameObject*) {
    if (!ch || CharContextId_Deactivated == -1)
        return 0;
    // 1. A player's character while it flickers, is protected or immune.
    if (leap::IsPlayer(ch) && (ch->flickerTime > 0.0f || ch->protectTime > 0.0f ||
                               (ch->statusFlags & kCharStatusImmuneByMask)))
        return 0;
    // 2. A knock-out in progress is replaced only by a longer one; other
    // states that may not be interrupted refuse.
    if (leap::In(ch, CharContextId_Deactivated)) {
        // An equal time is refused too: with 3 seconds left, a new 3 changes nothing and a 4
        // starts the knock-out afresh.
        if (!(time > ch->ctx.ctxTimer))
            return 0;
    } else {
        const CharContextDef* row = CharContext_Row(ch->ctx.contextId);
        if (row && (row->ctxFlags & kCharStunUninterruptible))
            return 0;
    }
    // 3. The anim.
    int32_t anim = -1;
    // The falling anim is used only if it has a length of its own; otherwise the lying one serves.
    if (CharStun_has(ch, kAnimDeactivate) && !CharModel_AnimTest(ch->model, kAnimDeactivate))
        anim = kAnimDeactivate;
    else if (CharStun_has(ch, kAnimDeactivated))
        anim = kAnimDeactivated;
    else
        return 0;
    // 4. Into "Deactivated"; "Buck" is only released.
    const float shieldOn = ch->shieldOn;
    Char_ReleaseFromGizmos(ch, 1);
    if (leap::In(ch, CharContextId_Buck))
        return 0;
    Char_ResetState(ch);
    ch->shieldOn = shieldOn;
    CharStun_enter(ch, CharContextId_Deactivated, anim);
    // 5.
    Char_EnterAIStateNow(ch, "BeenDeactivated");
    // 6.
    ch->ctx.ctxTimer = time;
    // These fields are set after the script's first run, so anything it writes to them does not
    // last.
    ch->ctx.ctxDuration = 0.0f;
    ch->ctx.ctxAnim = int16_t(anim);
    ch->actionPhase = 0.0f;
    ch->ctx.ctxKind = 0;
    Rumble_PadWeak(Char_RumblePad(ch), kCharStunKnockOutRumble);
    return 1;
}

int32_t Char_WhipTie(GameObject* ch, int32_t kind) {
    if (!ch)
        return 0;
    // Marked before the script runs and the tie starts, and not taken back when Whip_StartTie
    // fails.
    ch->ctx.ctxKind = kKnockOutTied;
    ch->actionKind = uint8_t(kind);
    ch->actionCount = 0;
    Char_EnterAIStateNow(ch, "BeenWhipTied");
    if (!Whip_StartTie(ch))
        return 0;
    ch->ctx.ctxTimer = 1.0f;
    return 1;
}

void Char_WhipUntie(GameObject* ch) {
    if (!ch)
        return;
    // Must come before CharStun_enter, which clears the kind tested here.
    if (ch->ctx.ctxKind == kKnockOutTied)
        Char_EnterAIStateNow(ch, "FreeWhipTied");
    // Saved for the same reason: "Activate" gets the knock-out's kind, or -1 when the character
    // was not in "Deactivated".
    const int8_t keep =
        leap::In(ch, CharContextId_Deactivated) ? ch->ctx.ctxKind : kCharStunKeepNoMode;
    if (CharStun_has(ch, kAnimActivate) && CharContextId_Activate != -1) {
        CharStun_enter(ch, CharContextId_Activate, kAnimActivate);
        ch->ctx.ctxTimer = leap::AnimLength(ch, kAnimActivate);
        ch->ctx.ctxKind = keep;
        ch->ctx.ctxDuration = 0.0f;
    } else {
        // Without the anim or the state there is no getting-up phase; the character drops straight
        // to the default state and the saved kind is not used.
        CharStun_enter(ch, kCharContextNone, -1);
    }
}

void CharStunResetForTests() {
    CharHook_PartyForbidsStun = nullptr;
    CharHook_TypeUnstunnable = nullptr;
}
