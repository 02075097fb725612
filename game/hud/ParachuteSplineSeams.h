// The spline type a level marks its parachute landing points with, before
// the level data carries one: -1 (the level has none) until the game or a
// test sets it. The points are those of the level's splines of that type
// (LevelSplineSeams.h).
#pragma once

#include <cstdint>

extern int32_t Level_ParachuteSplineType;

void ParachuteSplineSeamsResetForTests();
