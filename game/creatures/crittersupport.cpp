/*
 * Support routines for a critter system: spawning into lists, handles, target spots, grids,
 * animation timing and small helpers around them. A spawned critter starts on the system's home
 * spot, and the two pick functions then hand it a ring or lane-cell spot through CritterSetTarget.
 * Lane cells need GridLinkCells before a critter can step to the next row, and GridMarkVisible
 * relies on the height bounds GridCellHeights leaves. SwarmTimeStep stores the step that
 * SwarmAdvancePhases and SwarmFrameRates read, so it comes first in a frame. The functions share
 * the CritterSystem record and mostly answer bad indices with null, 0 or no action.
 */
#include "game/creatures/crittersupport.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/ai/AIPlugs.h"
#include "game/creatures/critterwalk.h"
#include "game/creatures/critterzone.h"
#include "game/maths/swarmmaths.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmworld.h"

#include <climits>
#include <cstring>

namespace {

// The time-bar section of the swarms' own work.
constexpr int32_t kCritterTimeBarSection = 17;
constexpr const char* kCritterTimeBarLabel = "CPU / BugPit";

// Phase k runs at 0.85 + k x 0.042857, so seven steps up from phase 0 the rate is 1.15. The spread
// keeps the phases from moving in lockstep.
constexpr float kCritterRateBase = 0.85f;
constexpr float kCritterRateStep = 0.042857144f;
// A corner ray that finds nothing answers this.
constexpr float kCritterNoCorner = 2000.0f;

// x truncated toward zero, taken as a 16-bit angle (0 .. 65535); 0 for
// values too large to truncate.
int32_t CritterTrunc16(float x) {
    // Written as a negated test so that NaN also lands here. The bound lies just inside the int64
    // range, beyond which the cast would be undefined.
    if (!(x < 9.0e18f && x > -9.0e18f))
        return 0;
    // Going through int64 and then unsigned makes negative values wrap: -1.5 truncates to -1 and
    // gives 65535, while 70000 gives 4464.
    return int32_t(uint32_t(uint64_t(int64_t(x))) & 0xFFFFu);
}

// The same read as a signed 16-bit value.
int32_t CritterSigned16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

// Clamps the stored count to the array, so loops over spots stay in bounds even if the field is
// out of range.
int CritterSpotCount(const CritterSpotList* l) {
    return l->count < 0 ? 0 : (l->count > kCritterSpots ? kCritterSpots : l->count);
}

// Cells are stored row by row. There is no range check: row and column must already lie inside the
// grid.
CritterLaneCell* CritterLaneAt(const CritterGrid* g, int row, int column) {
    return g->cells.cells + (column + row * g->cells.cellsX);
}

// A cell can be walked to when it exists, has at least one spot and nothing blocks it. Null is
// accepted so neighbour links can be passed straight in.
bool CritterCellCounts(const CritterLaneCell* k) {
    return k && CritterSpotCount(&k->spots) > 0 && !k->blocked;
}

// Steps each frame index on its own and wraps it to 0 at frameCount, so offsets between the
// indices survive.
void CritterAdvanceFrames(CritterAnimSlot* a) {
    for (int32_t& f : a->frames) {
        ++f;
        if (f >= a->frameCount)
            f = 0;
    }
}

// Turns each phase into a pair of neighbouring frames and a weight for the current one. With 8
// frames, phase 0.5 gives f = 4: current 4, next 5, weight 1. Phase 0.875 gives current 7, whose
// next wraps to 0. Phases must stay below 1, or current would pass the last frame.
void CritterBlendSlot(CritterAnimSlot* a, const float* phases) {
    std::memset(a->blends, 0, sizeof(a->blends));
    for (int k = 0; k < kCritterPhases; ++k) {
        CritterBlend& b = a->blends[k];
        const float f = float(a->frameCount) * phases[k];
        const int32_t current = QoFtoI(f);
        b.weight = float(current + 1) - f;
        b.next = current >= a->frameCount - 1 ? 0 : current + 1;
        b.current = current;
        b.tint[0] = b.tint[1] = b.tint[2] = 128;
        b.tint[3] = 32;
    }
}

// At animRate 1, phase 0 gains 0.85 x 0.125 = 0.10625 per unit of step, so one cycle takes about
// 9.4 units.
void CritterPhasesAdvance(float* phases, float step, float animRate) {
    for (int k = 0; k < kCritterPhases; ++k) {
        const float rate = kCritterRateBase + float(k) * kCritterRateStep;
        float p = phases[k] + step * animRate * rate * 0.125f;
        // Dropping the whole part, not resetting to 0, keeps the overshoot and copes with a step
        // longer than a full cycle.
        if (p >= 1.0f)
            p -= QoFloor(p);
        phases[k] = p;
    }
}

}  // namespace

// ---- Critters and handles ---------------------------------------------------

void CritterSetTarget(Critter* c, const CritterSpot* t, int bit) {
    // The spot's address is kept as well as its coordinates, so the spot must outlive its use as a
    // target. The coordinates are copies and do not follow a spot that moves later.
    c->target = t;
    c->targetX = t->x;
    c->targetZ = t->z;
    c->flags = uint8_t((c->flags & ~kCritterFlagState) | (bit ? kCritterFlagState : 0));
    const float dx = t->x - c->x;
    const float dz = t->z - c->z;
    // The squared ground distance is stored negated: a critter 3 and 4 units away from its spot
    // gets -25. CritterInit and RetargetCritters store 0 instead.
    c->distSq = -(dx * dx + dz * dz);
}

