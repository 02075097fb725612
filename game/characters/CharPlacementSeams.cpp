/*
 * Raises a character's collision-off time, never cutting short a longer one already running.
 */
#include "game/characters/CharPlacementSeams.h"

#include "game/characters/gameobject.h"

void Char_SetCollisionOff(GameObject* character, float seconds) {
    if (character && seconds > character->collisionOffTime)
        character->collisionOffTime = seconds;
}
