// The level builder's build area as the characters meet it: the three
// boundary walls a built level exposes (0 and 1 the side walls at the
// minimum and maximum x, 2 the back wall at the maximum z), each with its
// model and its 18 segment models, a fourth row of segments along the
// front, the bounds record, the area's centre, the builder terrain's extents
// and the builder's refresh flag; and the builder's grid and terrain
// operations the walls use. The builder fills the record when it sets up a
// built level; until it exists no level has one (Builder_Area stays null).
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

// One model of the build area: its scene instance (unset for none) and the
// matrix and visibility it was given last, which the instance follows.
struct BuildAreaModel {
    QoHSpecial special;
    QoMtx matrix;
    uint8_t present;  // the area has this model
    uint8_t shown;
};
// Places the model at the position (its matrix's translation).
void BuildAreaModel_Place(BuildAreaModel* model, const QoVec* position);
void BuildAreaModel_Show(BuildAreaModel* model, bool on);
// The model's world position: its matrix's translation.
QoVec BuildAreaModel_Position(const BuildAreaModel* model);

constexpr int32_t kBuildAreaWalls = 3;
constexpr int32_t kBuildAreaWallLeft = 0;
constexpr int32_t kBuildAreaWallRight = 1;
constexpr int32_t kBuildAreaWallBack = 2;
constexpr int32_t kBuildAreaSegments = 18;

struct BuildAreaWall {
    BuildAreaModel model;
    BuildAreaModel segments[kBuildAreaSegments];
};

// The walls' limits of the built level: minimum x (the left wall), maximum
// x (the right wall) and maximum z (the back wall); changed when a wall
// moved them.
struct BuildAreaBounds {
    float minX, maxX, maxZ;
    uint8_t changed;
};

// The builder terrain as the walls see it: a square of size x size tiles
// of the tile width from the origin, rows along +x and columns along -z;
// the editable extent the walls fence (first x cell, last x cell, last z
// cell) and its base z.
struct BuildAreaTerrain {
    int32_t size;
    float originX, originZ, tileWidth;
    int32_t firstX, lastX, lastZ;
    float baseZ;
};

struct BuildArea {
    BuildAreaWall walls[kBuildAreaWalls];
    BuildAreaModel frontSegments[kBuildAreaSegments];
    BuildAreaBounds* bounds;    // null: none
    BuildAreaTerrain* terrain;  // null: none
    float centreX, centreZ;
    uint8_t refresh;  // the builder refreshes its view of the area
    uint8_t busy;     // the builder is busy: no wall push starts
};

// The current level's build area; null without one.
extern BuildArea* Builder_Area;

// The build-grid cell of a point: pegs (ten grid units) from the world's
// origin, rounded down.
void Builder_WorldToCell(const QoVec* position, int32_t* xCell, int32_t* zCell);
// The builder re-evaluates its grid line `cell` of column set 0 (x) or 1 (z)
// of the area. Noted in the seam log, and the last call kept.
void Builder_UpdateGridLine(BuildArea* area, int32_t set, int32_t cell);
// The terrain tile under a point: out cells [0] the row (x), [1] the column
// (z); true when the point lies on the terrain (else both are -1).
bool BuilderTerrain_CellOf(const BuildAreaTerrain* terrain, const QoVec* position,
                           int32_t cells[2]);
// The terrain fills (clear 0) or clears (clear 1) the rectangle of `rows` x
// `columns` tiles from (row, column) in the mode. Noted in the seam log, and
// the last call kept.
void BuilderTerrain_Fill(BuildAreaTerrain* terrain, int32_t row, int32_t column, int32_t rows,
                         int32_t columns, int32_t clear, int32_t mode);
// Whether the builder lets a wall be pulled back to the position: its free
// area and the terrain. True until the builder exists (noted in the seam
// log).
bool Builder_WallPullFree(BuildArea* area, int32_t wall, const QoVec* position);

// What the tests read: the last grid line and terrain fill asked for.
struct BuildAreaRecord {
    int32_t gridLineCalls, gridSet, gridCell;
    int32_t fillCalls, fillRow, fillColumn, fillRows, fillColumns, fillClear, fillMode;
};
extern BuildAreaRecord BuildArea_Record;

void BuildAreaResetForTests();
