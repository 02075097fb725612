/*
 * Turns a word into a variant number by its index in a name list set from outside.
 */
#include "game/characters/CharVariantNames.h"

#include "davade/qocore/qostr.h"

constinit const char* const* CharVariant_Names = nullptr;
constinit int32_t CharVariant_NameCount = 0;

int32_t Variants_FindByName(const char* word) {
    // Capping the search at 255 names keeps the highest index at 254.
    const int32_t index = QoStrFindInList(
        CharVariant_Names,
        CharVariant_NameCount < kCharVariantNone ? CharVariant_NameCount : kCharVariantNone, word);
    return index < 0 ? kCharVariantNone : index;
}

void CharVariantNamesResetForTests() {
    CharVariant_Names = nullptr;
    CharVariant_NameCount = 0;
}
