// What the level's sound list asks of the AI before its node records exist:
// the thirteen sample ids of every AI node record of a level. Answers from
// AISound_Answers ("none" at start; tests fill it).
#pragma once

#include <cstdint>

struct WorldInfo;

constexpr int32_t kAINodeSounds = 13;
struct AINodeSounds {
    int32_t ids[kAINodeSounds];  // -1 none
};

struct AISoundAnswers {
    const AINodeSounds* nodes;
    int32_t count;
};
extern AISoundAnswers AISound_Answers;

// The level's AI node sound records; *count of them (null and 0 for none).
const AINodeSounds* AINodes_Sounds(const WorldInfo* world, int32_t* count);

void AISoundSeamsResetForTests();
