#include "dovidaz/Effects/PartDefs.h"

#include <cstring>

constinit PartDef g_partDefs[kPartDefCapacity] = {};

int32_t Parts_FindByName(const char* name) {
    if (!name || !name[0])
        return -1;
    for (int32_t i = 0; i < kPartDefCapacity; ++i) {
        const char* own = g_partDefs[i].name;
        if (own[0] && std::strncmp(own, name, kPartDefNameSize) == 0)
            return i;
    }
    return -1;
}

int32_t Parts_FindForLevel(const void*, const char* name) { return Parts_FindByName(name); }

const char* Parts_NameOf(int32_t index) {
    if (index < 0 || index >= kPartDefCapacity)
        return "";
    // The record's name may fill its field: hand out a terminated copy.
    static char name[kPartDefNameSize + 1];
    std::memcpy(name, g_partDefs[index].name, kPartDefNameSize);
    name[kPartDefNameSize] = 0;
    return name;
}

void PartDefsResetForTests() {
    for (PartDef& def : g_partDefs)
        def = PartDef{};
}
