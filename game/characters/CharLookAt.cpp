#include "game/characters/CharLookAt.h"

#include "game/characters/gameobject.h"

QoVec* Char_SetLookTarget(GameObject* ch, const QoVec* target, int32_t, float, float, float) {
    (void)ch;
    (void)target;
    return nullptr;
}

void Char_LookAtCharacter(GameObject*, GameObject*) {}

int32_t Char_StateAnimDone(GameObject*, float*) { return 0; }

void Char_HeadTurn(GameObject*) {}
void Char_HeadTurn2(GameObject*) {}
void Char_HeadTurn3(GameObject*) {}
void Char_FallBendPrimary(GameObject*) {}
void Char_FallBendSecondary(GameObject*) {}

void Char_SelectMoveAnims(GameObject*, int32_t) {}