// Resets a record that may have been used before. The flag bits in kCritterFlagsKept survive, so a
// caller that needs one of them at a given value must set it afterwards. The value is cut to 16
// signed bits: 40000 becomes -25536.
void CritterInit(Critter* c, CritterSystem* s, const QoVec* pos, int value) {
    c->x = pos->x;
    c->y = pos->y;
    c->z = pos->z;
    c->distSq = 0.0f;
    c->target = &s->home;
    c->targetX = s->home.x;
    c->targetZ = s->home.z;
    c->flags = uint8_t(c->flags & kCritterFlagsKept);
    c->mark = 0;
    c->value = int16_t(CritterSigned16(value));
}

void CritterInitAtOrigin(Critter* c, CritterSystem* s) {
    const QoVec origin = {0.0f, 0.0f, 0.0f};
    CritterInit(c, s, &origin, 0);
}

// Takes the next free record at the end of one of the group's lists. Null comes back for a bad
// group or when every list of the group is full or not allocated; pos must not be null.
Critter* SpawnCritter(CritterSystem* s, int group, int kind, const QoVec* pos, int value) {
    if (!s || group < 0 || group >= s->groupCount)
        return nullptr;
    QoTimeBarStart(-1, kCritterTimeBarSection, kCritterTimeBarLabel);
    Critter* c = nullptr;
    for (int tries = 0; tries < kCritterLists && !c; ++tries) {
        // The cursor moves on before each try, so successive critters spread over the lists. The
        // mask wraps it to 0 after the last list and works only while kCritterLists is a power of
        // two.
        s->listCursor = (s->listCursor + 1) & (kCritterLists - 1);
        const int l = s->listCursor;
        if (s->listCount[group][l] < s->capacity[group] && s->lists[group][l])
            c = &s->lists[group][l][s->listCount[group][l]++];
    }
    if (c) {
        // Any non-zero kind counts as 1, which keeps the kindTotal index in range.
        const int k = kind ? 1 : 0;
        CritterInit(c, s, pos, value);
        // The kind bit is written after CritterInit because that call rebuilds the flags from the
        // record's old ones.
        c->flags = uint8_t((c->flags & ~kCritterFlagKind) | (k ? kCritterFlagKind : 0));
        // These totals change together with the list count; code that removes a critter has to
        // undo all of them to keep them in step.
        ++s->total;
        ++s->kindTotal[k];
        ++s->groupTotal[group];
        --s->freePlaces[group];
    }
    QoTimeBarStop(-1, kCritterTimeBarSection);
    return c;
}

// Handles are the slot index plus 1, which leaves 0 free to mean that no slot was found. Adding
// the same critter again takes another slot.
int CritterHandleAdd(CritterSystem* s, Critter* c) {
    int at = -1;
    for (int i = 0; i < kCritterHandles && at < 0; ++i)
        if (s->handles[i] == 0)
            at = i;
    // Slots whose critter died are reused only when no empty one is left, so a holder of the old
    // handle goes on reading null for as long as possible.
    for (int i = 0; i < kCritterHandles && at < 0; ++i)
        if (s->handles[i] == kCritterHandleDied)
            at = i;
    if (at < 0)
        return 0;
    s->handles[at] = reinterpret_cast<uintptr_t>(c);
    c->flags = uint8_t(c->flags | kCritterFlagHandle);
    return at + 1;
}

// An empty slot also gives null, since its word is 0. Callers therefore cannot tell a dead critter
// from a released handle.
Critter* CritterHandleGet(const CritterSystem* s, int h) {
    if (h < 1 || h > kCritterHandles)
        return nullptr;
    const uintptr_t w = s->handles[h - 1];
    return w == kCritterHandleDied ? nullptr : reinterpret_cast<Critter*>(w);
}

void CritterHandleRelease(CritterSystem* s, int h) {
    if (h < 1 || h > kCritterHandles)
        return;
    uintptr_t& w = s->handles[h - 1];
    // The died marker is not an address, so it must be ruled out before the word is used as a
    // critter.
    if (w != 0 && w != kCritterHandleDied) {
        Critter* c = reinterpret_cast<Critter*>(w);
        c->flags = uint8_t(c->flags & ~kCritterFlagHandle);
    }
    w = 0;
}

// Lets a critter's record change address while its handle number stays the same. The first
// matching slot is updated, and the flags of newC are not touched.
void CritterHandleReplace(CritterSystem* s, const Critter* oldC, Critter* newC) {
    if (!oldC)
        return;
    for (uintptr_t& w : s->handles) {
        if (w == reinterpret_cast<uintptr_t>(oldC)) {
            w = reinterpret_cast<uintptr_t>(newC);
            return;
        }
    }
}

int CritterTotal(const CritterSystem* s) { return s ? s->total : 0; }

int CritterSystemMode(const CritterSystem* s) { return s ? s->mode : 0; }

void RetargetCritters(CritterSystem* s, int group, int fromRing, int toRing) {
    const int first = group < 0 ? 0 : group;
    // A negative group means all of them. A group past the end sets last to -1, so the loop does
    // not run.
    const int last = group < 0 ? s->groupCount - 1 : (group < s->groupCount ? group : -1);
    const uint8_t ring = uint8_t((toRing << kCritterRingShift) & kCritterFlagRing);
    for (int g = first; g <= last; ++g) {
        for (int l = 0; l < kCritterLists; ++l) {
            for (int i = 0; i < s->listCount[g][l]; ++i) {
                Critter& c = s->lists[g][l][i];
                if (CritterRing(&c) != fromRing)
                    continue;
                // The state bit and distSq are cleared along with the ring change, but the old
                // target pointer and coordinates stay until a new spot is picked.
                c.flags = uint8_t((c.flags & ~(kCritterFlagRing | kCritterFlagState)) | ring);
                c.distSq = 0.0f;
            }
        }
    }
}

