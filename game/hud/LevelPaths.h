// The level's named paths as the level code looks them up, before the path
// tables are read: a table the game (or a test) fills; empty at start.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/maths/gamegeom.h"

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
// The scene's paths whose names begin with the prefix (compared without
// regard to case over the prefix's length), in table order: at most `room`
// of them into out; how many were written. 0 for a null scene, prefix or
// output.
int32_t Level_FindSplinesByPrefix(const QoScene* scene, const char* prefix, const LevelPath** out,
                                  int32_t room);
// The path as a point path (its points packed), kept beside the table
// entry; null for a path outside the table.
const PointPath* LevelPath_Points(const LevelPath* path);

// The level spline the script action "SelectRandomSpline" chose last;
// null none (the level start clears it).
extern const LevelPath* Level_SelectedSpline;

void LevelPathsResetForTests();
