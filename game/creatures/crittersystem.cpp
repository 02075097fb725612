/*
 * Builds and tears down the storage a critter swarm runs on and holds the tuning values shared by
 * the swarms. CritterSystemSetup has to come first: it takes the critter lists from a memory pool,
 * places the swarm at its zone's home and wipes the system's grid pointers, so the lane and count
 * grids can attach only afterwards. The node pool, walker lists and walk meshes allocate nothing
 * and thread their links through arrays the caller supplies. Setups that can refuse their input
 * return false.
 */
#include "game/creatures/crittersystem.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/creatures/crittersupport.h"
#include "game/creatures/critterzone.h"

#include <cmath>
#include <cstring>

// These values are global, so a change reaches every swarm at once. A value added here also needs
// its line in CritterSystemResetForTests, which repeats the same defaults.
constinit bool SwarmsPaused = false;
constinit float SwarmTimeScale = 1.0f;
// Units per second: with a dt of 1/60 the ramps rise by 30 / 60 = 0.5 a frame.
constinit float SwarmRampRate = 30.0f;
constinit int32_t SwarmStitchStepLimit = 512;
constinit int32_t SwarmWalkerTurnLimit = 10;
constinit float SwarmDownhillChance = 0.75f;
constinit int32_t SwarmBehaviourMode = 1;
constinit int32_t SwarmWalkerLimit1 = 30;
constinit int32_t SwarmWalkerLimit2 = 60;
constinit float SwarmLureChance = 0.25f;
constinit float SwarmLureTime = 0.25f;
constinit float SwarmWalkerRestChance = 0.0f;
constinit float SwarmPhaseStepOverride = 0.0f;
constinit float SwarmLaunchForwardSpeed = 0.0f;
constinit float SwarmLaunchUpSpeed = 0.0f;
constinit int32_t SwarmDomeDebugRing = -1;
constinit int32_t SwarmDomeDebugCount = 0;

namespace {

// A capacity of 0 still asks for 8 bytes, so an empty list has a real block and a null from the
// pool can only mean that memory ran out.
int32_t CritterListBytes(int32_t capacity) {
    const int32_t bytes = capacity * int32_t(sizeof(Critter));
    return bytes < 8 ? 8 : bytes;
}

// Everything of the system but its settings back to zero.
void CritterSystemClear(CritterSystem* s) {
    // The wipe drops the list pointers without freeing them, so CritterSystemRelease has to run
    // before it on a system that holds blocks.
    const CritterSystemSettings keep = s->settings;
    std::memset(static_cast<void*>(s), 0, sizeof(*s));
    s->settings = keep;
}

bool CritterGridArgsOk(const char* what, float originX, float originZ, float spacing,
                       int32_t columns, int32_t rows) {
    // Written as !(spacing > 0) so that zero and negative spacings both fail; the side limits also
    // bound the cell count before anything is allocated.
    if (!std::isfinite(originX) || !std::isfinite(originZ) || !std::isfinite(spacing) ||
        !(spacing > 0.0f) || columns < 1 || rows < 1 || columns > kCritterGridMaxSide ||
        rows > kCritterGridMaxSide) {
        QO_WARNING("critter %s grid refused: %d x %d cells of %g from (%g, %g)", what, columns,
                   rows, double(spacing), double(originX), double(originZ));
        return false;
    }
    return true;
}

template <class Cell>
bool CritterGridCells(QoCellGrid<Cell>* cells, MemoryManager* pool, float originX, float originZ,
                      float spacing, int32_t columns, int32_t rows) {
    VuVec lo, hi;
    lo.Set(originX, 0.0f, originZ, 1.0f);
    // The far corner follows from the cell count: origin -8 with 8 columns of 2 ends at -8 + 16 =
    // 8.
    hi.Set(originX + float(columns) * spacing, 0.0f, originZ + float(rows) * spacing, 1.0f);
    if (!cells->Setup(pool, lo, hi, spacing, columns, rows, true)) {
        QO_WARNING("critter grid: no memory for %d x %d cells", columns, rows);
        return false;
    }
    return true;
}

}  // namespace

