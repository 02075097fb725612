// What the level's sound list asks of the cutscenes: the six sample ids of
// every cutscene of a level's CutsceneList. Tests may fill
// CutsceneSound_Answers, which is answered instead; a null set answers none.
#pragma once

#include <cstdint>

constexpr int32_t kCutsceneSoundIds = 6;
struct CutsceneSoundIds {
    int32_t ids[kCutsceneSoundIds];  // -1 none
};

struct CutsceneSoundAnswers {
    const CutsceneSoundIds* records;
    int32_t count;
};
extern CutsceneSoundAnswers CutsceneSound_Answers;

// The sound ids of the set's cutscenes, in set order; *count of them (0 and
// null for none).
const CutsceneSoundIds* CutsceneSet_SoundIds(const void* set, int32_t* count);

void CutsceneSoundSeamsResetForTests();