// Distance is measured on the ground plane only; p's height is not read. A critter exactly at r
// does not count.
bool AnyCritterNear(const CritterSystem* s, const QoVec* p, float r) {
    const float r2 = r * r;
    for (int g = 0; g < s->groupCount; ++g) {
        for (int l = 0; l < kCritterLists; ++l) {
            for (int i = 0; i < s->listCount[g][l]; ++i) {
                const Critter& c = s->lists[g][l][i];
                if (c.flags & kCritterFlagDead)
                    continue;
                // A cheap box test before the squared distance. Being a negated conjunction, it
                // also skips critters with NaN coordinates.
                if (!(c.x > p->x - r && c.x < p->x + r && c.y > -10000.0f && c.y < 10000.0f &&
                      c.z > p->z - r && c.z < p->z + r))
                    continue;
                const float dx = c.x - p->x;
                const float dz = c.z - p->z;
                if (dx * dx + dz * dz < r2)
                    return true;
            }
        }
    }
    return false;
}

// ---- Spots ------------------------------------------------------------------

void SpotRingPlace(CritterSpotRing* r, const QoVec* centre) {
    // The spots are the fixed offsets moved to the centre, so this has to run again whenever the
    // centre moves. Target coordinates that critters have already copied are not updated here.
    r->centre.x = centre->x;
    r->centre.y = centre->y;
    r->centre.z = centre->z;
    for (int k = 0; k < kCritterSpots; ++k)
        r->spots[k] = {centre->x + r->offsets[k].x, centre->z + r->offsets[k].z};
}

void SpotRingDisable(CritterSystem* s, int i) {
    // Ring 0 cannot be switched off through this call.
    if (i >= 1 && i < kCritterRings)
        s->rings[i].enabled = 0;
}

// Draws critters inwards, one spot at a time. Returns 0 when the critter's ring is disabled, 1
// when a target was set and 3 when the critter keeps its old one.
int CritterPickRingSpot(Critter* c, CritterSystem* s) {
    const CritterSpotRing& r = s->rings[CritterRing(c)];
    if (!r.enabled)
        return 0;
    const CritterSpot* spot = SpotListRandom(&r);
    const float sx = spot->x - r.centre.x;
    const float sz = spot->z - r.centre.z;
    const float cx = c->x - r.centre.x;
    const float cz = c->z - r.centre.z;
    const float spotD = sx * sx + sz * sz;
    const float critterD = cx * cx + cz * cz;
    // The spot must lie nearer the centre than the critter does, and a critter within 0.5 of the
    // centre (0.25 squared) stays put. For example, a critter 2 away (4) accepts a spot 1.5 away
    // (2.25) but not one 2.5 away (6.25).
    if (!(spotD < critterD) || critterD < 0.25f)
        return 3;
    CritterSetTarget(c, spot, 0);
    return 1;
}

// A full list drops the new spot without a report.
void SpotListAdd(CritterSpotList* l, float x, float z) {
    const int n = CritterSpotCount(l);
    if (n >= kCritterSpots)
        return;
    l->spots[n] = {x, z};
    l->count = n + 1;
    // countF is the factor SpotListRandom multiplies by. With 3 spots it is 2.99, so even a random
    // value of 1 stays below index 3.
    l->countF = float(l->count) - 0.01f;
}

// Closes the gaps left by SpotMarkRemoved and keeps the order of the rest. Spots behind a gap move
// down, so a pointer taken earlier may then show a different spot.
void SpotListCompact(CritterSpotList* l) {
    const int n = CritterSpotCount(l);
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (!SpotIsRemoved(&l->spots[i]))
            l->spots[kept++] = l->spots[i];
    // The freed tail is overwritten with the list's fill spot, so no stale or removed entries
    // remain behind the count.
    for (int i = kept; i < n; ++i)
        l->spots[i] = l->fill;
    l->count = kept;
    l->countF = float(kept) - 0.01f;
}

const CritterSpot* SpotListRandom(const CritterSpotList* l) {
    const int n = CritterSpotCount(l);
    if (n == 0)
        return nullptr;
    int i = QoFtoI(QoRandFloat() * l->countF);
    // Guards the array against a countF that does not match the count.
    i = i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
    return &l->spots[i];
}

const CritterSpot* SpotListRandom(const CritterSpotRing* r) {
    // A ring has no count: its slots are all in use, so a bit mask picks one. This needs
    // kCritterSpots to be a power of two.
    return &r->spots[QoRand() & (kCritterSpots - 1)];
}

// Only x is overwritten, with a marker compared exactly later. The spot still occupies its place
// and its count until SpotListCompact runs.
void SpotMarkRemoved(CritterSpot* spot) { spot->x = kSpotRemoved; }

bool SpotIsRemoved(const CritterSpot* spot) { return spot->x == kSpotRemoved; }

// ---- Grids ------------------------------------------------------------------

void GridLinkCells(CritterGrid* g) {
    // Up is the row towards minZ and down the row away from it. Links off the grid are null, which
    // is how CritterPickCellSpot recognises the last row. Heights start at the system's ground
    // height, and the blocked pointers are cleared.
    const int rows = g->cells.cellsZ;
    const int columns = g->cells.cellsX;
    const float ground = g->system ? g->system->groundHeight : 0.0f;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            CritterLaneCell* k = CritterLaneAt(g, r, c);
            k->refHeight = ground;
            k->blocked = nullptr;
            k->flag = 0;
            k->up = r > 0 ? CritterLaneAt(g, r - 1, c) : nullptr;
            k->right = c + 1 < columns ? CritterLaneAt(g, r, c + 1) : nullptr;
            k->down = r + 1 < rows ? CritterLaneAt(g, r + 1, c) : nullptr;
            k->left = c > 0 ? CritterLaneAt(g, r, c - 1) : nullptr;
        }
    }
    g->anyVisible = 1;
}

