// The movement anims a held item's kind gives the character that holds it.
// The item layer answers through ItemAnimHook; without the hook no item has
// anims of its own.
#pragma once

#include "game/characters/CharMoveAnimSlots.h"

#include <cstdint>

// ItemMoveAnims flag bits.
enum : uint32_t {
    kItemAnimAlternate = 0x1,         // the alternate set applies
    kItemAnimExtraDefaults = 0x8000,  // the game's extra 3 and 4 defaults apply too
};

struct ItemMoveAnims {
    uint32_t flags;                    // kItemAnim... bits of the item
    int16_t anims[kMoveAnimSlots];     // -1: the item names none for the slot
    int16_t altAnims[kMoveAnimSlots];  // the alternate set
};

// The anims of the held item record's kind; null when it has none.
extern const ItemMoveAnims* (*ItemAnimHook)(const void* item);
// ItemAnimHook's answer; null for a null item or without the hook.
const ItemMoveAnims* Item_GetMoveAnims(const void* item);

void ItemAnimSeamsResetForTests();
