/*
 * Keeps a pool of timed shapes per level and turns those near a live character into AI obstacles.
 * GameAntinode_CreateSys carves the pool from an arena; nodes then move between a free and an
 * active list, and adding or moving one caches its grid cells. GameAntinode_Update rebuilds the
 * grid from the characters, ages the nodes and tests each cached range against the grid. The grid
 * is one file-level array, so all systems share it and it holds the marks of the last update only.
 */
#include "game/interactions/GameAntinodes.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/ai/AIFlock.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kAntinodeSameSize = 0.01f;

// One bit per cell; filled by each update.
constinit uint64_t g_antinodeGrid[kAntinodeGrid] = {};

// Scales v to a cell from 0 to 63. With lo 0 and hi 128, v = 5 gives 2.5, so cell 2; v = hi gives
// 64, which the clamp brings back to 63. Positions outside the range land in the edge cells, and
// an empty range or a non-finite result gives cell 0.
uint8_t AntinodeCell(float v, float lo, float hi) {
    if (!(hi > lo))
        return 0;
    const float t = (v - lo) / (hi - lo) * float(kAntinodeGrid);
    return uint8_t(
        std::clamp(int32_t(std::floor(std::isfinite(t) ? t : 0.0f)), 0, kAntinodeGrid - 1));
}

// Half-width of the square used for the grid test. A diagonal box takes its half diagonal, so it
// stays covered at any turn: half sizes 3 and 4 give 5.
float AntinodeSize(const GameAntinode& n) {
    switch (n.shape) {
        case kAntinodeBox:
            return std::max(n.halfX, n.halfZ);
        case kAntinodeDiagonalBox:
            return std::sqrt(n.halfX * n.halfX + n.halfZ * n.halfZ);
        default:
            return n.radius;
    }
}

// Characters and nodes both go through this mapping, which makes their cells comparable. Without
// an owner the bounds are empty, everything falls in cell (0, 0), and any live character then
// touches every node.
void AntinodeRange(const GameAntinodeSys* sys, float x, float z, float size, uint8_t out[4]) {
    const WorldInfo* w = sys->owner;
    const QoVec lo = w ? w->boundsMin : QoVec{};
    const QoVec hi = w ? w->boundsMax : QoVec{};
    out[0] = AntinodeCell(x - size, lo.x, hi.x);
    out[1] = AntinodeCell(z - size, lo.z, hi.z);
    out[2] = AntinodeCell(x + size, lo.x, hi.x);
    out[3] = AntinodeCell(z + size, lo.z, hi.z);
}

bool AntinodeTouches(const uint8_t c[4]) {
    for (int32_t z = c[1]; z <= c[3]; ++z) {
        const int32_t width = c[2] - c[0] + 1;
        // Bits c[0] to c[2] of a row: columns 2 to 4 give width 3 and mask 0x1c. A full row is
        // handled apart because shifting a 64-bit value by 64 is undefined.
        const uint64_t mask = width >= 64 ? ~0ull : ((1ull << width) - 1) << c[0];
        if (g_antinodeGrid[z] & mask)
            return true;
    }
    return false;
}

bool AntinodeAlive(const GameObject& c) {
    return (c.charFlags & kCharFlagInUse) && (c.charFlags & kCharFlagActive) && c.deadKind == 0;
}

}  // namespace

// Lays out the system record and then its nodes, each start rounded up to 16 bytes (0x1001 becomes
// 0x1010). The memory stays the arena's, and the cursor moves only on success.
GameAntinodeSys* GameAntinode_CreateSys(WorldInfo* owner, uintptr_t* cursor, uintptr_t* end,
                                        int32_t n) {
    if (!cursor || !end || n <= 0)
        return nullptr;
    const uintptr_t base = (*cursor + 15) & ~uintptr_t(15);
    const uintptr_t nodes = (base + sizeof(GameAntinodeSys) + 15) & ~uintptr_t(15);
    // The nodes > *end test must come before the subtraction, which is unsigned and would wrap.
    // Dividing the room by the node size avoids overflow in a product with n.
    if (base > *end || nodes > *end || (*end - nodes) / sizeof(GameAntinode) < uintptr_t(n))
        return nullptr;
    auto* sys = reinterpret_cast<GameAntinodeSys*>(base);
    auto* pool = reinterpret_cast<GameAntinode*>(nodes);
    std::memset(sys, 0, sizeof *sys);
    std::memset(static_cast<void*>(pool), 0, sizeof(GameAntinode) * size_t(n));
    // Chains the nodes in address order; the last link is null, which GameAntinode_Add takes as a
    // full pool.
    for (int32_t i = 0; i < n; ++i)
        pool[i].next = i + 1 < n ? &pool[i + 1] : nullptr;
    sys->free = pool;
    sys->owner = owner;
    sys->count = n;
    *cursor = nodes + sizeof(GameAntinode) * size_t(n);
    return sys;
}

