// What the AI script conditions read of the player characters before the
// code that keeps it exists: the game's count of active swords and a
// character's deflected-part record. No sword is active and no character
// deflects a part until then; tests set the answers.
#pragma once

#include <cstdint>

struct GameObject;

struct SwordDeflectAnswers {
    int32_t activeSwords = 0;
    const GameObject* deflecting = nullptr;  // the character whose record is set
    const void* deflectedPart = nullptr;     // its record
};
extern SwordDeflectAnswers Chars_SwordDeflectAnswers;

int32_t Swords_ActiveCount();
// The part the character is deflecting, null none (and for null).
const void* Char_DeflectedPart(const GameObject* character);

void SwordDeflectSeamsResetForTests();
