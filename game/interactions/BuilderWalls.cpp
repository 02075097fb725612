// The build area's boundary walls as characters push them: moving a wall
// with its segments, the grid and terrain it crosses and the bounds it
// fences, and fitting the segments to the walls.
#include "game/builder/BuildArea.h"
#include "game/builder/BuilderGrid.h"
#include "game/interactions/PushStates.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kBuilderWallsFillMode = 6;
constexpr int32_t kBuilderWallsSegmentPegs = 16;
constexpr int32_t kBuilderWallsSegmentStart = 32;

// The terrain under the tiles between the wall's old and new cell along its
// axis: filled when the fenced area grew, cleared when it shrank. The
// tiles are those whose editability changed: after the cell for the left
// and back walls (their extent starts at the cell + 1), up to it for the
// right wall (its extent ends there).
void BuilderWalls_fill(BuildAreaTerrain* t, int32_t wall, int32_t from, int32_t to) {
    if (from == to)
        return;
    const int32_t lo = from < to ? from : to;
    const int32_t count = std::abs(to - from);
    const int32_t first = wall == kBuildAreaWallRight ? lo : lo + 1;
    // The left wall moving to +x and the back wall moving to a higher
    // column (towards -z) shrink the area; the right wall moving to -x.
    const bool shrank = wall == kBuildAreaWallRight ? to < from : to > from;
    if (wall == kBuildAreaWallBack)
        BuilderTerrain_Fill(t, 0, first, t->size, count, shrank ? 1 : 0, kBuilderWallsFillMode);
    else
        BuilderTerrain_Fill(t, first, 0, count, t->size, shrank ? 1 : 0, kBuilderWallsFillMode);
}

void BuilderWalls_terrain(BuildArea* area, const QoVec* from, const QoVec* to, int32_t wall,
                          int32_t cellsChanged) {
    BuildAreaTerrain* t = area->terrain;
    int32_t oldCells[2], newCells[2];
    BuilderTerrain_CellOf(t, from, oldCells);
    BuilderTerrain_CellOf(t, to, newCells);
    // A side wall stands on a row, the back wall on a column.
    const int32_t axis = wall == kBuildAreaWallBack ? 1 : 0;
    const int32_t oldCell = oldCells[axis];
    const int32_t newCell = newCells[axis];
    const bool onTerrain = newCell >= 0;
    if (cellsChanged && onTerrain && oldCell >= 0)
        BuilderWalls_fill(t, wall, oldCell, newCell);
    if (wall == kBuildAreaWallLeft)
        t->firstX = onTerrain ? newCell + 1 : 0;
    else if (wall == kBuildAreaWallRight)
        t->lastX = onTerrain ? newCell : t->size;
    else
        t->lastZ = onTerrain ? newCell + 1 : 0;
}

void BuilderWalls_bounds(BuildArea* area, const QoVec* to, int32_t wall) {
    BuildAreaBounds* b = area->bounds;
    if (wall == kBuildAreaWallLeft)
        b->minX = to->x;
    else if (wall == kBuildAreaWallRight)
        b->maxX = to->x;
    else
        b->maxZ = to->z;
    b->changed = 1;
    area->centreX = (b->minX + b->maxX) * 0.5f;
    if (area->terrain)
        area->centreZ = (area->terrain->baseZ + b->maxZ) * 0.5f;
}

int32_t BuilderWalls_segmentIndex(int32_t cell) {
    return int32_t(
        std::floor(float(cell - kBuilderWallsSegmentStart) / float(kBuilderWallsSegmentPegs)));
}

}  // namespace

void BuilderWall_Move(BuildArea* area, const QoVec* from, const QoVec* to, int32_t wall,
                      int32_t cellsChanged) {
    if (!area || !from || !to || wall < 0 || wall >= kBuildAreaWalls)
        return;
    BuildAreaWall& w = area->walls[wall];
    BuildAreaModel_Place(&w.model, to);
    for (BuildAreaModel& s : w.segments)
        BuildAreaModel_Place(&s, to);
    if (cellsChanged) {
        int32_t oldX = 0, oldZ = 0, newX = 0, newZ = 0;
        Builder_WorldToCell(from, &oldX, &oldZ);
        Builder_WorldToCell(to, &newX, &newZ);
        if (newX != oldX)
            Builder_UpdateGridLine(area, 0, newX);
        if (newZ != oldZ)
            Builder_UpdateGridLine(area, 1, newZ);
    }
    if (area->terrain)
        BuilderWalls_terrain(area, from, to, wall, cellsChanged);
    if (area->bounds)
        BuilderWalls_bounds(area, to, wall);
    BuilderWall_UpdateSegments(area);
    area->refresh = 1;
}

void BuilderWall_UpdateSegments(BuildArea* area) {
    if (!area)
        return;
    for (const BuildAreaWall& w : area->walls)
        if (!w.model.present)
            return;
    const QoVec back = BuildAreaModel_Position(&area->walls[kBuildAreaWallBack].model);
    QoVec left = BuildAreaModel_Position(&area->walls[kBuildAreaWallLeft].model);
    QoVec right = BuildAreaModel_Position(&area->walls[kBuildAreaWallRight].model);
    // The side walls' cells are taken a peg outside the area.
    left.x -= 10.0f * kBuilderGridUnit;
    right.x += 10.0f * kBuilderGridUnit;
    int32_t unused = 0, depth = 0, l = 0, r = 0;
    Builder_WorldToCell(&back, &unused, &depth);
    Builder_WorldToCell(&left, &l, &unused);
    Builder_WorldToCell(&right, &r, &unused);
    const int32_t sides = depth / kBuilderWallsSegmentPegs;
    const int32_t g = BuilderWalls_segmentIndex(l);
    const int32_t h = BuilderWalls_segmentIndex(r);
    for (int32_t i = 0; i < kBuildAreaSegments; ++i) {
        BuildAreaModel_Show(&area->walls[kBuildAreaWallLeft].segments[i], i < sides);
        BuildAreaModel_Show(&area->walls[kBuildAreaWallRight].segments[i], i < sides);
        const bool across = g < i && i < h;
        BuildAreaModel_Show(&area->walls[kBuildAreaWallBack].segments[i], across);
        BuildAreaModel_Show(&area->frontSegments[i], across);
    }
}
