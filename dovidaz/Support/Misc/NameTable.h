// The name table: interned type names of serialisable objects, so that every
// object of a type points at one shared entry instead of holding its own copy.
//
// One global table of a fixed capacity, created once at framework start-up
// from a memory manager. Entries are added in order and never removed; a
// lookup compares only the 32-bit keys (QoStrHash), so names that differ in
// the case of 'a'..'z' or in trailing spaces within one size class share an
// entry.
#pragma once

#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

class MemoryManager;

constexpr int32_t kNameTableFrameworkCapacity = 64;  // the framework's table
constexpr int32_t kNameTableNameCapacity = 32;       // at most 31 characters kept

struct NameTableEntry {
    InlineFixedString<kNameTableNameCapacity> name;
    // QoStrHash of the name as it was given, before it was cut to 31
    // characters.
    int32_t hash = 0;
};

// Takes the array for `capacity` entries from the manager (room for 8 bytes
// when the capacity is 0) and sets every entry empty with hash 0. A table made
// before is forgotten, not freed: references may still point into it. False
// (and a table of capacity 0) when the manager is null or has no room.
bool NameTable_Init(MemoryManager* manager, int32_t capacity);
// Takes the next free entry, sets its name (cut to 31 characters) and its
// hash, and returns it. Duplicates are not looked for. A full table, or none,
// refuses the name with a warning and gives null.
NameTableEntry* NameTable_Add(const char* name);
// The first entry, in order of addition, whose hash equals QoStrHash(name);
// null when none does.
NameTableEntry* NameTable_Find(const char* name);

int32_t NameTable_GetCount();
int32_t NameTable_GetCapacity();

// Forgets the table without freeing it.
void NameTable_ResetForTests();

// A reference to an interned name.
struct NameRef {
    NameTableEntry* entry = nullptr;

    // Points at NameTable_Find's entry for the name, adding one when there is
    // none, and returns it (null when the table refuses the name).
    NameTableEntry* Set(const char* name);
};

// Whether the reference's stored hash is (is not) QoStrHash of the name; a
// reference to no entry equals no name.
bool NameHash_Equals(const NameRef* object, const char* name);
bool NameHash_Differs(const NameRef* object, const char* name);
