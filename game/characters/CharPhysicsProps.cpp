/*
 * Stores the value unchanged in physicsBoundary, and only for property number 5.
 */
#include "game/characters/CharPhysicsProps.h"

#include "game/characters/gameobject.h"

void Char_SetPhysicsProperty(GameObject* character, int32_t property, uint8_t value) {
    if (!character || property != kCharPhysicsBoundary)
        return;
    character->physicsBoundary = value;
}
