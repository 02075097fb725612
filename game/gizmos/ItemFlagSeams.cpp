/*
 * Passes item facts through a settable hook and holds the whip setting.
 */
#include "game/gizmos/ItemFlagSeams.h"

#include "game/characters/gameobject.h"

constinit HeldItemFactsFn HeldItem_FactsHook = nullptr;
constinit int32_t Items_WhipSetting = 0;

// When a pointer or the hook is missing, out is not written, so read it only after true.
bool HeldItem_GetFacts(const void* item, HeldItemFacts* out) {
    return item && out && HeldItem_FactsHook && HeldItem_FactsHook(item, out);
}

void ItemFlagSeamsResetForTests() {
    HeldItem_FactsHook = nullptr;
    Items_WhipSetting = 0;
}
