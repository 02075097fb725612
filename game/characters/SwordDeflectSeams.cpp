#include "game/characters/SwordDeflectSeams.h"

constinit SwordDeflectAnswers Chars_SwordDeflectAnswers = {};

int32_t Swords_ActiveCount() { return Chars_SwordDeflectAnswers.activeSwords; }

const void* Char_DeflectedPart(const GameObject* character) {
    const SwordDeflectAnswers& a = Chars_SwordDeflectAnswers;
    return character && character == a.deflecting ? a.deflectedPart : nullptr;
}

void SwordDeflectSeamsResetForTests() { Chars_SwordDeflectAnswers = {}; }
