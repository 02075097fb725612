#include "game/interactions/CharInteractHelpers.h"

#include "game/characters/CharTickSeams.h"
#include "game/characters/gameobject.h"

int32_t Char_IsInvulnerable(const GameObject* character) {
    if (!character)
        return 0;
    if (Party_AbilityMask() & kCharInvulnerableAbility)
        return 1;
    return character->protectTime > 0.0f ? 1 : 0;
}

void Char_LoseHearts(GameObject* character, int32_t count) {
    if (!character || count < 1)
        return;
    // The hearts panel's drop and the flying hearts of the HUD come with
    // the HUD's hearts panel; the hearts themselves go here.
    for (; count > 0 && character->health > 0; --count)
        --character->health;
}

float Char_ReachRadius(const GameObject* character) {
    return character ? character->radius + 1.5f : 1.5f;
}
