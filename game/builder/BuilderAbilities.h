// The level builder's abilities by name: a name table in bit order (name n
// is bit n; at most 32), which the builder installs and tests fill (null:
// empty).
#pragma once

#include <cstdint>

extern const char* const* BuilderAbility_Names;
extern int32_t BuilderAbility_NameCount;

// The bit mask of the ability named (without regard to case); 0 for a name
// the table does not hold, a null name or an empty table.
uint32_t BuilderAbility_FromName(const char* name);

void BuilderAbilitiesResetForTests();
