// The item types by name, as the character definition files look them up
// before the item layer reads its collection sets: a global name table that
// tests fill (null: empty); the index is the item type index.
#pragma once

#include <cstdint>

struct WorldInfo;

extern const char* const* GizItems_GlobalTypeNames;
extern int32_t GizItems_GlobalTypeCount;

// The type index of the first item type whose name equals name without
// regard to case; 0xFFFF for none or a null name. The world's own sets are
// not built yet, so only the global names are searched (world may be null).
uint16_t GizItems_FindTypeIndex(const WorldInfo* world, const char* name);

void GizItemTypeNamesResetForTests();
