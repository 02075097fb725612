// Small services of the bolts: the two hooks a bolt type gets by default
// (where a bolt of a character hit, recorded in the character's torpedo
// packet, and a reach from the character's size), the set-up that gives the
// bolt types their hooks for a level, the test whether a bolt may hit a
// character, the hand-over of a found aim target to the shooting character,
// the per-frame step of the boss-fight targeting mode and the switch by
// which a boss leaves characters out of the next aim search. Main thread
// only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct Bolt;
struct GameObject;

// A bolt of a character hit something at the point: recorded in the
// shooter's packet unless its impact lock is set. The first impact (impact
// count 0) sets kTorpedoBouncePending, the point, the timer (0) and the
// count (1); every later one only sets kTorpedoBouncing. Nothing without a
// bolt, shooter or packet.
void Bolt_RecordOwnerImpact(Bolt* bolt, const QoVec* point);
// 8 x the shooter's body radius; 3.0 without a bolt or shooter.
float Bolt_OwnerReach(Bolt* bolt);

// A bolt type's five hooks; the fourth is called with the bolt and the hit
// point when the bolt hits something, the fifth gives a reach.
struct BoltTypeHooks {
    void (*first[3])(Bolt* bolt);
    void (*onImpact)(Bolt* bolt, const QoVec* point);
    float (*reach)(Bolt* bolt);
};
// A row of the game's hook table: the bolt type's name and its hooks.
struct BoltTypeHookRow {
    const char* name;
    BoltTypeHooks hooks;
};
// The game's hook table (null: none; tests fill it).
extern const BoltTypeHookRow* BoltTypes_HookTable;
extern int32_t BoltTypes_HookTableCount;
// The hooks of the first kBoltTypeHookSlots bolt types.
constexpr int32_t kBoltTypeHookSlots = 128;
extern BoltTypeHooks BoltType_Hooks[kBoltTypeHookSlots];
// The bolt type flag that gives a type's empty hooks their defaults.
constexpr uint32_t kBoltTypeDefaultHooks = 0x4;
// Per level: every hook cleared; each bolt type named in the hook table
// takes its row's hooks; a type whose flags have kBoltTypeDefaultHooks gets
// Bolt_RecordOwnerImpact and Bolt_OwnerReach where its fourth and fifth are
// still empty.
void BoltTypes_SetUp();

// The leading flag word of the shooter's item record, as a bolt hit reads
// it (kBoltItemShields: characters are shielded from its bolts).
struct BoltShooterItem {
    uint32_t flags;
};
constexpr uint32_t kBoltItemShields = 0x200;
// The character type's flag word 1 bit that shields its characters from
// bolts.
constexpr uint32_t kCharTypeBoltShielded = 0x4;
// Whether a bolt may hit the character. Without force, a character in the
// air (not on the ground, not the second of a pair) is hit only in the Jump
// state by an aimed bolt when not shielded; otherwise (and in that case)
// no state or any state but Jump and Dodge is hit, Dodge never, and Jump only
// on a plain jump (kind 0) with at most one jump taken.
bool Bolt_CanHitCharacter(const BoltShooterItem* shooterItem, const GameObject* character,
                          int32_t aimed, int32_t force);

// A target object the aim search found: its position and a second vector.
struct BoltAimTarget {
    QoVec position;
    QoVec vector;
};
// The character aims at the target: its aim target point and vector, the
// aim target bit, and the target object (null while CharGameMode is set).
// Answers 1 (a null character or target changes nothing).
int32_t Char_SetAimTarget(GameObject* character, const BoltAimTarget* target);

// The bolts' per-frame step of the boss-fight targeting mode: its counter
// counts down and the mode ends when it reaches 0 (a boss keeps the mode
// by setting it every frame).
void Bolt_UpdateTargeting();

// The next aim search leaves out characters (a boss fight): the value is
// kept until the search uses it. Answers the value.
int32_t AimSearch_SetSkipCharacters(uint8_t skip);
uint8_t AimSearch_GetSkipCharacters();

void BoltAssistResetForTests();