bool CritterSystemSetup(CritterSystem* s, MemoryManager* pool, const CritterZone* zone,
                        int32_t groups, const int32_t* capacities) {
    // Release reads the old pointers and pool, so the record must be zeroed or set up earlier,
    // never raw memory. After the clear only the settings survive, which lets a caller fill them
    // in before this call.
    CritterSystemRelease(s);
    CritterSystemClear(s);
    if (!CritterZoneCheck(zone))
        return false;
    if (!pool || groups < 1 || groups > kCritterMaxGroups || !capacities) {
        QO_WARNING("critter system for zone \"%s\" refused: %d groups",
                   zone->name ? zone->name : "", groups);
        return false;
    }
    // All capacities are checked before the first allocation, so a bad one leaves an empty system
    // with nothing to give back.
    for (int g = 0; g < groups; ++g) {
        if (capacities[g] < 0 || capacities[g] > kCritterMaxListCapacity) {
            QO_WARNING("critter system: group %d asks for %d critters a list (0 to %d)", g,
                       capacities[g], kCritterMaxListCapacity);
            return false;
        }
    }
    s->pool = pool;
    for (int g = 0; g < groups; ++g) {
        for (int l = 0; l < kCritterLists; ++l) {
            void* block =
                pool->AllocMem(CritterListBytes(capacities[g]), int32_t(alignof(Critter)), nullptr);
            if (!block) {
                QO_WARNING("critter system: no memory for the lists of group %d", g);
                CritterSystemRelease(s);
                CritterSystemClear(s);
                return false;
            }
            s->lists[g][l] = static_cast<Critter*>(block);
            std::memset(block, 0, size_t(CritterListBytes(capacities[g])));
        }
        s->capacity[g] = capacities[g];
        // Counts places over all the lists of the group: a capacity of 100 with eight lists gives
        // 800.
        s->freePlaces[g] = kCritterLists * capacities[g];
        s->groupCount = g + 1;
    }
    // The zone is kept by pointer, so it has to outlive the system.
    s->zone = zone;
    s->home = {zone->home.x, zone->home.z};
    s->centre = zone->home;
    s->groundHeight = zone->home.y;
    for (CritterSpotRing& r : s->rings)
        r.enabled = 1;
    // Spreads the phases an eighth apart so they don't run in step; phase 3 starts at 0.375.
    for (int k = 0; k < kCritterPhases; ++k)
        s->phases[k] = float(k) * 0.125f;
    // Set last, because SwarmTimeStep passes over a system that isn't running; a refused setup
    // leaves it 0.
    s->running = 1;
    return true;
}

void CritterSystemRelease(CritterSystem* s) {
    for (int g = 0; g < kCritterMaxGroups; ++g) {
        for (int l = 0; l < kCritterLists; ++l) {
            // The block size is worked out from the capacity, which is why the capacity is zeroed
            // only after the group's lists are freed. Nulling each pointer makes a second release
            // harmless.
            if (s->lists[g][l] && s->pool)
                s->pool->FreeMem(s->lists[g][l], CritterListBytes(s->capacity[g]), false);
            s->lists[g][l] = nullptr;
            s->listCount[g][l] = 0;
        }
        s->capacity[g] = 0;
        s->freePlaces[g] = 0;
        s->groupTotal[g] = 0;
    }
    s->kindTotal[0] = s->kindTotal[1] = 0;
    s->total = 0;
    s->groupCount = 0;
    // The handle words refer to critter records in the lists just freed, so none may stay behind.
    for (uintptr_t& h : s->handles)
        h = 0;
}

bool CritterGridSetup(CritterGrid* g, CritterSystem* s, MemoryManager* pool, float originX,
                      float originZ, float spacing, int32_t columns, int32_t rows) {
    // Old cells go first, so a grid can be set up again; after a refusal it has none.
    g->cells.Release();
    g->system = s;
    g->minHeight = g->maxHeight = 0.0f;
    g->anyVisible = g->upToDate = 0;
    if (!CritterGridArgsOk("lane", originX, originZ, spacing, columns, rows) ||
        !CritterGridCells(&g->cells, pool, originX, originZ, spacing, columns, rows))
        return false;
    if (s)
        s->lane = g;
    // Reads the system's ground height as each cell's reference height, so the system must already
    // be set up. It also sets anyVisible to 1, overriding the 0 above, while upToDate stays 0.
    GridLinkCells(g);
    return true;
}

bool CritterCountGridSetup(CritterCountGrid* g, CritterSystem* s, MemoryManager* pool,
                           float originX, float originZ, float spacing, int32_t columns,
                           int32_t rows) {
    g->cells.Release();
    g->system = s;
    if (!CritterGridArgsOk("count", originX, originZ, spacing, columns, rows) ||
        !CritterGridCells(&g->cells, pool, originX, originZ, spacing, columns, rows))
        return false;
    // The grid is attached only once its cells exist. Unlike lane cells, count cells get no
    // neighbour links here.
    if (s)
        s->count = g;
    return true;
}

void CritterNodePoolSetup(CritterNodePool* p, CritterNode* nodes, int32_t n) {
    p->free = p->active = nullptr;
    p->freeCount = p->activeCount = 0;
    // Pushing from the back leaves the free list in array order: with n = 3 it runs 0, 1, 2, null.
    // A null array or an n of 0 gives an empty pool.
    for (int32_t i = n - 1; nodes && i >= 0; --i) {
        nodes[i].next = p->free;
        p->free = &nodes[i];
        ++p->freeCount;
    }
}

void CritterWalkerListsSetup(CritterWalkerLists* l, CritterWalker* walkers, int32_t n) {
    for (CritterWalker*& a : l->active)
        a = nullptr;
    l->free = nullptr;
    l->activeCount = 0;
    // Same back-to-front threading as the node pool, but without a free count. Only the next link
    // is written, so the other fields keep what the caller's array held.
    for (int32_t i = n - 1; walkers && i >= 0; --i) {
        walkers[i].next = l->free;
        l->free = &walkers[i];
    }
}

