#include "game/creatures/AttackFlags.h"

#include "game/characters/gameobject.h"

uint32_t Attack_DefaultHitFlags(const GameObject* character) {
    if (!character)
        return 0;
    if (character->charFlags & kCharFlagPlayerControlled)
        return kAttackHitPlayer | kAttackHitGizmoTargets;
    return (character->ai.flags & kCharAIFlagSetUp) ? kAttackHitAIDriven : 0u;
}
