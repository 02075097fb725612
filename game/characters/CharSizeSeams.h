// What the character drawing code asks of the character actions and
// abilities before they exist: the size factor a character is drawn at.
#pragma once

#include <cstdint>

struct GameObject;

// The factor the character's drawn size is scaled by (1.0 for every
// character until the abilities change it; 1.0 for null).
float Char_SizeFactor(const GameObject* ch);

struct CharSizeRecord {
    // The size factor answered for sizeCharacter (every other character 1).
    const GameObject* sizeCharacter;
    float sizeFactor;
};
extern CharSizeRecord CharSize_Record;

void CharSizeSeamsResetForTests();
