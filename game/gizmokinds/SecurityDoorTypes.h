// The security-door types by name, as the character files and the ability
// masks look them up. The list is a table of names whose index is the door
// type (0 to 15 fit a character's access mask); the door system that reads
// it from its file is not built yet, so until then tests fill it.
#pragma once

#include <cstdint>

// The names in type order (null: no list).
extern const char* const* SecurityDoorTypes_Names;
extern int32_t SecurityDoorTypes_Count;

// The index of the first type whose name equals `name` without regard to
// case; 0 when no type has that name, the list is empty or absent, or the
// name is null.
int32_t SecurityDoorTypes_FindIndex(const char* name);

void SecurityDoorTypesResetForTests();
