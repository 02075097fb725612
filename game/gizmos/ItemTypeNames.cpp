/*
 * Resolves an item type index to its name, answering null for negative or unknown indices.
 */
#include "game/gizmos/ItemTypeNames.h"

#include "game/gizmos/Wares.h"

const char* ItemType_NameById(WorldInfo* world, int32_t typeId) {
    if (typeId < 0)
        return nullptr;
    const GizItemType* type = GizItemTypes_FindByIndex(world, typeId);
    return type ? type->name : nullptr;
}
