#include "game/levels/LevelSoundSeams.h"

constinit LevelSoundAnswers LevelSound_Answers = {};

bool LevelPulses_FirstSounds(const WorldInfo*, int32_t out[kPulseSounds]) {
    if (!LevelSound_Answers.hasPulses || !out)
        return false;
    for (int32_t i = 0; i < kPulseSounds; ++i)
        out[i] = LevelSound_Answers.pulseSounds[i];
    return true;
}

bool Area_HasExtraSound(const AreaData* area) {
    return area && LevelSound_Answers.areaExtraSound != 0;
}

void LevelSoundSeamsResetForTests() { LevelSound_Answers = {}; }