// Clears the running state of the cells but leaves their links, heights, spots and visibility
// alone, so no relinking is needed.
void GridResetCells(CritterGrid* g) {
    for (int i = 0; i < g->cells.cellCount; ++i) {
        CritterLaneCell& k = g->cells.cells[i];
        k.until = 0.0f;
        k.steps = 0;
        k.mark = 0;
        k.blocked = nullptr;
        k.counters[0] = k.counters[1] = 0;
    }
}

void GridResetCounts(CritterCountGrid* g) {
    for (int i = 0; i < g->cells.cellCount; ++i)
        g->cells.cells[i].thisCount = g->cells.cells[i].lastCount = 0;
}

// Moves this round's counts to lastCount and starts again from 0. While the system's lane grid is
// missing or has nothing visible, both counts are left as they are.
void GridLatchCounts(CritterCountGrid* g) {
    const CritterSystem* s = g->system;
    if (!s || !s->lane || !s->lane->anyVisible)
        return;
    for (int i = 0; i < g->cells.cellCount; ++i) {
        CritterCountCell& k = g->cells.cells[i];
        k.lastCount = k.thisCount;
        k.thisCount = 0;
    }
}

// Clears upToDate, whereas GridMarkVisible sets it.
void GridMarkAllVisible(CritterGrid* g) {
    for (int i = 0; i < g->cells.cellCount; ++i)
        g->cells.cells[i].visibility = 1;
    g->anyVisible = 1;
    g->upToDate = 0;
}

// Clips each horizontal grid line against each view and scores the cells on both sides of it. A
// cell touches two lines, and a line gives 2 points for a full crossing or 1 for a partial one, so
// a cell wholly inside one view collects 4. The scores end as 0 unseen, 1 partly seen, 2 wholly
// seen in every view.
void GridMarkVisible(CritterGrid* g, int views) {
    const int rows = g->cells.cellsZ;
    const int columns = g->cells.cellsX;
    const float spacing = g->cells.cellSize;
    views = views < 0 ? 0 : (views > kSwarmViewCount ? kSwarmViewCount : views);
    for (int i = 0; i < g->cells.cellCount; ++i)
        g->cells.cells[i].visibility = 0;
    const float width = float(columns) * spacing;
    bool any = false;
    for (int i = 0; i <= rows && columns > 0; ++i) {
        VuVec span;
        // The span packs the lower height in y and the upper one in w, so GridCellHeights has to
        // have set both before.
        span.Set(g->cells.minX, g->minHeight, g->cells.minZ + float(i) * spacing, g->maxHeight);
        CritterLaneCell* below = i < rows ? CritterLaneAt(g, i, 0) : nullptr;
        CritterLaneCell* above = i > 0 ? CritterLaneAt(g, i - 1, 0) : nullptr;
        for (int v = 0; v < views; ++v) {
            float tMin = 0.0f;
            float tMax = width;
            if (!FrustumClipSpanX(&SwarmFrustumTable[v], &span, &tMin, &tMax) || !(tMin <= tMax))
                continue;
            if (tMin < tMax)
                any = true;
            // With 5 columns of spacing 1, a span from 1.25 to 3.25 gives j0 = 1 and j1 = 4: cells
            // 1 and 3 get 1 point as partial ends and cell 2 gets 2. If the span lies within a
            // single cell, the first end uses it up and the j0 < j1 test stops it scoring twice.
            int j0 = QoFtoI(tMin / spacing);
            int j1 = QoFtoI(tMax / spacing) + 1;
            j0 = j0 < 0 ? 0 : j0;
            j1 = j1 > columns ? columns : j1;
            if (tMin != 0.0f && j0 < j1) {
                if (below)
                    below[j0].visibility += 1;
                if (above)
                    above[j0].visibility += 1;
                ++j0;
            }
            if (tMax != width && j0 < j1) {
                if (below)
                    below[j1 - 1].visibility += 1;
                if (above)
                    above[j1 - 1].visibility += 1;
                --j1;
            }
            for (int j = j0; j < j1; ++j) {
                if (below)
                    below[j].visibility += 2;
                if (above)
                    above[j].visibility += 2;
            }
        }
    }
    g->anyVisible = any ? 1 : 0;
    for (int i = 0; i < g->cells.cellCount; ++i) {
        int32_t& n = g->cells.cells[i].visibility;
        // With two views a cell needs 8 points for the value 2; wholly seen in just one of them it
        // scores 4 and becomes 1. The views > 0 test keeps a grid without views at 0.
        n = n == 4 * views && views > 0 ? 2 : (n != 0 ? 1 : 0);
    }
    g->upToDate = 1;
}

// Averages the cells that meet at one corner of the middle cell of a 3 x 3 block, where i picks
// the column side and j the row side. Null cells are left out: at the grid's own corner only the
// middle cell, a[4], remains and its height is used as it is.
float CornerHeightAverage(const CritterLaneCell* const* a, int i, int j) {
    if (i < 0 || i > 1 || j < 0 || j > 1)
        return 0.0f;
    const CritterLaneCell* block[4] = {a[3 * i + j], a[3 * i + j + 1], a[3 * (i + 1) + j],
                                       a[3 * (i + 1) + j + 1]};
    float sum = 0.0f;
    int n = 0;
    for (const CritterLaneCell* k : block) {
        if (k) {
            sum += k->refHeight;
            ++n;
        }
    }
    return n ? sum / float(n) : 0.0f;
}

// The ray vector carries the full length, so hit.distance is a fraction of it: from y = 5 with
// length 2, a hit at 0.25 gives 4.5. No world, no hit, or a hit at distance 0 gives the fallback.
float GroundHeightBelow(float length, float x, float y, float z, float fallback) {
    PholmWorld* world = World_GetPhysicsWorld();
    if (!world)
        return fallback;
    PholmRayQuery query;
    query.Init(PholmVec{x, y, z, 1.0f}, PholmVec{0.0f, -length, 0.0f, 0.0f});
    PholmRayHit hit;
    hit.distance = 1.0f;
    hit.body = nullptr;
    hit.shape = nullptr;
    if (!world->RayCast(query, &hit) || hit.distance == 0.0f)
        return fallback;
    return y - hit.distance * length;
}

