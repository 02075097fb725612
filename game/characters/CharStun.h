// Putting a character out of action without killing it: a stun (it reels in
// "Stunned" for a while), a knock-out (it lies in "Deactivated" for a time or
// for good) and a whip tie (a knocked-out character bound by the whip, which
// struggles free with jump presses). The states' own control steps run the
// timers set here and end them.
//
// The action block of these states: ctx.ctxAnim the anim, ctx.ctxTimer the
// time left, ctx.ctxDuration the time spent in the anim, ctx.ctxKind the
// knock-out kind (3 tied), ctx.ctxPoints[0].z a stun's backward slide
// speed, actionKind (a stun: 1 a held anim or a given one; a tie: its kind),
// actionPhase (a stun: the stun time asked for), actionCount (struggle
// presses). Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// The hit flags a stun reads are CharHits.h's: kHitSlam (no stun-death anim,
// no "takehit"), kHitWhip, kHitNoRandomStun (never stuns) and kHitStunsSlots
// (may stun a character with a player slot).
// Extra anim families a stun may choose from.
enum : uint32_t {
    kStunKindDeath = 0x2,    // "stun_die1" .. "stun_die3" (a player attacker's chance)
    kStunKindTakeHit = 0x4,  // "takehit"
    kStunKindWhip = 0x8,     // "whip_stunned" for a whip hit
};
// Char_Stun's answers.
enum : int32_t {
    kStunRefused = 0,
    kStunStunned = 1,
    kStunStunnedToDeath = 2,  // the anim is of the stun-death kind
};
// ctx.ctxKind of a tied character.
constexpr int8_t kKnockOutTied = 3;
// A knock-out time that lasts until something wakes the character.
constexpr float kKnockOutForGood = 1e9f;

// Stuns the victim, from the attacker (may be null), for stunTime seconds.
// kinds adds anim families (kStunKind... bits); anim is the anim to play
// (-1 or one the model lacks: chosen here); fitTime (seconds, 0 none) asks
// for stun anims that fit into it. Refused (kStunRefused) for no victim, a
// frozen one, a hit with kHitNoRandomStun, a victim that may never be stunned,
// a victim with a player slot unless the hit has kHitStunsSlots, a state
// table without "Stunned", and a model with no anim to play.
int32_t Char_Stun(GameObject* victim, GameObject* attacker, float stunTime, uint32_t hitFlags,
                  int32_t kinds, int32_t anim, float fitTime);

// Knocks the character out for `time` seconds (kKnockOutForGood: for good);
// spare is not used. 1 when knocked out. Refused for a player-controlled
// character that flickers, is protected or is immune by mask, in a state
// that may not be interrupted, with no knock-out anim or no "Deactivated"
// state, and in "Buck" (which
// is still released from its gizmos). A character already knocked out takes
// a longer time in place of the time it has left; a shorter one is refused.
int32_t Char_Deactivate(GameObject* character, float time, GameObject* spare);

// Ties the character up with the tie kind: the knock-out kind becomes tied
// and the whip binds it. 1 when the tie took, else 0.
int32_t Char_WhipTie(GameObject* character, int32_t kind);

// Frees a tied or knocked-out character: it gets up through "Activate" when
// its model has the anim, else it leaves its state at once.
void Char_WhipUntie(GameObject* character);

// The game's answers (null: no): whether the victim's party entry forbids
// stuns, and whether its type may never be stunned.
extern bool (*CharHook_PartyForbidsStun)(const GameObject* victim);
extern bool (*CharHook_TypeUnstunnable)(const GameObject* victim);

// Puts the character's AI script into the state and, when the script has
// it, runs the script once at once with frameTime; whether it had the state.
bool Char_EnterAIStateNow(GameObject* character, const char* state, float frameTime = 0.0f);

void CharStunResetForTests();
