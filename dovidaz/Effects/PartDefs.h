// The table of debris part definitions, as far as the name lookup needs it:
// a record is in use when its name is not empty.
#pragma once

#include <cstdint>

constexpr int32_t kPartDefCapacity = 128;
constexpr int32_t kPartDefNameSize = 16;

struct PartDef {
    char name[kPartDefNameSize];
};

extern PartDef g_partDefs[kPartDefCapacity];

// The index of the first definition whose name equals name over at most 16
// characters; -1 for a null or empty name or none.
int32_t Parts_FindByName(const char* name);

void PartDefsResetForTests();
