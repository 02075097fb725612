/*
 * Turns an ability name into a one-bit mask through its position in the installed name table.
 */
#include "game/builder/BuilderAbilities.h"

#include "davade/qocore/qostr.h"

constinit const char* const* BuilderAbility_Names = nullptr;
constinit int32_t BuilderAbility_NameCount = 0;

uint32_t BuilderAbility_FromName(const char* name) {
    // Keeps the index below 32, since a wider shift would be undefined; index 3 gives mask 8.
    const int32_t count = BuilderAbility_NameCount < 32 ? BuilderAbility_NameCount : 32;
    const int32_t bit = QoStrFindInList(BuilderAbility_Names, count, name);
    return bit < 0 ? 0u : 1u << bit;
}

void BuilderAbilitiesResetForTests() {
    BuilderAbility_Names = nullptr;
    BuilderAbility_NameCount = 0;
}
