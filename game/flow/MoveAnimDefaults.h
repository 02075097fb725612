// The game's cached movement anim ids, set at the game's set-up (the data's
// anim list decides them) and read by the movement-anim choice of every
// character. Defaults until the set-up writes them, the ids of the game's
// anim table: walk 0, idle 1, run 3, tiptoe 4; every other id -1 (none).
#pragma once

#include "game/characters/CharMoveAnimSlots.h"

#include <cstdint>

struct GameMoveAnimIds {
    // Per slot. Extra 1 and 2 always apply; extra 3 and 4 only for a held
    // item whose flag word has kItemAnimExtraDefaults.
    int16_t slots[kMoveAnimSlots];
    int16_t carryIdle, carryMove;  // carrying (moveFlags1 0x80000)
    int16_t driveIdle, driveMove;  // riding a vehicle
    int16_t mountIdle, mountMove;  // sitting on a mount
    int16_t carriedIdle;           // carried through the carrier's locators
};
extern GameMoveAnimIds GameAnim_Move;

void MoveAnimDefaultsResetForTests();
