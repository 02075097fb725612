#include "game/gizmos/Wares.h"

// Bodies still to come.

constinit const GizItemFlagName GizItemFlagNames[] = {{0, nullptr}};

GizItemTypeList* GizItemTypes_Load(const char*, const void*, uintptr_t*, uintptr_t*) {
    return nullptr;
}
GizItemType* GizItemTypes_FindByName(WorldInfo*, const char*) { return nullptr; }
GizItemType* GizItemTypes_FindByIndex(WorldInfo*, int32_t) { return nullptr; }
void GizItemTypes_CollectSounds(WorldInfo*, int16_t*, int32_t*, int32_t) {}
