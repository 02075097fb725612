// NavMesh::Build: a fresh graph from the first tile map of the level's
// physics world.
//
// Tiles are classified (edge masks, bounds, the game's classifier), merged
// greedily into rectangles (first the tiles only reached from elsewhere,
// then the walkable ones), each rectangle becomes a node at its lowest
// ground, the rectangles' sides become plain edges or jump links, narrow pits
// get gap-jump links across, and the graph is finalised.
//
// The tile map comes from level data: its counts, cell sizes and extents are
// checked against each other before its tiles are read, and every array of
// the build record is sized from the same tile count.
#include "dovidaz/ai/TileNav.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIProperties.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/Outlines.h"
#include "physics/collision/tilemapgeom.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmbounded.h"
#include "physics/dynamics/pholmworld.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kTileNavNoBound = 3.4028235e38f;
constexpr float kTileNavSmooth = 0.0001f;  // shared corners closer than this continue
constexpr int32_t kTileNavMaxBodies = 2048;
constexpr int32_t kTileNavQueryMode = 3;
constexpr float kTileNavLinkRadius = 0.1f;
constexpr float kTileNavGapDrop = -0.3f;      // the first tile out must lie this far below
constexpr float kTileNavGapFloor = -0.2f;     // a landing tile must lie above this
constexpr float kTileNavGapTop = 0.45f;       // and below this, less
constexpr float kTileNavGapTopStep = 0.088f;  // this per tile farther out
constexpr uint32_t kTileNavNoLink = 0xFFFFFFFFu;
constexpr int32_t kTileNavFirstRects = 64;

constinit float g_tileNavMinX = -kTileNavNoBound;
constinit float g_tileNavMinZ = -kTileNavNoBound;
constinit float g_tileNavMaxX = kTileNavNoBound;
constinit float g_tileNavMaxZ = kTileNavNoBound;

// The size a block of the build record is asked with: whole 8-byte words,
// since the pool cannot take back a block asked with 4 bytes or less.
int64_t TileNavBlockSize(int64_t bytes) { return (bytes + 7) & ~int64_t(7); }

// Blocks of the build record, zero-filled, from the AI navigation pool.
void* TileNavAlloc(int64_t bytes, int32_t alignment) {
    MemoryManager* pool = g_aiNavPool;
    bytes = TileNavBlockSize(bytes);
    if (!pool || bytes <= 0 || bytes > 0x7FFFFFF0)
        return nullptr;
    void* block = pool->AllocMem(int32_t(bytes), alignment, "NavMeshBuilder");
    if (block)
        std::memset(block, 0, size_t(bytes));
    return block;
}

void TileNavFree(void* block, int64_t bytes) {
    if (block && g_aiNavPool)
        g_aiNavPool->FreeMem(block, int32_t(TileNavBlockSize(bytes)), true);
}

// The tile map checked before use: counts and tiles present, cell sizes
// positive and finite, and the extents the shape derived from its counts
// still matching them (counts changed behind the shape's back would send the
// reads past its tiles).
bool TileNavUsable(const TileMapGeom* map) {
    if (!map || !map->tiles || map->columns <= 0 || map->rows <= 0 || !map->matrix)
        return false;
    if (!std::isfinite(map->cellX) || !std::isfinite(map->cellZ) || !(map->cellX > 0.0f) ||
        !(map->cellZ > 0.0f))
        return false;
    return map->halfWidth == map->cellX * 0.5f * float(map->columns) &&
           map->halfDepth == map->cellZ * 0.5f * float(map->rows);
}

// What the build reads of the map and its settings.
struct TileNavRun {
    AIManager* manager;
    const TileMapGeom* map;
    NavMeshBuilder* b;
    ConvexGraph* graph;
    float stepHeight;
    float jumpHeight;
    float highJumpHeight;
    uint32_t jumpFlags;
    uint32_t highJumpFlags;

