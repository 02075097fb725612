/*
 * Keeps borrowed pointers in a fixed table that starts and resets to null; a lookup tests the
 * range before it indexes.
 */
#include "game/levels/LevelBoundaries.h"

constinit const PointPath* Level_BoundaryPolygons[kLevelBoundaryPolygons] = {};

const PointPath* Level_BoundaryPolygon(int32_t number) {
    return number >= 0 && number < kLevelBoundaryPolygons ? Level_BoundaryPolygons[number]
                                                          : nullptr;
}

void LevelBoundariesResetForTests() {
    for (const PointPath*& polygon : Level_BoundaryPolygons)
        polygon = nullptr;
}
