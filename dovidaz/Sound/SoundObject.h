// The placed sound object as the sound interface sees it: the fields its
// handles, updates and releases touch. Every sound the interface starts
// becomes one; the placed-object side makes, steps and removes them.
#pragma once

#include "dovidaz/Sound/SoundSample.h"

#include <cstdint>

class SoundObject {
public:
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t nonPositional = 0;
    int32_t state = 1;
    int32_t stateAtInit = 1;
    int32_t removeWhenFinished = 0;
    SoundSample sample;  // the working copy
    int32_t voice = -1;
    float randomPitch = 1.0f;
    float pitchFactor = 1.0f;
    float volumeFactor = 1.0f;
    float playTime = 0.0f;
    int32_t keepAlive = 0;
    int32_t initVolume = 16434;
    int32_t volume = 16434;
    int32_t rate = 0;
    int32_t numRepeats = 0;
    float startDelay = 0.0f;
    float repeatDelay = 0.0f;
    float delay = 0.0f;
    int32_t repeatCount = 0;
    float boundRadius = 0.0f;
    int32_t userData = 0;
};

// What PlaySample hands the placed-object side to make a sound from.
struct SoundCreateRecord {
    const SoundSample* sample;  // the working copy
    int32_t reserved[3];
    float position[4];
    int32_t userData;
    float randomPitch;  // 1 + dp
    float pitch;        // the caller's pitch + dp
    float volume;       // the caller's volume + dv
    uint8_t removeWhenFinished;
};

// The spawn arguments {1, spawnTag, 0, 0, 0}.
struct SoundSpawnArgs {
    int32_t words[5];
};

// The placed-object side of a play: gives the new object its network id,
// makes it through the sound object class interface (kind 8), flags it and
// announces it. Null when no object was made.
using SoundObjectFactory = SoundObject* (*)(const SoundCreateRecord* record, int32_t size,
                                            int32_t kind, const SoundSpawnArgs* spawn);
// Installs the factory; null: plays make no object.
void SoundObjectSetFactory(SoundObjectFactory factory);
SoundObjectFactory SoundObjectGetFactory();