    int32_t Columns() const { return b->grid.columns; }
    int32_t Rows() const { return b->grid.rows; }
    bool Inside(int32_t c, int32_t r) const {
        return c >= 0 && r >= 0 && c < b->grid.columns && r < b->grid.rows;
    }
    int32_t Index(int32_t c, int32_t r) const { return c + r * b->grid.columns; }
    int32_t Class(int32_t c, int32_t r) const { return b->grid.classes[Index(c, r)]; }
    const float* Heights(int32_t c, int32_t r) const { return map->tiles[Index(c, r)].h; }
    float MeanHeight(int32_t c, int32_t r) const {
        const float* h = Heights(c, r);
        return 0.25f * (h[0] + h[1] + h[2] + h[3]);
    }
    // The tile's four world corners.
    void Corners(int32_t c, int32_t r, PholmVec p[4]) const {
        map->GetTileCorners(c, r, &p[0], &p[1], &p[2], &p[3]);
    }
    VuVec Corner(int32_t c, int32_t r, int32_t which) const {
        PholmVec p[4];
        Corners(c, r, p);
        VuVec v;
        v.Set(p[which].x, p[which].y, p[which].z, 1.0f);
        return v;
    }
    // The average of the four world corners (w 1).
    VuVec Centre(int32_t c, int32_t r) const {
        PholmVec p[4];
        Corners(c, r, p);
        VuVec v;
        v.Set(0.25f * (p[0].x + p[1].x + p[2].x + p[3].x),
              0.25f * (p[0].y + p[1].y + p[2].y + p[3].y),
              0.25f * (p[0].z + p[1].z + p[2].z + p[3].z), 1.0f);
        return v;
    }
    const NavMeshRect* Rect(int32_t c, int32_t r) const { return b->FindRect(c, r); }
};

// Whether two heights shared by neighbouring tiles differ (NaN does).
bool TileNavBreaks(float a, float b) { return !(std::fabs(a - b) <= kTileNavSmooth); }

// Bits 1 next column, 2 next row, 4 previous column, 8 previous row: the
// side is on the grid's border or a shared corner differs from the
// neighbour's. Corners: 0 (x, z), 1 (x, z + dz), 2 (x + dx, z + dz),
// 3 (x + dx, z).
uint8_t TileNavEdgeMask(const TileNavRun& run, int32_t c, int32_t r) {
    const float* h = run.Heights(c, r);
    uint8_t mask = 0;
    if (c + 1 >= run.Columns()) {
        mask |= kTerrainSideNextColumn;
    } else {
        const float* n = run.Heights(c + 1, r);
        if (TileNavBreaks(h[3], n[0]) || TileNavBreaks(h[2], n[1]))
            mask |= kTerrainSideNextColumn;
    }
    if (r + 1 >= run.Rows()) {
        mask |= kTerrainSideNextRow;
    } else {
        const float* n = run.Heights(c, r + 1);
        if (TileNavBreaks(h[1], n[0]) || TileNavBreaks(h[2], n[3]))
            mask |= kTerrainSideNextRow;
    }
    if (c == 0) {
        mask |= kTerrainSidePreviousColumn;
    } else {
        const float* n = run.Heights(c - 1, r);
        if (TileNavBreaks(h[0], n[3]) || TileNavBreaks(h[1], n[2]))
            mask |= kTerrainSidePreviousColumn;
    }
    if (r == 0) {
        mask |= kTerrainSidePreviousRow;
    } else {
        const float* n = run.Heights(c, r - 1);
        if (TileNavBreaks(h[0], n[1]) || TileNavBreaks(h[3], n[2]))
            mask |= kTerrainSidePreviousRow;
    }
    return mask;
}

// The class of a tile from the bounds and the game's classifier.
int32_t TileNavClassify(const TileNavRun& run, int32_t c, int32_t r) {
    const VuVec centre = run.Centre(c, r);
    if (centre.x < g_tileNavMinX || centre.x > g_tileNavMaxX || centre.z < g_tileNavMinZ ||
        centre.z > g_tileNavMaxZ)
        return kTileNavExcluded;
    if (!AIHost_GroundQuery)
        return kTileNavWalkable;
    float x = centre.x, z = centre.z;
    switch (AIHost_GroundQuery(x, z)) {
        case 1:
        case 2:
            return kTileNavNoNode;
        case 3:
            return kTileNavReachedOnly;
        case 4:
            return kTileNavExcluded;
        default:
            return kTileNavWalkable;
    }
}