// Fills the cells' corner heights by casting rays or by averaging neighbouring refHeights, and
// records the grid's height bounds on the way.
void GridCellHeights(CritterGrid* g) {
    const int rows = g->cells.cellsZ;
    const int columns = g->cells.cellsX;
    const float spacing = g->cells.cellSize;
    const CritterSystem* s = g->system;
    float lo = 10000.0f;
    float hi = -10000.0f;
    const float base = s && s->zone ? s->zone->home.y : (s ? s->groundHeight : 0.0f);
    // Stores a cell as a bilinear patch: the height at fractions u, v is h00 + u dx + v dz + u v
    // twist. Corners 1, 2 (x side), 3 (z side) and 5 give dx 1, dz 2 and twist 1, and at u = v = 1
    // the sum is 5 again.
    auto store = [&](CritterLaneCell* k, float h00, float h10, float h01, float h11) {
        k->h00 = h00;
        k->dx = h10 - h00;
        k->dz = h01 - h00;
        k->twist = h11 - h01 - k->dx;
        for (const float h : {h00, h10, h01, h11}) {
            lo = QoFMin(lo, h);
            hi = QoFMax(hi, h);
        }
    };
    // The two line buffers hold kCritterGridMaxSide + 1 corners, so a wider grid must take the
    // averaging branch.
    if (s && s->settings.cornerProbe && columns <= kCritterGridMaxSide) {
        const CritterSystemSettings& k = s->settings;
        const float startY = base + k.rayOffset;
        float lines[2][kCritterGridMaxSide + 1];
        float* prev = lines[0];
        float* next = lines[1];
        const float z0 = g->cells.minZ;
        for (int j = 0; j <= columns; ++j)
            prev[j] = GroundHeightBelow(k.rayLength, g->cells.minX + float(j) * spacing, startY, z0,
                                        base);
        for (int i = 0; i < rows; ++i) {
            const float z = g->cells.minZ + float(i) * spacing;
            for (int j = 0; j <= columns; ++j) {
                const float h = GroundHeightBelow(k.rayLength, g->cells.minX + float(j) * spacing,
                                                  startY, z + spacing, kCritterNoCorner);
                // A missed ray, or one that climbs more than maxHeightStep above the corner before
                // it, repeats that earlier height. With a step of 0.25 and a previous 1.0, 1.2 is
                // taken and 1.3 becomes 1.0; drops are not limited.
                next[j] = h == kCritterNoCorner || h > prev[j] + k.maxHeightStep ? prev[j] : h;
            }
            for (int j = 0; j < columns; ++j)
                store(CritterLaneAt(g, i, j), prev[j], prev[j + 1], next[j], next[j + 1]);
            // The far corners of this row are the near corners of the next. Swapping the buffers
            // saves casting them again and makes adjoining cells share the same heights.
            float* t = prev;
            prev = next;
            next = t;
        }
    } else {
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                // a[3 column + row] over the columns j - 1 .. j + 1 and the
                // rows i - 1 .. i + 1.
                const CritterLaneCell* a[9];
                for (int c = 0; c < 3; ++c) {
                    for (int r = 0; r < 3; ++r) {
                        const int row = i + r - 1;
                        const int column = j + c - 1;
                        const bool in = row >= 0 && row < rows && column >= 0 && column < columns;
                        a[3 * c + r] = in ? CritterLaneAt(g, row, column) : nullptr;
                    }
                }
                store(CritterLaneAt(g, i, j), CornerHeightAverage(a, 0, 0),
                      CornerHeightAverage(a, 1, 0), CornerHeightAverage(a, 0, 1),
                      CornerHeightAverage(a, 1, 1));
            }
        }
    }
    // The starting bounds survive only if no height replaced them, as in a grid without cells; the
    // base then stands in.
    if (lo == 10000.0f)
        lo = base;
    if (hi == -10000.0f)
        hi = base;
    g->minHeight = lo;
    // The extra 0.1 gives a flat grid some thickness for the span test in GridMarkVisible.
    g->maxHeight = hi + 0.1f;
}

// Sends the critter to a random spot in the row below. Returns 1 with a target set, or 2 when
// there is no such row or no usable cell within three columns.
int CritterPickCellSpot(Critter* c, int index, const CritterLaneCell* k) {
    const CritterLaneCell* down = k->down;
    if (!down)
        return 2;
    const CritterLaneCell* candidates[3];
    int n = 0;
    const bool downCounts = CritterCellCounts(down);
    if (downCounts)
        candidates[n++] = down;
    // Side cells are considered when the cell below is unusable, and also for indices with bit 2
    // set (4 to 7, 12 to 15 and so on), which makes part of the critters drift sideways.
    if (!downCounts || ((index >> 2) & 1)) {
        const CritterLaneCell* right = down->right;
        const CritterLaneCell* left = down->left;
        for (int steps = 1; steps <= 3; ++steps) {
            // The search widens only while nothing has been found. The most it can gather is the
            // cell below plus one on each side, which is why three candidates are enough.
            if (steps > 1) {
                if (n > 0)
                    break;
                right = right ? right->right : nullptr;
                left = left ? left->left : nullptr;
            }
            if (CritterCellCounts(right))
                candidates[n++] = right;
            if (CritterCellCounts(left))
                candidates[n++] = left;
        }
    }
    if (n == 0)
        return 2;
    int pick = QoFtoI(QoRandFloat() * float(n));
    pick = pick < 0 ? 0 : (pick > n - 1 ? n - 1 : pick);
    const CritterSpot* spot = SpotListRandom(&candidates[pick]->spots);
    if (!spot)
        return 2;
    CritterSetTarget(c, spot, 0);
    return 1;
}

