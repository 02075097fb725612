#include "game/gizmos/ItemFlagSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit HeldItemFactsFn HeldItem_FactsHook = nullptr;
constinit int32_t Items_WhipSetting = 0;
constinit ItemFlagSeamRecord ItemFlagSeam_Record = {};

// Until the carry records hold the items, the held item stands in for them.
CarriedItem* Char_GetHeldItem(const GameObject* character) {
    return static_cast<CarriedItem*>(character ? character->heldItem : nullptr);
}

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

uint64_t Char_GetCapabilityMaskB(const GameObject* character) {
    return character ? character->capabilityMask2 : 0;
}

CarriedItem* Char_EquipBestItem(GameObject* character, uint32_t requiredLo, uint32_t requiredHi,
                                uint32_t, uint32_t, int32_t, int32_t) {
    const uint64_t capability = (uint64_t(requiredHi) << 32) | requiredLo;
    QoSeamCall("Char_EquipBestItem");
    ItemFlagSeamRecord& r = ItemFlagSeam_Record;
    ++r.equips;
    r.equipper = character;
    r.equipCapability = capability;
    return nullptr;
}

void ItemFlagSeamsResetForTests() {
    HeldItem_FactsHook = nullptr;
    Items_WhipSetting = 0;
    ItemFlagSeam_Record = ItemFlagSeamRecord{};
}
