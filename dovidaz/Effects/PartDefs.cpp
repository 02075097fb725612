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

void PartDefsResetForTests() {
    for (PartDef& def : g_partDefs)
        def = PartDef{};
}
