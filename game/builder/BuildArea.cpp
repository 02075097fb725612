/*
 * Keeps the build area's models in step with their scene instances and turns world points into
 * grid cells and terrain tiles. A model's own matrix and shown flag are written first and passed
 * to the instance only if it exists, so a position can be read back without one. The grid line,
 * fill and wall pull operations leave the area and terrain unchanged: they log the call, and the
 * first two keep their arguments in BuildArea_Record.
 */
#include "game/builder/BuildArea.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qoseams.h"
#include "game/builder/BuilderGrid.h"

#include <cmath>

constinit BuildArea* Builder_Area = nullptr;
constinit BuildAreaRecord BuildArea_Record = {};

void BuildAreaModel_Place(BuildAreaModel* model, const QoVec* position) {
    if (!model || !position)
        return;
    // Only the translation is replaced; any rotation or scale in the matrix stays.
    model->matrix.m[3][0] = position->x;
    model->matrix.m[3][1] = position->y;
    model->matrix.m[3][2] = position->z;
    if (QoSpecialExists(&model->special))
        QoSpecialSetMtx(&model->special, &model->matrix);
}

void BuildAreaModel_Show(BuildAreaModel* model, bool on) {
    if (!model)
        return;
    model->shown = on ? 1 : 0;
    if (QoSpecialExists(&model->special))
        QoSpecialSetVisible(&model->special, on ? 1 : 0, 0);
}

QoVec BuildAreaModel_Position(const BuildAreaModel* model) {
    if (!model)
        return {};
    return {model->matrix.m[3][0], model->matrix.m[3][1], model->matrix.m[3][2]};
}

namespace {

constexpr float kBuildAreaPeg = 10.0f * kBuilderGridUnit;

int32_t BuildArea_cell(float v) {
    // Floor, not a cast: half a peg below the origin is cell -1, where a cast would give 0 and
    // merge two cells.
    const float c = std::floor(v / kBuildAreaPeg);
    // Written as a negation so that NaN also ends up at 0. The bounds keep the conversion within
    // int32_t.
    if (!(c > -1e9f && c < 1e9f))
        return 0;
    return int32_t(c);
}

}  // namespace

void Builder_WorldToCell(const QoVec* position, int32_t* xCell, int32_t* zCell) {
    const int32_t x = position ? BuildArea_cell(position->x) : 0;
    const int32_t z = position ? BuildArea_cell(position->z) : 0;
    if (xCell)
        *xCell = x;
    if (zCell)
        *zCell = z;
}

void Builder_UpdateGridLine(BuildArea*, int32_t set, int32_t cell) {
    QoSeamCall("Builder_UpdateGridLine");
    ++BuildArea_Record.gridLineCalls;
    BuildArea_Record.gridSet = set;
    BuildArea_Record.gridCell = cell;
}

bool BuilderTerrain_CellOf(const BuildAreaTerrain* t, const QoVec* p, int32_t cells[2]) {
    cells[0] = cells[1] = -1;
    // The negated width test rejects NaN along with zero and negative widths, before the divisions
    // below.
    if (!t || !p || t->size <= 0 || !(t->tileWidth > 0.0f))
        return false;
    const float w = t->tileWidth;
    const float extent = float(t->size) * w;
    // The edges themselves count as outside. Adding 0.001 puts a point that rounding left just
    // short of a tile border into the next tile.
    if (p->x > t->originX && p->x < t->originX + extent)
        cells[0] = int32_t((p->x - t->originX) / w + 0.001f);
    // Columns count down from originZ: with origin 10, width 2 and size 4, z = 5 gives 2.5, so
    // column 2.
    if (p->z > t->originZ - extent && p->z < t->originZ)
        cells[1] = int32_t((t->originZ - p->z) / w + 0.001f);
    // The added 0.001 can carry a point past the last tile: with size 4, 3.9995 becomes 4.0005,
    // and tile 4 is brought back to 3.
    if (cells[0] >= t->size)
        cells[0] = t->size - 1;
    if (cells[1] >= t->size)
        cells[1] = t->size - 1;
    return cells[0] >= 0 && cells[1] >= 0;
}

void BuilderTerrain_Fill(BuildAreaTerrain*, int32_t row, int32_t column, int32_t rows,
                         int32_t columns, int32_t clear, int32_t mode) {
    QoSeamCall("BuilderTerrain_Fill");
    BuildAreaRecord& r = BuildArea_Record;
    ++r.fillCalls;
    r.fillRow = row;
    r.fillColumn = column;
    r.fillRows = rows;
    r.fillColumns = columns;
    r.fillClear = clear;
    r.fillMode = mode;
}

bool Builder_WallPullFree(BuildArea*, int32_t, const QoVec*) {
    QoSeamCall("Builder_WallPullFree");
    return true;
}

void BuildAreaResetForTests() {
    // Only the pointer is dropped; the area it pointed to is not freed.
    Builder_Area = nullptr;
    BuildArea_Record = {};
}
