/*
 * Finds, removes, drops and takes out carried items by walking the holder's linked list of carry
 * records. The walks stop after as many steps as the record pool holds, so a list that loops back
 * on itself still ends. Removal first checks that the record is in the holder's list, then lets
 * the item go or discards it, and recomputes the holder's item masks last.
 */
#include "game/gizmos/CarryRecords.h"

#include "davade/qomath/qomtx.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareToss.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"

namespace {

// Whether the record is one of the holder's (a damaged list cannot run on).
bool CarryRecords_carries(const GameObject* holder, const CarriedItem* record) {
    int32_t left = kCarriedItemPool;
    for (const CarriedItem* r = Char_FirstCarried(holder); r && left > 0; r = r->next, --left)
        if (r == record)
            return true;
    return false;
}

}  // namespace

CarriedItem* Char_FindCarryRecord(const GameObject* holder, const GizItem* item) {
    if (!holder || !item)
        return nullptr;
    int32_t left = kCarriedItemPool;
    for (CarriedItem* r = Char_FirstCarried(holder); r && left > 0; r = r->next, --left)
        if (r->item == item)
            return r;
    return nullptr;
}

void Char_RemoveItem(GameObject* holder, CarriedItem* record, int32_t keepItem, int32_t) {
    // The record is looked for by address alone and not read before it is found, so a stale
    // pointer that is not in the list does nothing.
    if (!holder || !record || !CarryRecords_carries(holder, record))
        return;
    if (keepItem)
        Char_GiveUpRecord(holder, record);
    else
        Char_DiscardRecord(holder, record);
    // Has to follow the removal, so that the masks no longer count the record just taken away.
    Char_RecomputeItemMasks(holder);
}

void Char_RemoveItemType(GameObject* character, const GizItemType* type, int32_t, int32_t,
                         int32_t) {
    if (!character || !type)
        return;
    CarriedItem* r = Char_FirstCarried(character);
    int32_t left = kCarriedItemPool;
    while (r && left-- > 0) {
        // Read before the removal, which takes r out of the list and may change its link.
        CarriedItem* next = r->next;
        if (r->item && r->item->type == type)
            Char_RemoveItem(character, r, 0, 1);
        r = next;
    }
}

void Char_DropCurrentItem(GameObject* character, int32_t canPickUpAgain, const QoVec* velocity) {
    CarriedItem* current = Char_GetHeldItem(character);
    if (!current)
        return;
    Char_PutDownItem(character, current, canPickUpAgain ? 1 : 0, velocity);
}

CarriedItem* Char_TakeOutDefaultItem(GameObject* character, int32_t mode, int32_t makeCurrent,
                                     int32_t playSound, int32_t) {
    const CharTypeData* data = character ? CharType_Data(character->type) : nullptr;
    if (!data)
        return nullptr;
    int32_t left = kCarriedItemPool;
    for (CarriedItem* r = Char_FirstCarried(character); r && left > 0; r = r->next, --left) {
        const GizItemType* type = r->item ? r->item->type : nullptr;
        if (!type)
            continue;
        bool isDefault = false;
        // A negative itemType matches nothing: with defaults 3 and -1, an item of typeIndex 3
        // matches, while one of typeIndex -1 does not.
        for (const CharDefaultItem& d : data->defaultItems)
            isDefault = isDefault || (d.itemType >= 0 && d.itemType == type->typeIndex);
        if (!isDefault)
            continue;
        // The first record of a default type settles the search; if it is already in hand, later
        // ones are not tried.
        if (r == Char_GetHeldItem(character))
            return nullptr;
        return Char_HoldItem(character, r, mode, makeCurrent, playSound);
    }
    return nullptr;
}

void GizItem_PlaceAt(GizItem* item, const QoVec* point) {
    if (!item || !point)
        return;
    // Starting from a copy of the item's matrix keeps its rotation and scale; only the translation
    // is replaced before SetMatrix takes the result.
    QoMtx m = item->matrix;
    QoMtxSetTrans(&m, point);
    item->SetMatrix(&m);
}
