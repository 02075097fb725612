// What the character drawing code asks of the character actions and
// abilities before they exist: the size factor a character is drawn at and
// the whip's swing point. The swing point is answered from a record that
// tests (and later the whip code) fill.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The factor the character's drawn size is scaled by (1.0 for every
// character until the abilities change it; 1.0 for null).
float Char_SizeFactor(const GameObject* ch);
// In "Whip" with the whip swinging: 1 and its swing point in *out; else 0.
int32_t Whip_GetSwingPoint(const GameObject* ch, QoVec* out);

struct CharSizeRecord {
    // The size factor answered for sizeCharacter (every other character 1).
    const GameObject* sizeCharacter;
    float sizeFactor;
    // The swing point answered for swingCharacter.
    const GameObject* swingCharacter;
    QoVec swingPoint;
};
extern CharSizeRecord CharSize_Record;

void CharSizeSeamsResetForTests();