// Whether the block is uniform in class `value` (no inner edge-mask bit).
bool TileNavOpen(NavMeshBuilder* b, int32_t c, int32_t r, int32_t w, int32_t h, int32_t value) {
    b->grid.blockColumn = c;
    b->grid.blockRow = r;
    b->grid.blockWidth = w;
    b->grid.blockHeight = h;
    return TerrainGrid_IsOpenBlock(&b->grid, value);
}

// The rectangle's node: its four outer corners, in the order (x, z),
// (x, z + dz), (x + dx, z + dz), (x + dx, z), all at the lowest ground of its
// tiles (their lowest world corner); none when no corner is a number.
ConvexNode* TileNavMakeNode(const TileNavRun& run, const NavMeshRect& rect) {
    float ground = kTileNavNoBound;
    for (int32_t r = rect.row; r < rect.row + rect.height; ++r)
        for (int32_t c = rect.column; c < rect.column + rect.width; ++c) {
            PholmVec p[4];
            run.Corners(c, r, p);
            for (const PholmVec& q : p)
                ground = q.y < ground ? q.y : ground;
        }
    if (!(ground < kTileNavNoBound))
        return nullptr;  // no corner is a number: no ground to stand on
    const int32_t lastColumn = rect.column + rect.width - 1;
    const int32_t lastRow = rect.row + rect.height - 1;
    VuVec outline[4] = {
        run.Corner(rect.column, rect.row, 0),
        run.Corner(rect.column, lastRow, 1),
        run.Corner(lastColumn, lastRow, 2),
        run.Corner(lastColumn, rect.row, 3),
    };
    for (VuVec& v : outline)
        v.y = ground;
    ConvexNode* node = new ConvexNode(run.graph);
    if (!node)
        return nullptr;
    if (!node->SetVerticesFromArray(outline, 4)) {
        delete node;
        return nullptr;
    }
    run.graph->AppendNode(node);
    return node;
}

// Rectangles of class `value` until none is left: each grows from the first
// such tile in index order, first along its row, then row by row, as far as
// the block stays uniform; its tiles get the mark. Growing by one column (or
// row) keeps a uniform block uniform exactly when the two-column (two-row)
// strip at the join is uniform, so only that strip is tested.
void TileNavMerge(TileNavRun& run, int32_t value, int32_t mark) {
    NavMeshBuilder* b = run.b;
    const int32_t columns = run.Columns(), rows = run.Rows();
    for (int32_t i = 0; i < b->tileCount; ++i) {
        if (b->grid.classes[i] != value)
            continue;
        const int32_t c = i % columns, r = i / columns;
        int32_t w = 1, h = 1;
        while (c + w < columns && TileNavOpen(b, c + w - 1, r, 2, 1, value))
            ++w;
        while (r + h < rows && TileNavOpen(b, c, r + h - 1, w, 2, value))
            ++h;
        NavMeshRect rect = {nullptr, int16_t(c), int16_t(r), int16_t(w), int16_t(h)};
        for (int32_t y = r; y < r + h; ++y)
            for (int32_t x = c; x < c + w; ++x)
                b->grid.classes[run.Index(x, y)] = mark;
        rect.node = TileNavMakeNode(run, rect);
        if (!b->AddRect(rect))
            QoWarning("NavMesh: no room for the rectangle at tile (%d, %d)", c, r);
    }
}

// A link from tile (tc, tr)'s node to (nc, nr)'s, centre to centre; it
// belongs to the graph like a placed link (no run-time bit).
void TileNavLink(TileNavRun& run, ConvexNode* from, ConvexNode* to, int32_t tc, int32_t tr,
                 int32_t nc, int32_t nr, uint32_t flags) {
    if (flags == kTileNavNoLink)
        return;
    const VuVec a = run.Centre(tc, tr), z = run.Centre(nc, nr);
    ConvexLink* link = run.manager->AddDynamicLink(
        from, to, a, z, kTileNavLinkRadius, kTileNavLinkRadius, 0.0f, 0.0f, flags, 0.0f, 0, false);
    if (link)
        link->attributes &= ~kAIAutoCreatedRuntime;
}

// One side of a rectangle: its border tiles in walking order, the step to
// the tile outside, and the corners that bound a run on the shared border
// (of the run's first and last tile), given to the edge in the node's own
// vertex order so that the node lies on the edge's inner side.
struct TileNavSide {
    int32_t stepColumn, stepRow;  // along the side
    int32_t outColumn, outRow;    // toward the tile outside
    int32_t firstCorner, lastCorner;
    bool lastCornerFirst;  // the edge's first point is the run's last tile's corner
};

