/*
 * Passes the prepared sample ids one by one to IdList_AddUnique; a null array or a count of 0 adds
 * nothing.
 */
#include "game/frontend/DisplaySoundSeams.h"

#include "game/characters/SfxIdList.h"

constinit DisplaySoundAnswers DisplaySound_Answers = {};

void InteractiveDisplays_CollectSounds(SfxIdList* list) {
    const DisplaySoundAnswers& a = DisplaySound_Answers;
    for (int32_t i = 0; a.sounds && i < a.count; ++i)
        IdList_AddUnique(list, a.sounds[i]);
}

void DisplaySoundSeamsResetForTests() { DisplaySound_Answers = {}; }
