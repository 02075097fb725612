#include "game/gizmos/WareButtons.h"

#include "game/characters/gameobject.h"

void ItemButtons_Run(GameObject*, int32_t, int32_t, int32_t) {}
int32_t Char_HasItemInHand(const GameObject*) { return 0; }
