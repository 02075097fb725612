/*
 * Answers the sound list's questions from one shared record, limiting counts and indices before
 * they reach the caller. The world arguments are ignored, so each world gets the same answers.
 */
#include "game/progress/ProgressSoundSeams.h"

constinit ProgressSoundAnswers ProgressSound_Answers = {};

const int32_t* Grabbers_SystemSounds(const WorldInfo*) {
    return ProgressSound_Answers.grabberSystem;
}

const GrabberKindSounds* Grabbers_KindSounds(int32_t* count) {
    const ProgressSoundAnswers& a = ProgressSound_Answers;
    // A missing table or a count of 0 or less gives 0, and larger counts are capped: 7 registered
    // kinds are reported as 5.
    int32_t n = a.grabberKinds && a.grabberKindCount > 0 ? a.grabberKindCount : 0;
    if (n > kGrabberKindsMax)
        n = kGrabberKindsMax;
    if (count)
        *count = n;
    // The table is returned only with a non-zero count, so a null result and a count of 0 go
    // together.
    return n ? a.grabberKinds : nullptr;
}

void Detonator_Sounds(int32_t* explosion, int32_t* attach) {
    if (explosion)
        *explosion = ProgressSound_Answers.detonatorExplosion;
    if (attach)
        *attach = ProgressSound_Answers.detonatorAttach;
}

bool Game_DoubleScoreOn() { return ProgressSound_Answers.doubleScore != 0; }

int32_t Game_ScoreRunSoundsOff() { return ProgressSound_Answers.scoreRunSoundsOff; }

int32_t LevelProgress_ScoreBonus(const WorldInfo*, int32_t i) {
    return i >= 0 && i < kScoreBonusWords ? ProgressSound_Answers.scoreBonus[i] : 0;
}

// The member initialisers apply again here, so the detonator samples return to -1 rather than 0.
void ProgressSoundSeamsResetForTests() { ProgressSound_Answers = {}; }
