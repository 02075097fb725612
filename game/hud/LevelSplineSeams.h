// The level's splines by type before the level's spline tables are read: a
// table the game (or a test) fills; empty at start, so a level has no
// splines of any type.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

// The type of the splines hub creatures wander along.
constexpr int32_t kLevelSplineWander = 1;
// The type of the splines climbers follow ("climb_krolin").
constexpr int32_t kLevelSplineClimb = 2;

struct LevelSpline {
    int32_t type;
    const char* name;
    int32_t pointCount;
    const QoVec* points;
};

constexpr int32_t kLevelSplinesMax = 32;
extern LevelSpline LevelSplines_Table[kLevelSplinesMax];
extern int32_t LevelSplines_Count;

// Up to `maximum` splines of the type, in table order, into out; their
// number. 0 for a null level or out array.
int32_t Level_CollectSplinesByType(const WorldInfo* level, int32_t type, const LevelSpline** out,
                                   int32_t maximum);

// The spline of the type whose nearest point (Spline_NearestPoint) lies
// nearest to point; *distance (when given) takes that distance, 1e9 when
// there is none. Null for a null level or point, or when no spline of the
// type has a point. `flags` is passed on as given (0).
const LevelSpline* Level_FindNearestSpline(const WorldInfo* level, const QoVec* point,
                                           float* distance, int32_t flags, int32_t type);
// The point of the spline's polyline nearest to point, into *out; its
// distance (1e9 and *out untouched for a null or empty spline).
float Spline_NearestPoint(const LevelSpline* spline, const QoVec* point, QoVec* out);
// The spline type a level marks its parachute landing points with, before
// the level data carries one: -1 (the level has none) until the game or a
// test sets it.
extern int32_t Level_ParachuteSplineType;

void LevelSplineSeamsResetForTests();
