/*
 * Answers the extra-sound question from one shared switch, the same for every non-null area.
 */
#include "game/levels/LevelSoundSeams.h"

constinit LevelSoundAnswers LevelSound_Answers = {};

bool Area_HasExtraSound(const AreaData* area) {
    return area && LevelSound_Answers.areaExtraSound != 0;
}

void LevelSoundSeamsResetForTests() { LevelSound_Answers = {}; }
