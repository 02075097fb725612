// What the fighting code shares: the action-target search, turning to face a
// point, the reach test, the guard starts ("Block" and "Hold") and the hold's
// upkeep, the guard reaction and clash sounds, the impact of a punch or a
// combo blow, the combo approach speed, the pick of the next attack anims and
// the registration of a hit taken.
//
// The action block as this file names it: the state is ctx.contextId, its
// timer ctx.ctxTimer, its anim ctx.ctxAnim, its mode ctx.ctxKind, its third
// byte ctx.ctxByte3, its flag word ctx.ctxBits (kMeleeImpact... bits) and its
// partner ctx.ctxTarget; the second partner is the destructible in
// actionGizmo. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/CharStrikeSeams.h"

#include <cstdint>

struct GameObject;

// ctx.ctxBits of the action block.
enum : uint32_t {
    kMeleeImpactStruck = 0x40,    // the blow of this action has landed
    kMeleeImpactBackward = 0x80,  // the blow goes backward
};
// controlFlags bits.
enum : uint32_t {
    kMeleeControlBlockPunch = 0x1,   // the block waits on a punch or an item
    kMeleeControlBlockWhip = 0x2,    // the block waits on a whip
    kMeleeControlHolding = 0x10,     // a creature holds its victim
    kMeleeControlBlowHit = 0x40000,  // the last blow hit something
};
// glowOn bits set by Char_RegisterHitTaken: the blade tests its victims
// this frame and deals the armed blow (the lit-blade step reads them).
constexpr uint8_t kMeleeHitTakenRegistered = 0x5;
// The attack kinds a character can block (blockKinds).
enum : uint16_t {
    kBlockKindsComboWeapons = 0x18,
    kBlockKindsPunches = 0x100,
};
constexpr int32_t kGuardAnimCount = 6;
// Game sounds.
constexpr int32_t kSfxGuardClash = 85;
constexpr int32_t kSfxCreatureBite = 113;

// The game's optional hooks; each may be null, and the defaults apply.
struct MeleeImpactHooks {
    // A hold starts: 2 resets the action-button hold time instead.
    int32_t (*hold)(GameObject* character);
    // A blow met a victim holding its guard.
    void (*guard)(GameObject* attacker, GameObject* victim);
    // The damage of a blow in reach (default 1).
    float (*damage)(GameObject* attacker, GameObject* victim);
    // Told of every blow with the point hit (null none).
    void (*result)(GameObject* attacker, const QoVec* point);
};
extern MeleeImpactHooks MeleeImpact_Hooks;

// Fills *result (cleared first) with the target of an action: flags 0x4 and
// 0x8 give the search options 1 and 8; 0x10 lets a player-controlled
// character (or a kept search) look for destructibles when no character is
// found; with the low two bits 1 a second character pass follows. 1 when
// anything was found.
int32_t Char_FindActionTarget(GameObject* character, float range, float height, int32_t kind,
                              int32_t keepPrevious, CharActionTargets* result, int32_t flags);
// Turns the character toward the point, or without one toward its live
// action partner or the destructible of its action. 0 when there is nothing
// to face; the facing stays while it is locked.
int32_t Char_TurnToFace(GameObject* character, const QoVec* point);
// 1 when the target lies within the radii plus extra on the blow's side.
int32_t Char_InReach(const GameObject* attacker, const GameObject* target, float extra);
// In the guard pose: a state row with flag 0x10000, "Jump" in mode 3, or a
// "ghost" in "Combo".
bool Char_IsInGuardPose(const GameObject* character);
// Starts "Block" with a fresh guard anim; 1 when the block is up, 0 when
// there was no guard anim or it came too late.
int32_t Char_StartBlock(GameObject* character);
void Char_StartHold(GameObject* character);
void Hold_Update(GameObject* character);
// The guard turns toward a blow from the position (null none).
void Char_BlockReact(GameObject* character, const QoVec* attackerPosition);
// The clash of a guarded blow: when either guards, each holding a weapon
// with its own clash sound plays it, else game sound 85 plays.
void Block_PlayClash(GameObject* a, GameObject* b);
// The impact of a blow; the point hit, or null.
const QoVec* Char_MeleeHit(GameObject* attacker, GameObject* victim, float unused, float extra);
// The approach to the target of a combo: 1 when it set moveVelocity.
int32_t Combo_ApproachSpeed(GameObject* character);
// Fills out (room for 15) with the next attack anims after `current` (-1
// none) from `anims` (the type's list, `count` long). When that list gives
// none, the model's own set: its anims whose game anim data flags share a
// bit with `a` (kAttackAnimSetPunch, kAttackAnimSetItemCombo), at most
// `mask` of them; last, the current anim. Returns how many.
int32_t Char_PickAttackAnim(GameObject* character, int32_t current, const int16_t* anims,
                            int32_t count, int16_t* out, int32_t a, uint32_t mask);
// The words that name the model's own attack anim sets (game anim data
// flags).
enum : int32_t {
    kAttackAnimSetPunch = 0x10,
    kAttackAnimSetItemCombo = 0x8000,
};
void Char_RegisterHitTaken(GameObject* character, float amount);
// The character's blows deal double damage: the party has the doubled-damage
// power, or the character's own power-up runs.
bool Char_HasDoubledDamage(const GameObject* character);

// The record's hooks back to none.
void CharMeleeImpactResetForTests();