// Tries three points in the square of half side r around the centre. When all three miss, out
// still receives a position, the zone outline's point for the last try, and false tells the caller
// so.
bool RandomPointInZone(const CritterZone* z, float r, const QoVec* centre, float* out) {
    VuVec p;
    p.Set(centre->x, centre->y, centre->z, 1.0f);
    for (int tries = 0; tries < 3; ++tries) {
        const float dx = RandFloatRange(-r, r);
        const float dz = RandFloatRange(-r, r);
        p.Set(centre->x + dx, centre->y, centre->z + dz, 1.0f);
        if (ZoneContains(z, &p)) {
            out[0] = p.x;
            out[1] = p.z;
            return true;
        }
    }
    VuVec edge = p;
    if (z)
        ZoneSplinePos(z, ZoneNearestParam(z, &p), &edge, 1);
    out[0] = edge.x;
    out[1] = edge.z;
    return false;
}

void GridItemPosition(int i, int columns, float scale, float* x, float* z, float* cell) {
    constexpr float kWidth = 256.0f;
    constexpr float kMinCell = 128.0f;
    constexpr float kGap = 50.0f;
    constexpr int kPerRow = 3;
    constexpr float kOriginX = 100.0f;
    constexpr float kOriginZ = 20.0f;
    float size = columns > 0 ? kWidth / float(columns) : kWidth;
    // The limits mean one column gives 256 and two or more give 128. With 4 columns and scale 1,
    // item 4 sits at x = 178 x 1 + 100 = 278 and z = 1 x 128 + 20 = 148; rows hold three items
    // whatever columns says.
    size = QoFMax(kMinCell, QoFMin(kWidth, size));
    *cell = size;
    *x = (size + kGap) * float(i % kPerRow) + kOriginX;
    *z = float(i / kPerRow) * size * scale + kOriginZ;
}

void DrawGridSpots(const CritterGrid* g) {
    const float h = g->system ? g->system->groundHeight : 0.0f;
    for (int i = 0; i < g->cells.cellCount; ++i) {
        const CritterSpotList& l = g->cells.cells[i].spots;
        for (int k = 0; k < CritterSpotCount(&l); ++k) {
            const CritterSpot& p = l.spots[k];
            // A removed spot's x is a marker and not a place, so it must not be drawn.
            if (!SpotIsRemoved(&p))
                QoPrimLine3dUV(p.x, h - 0.15f, p.z, p.x, h + 0.15f, p.z, SwarmDebugColour);
        }
    }
}

void DrawGridLines(const CritterGrid* g) {
    constexpr uint32_t kGridColour = 0xFF00u;
    const float h = g->system ? g->system->groundHeight : 0.0f;
    const float x0 = g->cells.minX;
    const float z0 = g->cells.minZ;
    const float s = g->cells.cellSize;
    const float x1 = x0 + float(g->cells.cellsX) * s;
    const float z1 = z0 + float(g->cells.cellsZ) * s;
    // One line more than there are cells, so the far border is drawn too.
    for (int i = 0; i <= g->cells.cellsZ; ++i)
        QoPrimLine3dUV(x0, h, z0 + float(i) * s, x1, h, z0 + float(i) * s, kGridColour);
    for (int j = 0; j <= g->cells.cellsX; ++j)
        QoPrimLine3dUV(x0 + float(j) * s, h, z0, x0 + float(j) * s, h, z1, kGridColour);
}

// ---- Animation and time -----------------------------------------------------

int SwarmVisibility(CritterSystem* s, int n, const QoMtx* viewMtx) {
    // One view that passes the range and depth tests is enough. Without matrices the system counts
    // as not visible.
    const CritterSystemSettings& k = s->settings;
    s->visible = 0;
    for (int v = 0; viewMtx && v < n; ++v) {
        const QoMtx& m = viewMtx[v];
        const float dx = s->centre.x - m.m[3][0];
        const float dy = s->centre.y - m.m[3][1];
        const float dz = s->centre.z - m.m[3][2];
        // viewRange is compared with a squared distance, so a range of 10 is written as 100; 0
        // turns the test off.
        if (k.viewRange != 0.0f && dx * dx + dy * dy + dz * dz > k.viewRange)
            continue;
        // Depth is the offset projected on the matrix's third row, so a system behind the view
        // comes out negative.
        const float ahead = dx * m.m[2][0] + dy * m.m[2][1] + dz * m.m[2][2];
        if (k.nearLimit != kCritterNoLimit && ahead < k.nearLimit)
            continue;
        if (k.farLimit != kCritterNoLimit && ahead > k.farLimit)
            continue;
        s->visible = 1;
        break;
    }
    return s->visible;
}

// Returns 1 and leaves step and clock alone while swarms are paused or this one is not running.
// The clock also advances for an unseen swarm, but updateNow is raised only for a visible one and
// is not cleared here.
int SwarmTimeStep(CritterSystem* s, int views, const QoMtx* viewMtx, float dt) {
    if (SwarmsPaused || !s->running)
        return 1;
    QoTimeBarStart(-1, kCritterTimeBarSection, kCritterTimeBarLabel);
    SwarmVisibility(s, views, viewMtx);
    QoTimeBarStop(-1, kCritterTimeBarSection);
    s->step = dt * SwarmTimeScale;
    s->clock += s->step;
    if (s->visible)
        s->updateNow = 1;
    return 0;
}