constexpr TileNavSide kTileNavSides[4] = {
    {1, 0, 0, 1, 1, 2, false},   // beyond the last row
    {1, 0, 0, -1, 0, 3, true},   // before the first row
    {0, 1, 1, 0, 3, 2, true},    // beyond the last column
    {0, 1, -1, 0, 0, 1, false},  // before the first column
};

struct TileNavOpenRun {
    bool open = false;
    ConvexNode* toward = nullptr;
    int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
};

void TileNavCloseRun(TileNavRun& run, ConvexNode* node, const TileNavSide& side,
                     TileNavOpenRun* open) {
    if (!open->open)
        return;
    open->open = false;
    const VuVec a = run.Corner(open->firstColumn, open->firstRow, side.firstCorner);
    const VuVec z = run.Corner(open->lastColumn, open->lastRow, side.lastCorner);
    if (side.lastCornerFirst)
        node->CreateEdge(z, a, open->toward, 0.0f, 0);
    else
        node->CreateEdge(a, z, open->toward, 0.0f, 0);
}

void TileNavSideEdges(TileNavRun& run, const NavMeshRect& rect, const TileNavSide& side) {
    ConvexNode* node = rect.node;
    // The first border tile of the side.
    int32_t c = rect.column + (side.outColumn > 0 ? rect.width - 1 : 0);
    int32_t r = rect.row + (side.outRow > 0 ? rect.height - 1 : 0);
    const int32_t length = side.stepColumn ? rect.width : rect.height;
    TileNavOpenRun open;
    for (int32_t i = 0; i < length; ++i, c += side.stepColumn, r += side.stepRow) {
        const int32_t nc = c + side.outColumn, nr = r + side.outRow;
        const int32_t tileClass = run.Class(c, r);
        const NavMeshRect* next = run.Inside(nc, nr) ? run.Rect(nc, nr) : nullptr;
        const bool counts = next && (tileClass == kTileNavWalkable || tileClass == kTileNavMerged);
        if (!counts || !next->node) {
            TileNavCloseRun(run, node, side, &open);
            continue;
        }
        const float rise = run.MeanHeight(nc, nr) - run.MeanHeight(c, r);
        if (open.open && rise <= run.stepHeight && next->node == open.toward) {
            open.lastColumn = c;
            open.lastRow = r;
            continue;
        }
        TileNavCloseRun(run, node, side, &open);
        if (rise <= run.stepHeight) {
            open = {true, next->node, c, r, c, r};
            continue;
        }
        // Too high to step: a jump, a high jump or nothing.
        if (rise <= run.jumpHeight)
            TileNavLink(run, node, next->node, c, r, nc, nr, run.jumpFlags);
        else if (rise <= run.highJumpHeight)
            TileNavLink(run, node, next->node, c, r, nc, nr, run.highJumpFlags);
    }
    TileNavCloseRun(run, node, side, &open);
}

// Gap jumps from tile (c, r) of rectangle `own` outward along (dc, dr): the
// next tile must drop more than 0.3 into another rectangle; the first of the
// three beyond whose height lies in its window ends the search, with a jump
// link when it is walkable ground of another rectangle.
void TileNavGapJump(TileNavRun& run, const NavMeshRect* own, int32_t c, int32_t r, int32_t dc,
                    int32_t dr) {
    const int32_t c0 = c + dc, r0 = r + dr;
    if (!run.Inside(c0, r0))
        return;
    const int32_t firstClass = run.Class(c0, r0);
    if (firstClass != kTileNavWalkable && firstClass != kTileNavReachedOnly &&
        firstClass != kTileNavMerged)
        return;
    const NavMeshRect* first = run.Rect(c0, r0);
    if (!first || first == own || !first->node)
        return;
    const float y = run.Centre(c, r).y;
    if (!(run.Centre(c0, r0).y - y < kTileNavGapDrop))
        return;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t lc = c0 + dc * (i + 1), lr = r0 + dr * (i + 1);
        if (!run.Inside(lc, lr))
            return;
        const float rel = run.Centre(lc, lr).y - y;
        if (rel >= kTileNavGapTop - kTileNavGapTopStep * float(i))
            return;
        if (!(rel > kTileNavGapFloor))
            continue;  // still below the window: the pit goes on
        const int32_t landingClass = run.Class(lc, lr);
        const NavMeshRect* landing = run.Rect(lc, lr);
        if ((landingClass == kTileNavWalkable || landingClass == kTileNavMerged) && landing &&
            landing != own && landing->node)
            TileNavLink(run, own->node, landing->node, c, r, lc, lr, run.jumpFlags);
        return;
    }
}