// Update reads the cached cells and not the position, so code that changes a node's position or
// size must refresh them through here or GameAntinode_Move.
void GameAntinode_Cells(const GameAntinodeSys* sys, const GameAntinode* node, uint8_t out[4]) {
    AntinodeRange(sys, node->position.x, node->position.z, AntinodeSize(*node), out);
}

GameAntinode* GameAntinode_Add(GameAntinodeSys* sys, const QoVec* position,
                               const GameAntinodeDesc* shape, float lifetime) {
    if (!sys || !position || !shape || !sys->free)
        return nullptr;
    GameAntinode* n = sys->free;
    // The free link has to be read before the node is cleared on the next line.
    sys->free = n->next;
    *n = GameAntinode{};
    n->position = *position;
    n->radius = shape->radius;
    n->yMin = shape->yMin;
    n->yMax = shape->yMax;
    n->halfX = shape->halfX;
    n->halfZ = shape->halfZ;
    // A negative lifetime becomes 0, which means the node stays until it is removed.
    n->lifetime = std::max(lifetime, 0.0f);
    n->extra[0] = n->extra[1] = shape->radius;
    n->value = shape->value;
    // Shape values above 2 fall back to a circle.
    n->shape = shape->shape <= kAntinodeDiagonalBox ? shape->shape : uint8_t(kAntinodeCircle);
    n->flags = shape->flags;
    // Needs the position, shape and sizes already set, as the cell range is worked out from them.
    GameAntinode_Cells(sys, n, n->cells);
    n->next = sys->active;
    sys->active = n;
    return n;
}

GameAntinode* GameAntinode_AddFromDesc(GameAntinodeSys* sys, const GameAntinodeDesc* desc,
                                       const QoVec* base, float lifetime) {
    if (!desc || !base || (desc->flags & kAntinodeDescNoCreate))
        return nullptr;
    const QoVec at = {base->x + desc->offset.x, base->y + desc->offset.y, base->z + desc->offset.z};
    GameAntinodeDesc shape = *desc;
    // Bit 0x1 means "no node" in a description but "mark only" in a node, so description flags are
    // not carried over.
    shape.flags = 0;
    return GameAntinode_Add(sys, &at, &shape, lifetime);
}

void GameAntinode_Move(GameAntinodeSys* sys, GameAntinode* node, const QoVec* position) {
    if (!sys || !node || !position)
        return;
    node->position = *position;
    GameAntinode_Cells(sys, node, node->cells);
}

void GameAntinode_Remove(GameAntinodeSys* sys, GameAntinode* node) {
    if (!sys || !node)
        return;
    // Walks the links themselves, so the head and a middle node unlink the same way. A node that
    // is not active is left alone, so removing it twice cannot put it on the free list twice.
    for (GameAntinode** link = &sys->active; *link; link = &(*link)->next) {
        if (*link != node)
            continue;
        *link = node->next;
        node->next = sys->free;
        sys->free = node;
        return;
    }
}

// Works from sizes alone: the offset stays zero and rotation has no effect. Without a special the
// description is left cleared.
void GameAntinode_DescFromSpecial(GameAntinodeDesc* desc, const QoHSpecial* special) {
    if (!desc)
        return;
    *desc = GameAntinodeDesc{};
    if (!special)
        return;
    QoVec lo = {}, hi = {};
    QoSpecialGetBounds(special, &lo, &hi);
    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    if (const QoMtx* m = QoSpecialGetMtx(special)) {
        // The length of a matrix row is the scale along that axis, so row (0, 0, 2) gives 2.
        // Bounds from -1 to 3 at that scale give a half size of 4.
        auto axis = [m](int32_t r) {
            return std::sqrt(m->m[r][0] * m->m[r][0] + m->m[r][1] * m->m[r][1] +
                             m->m[r][2] * m->m[r][2]);
        };
        sx = axis(0);
        sy = axis(1);
        sz = axis(2);
    }
    const float hx = std::fabs(hi.x - lo.x) * 0.5f * sx;
    const float hz = std::fabs(hi.z - lo.z) * 0.5f * sz;
    const float hy = std::fabs(hi.y - lo.y) * 0.5f * sy;
    desc->halfX = hx;
    desc->halfZ = hz;
    if (std::fabs(hx - hz) < kAntinodeSameSize) {
        desc->shape = kAntinodeCircle;
        desc->radius = hx;
    } else {
        desc->shape = kAntinodeBox;
        desc->radius = std::min(hx, hz);
    }
    desc->yMin = -hy;
    desc->yMax = hy;
}

