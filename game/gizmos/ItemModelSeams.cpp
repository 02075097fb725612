/*
 * Answers held-model queries through one replaceable hook, falling back to -1 without a hook or
 * item.
 */
#include "game/gizmos/ItemModelSeams.h"

using ItemModelHookFn = int32_t (*)(const void* item);
constinit ItemModelHookFn ItemModelHook = nullptr;

int32_t Item_GetHeldModel(const void* item) {
    return item && ItemModelHook ? ItemModelHook(item) : -1;
}

void ItemModelSeamsResetForTests() { ItemModelHook = nullptr; }
