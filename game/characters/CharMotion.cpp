#include "game/characters/CharMotion.h"

#include "game/characters/gameobject.h"

void Char_UpdateMovement(GameObject* ch) {
    if (!ch)
        return;
}
