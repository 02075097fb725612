/*
 * Walks a character's list of carried records, discards those that the mask selects and then
 * rebuilds the character's item masks.
 */
#include "game/characters/CharItemsRemove.h"

#include "game/characters/gameobject.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"

void Char_RemoveAllItems(GameObject* character, int32_t, int32_t, int32_t, uint64_t mask, int32_t) {
    if (!character)
        return;
    CarriedItem* r = Char_FirstCarried(character);
    while (r) {
        // The link is read before the discard, so the walk does not need r afterwards.
        CarriedItem* next = r->next;
        const GizItemType* type = r->item ? r->item->type : nullptr;
        if (!mask || (type && (type->flags & mask)))
            Char_DiscardRecord(character, r);
        r = next;
    }
    Char_RecomputeItemMasks(character);
}
