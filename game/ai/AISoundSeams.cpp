/*
 * Serves AISound_Answers so that callers get either records with a positive count or null with 0,
 * never a mixture.
 */
#include "game/ai/AISoundSeams.h"

constinit AISoundAnswers AISound_Answers = {};

const AINodeSounds* AINodes_Sounds(const WorldInfo*, int32_t* count) {
    const int32_t n =
        AISound_Answers.nodes && AISound_Answers.count > 0 ? AISound_Answers.count : 0;
    if (count)
        *count = n;
    return n ? AISound_Answers.nodes : nullptr;
}

void AISoundSeamsResetForTests() { AISound_Answers = {}; }
