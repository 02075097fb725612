/*
 * Answers super-form lookups from a table set by other code; without a table each lookup gives -1.
 */
#include "game/characters/CharSuperSeams.h"

constinit const int16_t* CharSuper_Types = nullptr;
constinit int32_t CharSuper_Count = 0;

int32_t CharType_SuperCharacter(int32_t type) {
    if (!CharSuper_Types || type < 0 || type >= CharSuper_Count)
        return -1;
    return CharSuper_Types[type];
}

void CharSuperSeamsResetForTests() {
    CharSuper_Types = nullptr;
    CharSuper_Count = 0;
}
