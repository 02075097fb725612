/*
 * Keeps one stored answer, zero until set, and hands it to callers.
 */
#include "game/characters/SwordDeflectSeams.h"

constinit SwordDeflectAnswers Chars_SwordDeflectAnswers = {};

int32_t Swords_ActiveCount() { return Chars_SwordDeflectAnswers.activeSwords; }

void SwordDeflectSeamsResetForTests() { Chars_SwordDeflectAnswers = {}; }