// The first body of the world whose shape is a tile map.
const TileMapGeom* TileNavFindMap(PholmWorld* world) {
    if (!world)
        return nullptr;
    PholmLocalArray<Entity*, kTileNavMaxBodies> bodies;
    world->GatherEntities(&bodies, kTileNavQueryMode);
    for (int32_t i = 0; i < bodies.count; ++i) {
        const Geom* shape = bodies.items[i] ? bodies.items[i]->GetGeom() : nullptr;
        if (shape && shape->kind == kPholmGeomTileMap)
            return static_cast<const TileMapGeom*>(shape);
    }
    return nullptr;
}

}  // namespace

void NavMesh_SetBounds(float minX, float minZ, float maxX, float maxZ) {
    g_tileNavMinX = minX;
    g_tileNavMinZ = minZ;
    g_tileNavMaxX = maxX;
    g_tileNavMaxZ = maxZ;
}

void TileNavResetForTests() {
    NavMesh_SetBounds(-kTileNavNoBound, -kTileNavNoBound, kTileNavNoBound, kTileNavNoBound);
}

// ---------------------------------------------------------------------------
// The build record

bool NavMeshBuilder::Init(int32_t columns, int32_t rows) {
    Free();
    if (columns <= 0 || rows <= 0)
        return false;
    const int64_t tiles = int64_t(columns) * rows;
    if (tiles * int64_t(sizeof(int32_t)) > 0x7FFFFFF0)
        return false;
    tileCount = int32_t(tiles);
    maskBytes = int32_t((tiles + 1) / 2);
    grid.columns = columns;
    grid.rows = rows;
    grid.classes = static_cast<int32_t*>(TileNavAlloc(tiles * int64_t(sizeof(int32_t)), 4));
    grid.sides = static_cast<uint8_t*>(TileNavAlloc(maskBytes, 4));
    tileRect = static_cast<int32_t*>(TileNavAlloc(tiles * int64_t(sizeof(int32_t)), 4));
    if (!grid.classes || !grid.sides || !tileRect) {
        Free();
        return false;
    }
    for (int32_t i = 0; i < tileCount; ++i)
        tileRect[i] = -1;
    return true;
}

void NavMeshBuilder::Free() {
    TileNavFree(grid.classes, int64_t(tileCount) * int64_t(sizeof(int32_t)));
    TileNavFree(grid.sides, maskBytes);
    TileNavFree(tileRect, int64_t(tileCount) * int64_t(sizeof(int32_t)));
    TileNavFree(rects, int64_t(rectCapacity) * int64_t(sizeof(NavMeshRect)));
    grid = TerrainGrid{};
    tileCount = maskBytes = 0;
    rects = nullptr;
    rectCount = rectCapacity = 0;
    tileRect = nullptr;
}

void NavMeshBuilder::SetEdgeMask(int32_t index, uint8_t mask) {
    if (!grid.sides || index < 0 || index >= tileCount)
        return;
    uint8_t& pair = grid.sides[index / 2];
    if (index & 1)
        pair = uint8_t((pair & 0x0F) | ((mask & 0x0F) << 4));
    else
        pair = uint8_t((pair & 0xF0) | (mask & 0x0F));
}

uint8_t NavMeshBuilder::GetEdgeMask(int32_t index) const {
    if (!grid.sides || index < 0 || index >= tileCount)
        return 0;
    const uint8_t pair = grid.sides[index / 2];
    return (index & 1) ? uint8_t(pair >> 4) : uint8_t(pair & 0x0F);
}