// The read order must match GameAntinode_WriteDesc field for field. A null desc still consumes the
// stream, so later reads stay aligned.
bool GameAntinode_ReadDesc(GameAntinodeDesc* desc) {
    GameAntinodeDesc d = {};
    const uint8_t present = BinFileReadByte();
    if (present) {
        BinFileReadVec(&d.offset);
        d.radius = BinFileReadFloat();
        d.yMin = BinFileReadFloat();
        d.yMax = BinFileReadFloat();
        d.halfX = BinFileReadFloat();
        d.halfZ = BinFileReadFloat();
        d.value = BinFileReadShort();
        d.shape = BinFileReadByte();
        d.flags = BinFileReadByte();
    }
    // Checked after all the reads, so a description cut off halfway is dropped whole.
    const bool whole = BinFileBytesPastEnd() <= 0;
    if (!present || !whole) {
        d = GameAntinodeDesc{};
        d.flags = kAntinodeDescNoCreate;
    }
    if (desc)
        *desc = d;
    return present && whole;
}

void GameAntinode_WriteDesc(const GameAntinodeDesc* desc) {
    if (!desc) {
        GizWrite_UChar(0);
        return;
    }
    GizWrite_UChar(1);
    GizWrite_Vec3(&desc->offset);
    GizWrite_Float(desc->radius);
    GizWrite_Float(desc->yMin);
    GizWrite_Float(desc->yMax);
    GizWrite_Float(desc->halfX);
    GizWrite_Float(desc->halfZ);
    GizWrite_Short(desc->value);
    GizWrite_UChar(desc->shape);
    GizWrite_UChar(desc->flags);
}

int32_t GameAntinode_Update(GameAntinodeSys* sys) {
    // Cleared before the null test, so a level without a system does not keep old marks.
    std::memset(g_antinodeGrid, 0, sizeof g_antinodeGrid);
    if (!sys)
        return 0;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject& c = GameObjects[i];
        if (!AntinodeAlive(c))
            continue;
        uint8_t r[4];
        AntinodeRange(sys, c.pos.x, c.pos.z, c.radius, r);
        for (int32_t z = r[1]; z <= r[3]; ++z)
            for (int32_t x = r[0]; x <= r[2]; ++x)
                g_antinodeGrid[z] |= 1ull << x;
    }
    const float dt = GameFrameTime;
    int32_t added = 0;
    for (GameAntinode* n = sys->active; n;) {
        // Removal relinks the node into the free list, so the next active node is fetched first.
        GameAntinode* next = n->next;
        if (n->lifetime > 0.0f) {
            n->lifetime -= dt;
            // A node that expires this frame adds no obstacle. With 0.05 s to live and frames of
            // 0.02 s it can add one in two frames and goes in the third.
            if (n->lifetime <= 0.0f) {
                GameAntinode_Remove(sys, n);
                n = next;
                continue;
            }
        }
        if (AntinodeTouches(n->cells)) {
            const VuVec at(n->position);
            if (AIObstacle* o = AIObstacle_Add(at, n->radius)) {
                o->bottom = n->position.y + n->yMin;
                o->top = n->position.y + n->yMax;
                o->bottomOffset = n->yMin;
                o->topOffset = n->yMax;
                o->halfX = n->halfX;
                o->halfZ = n->halfZ;
                // Going through uint16_t stops sign extension: -1 is stored as 65535.
                o->value1 = uint32_t(uint16_t(n->value));
                // Both box shapes become the same obstacle shape; the diagonal one differs only in
                // its wider cell range.
                o->shape = n->shape == kAntinodeCircle ? uint8_t(kAIObstacleCylinder)
                                                       : uint8_t(kAIObstacleBox);
                o->extra[0] = n->extra[0];
                o->extra[1] = n->extra[1];
                if (n->flags & kAntinodeFlagOnly)
                    o->flags |= kAIObstacleFlagOnly;
                ++added;
            }
        }
        n = next;
    }
    return added;
}

void GameAntinodes_LevelUpdate(WorldInfo* world) {
    GameAntinode_Update(world ? static_cast<GameAntinodeSys*>(world->antinodes) : nullptr);
}

int32_t GameAntinode_DrawGrid(const GameAntinodeSys* sys) {
    if (!sys)
        return 0;
    int32_t n = 0;
    for (uint64_t row : g_antinodeGrid)
        n += __builtin_popcountll(row);
    return n;
}

bool GameAntinode_CellMarked(int32_t x, int32_t z) {
    // The range test comes first because it guards both the row index and the shift.
    return x >= 0 && x < kAntinodeGrid && z >= 0 && z < kAntinodeGrid &&
           ((g_antinodeGrid[z] >> x) & 1u);
}
