#include "game/characters/CharPlacementSeams.h"

#include "game/characters/gameobject.h"

void Char_SetCollisionOff(GameObject* character, float seconds) {
    if (character && seconds > character->collisionOffTime)
        character->collisionOffTime = seconds;
}

__attribute__((weak)) uint32_t CharContext_Flags(int16_t) { return 0; }
__attribute__((weak)) uint32_t CharContext_Flags2(int16_t) { return 0; }
__attribute__((weak)) int16_t CharContext_ClimbId() { return -1; }
