/*
 * Turns a character's mode and control bits into hit flags, and keeps hurt notices in one global
 * record that the reset clears.
 */
#include "game/creatures/AttackFlags.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharReset.h"
#include "game/characters/gameobject.h"

constinit CreatureHurtRecord CreatureHurt_Record;

uint32_t Attack_DefaultHitFlags(const GameObject* character) {
    if (!character)
        return 0;
    uint32_t flags = 0;
    if (character->modeFlags & kModeFlagAISetMember)
        flags |= kHitFromAI;
    if (character->charFlags & kCharFlagPlayerControlled)
        flags |= kHitFromPlayer | kHitPlayerAttack;
    // Exactly one side is added, baddy winning over neutral: a player-controlled goody without the
    // AI bit ends as 0x4 | 0x800 | 0x8 = 0x80C.
    if (character->modeFlags & kModeFlagBaddie)
        flags |= kHitFromBaddy;
    else if (character->modeFlags & kModeFlagNeutral)
        flags |= kHitFromNeutral;
    else
        flags |= kHitFromGoody;
    return flags;
}

void Creature_OnHurt(GameObject* creature, int32_t kind) {
    QoSeamCall("Creature_OnHurt");
    ++CreatureHurt_Record.calls;
    CreatureHurt_Record.creature = creature;
    CreatureHurt_Record.kind = kind;
}

void AttackFlagsResetForTests() { CreatureHurt_Record = CreatureHurtRecord{}; }
