// What the hit rules ask of the creatures: an attacker's default hit flags,
// which stand in for an empty set of hit flags, and the notice a creature
// gets when it is hurt (kind 1), stunned (2) or killed (3).
#pragma once

#include <cstdint>

struct GameObject;

// The attacker kinds of the character as hit flags (CharHits.h's kHit...
// bits): 0x2 AI-driven (its modeFlags has the AI-set bit), 0x4
// player-controlled with 0x800 (a player's aimed throws and shots may pick
// gizmos as targets), and one side: 0x10 a baddy (kModeFlagBaddie), 0x20
// neutral (kModeFlagNeutral), else 0x8 a goody. 0 for no character.
uint32_t Attack_DefaultHitFlags(const GameObject* character);

// The creature is told of a hurt (1), a stun (2) or its death (3).
// Recorded: the seam log notes "Creature_OnHurt"; the calls, the last
// creature and kind are kept.
void Creature_OnHurt(GameObject* creature, int32_t kind);

struct CreatureHurtRecord {
    int32_t calls = 0;
    GameObject* creature = nullptr;
    int32_t kind = 0;
};
extern CreatureHurtRecord CreatureHurt_Record;

void AttackFlagsResetForTests();
