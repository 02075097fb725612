/*
 * Passes the question to a settable hook, which never sees a null item.
 */
#include "game/gizmos/ItemAnimSeams.h"

const ItemMoveAnims* (*ItemAnimHook)(const void* item) = nullptr;

const ItemMoveAnims* Item_GetMoveAnims(const void* item) {
    if (!item || !ItemAnimHook)
        return nullptr;
    return ItemAnimHook(item);
}

void ItemAnimSeamsResetForTests() { ItemAnimHook = nullptr; }