void SwarmAdvancePhases(CritterSystem* s, float animRate) {
    CritterPhasesAdvance(s->phases, s->step, animRate);
    // The override affects the stepped slots only; the blended phases above have already used the
    // real step.
    const float d = SwarmPhaseStepOverride != 0.0f ? SwarmPhaseStepOverride : s->step;
    for (int g = 0; g < s->groupCount; ++g) {
        for (CritterAnimSlot& a : s->anim[g]) {
            if (a.active) {
                CritterBlendSlot(&a, s->phases);
            } else if (a.stepped) {
                // Once a step covers half a frame's time, the slot simply advances one frame per
                // call. At 30 frames a second the threshold is about 0.0167.
                if (0.5f / a.frameRate <= d) {
                    CritterAdvanceFrames(&a);
                    a.acc = 0.0f;
                } else {
                    a.acc += a.frameRate * d;
                    // The accumulator runs from -1 up to 0. At rate 30 and d = 0.005 it gains 0.15
                    // a call: from 0 the first call advances and leaves -0.85, and the sixth call
                    // after that advances again.
                    if (a.acc > 0.0f) {
                        a.acc -= 1.0f;
                        CritterAdvanceFrames(&a);
                    }
                }
            }
        }
    }
}

void PitAdvancePhases(CritterPitEffect* p, float animRate) {
    CritterPhasesAdvance(p->phases, p->step, animRate);
    for (CritterAnimSlot& a : p->slots) {
        if (a.active) {
            CritterBlendSlot(&a, p->phases);
        } else if (a.stepped) {
            // Uses a fixed 30 frames a second, and its threshold is a whole frame's time, not half
            // of one as in SwarmAdvancePhases.
            if (p->step >= 0.033333335f) {
                CritterAdvanceFrames(&a);
                a.acc = 0.0f;
            } else {
                a.acc += 30.0f * p->step;
                if (a.acc > 0.0f) {
                    a.acc -= 1.0f;
                    CritterAdvanceFrames(&a);
                }
            }
        }
    }
}

void SwarmFrameRates(CritterSystem* s) {
    CritterSystemSettings& k = s->settings;
    const float t = s->step;
    // Counts hundredths of a unit of time and carries the remainder, so short steps are not lost.
    // A step of 0.0125 makes 1.25: 1 tick now, and 0.25 is added to the next call.
    const float ticks = t * 100.0f + k.tickFraction;
    k.ticks = QoFtoI(ticks);
    k.tickFraction = ticks - float(k.ticks);
    // Angles are 16-bit, 65536 to the turn: these are a full turn, spinRate, a third and a twelfth
    // of a turn per unit of time. A step of 1/64 gives 1024, 341 and 85 for the fixed ones once
    // truncated.
    k.turnSteps[0] = t * 65536.0f;
    k.turnSteps[1] = t * k.spinRate;
    k.turnSteps[2] = t * 21845.0f;
    k.turnSteps[3] = t * 5461.0f;
    for (int i = 0; i < 4; ++i)
        k.turnSteps16[i] = CritterTrunc16(k.turnSteps[i]);
    // The cotangents are not in the order of turnSteps: they belong to its entries 3, 1 and 0.
    k.turnCots[0] = CotAngle16(k.turnSteps16[3]);
    k.turnCots[1] = CotAngle16(k.turnSteps16[1]);
    k.turnCots[2] = CotAngle16(k.turnSteps16[0]);
    for (int i = 0; i < 3; ++i)
        k.rateSteps[i] = t * k.rateSettings[i];
}

void SwarmRampLimits(CritterSystem* s, float dt) {
    for (int i = 0; i < 2; ++i) {
        const float limit = float(s->settings.rampLimits[i]);
        // A limit lowered below the current ramp takes effect at once, since the minimum cuts it
        // down.
        s->ramp[i] = QoFMin(s->ramp[i] + dt * SwarmRampRate, limit);
    }
}

void SwarmRandomTumble(CritterSystem* s) {
    for (float(&rates)[3] : s->tumbleRates) {
        for (float& rate : rates) {
            // Gives -32768 to 32768. The upper end does not fit in 16 signed bits and wraps to
            // -32768 below.
            int32_t v = -32768 + QoFtoI(QoRandFloat() * 65537.0f);
            v = v < -32768 ? -32768 : (v > 32768 ? 32768 : v);
            rate = float(CritterSigned16(v));
        }
    }
}

void SwarmTumbleMatrices(CritterSystem* s, float dt) {
    for (int i = 0; i < kCritterTumbles; ++i) {
        int angles[3];
        for (int a = 0; a < 3; ++a)
            angles[a] = CritterSigned16(CritterTrunc16(s->tumbleRates[i][a] * dt));
        VuMtxSetRotXYZ(angles, &s->tumble[i]);
        s->tumble[i].SetLastColumn();
    }
}

// ---- Other ------------------------------------------------------------------

void CritterSettingsDefaults(CritterSystemSettings* k) {
    // Only the fields listed are written: viewRange and spinRate keep what they held, and the turn
    // tables are filled by SwarmFrameRates.
    k->kind = 0;
    k->attemptsPerCell = 6;
    k->maxHeightStep = 0.25f;
    // Together with the rayOffset of 1 set below, corner rays reach from 1 above the base height
    // to 1 below it.
    k->rayLength = 2.0f;
    k->groundOffset = 0.0f;
    k->nearLimit = kCritterNoLimit;
    k->farLimit = kCritterNoLimit;
    k->spare0 = 0.1f;
    k->countCell = 0.5f;
    k->laneCell = 0.25f;
    k->escapeLine = 0.0f;
    k->thinning = 0.0f;
    k->group1Capacity = 0;
    k->populationGroup = 0;
    k->extra[0] = k->extra[1] = 0;
    // Limits of 0 hold both ramps at 0 in SwarmRampLimits until a caller raises them.
    k->rampLimits[0] = k->rampLimits[1] = 0;
    k->fallingCount = 0;
    k->noProbe = k->marching = k->edgeTest = k->killOutside = 0;
    k->scaredStop = k->cornerProbe = k->steerBack = k->spareByte = 0;
    k->rayOffset = 1.0f;
    k->scareLevel = 0.5f;
    k->suckLevel = 0.5f;
    k->spare1 = 0.5f;
    k->maxScare = 50.0f;
    k->scaredSpeed = 1.5f;
    k->normalSpeed = 0.33f;
    k->rateSettings[0] = 0.5f;
    k->rateSettings[1] = 21845.0f;
    k->rateSettings[2] = 5461.0f;
    k->flowTurnRate = 262144.0f;
    k->rateSteps[0] = k->rateSteps[1] = k->rateSteps[2] = 0.0f;
    k->tickFraction = 0.0f;
    k->ticks = 0;
}