const NavMeshRect* NavMeshBuilder::FindRect(int32_t column, int32_t row) const {
    if (!tileRect || column < 0 || row < 0 || column >= grid.columns || row >= grid.rows)
        return nullptr;
    const int32_t at = tileRect[column + row * grid.columns];
    return at >= 0 && at < rectCount ? &rects[at] : nullptr;
}

bool NavMeshBuilder::AddRect(const NavMeshRect& rect) {
    if (rectCount == rectCapacity) {
        const int32_t grown = rectCapacity ? rectCapacity * 2 : kTileNavFirstRects;
        auto* fresh = static_cast<NavMeshRect*>(
            TileNavAlloc(int64_t(grown) * int64_t(sizeof(NavMeshRect)), 8));
        if (!fresh)
            return false;
        if (rects)
            std::memcpy(fresh, rects, size_t(rectCount) * sizeof(NavMeshRect));
        TileNavFree(rects, int64_t(rectCapacity) * int64_t(sizeof(NavMeshRect)));
        rects = fresh;
        rectCapacity = grown;
    }
    const int32_t at = rectCount++;
    rects[at] = rect;
    if (tileRect)
        for (int32_t r = rect.row; r < rect.row + rect.height; ++r)
            for (int32_t c = rect.column; c < rect.column + rect.width; ++c)
                if (c >= 0 && r >= 0 && c < grid.columns && r < grid.rows)
                    tileRect[c + r * grid.columns] = at;
    return true;
}

// ---------------------------------------------------------------------------
// The build

void NavMesh::Build() {
    if (!manager)
        return;
    const TileMapGeom* map = TileNavFindMap(manager->GetPhysicsWorld());
    if (!map)
        return;
    if (!TileNavUsable(map)) {
        QoWarning("NavMesh: the tile map's counts (%d x %d) do not match its tiles",
                  int32_t(map->columns), int32_t(map->rows));
        return;
    }
    NavMeshBuilder builder;
    if (!builder.Init(map->columns, map->rows)) {
        QoWarning("NavMesh: no room for the build record of %d x %d tiles", int32_t(map->columns),
                  int32_t(map->rows));
        return;
    }
    ConvexGraph* graph = manager->NewGraph();
    if (!graph) {
        builder.Free();
        return;
    }
    TileNavRun run = {manager,
                      map,
                      &builder,
                      graph,
                      g_AIProperties.maxStepUpHeight,
                      g_AIProperties.maxJumpUpHeight,
                      AIGraph_GetHighJumpHeight(),
                      AIGraph_GetLinkSetting(kAIGraphJumpLinkFlags),
                      AIGraph_GetLinkSetting(kAIGraphHighJumpLinkFlags)};

    // Classes and edge masks, column by column.
    for (int32_t c = 0; c < run.Columns(); ++c)
        for (int32_t r = 0; r < run.Rows(); ++r) {
            const int32_t i = run.Index(c, r);
            builder.SetEdgeMask(i, TileNavEdgeMask(run, c, r));
            builder.grid.classes[i] = TileNavClassify(run, c, r);
        }

    TileNavMerge(run, kTileNavReachedOnly, kTileNavMarkedReached);
    for (int32_t i = 0; i < builder.tileCount; ++i)
        if (builder.grid.classes[i] == kTileNavMarkedReached)
            builder.grid.classes[i] = kTileNavReachedOnly;
    TileNavMerge(run, kTileNavWalkable, kTileNavMerged);

    for (int32_t k = 0; k < builder.rectCount; ++k) {
        const NavMeshRect rect = builder.rects[k];
        if (!rect.node)
            continue;
        for (const TileNavSide& side : kTileNavSides)
            TileNavSideEdges(run, rect, side);
    }

    static const int32_t kGapDirections[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    for (int32_t k = 0; k < builder.tileCount; ++k) {
        const int32_t c = k % run.Columns(), r = k / run.Columns();
        const NavMeshRect* own = builder.FindRect(c, r);
        if (!own || !own->node)
            continue;
        for (const auto& d : kGapDirections)
            TileNavGapJump(run, own, c, r, d[0], d[1]);
    }

    // Finalised by the manager of the graph's scene (the current editor
    // scene's, where NewGraph put it).
    AIManager* owner = AIManager::ForScene(graph->GetSceneIndex());
    (owner ? owner : manager)->FinaliseGraph(graph);
    builder.Free();
}
