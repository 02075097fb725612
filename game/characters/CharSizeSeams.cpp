/*
 * One character at a time can have its own size factor; recording another puts the first back to
 * 1.0.
 */
#include "game/characters/CharSizeSeams.h"

#include "game/characters/gameobject.h"

constinit CharSizeRecord CharSize_Record = {nullptr, 1.0f};

float Char_SizeFactor(const GameObject* ch) {
    if (ch && ch == CharSize_Record.sizeCharacter)
        return CharSize_Record.sizeFactor;
    return 1.0f;
}

void CharSizeSeamsResetForTests() { CharSize_Record = {nullptr, 1.0f}; }
