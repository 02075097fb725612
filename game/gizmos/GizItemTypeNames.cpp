/*
 * Looks up an item type's index in a global name table that its user fills.
 */
#include "game/gizmos/GizItemTypeNames.h"

#include "davade/qocore/qostr.h"

constinit const char* const* GizItems_GlobalTypeNames = nullptr;
constinit int32_t GizItems_GlobalTypeCount = 0;

uint16_t GizItems_FindTypeIndex(const WorldInfo*, const char* name) {
    // Capped so that the highest index found is 0xFFFE and cannot be mistaken for the not-found
    // answer 0xFFFF.
    const int32_t count = GizItems_GlobalTypeCount < 0xFFFF ? GizItems_GlobalTypeCount : 0xFFFF;
    const int32_t index = QoStrFindInList(GizItems_GlobalTypeNames, count, name);
    return index < 0 ? uint16_t(0xFFFF) : uint16_t(index);
}

void GizItemTypeNamesResetForTests() {
    GizItems_GlobalTypeNames = nullptr;
    GizItems_GlobalTypeCount = 0;
}
