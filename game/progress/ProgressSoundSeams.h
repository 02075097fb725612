// What the level's sound list asks of the gameplay objects and progress
// before they exist: the grabber system and its kinds, the remote
// detonator, the bolt types, the double-score switch, the level progress
// record's score-bonus words and the switch that silences the level's
// score-run sounds. Each answers from ProgressSound_Answers, which holds
// "none" at start (tests fill it).
#pragma once

#include <cstdint>

struct WorldInfo;

constexpr int32_t kGrabberSystemSounds = 8;
constexpr int32_t kGrabberKindsMax = 5;
constexpr int32_t kGrabberKindSounds = 5;
constexpr int32_t kScoreBonusWords = 5;

struct GrabberKindSounds {
    int32_t ids[kGrabberKindSounds];  // -1 none
};

struct ProgressSoundAnswers {
    // The level's grabber system's sample ids; null: the level has none.
    const int32_t* grabberSystem;
    // The registered grabber kinds (only the first five count).
    const GrabberKindSounds* grabberKinds;
    int32_t grabberKindCount;
    // The remote detonator's explosion and attach samples (-1 none).
    int32_t detonatorExplosion = -1;
    int32_t detonatorAttach = -1;
    uint8_t doubleScore;                   // the double-score switch
    int32_t scoreRunSoundsOff;             // the global switch read with level flag 2
    int32_t scoreBonus[kScoreBonusWords];  // the level progress record's words
};
extern ProgressSoundAnswers ProgressSound_Answers;

// The level's grabber system's kGrabberSystemSounds sample ids; null when
// the level has none.
const int32_t* Grabbers_SystemSounds(const WorldInfo* world);
// The registered grabber kinds (at most five); *count of them.
const GrabberKindSounds* Grabbers_KindSounds(int32_t* count);
// The remote detonator's explosion and attach samples.
void Detonator_Sounds(int32_t* explosion, int32_t* attach);
bool Game_DoubleScoreOn();
int32_t Game_ScoreRunSoundsOff();
// The level progress record's score-bonus word i (0 to 4; 0 outside).
int32_t LevelProgress_ScoreBonus(const WorldInfo* world, int32_t i);

void ProgressSoundSeamsResetForTests();
