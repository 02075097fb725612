// The level's own sound-effect data as its files give it, and what the
// level's sound list asks of the level data before the level-text readers
// fill it: the area's extra-sound switch (answered from LevelSound_Answers,
// "none" at start; tests fill it).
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

struct LevelSoundAnswers {
    uint8_t areaExtraSound;  // the area's extra-sound switch
};
extern LevelSoundAnswers LevelSound_Answers;

// The area's extra-sound switch; false for a null area.
bool Area_HasExtraSound(const AreaData* area);

void LevelSoundSeamsResetForTests();
