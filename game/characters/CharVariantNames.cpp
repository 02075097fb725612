#include "game/characters/CharVariantNames.h"

#include "davade/qocore/qostr.h"

constinit const char* const* CharVariant_Names = nullptr;
constinit int32_t CharVariant_NameCount = 0;

int32_t Variants_FindByName(const char* word) {
    if (!word || !CharVariant_Names)
        return kCharVariantNone;
    const int32_t count =
        CharVariant_NameCount < kCharVariantNone ? CharVariant_NameCount : kCharVariantNone;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = CharVariant_Names[i];
        if (name && QoStrICmp(name, word) == 0)
            return i;
    }
    return kCharVariantNone;
}

void CharVariantNamesResetForTests() {
    CharVariant_Names = nullptr;
    CharVariant_NameCount = 0;
}