void CritterPitSettingsDefaults(CritterSystemSettings* k) {
    // Must come first, as it would overwrite the two pit values that follow.
    CritterSettingsDefaults(k);
    k->farLimit = 20.0f;
    k->spare0 = 0.25f;
}

// Start is the raw cursor, and end allows for rounding it up to 16 first: cursor 100 with size 40
// gives start 100 and end 112 + 40 = 152. Whoever uses the block must align start the same way for
// size bytes to fit.
void CarveBlock(CritterBlock* b, uintptr_t* cursor, uint32_t size) {
    b->start = *cursor;
    b->end = ((*cursor + 15u) & ~uintptr_t{15}) + size;
    *cursor = b->end;
    b->uses = 0;
}

// The user field is left as it is, unlike in PointBufferCopy.
void PointBufferClear(CritterPointBuffer* b) {
    for (QoVec& p : b->points)
        p = {0.0f, 0.0f, 0.0f};
    b->count = 0;
    b->flags[0] = b->flags[1] = 0;
}

void PointBufferSetClear(CritterPointBuffer (&set)[4]) {
    for (CritterPointBuffer& b : set)
        PointBufferClear(&b);
}

void PointBufferCopy(CritterPointBuffer* dst, const CritterPointBuffer* src) {
    *dst = *src;
    // Has to follow the assignment, which would otherwise carry the source's user over.
    dst->user = 0;
}

// The latest request replaces the settings while its amount is added to the total: amounts 2 and 3
// add 5, but the second request's kind remains.
void InfluenceUpdate(CritterInfluence* to, const CritterInfluenceRequest* r) {
    to->kind = r->kind;
    to->a = r->a;
    to->b = r->b;
    for (int i = 0; i < 6; ++i)
        to->values[i] = r->values[i];
    to->options[0] = r->options[0];
    to->options[1] = r->options[1];
    to->total += float(r->amount);
}

QoMaterial* MaterialSetFlag(QoMaterial* m) {
    if (!m)
        return nullptr;
    m->passByte = uint8_t(m->passByte | 1u);
    // The flag is set before the update so that the update sees it. Callers should go on with the
    // pointer returned.
    return QoMtlUpdate(m);
}

// The kind is that of the triangle a walker is on. The break counts a walker once even if kinds
// lists the same value twice.
int CountCrittersOfKinds(const CritterWalkerLists* l, const int32_t* kinds, int n) {
    int found = 0;
    for (const CritterWalker* w : l->active) {
        for (; w; w = w->next) {
            const int kind = TriangleKind(w->tri);
            for (int i = 0; i < n; ++i) {
                if (kinds[i] == kind) {
                    ++found;
                    break;
                }
            }
        }
    }
    return found;
}

// A bad index leaves the current mesh as it was.
CritterMesh* SelectMesh(CritterSystem* s, int i) {
    if (i < 0 || i >= s->meshCount)
        return nullptr;
    s->currentMesh = i;
    return &s->meshes[i];
}

// Clears the new record and makes it current, so CritterMeshFlags reads it from then on. Null when
// the table is full, with nothing changed.
CritterMesh* AddMesh(CritterSystem* s) {
    if (s->meshCount >= kCritterMaxMeshes)
        return nullptr;
    const int i = s->meshCount++;
    s->meshes[i] = {};
    s->currentMesh = i;
    return &s->meshes[i];
}

int RoundUpBy4(int a) {
    // Multiples of 4 stay as they are and the least result is 4: 0 gives 4, 4 gives 4 and 5 gives
    // 8. The sum is done in 64 bits because it can pass INT_MAX, in which case the largest int
    // multiple of 4 is returned.
    const int64_t r = (int64_t(a >= 2 ? a - 1 : 0) / 4) * 4 + 4;
    return r > INT_MAX ? INT_MAX - 3 : int(r);
}

int PitExtraBufferSize() { return 685664; }

void TraceHook(const char*, int) {}

// Sets both fields together so the stored square cannot drift from the radius; writing radius
// directly would leave CritterRadiusSq out of date.
void CritterRadiusSet(CritterRadius* r, float radius) {
    r->radius = radius;
    r->radiusSq = radius * radius;
}

float CritterRadiusSq(const CritterRadius* r) { return r->radiusSq; }

// A result of 0 can mean no system, no current mesh or a mesh without flags.
uint32_t CritterMeshFlags(const CritterSystem* s) {
    if (!s || s->currentMesh < 0 || s->currentMesh >= s->meshCount)
        return 0;
    return s->meshes[s->currentMesh].flags;
}

const CritterTriangle* TriangleNeighbour(const CritterTriangle* t, int i) {
    return i >= 0 && i < 3 ? t->neighbours[i] : nullptr;
}

// The out-of-range answer is -1 because 0 is a valid edge number.
int TriangleEntryEdge(const CritterTriangle* t, int i) {
    return i >= 0 && i < 3 ? t->entryEdges[i] : -1;
}
