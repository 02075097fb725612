// What the AI script conditions read of the player characters before the
// code that keeps it exists: the game's count of active swords. No sword is
// active until then; tests set the answer.
#pragma once

#include <cstdint>

struct SwordDeflectAnswers {
    int32_t activeSwords = 0;
};
extern SwordDeflectAnswers Chars_SwordDeflectAnswers;

int32_t Swords_ActiveCount();

void SwordDeflectSeamsResetForTests();
