// The level's named paths as the level code looks them up, before the path
// tables are read: a table the game (or a test) fills; empty at start.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoScene;

struct LevelPath {
    const QoScene* scene;  // the scene that holds it
    const char* name;
    int16_t pointCount;
    const QoVec* points;
};

constexpr int32_t kLevelPathsMax = 16;
extern LevelPath LevelPaths_Table[kLevelPathsMax];
extern int32_t LevelPaths_Count;

// The path of that name (without regard to case) in the scene; null when
// there is none, for a null scene or name.
const LevelPath* Level_FindSplineByName(const QoScene* scene, const char* name);

void LevelPathsResetForTests();
