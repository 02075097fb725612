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

// The definition of a name for a level's part library (null: the table
// above; a library is looked up through the same table until levels carry
// their own): Parts_FindByName. -1 for none.
int32_t Parts_FindForLevel(const void* partLibrary, const char* name);
// The name of a definition (at most 15 characters and a terminator, cut to
// the field); "" for -1, an index outside the table or an empty record.
const char* Parts_NameOf(int32_t index);

void PartDefsResetForTests();
