#include "game/characters/CharacterSeams.h"

constinit GameObject* PlayerCharacters[kPlayerSlots] = {};

GameObject* Player_GetCharacter(int32_t player) {
    return player >= 0 && player < kPlayerSlots ? PlayerCharacters[player] : nullptr;
}

void CharacterSeamsResetForTests() {
    for (GameObject*& slot : PlayerCharacters)
        slot = nullptr;
}
