/*
 * Finds a side's index by searching a name table filled from outside; table pointer and count must
 * change together.
 */
#include "game/characters/CharSides.h"

#include "davade/qocore/qostr.h"

constinit const char* const* CharSides_Names = nullptr;
constinit int32_t CharSides_Count = 0;

int32_t CharSides_FindByName(const char* name) {
    return QoStrFindInList(CharSides_Names, CharSides_Count, name);
}

void CharSidesResetForTests() {
    CharSides_Names = nullptr;
    CharSides_Count = 0;
}
