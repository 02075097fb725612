// The side list of the characters: the sides a character type may belong to,
// looked up by name. The character definitions that fill it are not read
// yet; until then tests fill the table.
#pragma once

#include <cstdint>

extern const char* const* CharSides_Names;
extern int32_t CharSides_Count;

// The index of the side of that name (compared without regard to case); -1
// for none, a null name or an empty list.
int32_t CharSides_FindByName(const char* name);

void CharSidesResetForTests();
