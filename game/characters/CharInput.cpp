#include "game/characters/CharInput.h"

#include "game/characters/gameobject.h"

constinit CharInputRules CharInput_Rules = {};
constinit CharInputMemory CharInput_PlayerMemory[2] = {};

void Char_ReadInput(GameObject*) {}
void Char_MoveAlongPath(GameObject*) {}
void Char_KeepOnScreen(GameObject*) {}
int32_t Char_StickPointsBack(const GameObject*) { return 0; }
int32_t Char_TypeFlag17(const GameObject*) { return 0; }

void CharInput_ResetForTests() {
    CharInput_Rules = CharInputRules{};
    for (CharInputMemory& m : CharInput_PlayerMemory)
        m = CharInputMemory{};
}
