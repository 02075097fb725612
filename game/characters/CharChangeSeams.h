// What the drink effects and bolt reactions ask of the character actions
// before they exist: the pairing test, releasing a character's current
// anim record, and the character debug layer's 3-D text. Each call notes
// itself in the seam log and is recorded; answers come from the record,
// which tests may script.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Whether the character may be paired with the other (the record's answer, 0
// at start). Recorded: "Char_PairingTest".
int32_t Char_PairingTest(GameObject* character, GameObject* other);
// Releases the character's current anim record. Recorded:
// "Char_ReleaseAnimRecord".
void Char_ReleaseAnimRecord(GameObject* character);
// Prints 3-D text at a point with a colour byte and a size. Recorded:
// "CharDebug_Text3D" (the text is kept).
void CharDebug_Text3D(const QoVec* at, const char* text, uint8_t colour, int32_t size);

struct CharChangeRecord {
    int32_t pairAnswer = 0;
    int32_t animReleases = 0;
    GameObject* animReleased = nullptr;
    int32_t texts = 0;
    char text[32] = {};
    uint8_t textColour = 0;
    int32_t textSize = 0;
    QoVec textAt = {};
};
extern CharChangeRecord CharChange_Record;

void CharChangeSeamsResetForTests();
