// The shared beam effect and head sparks the mind control draws with, kept
// here as recorders until the zapper code that owns them joins. Each call
// notes itself in the seam log (davade/qocore/qoseams.h) and in
// MCPending_Record.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// The flickering light, bolt and sparks between two points over a length.
void ZapBeam_Update(WorldInfo* world, GameObject* character, const QoVec* start, const QoVec* end,
                    float length);
// Two spark bursts at the character's head.
void Char_HeadSparks(GameObject* character);

struct MCPendingRecord {
    int32_t beams = 0;
    GameObject* beamCharacter = nullptr;
    QoVec beamStart = {};
    QoVec beamEnd = {};
    float beamLength = 0.0f;
    int32_t sparks = 0;
    GameObject* sparksCharacter = nullptr;
};
extern MCPendingRecord MCPending_Record;

void MCPendingResetForTests();
