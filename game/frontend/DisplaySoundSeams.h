// What the level's sound list asks of the interactive displays before they
// exist: the sounds the displays need. Answers from DisplaySound_Answers
// ("none" at start; tests fill it).
#pragma once

#include <cstdint>

struct SfxIdList;

struct DisplaySoundAnswers {
    const int32_t* sounds;  // sample ids
    int32_t count;
};
extern DisplaySoundAnswers DisplaySound_Answers;

// Adds the interactive displays' sounds to the list.
void InteractiveDisplays_CollectSounds(SfxIdList* list);

void DisplaySoundSeamsResetForTests();
