// The level builder's level-start steps before the builder exists: its two
// level-start steps, its start rule for user-built levels and the builder
// manager's adjustment of the players. Each call notes itself in the seam
// log (davade/qocore/qoseams.h); null worlds are accepted.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

// The builder's start points: non-zero when it found the builder level's
// two start places, left in Builder_StartPoints (none are found yet: the
// answer is Builder_StartPointsFound, 0 unless a test sets it).
struct BuilderStartPointRecord {
    QoVec positions[2];
    int16_t headings[2];
};
extern BuilderStartPointRecord Builder_StartPoints;
extern int32_t Builder_StartPointsFound;
int32_t Builder_PickStartPoints(void* builder, WorldInfo* world);
void BuilderStartSeamsResetForTests();

void Builder_LevelStart();
void Builder_LevelStart2();
void Builder_StartRule(WorldInfo* world);
void BuilderManager_AdjustPlayers();
