/*
 * Interns names in one global array that is filled from the front and searched linearly by hash.
 * NameTable_Init has to succeed first, since until then the capacity is 0 and NameTable_Add
 * refuses names. NameRef::Set looks a name up before adding it, so equal hashes lead to the same
 * entry, and the comparisons at the end need only that stored hash.
 */
#include "dovidaz/Support/Misc/NameTable.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostrhash.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <new>

namespace {

struct NameTable {
    NameTableEntry* entries;
    int32_t capacity;
    int32_t count;
};

constinit NameTable g_nameTable = {nullptr, 0, 0};

}  // namespace

bool NameTable_Init(MemoryManager* manager, int32_t capacity) {
    // Reset first, so each failure return below leaves an empty table.
    g_nameTable = {nullptr, 0, 0};
    if (capacity < 0)
        capacity = 0;
    if (!manager)
        return false;
    // Multiplied in 64 bits because AllocMem is given a 32-bit size.
    const int64_t bytes = int64_t(capacity) * int64_t(sizeof(NameTableEntry));
    if (bytes > INT32_MAX) {
        QO_WARNING("NameTable_Init: %d entries are too many", capacity);
        return false;
    }
    void* block = manager->AllocMem(bytes > 0 ? int32_t(bytes) : 8,
                                    int32_t(alignof(NameTableEntry)), nullptr);
    if (!block)
        return false;
    NameTableEntry* entries = static_cast<NameTableEntry*>(block);
    // The block is raw memory, and each name must be constructed in place because it is bound to
    // storage inside its own entry.
    for (int32_t i = 0; i < capacity; ++i)
        new (&entries[i]) NameTableEntry();
    g_nameTable = {entries, capacity, 0};
    return true;
}

NameTableEntry* NameTable_Add(const char* name) {
    if (g_nameTable.count >= g_nameTable.capacity) {
        QO_WARNING("NameTable_Add: no room for \"%s\" (%d of %d entries used)",
                   name ? name : "(null)", g_nameTable.count, g_nameTable.capacity);
        return nullptr;
    }
    NameTableEntry* entry = &g_nameTable.entries[g_nameTable.count++];
    entry->name.Set(name);
    // Hashed from the full name, so a 40-character name is found again although the entry keeps 31
    // characters of it.
    entry->hash = QoStrHash(name);
    return entry;
}

NameTableEntry* NameTable_Find(const char* name) {
    const int32_t hash = QoStrHash(name);
    NameTableEntry* entries = g_nameTable.entries;
    for (int32_t i = 0, n = g_nameTable.count; i < n; ++i) {
        if (entries[i].hash == hash)
            return &entries[i];
    }
    return nullptr;
}

int32_t NameTable_GetCount() { return g_nameTable.count; }
int32_t NameTable_GetCapacity() { return g_nameTable.capacity; }

void NameTable_ResetForTests() { g_nameTable = {nullptr, 0, 0}; }

NameTableEntry* NameRef::Set(const char* name) {
    entry = NameTable_Find(name);
    if (!entry)
        entry = NameTable_Add(name);
    return entry;
}

bool NameHash_Equals(const NameRef* object, const char* name) {
    return object && object->entry && name && object->entry->hash == QoStrHash(name);
}

bool NameHash_Differs(const NameRef* object, const char* name) {
    return !NameHash_Equals(object, name);
}
