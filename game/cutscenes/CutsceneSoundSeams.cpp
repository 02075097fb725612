#include "game/cutscenes/CutsceneSoundSeams.h"

constinit CutsceneSoundAnswers CutsceneSound_Answers = {};

const CutsceneSoundIds* CutsceneSet_SoundIds(const void* set, int32_t* count) {
    const CutsceneSoundAnswers& a = CutsceneSound_Answers;
    const bool any = set && a.records && a.count > 0;
    if (count)
        *count = any ? a.count : 0;
    return any ? a.records : nullptr;
}

void CutsceneSoundSeamsResetForTests() { CutsceneSound_Answers = {}; }
