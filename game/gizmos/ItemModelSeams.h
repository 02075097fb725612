// The model a held item shows in its holder's hand. The item layer answers
// through ItemModelHook; without the hook no item shows a model.
#pragma once

#include <cstdint>

// The level model id of the item record's model; -1 when it has none.
extern int32_t (*ItemModelHook)(const void* item);
// ItemModelHook's answer; -1 for a null item or without the hook.
int32_t Item_GetHeldModel(const void* item);

void ItemModelSeamsResetForTests();
