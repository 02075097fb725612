// The level's own sound-effect data as its files give it, and what the
// level's sound list asks of the level data before the level-text readers
// fill it: the first pulse entry's sounds and the area's extra-sound switch
// (both answered from LevelSound_Answers, "none" at start; tests fill it).
#pragma once

#include <cstdint>

struct AreaData;
struct WorldInfo;

// One entry of the level's sound-effect list as read from its file: 16
// bytes, the first 16-bit word the sample id (the rest is the loader's).
struct LevelSfxEntry {
    uint16_t sampleId;
    uint8_t rest[14];
};
static_assert(sizeof(LevelSfxEntry) == 16);

constexpr int32_t kLevelSfxRequestBits = 1600;
// What the world info's levelSfx points at: the level's sound-effect list
// (count entries; a count of 0 or below, or null entries, is an empty list)
// and its set of requested samples, one bit per sample id (bit i of word
// i / 32, lowest bit first).
struct LevelSfxSet {
    const LevelSfxEntry* entries;
    int32_t count;
    uint32_t requested[kLevelSfxRequestBits / 32];
};

constexpr int32_t kPulseSounds = 5;
struct LevelSoundAnswers {
    // The first entry of the level's "pulses" section: the sounds read from
    // "sfx_onloop", "sfx_offloop", "sfx_turnon", "sfx_turnoff" and
    // "sfx_hitplayer" (-1 none); used when hasPulses is set.
    uint8_t hasPulses;
    int32_t pulseSounds[kPulseSounds];
    uint8_t areaExtraSound;  // the area's extra-sound switch
};
extern LevelSoundAnswers LevelSound_Answers;

// Copies the first pulse entry's five sounds to out; false (out untouched)
// when the level has no "pulses" section.
bool LevelPulses_FirstSounds(const WorldInfo* world, int32_t out[kPulseSounds]);
// The area's extra-sound switch; false for a null area.
bool Area_HasExtraSound(const AreaData* area);

void LevelSoundSeamsResetForTests();