// Builds two matrices with the axes in rows. With edges e1 = (2, 0, 0) and e2 = (0, 0, 3), x is
// (1, 0, 0), up is (0, 1, 0) and z is (0, 0, 1). The corner order decides which side is up, and
// the corners must span an area, since parallel edges give no up direction.
void CritterTriangleFrame(CritterTriangle* t, const QoVec* v0, const QoVec* v1, const QoVec* v2) {
    QoVec e1, e2, x, up, z;
    QoVecSub(&e1, v1, v0);
    QoVecSub(&e2, v2, v0);
    QoVecNorm(&x, &e1);
    QoVecCross(&up, &e2, &x);
    // The edges needn't meet at a right angle, so this product isn't of unit length yet; z below
    // is, being the product of two perpendicular unit vectors.
    QoVecNorm(&up, &up);
    QoVecCross(&z, &x, &up);
    t->rot.Set(x.x, x.y, x.z, 0.0f,     //
               up.x, up.y, up.z, 0.0f,  //
               z.x, z.y, z.z, 0.0f,     //
               0.0f, 0.0f, 0.0f, 1.0f);
    // Keeps the edges at full length, so local x and z are fractions along them: (0.5, 0, 0.5)
    // maps to v0 + e1 / 2 + e2 / 2, the middle of the edge from v1 to v2. Local y stays a true
    // distance along up.
    t->toWorld.Set(e1.x, e1.y, e1.z, 0.0f,  //
                   up.x, up.y, up.z, 0.0f,  //
                   e2.x, e2.y, e2.z, 0.0f,  //
                   v0->x, v0->y, v0->z, 1.0f);
}

bool CritterMeshBuild(CritterMesh* m, CritterTriangle* out, const CritterWalkTriangleDesc* d,
                      int32_t n, const int32_t* kinds, int32_t kindCount) {
    // Cleared before the checks, so a refused mesh reads as having no triangles.
    std::memset(static_cast<void*>(m), 0, sizeof(*m));
    if (!out || !d || !kinds || n < 1 || n > kCritterMaxTriangles || kindCount < 1 ||
        kindCount > kCritterMaxMeshKinds) {
        QO_WARNING("walk mesh refused: %d triangles, %d kinds", n, kindCount);
        return false;
    }
    // The whole input is checked before anything is written to out. A neighbour of -1 marks a
    // border edge; another value must name a different triangle of this mesh, with an entry edge
    // from 0 to 2. Whether that neighbour links back isn't checked.
    for (int32_t i = 0; i < n; ++i) {
        const CritterWalkTriangleDesc& t = d[i];
        if (t.kindIndex < 0 || t.kindIndex >= kindCount) {
            QO_WARNING("walk mesh refused: triangle %d has kind index %d of %d", i, t.kindIndex,
                       kindCount);
            return false;
        }
        for (int e = 0; e < 3; ++e) {
            const int32_t nb = t.neighbours[e];
            if (nb == -1)
                continue;
            if (nb < 0 || nb >= n || nb == i || t.entryEdges[e] < 0 || t.entryEdges[e] > 2) {
                QO_WARNING("walk mesh refused: triangle %d edge %d names neighbour %d by edge %d",
                           i, e, nb, t.entryEdges[e]);
                return false;
            }
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const CritterWalkTriangleDesc& t = d[i];
        CritterTriangle& o = out[i];
        std::memset(static_cast<void*>(&o), 0, sizeof(o));
        CritterTriangleFrame(&o, &t.verts[0], &t.verts[1], &t.verts[2]);
        for (int e = 0; e < 3; ++e) {
            // Indices become pointers into out, and each triangle points back at m, so neither may
            // move once built. Pointing at a triangle that isn't filled yet is fine, as only its
            // address is taken.
            o.neighbours[e] = t.neighbours[e] < 0 ? nullptr : &out[t.neighbours[e]];
            o.entryEdges[e] = int8_t(t.neighbours[e] < 0 ? -1 : t.entryEdges[e]);
        }
        o.kindIndex = t.kindIndex;
        o.mesh = m;
    }
    m->triangles = out;
    m->triangleCount = n;
    // The kind table is kept by pointer, not copied, so it must live as long as the mesh.
    m->kinds = kinds;
    m->kindCount = kindCount;
    return true;
}

// Restores the globals only; systems, grids and meshes already built are left as they are.
void CritterSystemResetForTests() {
    SwarmsPaused = false;
    SwarmTimeScale = 1.0f;
    SwarmRampRate = 30.0f;
    SwarmStitchStepLimit = 512;
    SwarmWalkerTurnLimit = 10;
    SwarmDownhillChance = 0.75f;
    SwarmBehaviourMode = 1;
    SwarmWalkerLimit1 = 30;
    SwarmWalkerLimit2 = 60;
    SwarmLureChance = 0.25f;
    SwarmLureTime = 0.25f;
    SwarmWalkerRestChance = 0.0f;
    SwarmPhaseStepOverride = 0.0f;
    SwarmLaunchForwardSpeed = 0.0f;
    SwarmLaunchUpSpeed = 0.0f;
    SwarmDomeDebugRing = -1;
    SwarmDomeDebugCount = 0;
}
