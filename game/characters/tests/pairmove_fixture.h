// Characters for the special-move tests: a record of the level array made
// ready to take part in a move.
#pragma once

#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"

// GameObjects[slot] in use and active, in no state and no move, at scale 1
// and without a player number.
inline GameObject* SpecialMoveTest_Ready(int32_t slot) {
    GameObject* c = &GameObjects[slot];
    c->charFlags = kCharFlagInUse | kCharFlagActive;
    c->index = slot;
    c->ctx.contextId = -1;
    c->specialMove = -1;
    c->specialChain = 255;
    c->specialPhase = -1;
    c->scale = 1.0f;
    c->playerIndex = -1;
    return c;
}
