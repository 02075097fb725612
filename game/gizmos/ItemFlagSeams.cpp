#include "game/gizmos/ItemFlagSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "game/characters/gameobject.h"

constinit const uint64_t* GizItems_GlobalTypeFlags = nullptr;
constinit int32_t GizItems_GlobalTypeFlagCount = 0;
constinit HeldItemFactsFn HeldItem_FactsHook = nullptr;
constinit int32_t Items_WhipSetting = 0;
constinit ItemFlagSeamRecord ItemFlagSeam_Record = {};

namespace {
// A few of the item layer's flag names.
struct ItemFlagName {
    const char* name;
    uint64_t bits;
};
constexpr ItemFlagName kItemFlagNames[] = {
    {"gun", 0x1},      {"bash", 0x8},      {"smash", 0x10},     {"throw", 0x20},
    {"explode", 0x40}, {"sword", 0x1004},  {"spear", 0x2004},   {"whip", 0x4000},
    {"combo", 0x8000}, {"torch", 0x10000}, {"machinegun", 0x1},
};
}  // namespace

void ItemFlags_FromName(const char* name, uint64_t* out) {
    if (!name || !out)
        return;
    for (const ItemFlagName& row : kItemFlagNames)
        if (QoStrICmp(row.name, name) == 0)
            *out |= row.bits;
}

void GizItems_AddTypesWithFlags(const WorldInfo*, uint64_t flags, uint64_t* mask) {
    if (!mask || !GizItems_GlobalTypeFlags)
        return;
    const int32_t count = GizItems_GlobalTypeFlagCount < 64 ? GizItems_GlobalTypeFlagCount : 64;
    for (int32_t t = 0; t < count; ++t)
        if (GizItems_GlobalTypeFlags[t] & flags)
            *mask |= uint64_t(1) << t;
}

void* Char_GetHeldItem(const GameObject* character) {
    return character ? character->heldItem : nullptr;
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

void* Char_EquipBestItem(GameObject* character, uint64_t capability, int32_t, int32_t, int32_t,
                         int32_t, int32_t) {
    QoSeamCall("Char_EquipBestItem");
    ItemFlagSeamRecord& r = ItemFlagSeam_Record;
    ++r.equips;
    r.equipper = character;
    r.equipCapability = capability;
    return nullptr;
}

void ItemFlagSeamsResetForTests() {
    GizItems_GlobalTypeFlags = nullptr;
    GizItems_GlobalTypeFlagCount = 0;
    HeldItem_FactsHook = nullptr;
    Items_WhipSetting = 0;
    ItemFlagSeam_Record = ItemFlagSeamRecord{};
}
