// The level's named paths as the level code looks them up, before the path
// tables are read: a table the game (or a test) fills; empty at start.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct PointPath;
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
// The paths of the scene whose names begin with the prefix (without regard to
// case), in table order, written to out (at most max); their count. 0 for a
// null scene, prefix or out.
int32_t Level_FindSplinesByPrefix(const QoScene* scene, const char* prefix, const LevelPath** out,
                                  int32_t max);
// The path's points as a point path that followers move along (the same
// points, not copied); null for a null path or one outside the table.
const PointPath* LevelPath_Points(const LevelPath* path);

// The game-wide selected spline ("SelectRandomSpline" chooses it, the
// creation of creatures on splines reads it); cleared when a level starts.
extern const LevelPath* LevelPaths_Selected;

void LevelPathsResetForTests();
