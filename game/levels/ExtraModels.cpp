/*
 * Keeps a fixed table of named models, filled from the front without gaps or removals, so an index
 * stays valid until the reset.
 */
#include "game/levels/ExtraModels.h"

#include <cstring>

#include "davade/qocore/qostr.h"

namespace {

struct ExtraModelEntry {
    char name[kExtraModelNameChars];
    int32_t kind;
};

constinit ExtraModelEntry ExtraModels_list[kExtraModelsMax] = {};
constinit int32_t ExtraModels_count = 0;

}  // namespace

int32_t ExtraModels_FindByName(const char* name) {
    if (!name)
        return -1;
    for (int32_t i = 0; i < ExtraModels_count; ++i)
        if (QoStrICmp(ExtraModels_list[i].name, name) == 0)
            return i;
    return -1;
}

int32_t ExtraModels_Add(const char* name, int32_t kind) {
    // The longest name accepted has 31 characters, which leaves room for the terminator; longer
    // ones are refused, not cut.
    if (!name || !name[0] || std::strlen(name) >= size_t(kExtraModelNameChars))
        return 0;
    // Tested before the full check, so a known name succeeds even in a full table. The entry keeps
    // its first kind, whatever kind is passed now.
    if (ExtraModels_FindByName(name) >= 0)
        return 1;
    if (ExtraModels_count >= kExtraModelsMax)
        return 0;
    ExtraModelEntry& entry = ExtraModels_list[ExtraModels_count++];
    QoStrNCpy(entry.name, name, kExtraModelNameChars);
    entry.kind = kind;
    return 1;
}

int32_t ExtraModels_Count() { return ExtraModels_count; }

const char* ExtraModels_Name(int32_t index) {
    return index >= 0 && index < ExtraModels_count ? ExtraModels_list[index].name : "";
}

int32_t ExtraModels_Kind(int32_t index) {
    return index >= 0 && index < ExtraModels_count ? ExtraModels_list[index].kind : -1;
}

void ExtraModelsResetForTests() {
    std::memset(ExtraModels_list, 0, sizeof ExtraModels_list);
    ExtraModels_count = 0;
}
