#include "game/gizmos/ItemFlagSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit HeldItemFactsFn HeldItem_FactsHook = nullptr;
constinit int32_t Items_WhipSetting = 0;
constinit ItemFlagSeamRecord ItemFlagSeam_Record = {};

bool HeldItem_GetFacts(const void* item, HeldItemFacts* out) {
    return item && out && HeldItem_FactsHook && HeldItem_FactsHook(item, out);
}

void Char_DropHeldItem(GameObject* character, void* item, int32_t, const QoVec* velocity) {
    QoSeamCall("Char_DropHeldItem");
    ItemFlagSeamRecord& r = ItemFlagSeam_Record;
    ++r.drops;
    r.dropper = character;
    r.dropped = item;
    r.dropVelocity = velocity ? *velocity : QoVec{};
}

void ItemFlagSeamsResetForTests() {
    HeldItem_FactsHook = nullptr;
    Items_WhipSetting = 0;
    ItemFlagSeam_Record = ItemFlagSeamRecord{};
}
