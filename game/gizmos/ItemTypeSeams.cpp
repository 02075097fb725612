/*
 * Stands in for the item type lookup: each call is logged and counted, and one settable record
 * answers every type.
 */
#include "game/gizmos/ItemTypeSeams.h"

#include "davade/qocore/qoseams.h"

constinit ItemTypeSeamRecord ItemTypeSeam_Record;

void* Items_GetForType(WorldInfo*, int32_t itemType) {
    QoSeamCall("Items_GetForType");
    ++ItemTypeSeam_Record.lookups;
    ItemTypeSeam_Record.lastType = itemType;
    return ItemTypeSeam_Record.typeRecord;
}

void ItemTypeSeamsResetForTests() { ItemTypeSeam_Record = ItemTypeSeamRecord{}; }
