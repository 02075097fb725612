// The level's numbered boundary polygons (closed point paths on the ground
// plane, the first point repeated at the end), which keep vehicles and
// flyers inside their drivable areas. Slots without a polygon are null; no
// level data fills them yet, and tests may point them at polygons of their
// own.
#pragma once

#include <cstdint>

struct PointPath;

constexpr int32_t kLevelBoundaryPolygons = 32;
extern const PointPath* Level_BoundaryPolygons[kLevelBoundaryPolygons];

// The polygon of the number; null for none or a number outside the table.
const PointPath* Level_BoundaryPolygon(int32_t number);

void LevelBoundariesResetForTests();
