// The frame-by-frame run of the reaction states a hit leaves a character in:
// "TakeHit" and "Stunned" time out (a stun chains into its stunned loop),
// "DieAir" kills a flung character when it lands or hits something hard
// enough, "DieTargeted" lands its flight on contact; "Activate" times the
// getting up and "Deactivated" runs a knock-out: the anims, the whip-tethered
// struggle (four jump presses free the character), the wake-up and the
// electric chain that passes a zap knock-out on through a crowd. Also the
// comic hit words shown over a hit while the "CHEAT_HITBUBBLES" extra is on.
//
// The action block as CharStun.h lays it out: ctx.ctxAnim the anim,
// ctx.ctxTimer the time left (in "DieAir" the time in the air),
// ctx.ctxDuration the time spent in the anim (in "DieAir" the time limit),
// ctx.ctxKind the knock-out kind, actionKind, actionCount (struggle
// presses), actionPhase (the chain delay of an electric knock-out).
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// ctx.ctxKind of a knock-out by a zap; CharStun.h's kKnockOutTied (3) and 4
// are the whip-tethered kinds.
constexpr int8_t kKnockOutZapped = 2;
constexpr int8_t kKnockOutTiedHeld = 4;
// actionFlags bits of a knocked-out character.
constexpr uint32_t kKnockOutZapColour = 0x200;  // which of the two zap effects it shows
constexpr uint32_t kKnockOutEscaped = 0x40000;  // jumped free of a tether
// areaFlags bit: the stun anim has ended.
constexpr uint32_t kCharAreaStunEnded = 0x2000000;
// tetherFlags bits.
constexpr uint32_t kTetherOn = 0x40;
constexpr uint32_t kTetherToCharacter = 0x100;
// lifeFlags bit: hits knock the character out instead of killing it.
constexpr uint8_t kCharLifeKnockOut = 0x10;

// The electric chain: how far a shock jumps, how many characters it
// chooses among, how long it knocks out for.
constexpr float kKnockOutChainRange = 3.0f;
constexpr int32_t kKnockOutChainCandidates = 10;
constexpr float kKnockOutChainTime = 8.0f;

// Presses that free a tethered character, and the time between them.
constexpr int32_t kKnockOutStrugglePresses = 4;
constexpr float kKnockOutStruggleTime = 0.5f;

// Per frame, for every character: "TakeHit", "Stunned", "DieAir" and
// "DieTargeted". Nothing for null or in any other state.
void HitStates_Update(GameObject* character);
// Per frame, for every character: "Activate", a knock-out for good and
// "Deactivated". Nothing for null.
void KnockOut_Update(GameObject* character);
// Shows a random hit word at the position when the amount is not 0 and the
// "CHEAT_HITBUBBLES" extra is on: white, growing from nothing to twice its
// size in 0.2 s. Nothing for a null position.
void HitWords_Show(float amount, const QoVec* position);

// Whether the zap may knock the character out: present, alive, not player-
// controlled and without a player slot, not protected, not riding, not
// already knocked out, and not in "Grapple" or "Teleport".
bool Zap_CanKnockOut(const GameObject* character);

// The two zap effects (particle types, -1 none), picked by
// kKnockOutZapColour; set with the level's effects.
extern int32_t KnockOut_ZapEffects[2];

// The hit words in their order.
constexpr int32_t kHitWordCount = 14;
extern const char* const HitWords[kHitWordCount];

void CharKnockOutResetForTests();
