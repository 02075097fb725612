// The records of a critter swarm and the least of the critter pit that owns
// them: one CritterSystem per critter zone with its settings block, critters
// in eight lists per group, the handle table, the spot rings, the lane grid
// (cells with spots, neighbour links, height patches and visibility) and the
// count grid (cells with spots and critter counts), the animation slots and
// phases, the tumble rates, the thrown-critter node pool, the walkers'
// lists and the walk meshes; the pit's effect phases and rest chance; and
// the swarm globals shared by every system.
//
// Everything here runs on the main thread; the swarm update guards its lists
// with its own lock. The operations on these records are in
// crittersupport.h and critterwalk.h.
#pragma once

#include "davade/qocore/qocellgrid.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

class MemoryManager;
struct CritterSystem;
struct CritterZone;
struct CritterMesh;

// ---- Sizes ------------------------------------------------------------------

inline constexpr int kCritterMaxGroups = 4;
// Lists per group: the critters of one list share one animation phase.
inline constexpr int kCritterLists = 8;
inline constexpr int kCritterKinds = 2;
inline constexpr int kCritterPhases = 8;
inline constexpr int kCritterHandles = 96;
inline constexpr int kCritterRings = 4;
inline constexpr int kCritterSpots = 16;
// Animation slots per group.
inline constexpr int kCritterAnimSlots = 2;
inline constexpr int kCritterTumbles = 8;
inline constexpr int kCritterMaxMeshes = 4;
// The most critters one list of a group may hold.
inline constexpr int32_t kCritterMaxListCapacity = 1 << 16;
// The most columns or rows of a grid.
inline constexpr int32_t kCritterGridMaxSide = 1024;
// The most triangles of a walk mesh and entries of its kind table.
inline constexpr int32_t kCritterMaxTriangles = 1 << 16;
inline constexpr int32_t kCritterMaxMeshKinds = 256;

// x of a removed spot; also "no limit" in the view limits of the settings.
inline constexpr float kSpotRemoved = -1000.0f;
inline constexpr float kCritterNoLimit = -1000.0f;

// ---- Critters ---------------------------------------------------------------

// Flag bits of a critter.
enum : uint8_t {
    kCritterFlagState = 0x01,   // a per-critter state bit the update toggles
    kCritterFlagHandle = 0x02,  // registered in the handle table
    kCritterFlagRing = 0x0C,    // destination ring 0..3
    kCritterFlagKind = 0x40,    // kind 0 or 1
    kCritterFlagDead = 0x80,    // dead or inactive
    kCritterFlagsKept = 0x7C,   // what a new critter keeps of its slot's flags
};
inline constexpr int kCritterRingShift = 2;

// A target point on the ground.
struct CritterSpot {
    float x, z;
};

struct Critter {
    float x, y, z;
    // The negated squared horizontal distance to the target when a target is
    // set; 0 at spawn.
    float distSq;
    float targetX, targetZ;
    const CritterSpot* target;
    int16_t value;  // the spawn parameter
    uint8_t mark;   // cleared at spawn
    uint8_t flags;
};

inline int CritterRing(const Critter* c) {
    return (c->flags & kCritterFlagRing) >> kCritterRingShift;
}

// Handle-table words: 0 free, a critter, or this for a critter that died.
inline constexpr uintptr_t kCritterHandleDied = ~uintptr_t{0};

// ---- Spots ------------------------------------------------------------------

// Up to 16 spots; countF = count - 0.01 for random picks; fill takes the
// places that compaction frees.
struct CritterSpotList {
    CritterSpot spots[kCritterSpots];
    int32_t count;
    float countF;
    CritterSpot fill;
};

// A ring of 16 spots about a centre: world spot k = centre + offset k on the
// ground. Ring 0 is always enabled.
struct CritterSpotRing {
    VuVec centre;
    VuVec offsets[kCritterSpots];
    CritterSpot spots[kCritterSpots];
    uint8_t enabled;
};

// ---- Grids ------------------------------------------------------------------

// A cell of the lane grid. Its height at the fractions (u, v) across it is
// h00 + dx u + dz v + twist u v.
struct CritterLaneCell {
    CritterSpotList spots;
    const void* blocked;
    CritterLaneCell* up;     // row - 1
    CritterLaneCell* right;  // column + 1
    CritterLaneCell* down;   // row + 1
    CritterLaneCell* left;   // column - 1
    float h00, dx, dz, twist;
    float refHeight;  // the system's ground height
    float until;      // per-frame state, cleared at reset
    int16_t steps;
    uint8_t mark;
    uint8_t flag;
    int32_t visibility;  // 0 unseen, 1 partly, 2 wholly seen
    int32_t counters[2];
};

struct CritterCountCell {
    CritterSpotList spots;
    int32_t thisCount;
    int32_t lastCount;
};

// The lane grid over the zone: origin (minX, minZ), spacing cellSize,
// cellsX columns and cellsZ rows of its cell grid; cell (row, column) is
// cells[column + row * columns].
struct CritterGrid {
    QoCellGrid<CritterLaneCell> cells;
    CritterSystem* system = nullptr;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    uint8_t anyVisible = 0;  // some cell is visible
    uint8_t upToDate = 0;    // the visibility counts are current
};

struct CritterCountGrid {
    QoCellGrid<CritterCountCell> cells;
    CritterSystem* system = nullptr;
};

// ---- Animation --------------------------------------------------------------

// The blend of one phase: weight of the current frame, the next frame, and
// a tint 128, 128, 128, 32.
struct CritterBlend {
    float weight;
    int32_t reserved;
    int32_t next;
    int32_t current;
    int32_t tint[4];
};
static_assert(sizeof(CritterBlend) == 32);

struct CritterAnimSlot {
    uint8_t active;   // blended frames per phase
    uint8_t stepped;  // whole frames counted per phase
    int32_t frameCount;
    float frameRate;
    int32_t frames[kCritterPhases];
    float acc;
    CritterBlend blends[kCritterPhases];
};

// ---- Thrown critters and walkers -------------------------------------------

struct CritterNode {
    VuMtx mtx;  // orthonormal
    VuVec velocity;
    const VuMtx* tumble;  // kept at launch
    float life;           // 4.0 at launch
    float value;          // the launch value
    CritterNode* next;
};

struct CritterLaunch {
    VuMtx mtx;
    VuVec velocity;
    float value;
};

// The free nodes and the thrown (active) ones, each a singly linked list.
struct CritterNodePool {
    CritterNode* free;
    CritterNode* active;
    int32_t freeCount;
    int32_t activeCount;
};

struct CritterTriangle;

struct CritterWalker {
    float u, v;  // barycentric position on the triangle
    float timer;
    int16_t heading;
    int16_t targetHeading;
    const CritterTriangle* tri;
    uint8_t turns;
    uint8_t state;  // kWalkerWalking, kWalkerResting or kWalkerHeld
    CritterWalker* next;
};
enum : uint8_t { kWalkerWalking = 0, kWalkerResting = 1, kWalkerHeld = 2 };

// Walkers in eight active lists (one per animation phase) and a free list.
struct CritterWalkerLists {
    CritterWalker* active[kCritterPhases];
    CritterWalker* free;
    int32_t activeCount;
};

// A triangle of a walk mesh. rot: row 0 along edge 0, row 1 the triangle's
// up, row 2 their cross product. toWorld takes (u, 0, v) to the world: rows
// 0 and 2 run along edges 0 and 2 (vertex 1 - vertex 0, vertex 2 - vertex
// 0), row 1 is the up, row 3 vertex 0. Edge i runs from vertex i to vertex
// i + 1 (edge 2 back to vertex 0); a walker crossing edge i enters
// neighbours[i] by its edge entryEdges[i].
struct CritterTriangle {
    VuMtx rot;
    VuMtx toWorld;
    const CritterTriangle* neighbours[3];
    int8_t entryEdges[3];
    uint8_t lureEdge;     // 1 + the edge toward the nearest wanted kind; 0 none
    int16_t lureHeading;  // 0 none
    int32_t kindIndex;    // into the mesh's kind table
    const CritterMesh* mesh;
};

struct CritterMesh {
    CritterTriangle* triangles;
    int32_t triangleCount;
    const int32_t* kinds;
    int32_t kindCount;
    uint32_t flags;
};

// A triangle of a walk mesh as the level's critter data gives it:
// neighbour indices (-1 none) with the edges they are entered by.
struct CritterWalkTriangleDesc {
    QoVec verts[3];
    int32_t neighbours[3];
    int32_t entryEdges[3];
    int32_t kindIndex;
};

// ---- Settings ---------------------------------------------------------------

// The settings block of a system, in its field order (CritterSettingsDefaults
// writes it).
struct CritterSystemSettings {
    int32_t kind;
    int32_t attemptsPerCell;
    float maxHeightStep;  // the highest rise from one grid corner line to the next
    float rayLength;      // of the corner rays
    float groundOffset;
    float nearLimit;  // on the distance along a view's forward axis; kCritterNoLimit none
    float farLimit;
    float spare0;
    float countCell;
    float laneCell;
    float escapeLine;
    float thinning;
    int32_t group1Capacity;
    int32_t populationGroup;
    int32_t extra[2];
    int32_t rampLimits[2];  // of SwarmRampLimits
    int32_t fallingCount;
    uint8_t noProbe;
    uint8_t marching;
    uint8_t edgeTest;
    uint8_t killOutside;
    uint8_t scaredStop;
    uint8_t cornerProbe;  // the grid heights come from physics rays
    uint8_t steerBack;
    uint8_t spareByte;
    float rayOffset;  // the corner rays start this far above the zone's home height
    float scareLevel;
    float suckLevel;
    float spare1;
    float maxScare;
    float scaredSpeed;
    float normalSpeed;
    float rateSettings[3];
    float flowTurnRate;
    float spinRate;  // not written by the defaults
    // What SwarmFrameRates derives from the step t.
    float turnSteps[4];      // t x 65536, t x spinRate, t x 21845, t x 5461
    int32_t turnSteps16[4];  // the same truncated to 16-bit angles
    float turnCots[3];       // cotangents of turnSteps16[3], [1] and [0]
    float rateSteps[3];      // t x rateSettings
    float tickFraction;
    int32_t ticks;
    float viewRange;  // squared; 0 no limit. Not written by the defaults.
};

// ---- The system -------------------------------------------------------------

struct CritterSystem {
    CritterSystemSettings settings;
    const CritterZone* zone;
    MemoryManager* pool;  // the lists' memory
    int32_t groupCount;
    int32_t capacity[kCritterMaxGroups];  // per list of the group
    Critter* lists[kCritterMaxGroups][kCritterLists];
    int32_t listCount[kCritterMaxGroups][kCritterLists];
    int32_t freePlaces[kCritterMaxGroups];
    int32_t kindTotal[kCritterKinds];
    int32_t groupTotal[kCritterMaxGroups];
    int32_t total;
    int32_t listCursor;  // one for all groups
    CritterSpot home;
    VuVec centre;
    float groundHeight;
    float clock;
    float step;
    int32_t mode;  // 1 selects the pit's second ambient sound
    uint8_t running;
    uint8_t visible;
    uint8_t updateNow;
    CritterGrid* lane;
    CritterCountGrid* count;
    CritterSpotRing rings[kCritterRings];
    CritterNodePool* nodes;
    CritterWalkerLists walkers;
    CritterMesh meshes[kCritterMaxMeshes];
    int32_t meshCount;
    int32_t currentMesh;
    CritterAnimSlot anim[kCritterMaxGroups][kCritterAnimSlots];
    float phases[kCritterPhases];
    uintptr_t handles[kCritterHandles];
    float tumbleRates[kCritterTumbles][3];
    VuMtx tumble[kCritterTumbles];
    float ramp[2];
};

// ---- The critter pit --------------------------------------------------------

// A pit effect animates with phases and slots of its own.
struct CritterPitEffect {
    float phases[kCritterPhases];
    float step;
    CritterAnimSlot slots[kCritterAnimSlots];
};

struct BugPit;
struct Swarm;
struct CritterPit {
    CritterPitEffect effect;
    float restChance;
    // Its named bug pits (game/creatures/BugPits.h); null with a count of 0
    // when the level has none.
    BugPit* pits;
    int32_t pitCount;
    // Its named swarms (game/creatures/SwarmOps.h); null with a count of 0
    // when it has none.
    Swarm* swarms;
    int32_t swarmCount;
    // The critter kind its skins are made of (the ant boss's body); null
    // none.
    struct CritterKind* critterKind;
};

// ---- Swarm globals ----------------------------------------------------------

extern bool SwarmsPaused;
extern float SwarmTimeScale;          // 1.0
extern float SwarmRampRate;           // 30.0 per second
extern int32_t SwarmStitchStepLimit;  // 512
extern int32_t SwarmWalkerTurnLimit;  // 10
extern float SwarmDownhillChance;     // 0.75
extern int32_t SwarmBehaviourMode;    // 1
extern int32_t SwarmWalkerLimit1;     // 30
extern int32_t SwarmWalkerLimit2;     // 60
extern float SwarmLureChance;         // 0.25
extern float SwarmLureTime;           // 0.25 s
extern float SwarmWalkerRestChance;   // copied from the pit each update
extern float SwarmPhaseStepOverride;  // 0: off
// The speeds a launched walker leaves with along its forward and up axes;
// 0 at start (the swarm code sets them).
extern float SwarmLaunchForwardSpeed;
extern float SwarmLaunchUpSpeed;
// The rings DomeBuild stitches: all when the ring is negative, else count
// ring pairs from it.
extern int32_t SwarmDomeDebugRing;
extern int32_t SwarmDomeDebugCount;

// ---- Making the records -----------------------------------------------------

// Sets a system up for a zone: everything but the settings cleared; groups
// (1 to 4) with eight lists of capacities[g] critters each taken from the
// pool; free places 8 x capacity; home and centre from the zone's home
// point (its height the ground height); all four rings enabled; phase k at
// k / 8; running. False, reported and with nothing taken, for a zone that
// CritterZoneCheck refuses, a null pool, a bad group count or capacity, or
// when the pool runs out.
bool CritterSystemSetup(CritterSystem* s, MemoryManager* pool, const CritterZone* zone,
                        int32_t groups, const int32_t* capacities);
// Gives the lists back with their sizes; the system has no critters left.
void CritterSystemRelease(CritterSystem* s);

// A lane grid of columns x rows cells of size spacing from (originX,
// originZ), its cells linked (GridLinkCells) and the system's lane grid.
// False, reported, for a bad spacing or size (1 to kCritterGridMaxSide each
// way) or when the pool runs out.
bool CritterGridSetup(CritterGrid* g, CritterSystem* s, MemoryManager* pool, float originX,
                      float originZ, float spacing, int32_t columns, int32_t rows);
// The same for the count grid (its cells cleared).
bool CritterCountGridSetup(CritterCountGrid* g, CritterSystem* s, MemoryManager* pool,
                           float originX, float originZ, float spacing, int32_t columns,
                           int32_t rows);

// The n nodes on the free list, none thrown.
void CritterNodePoolSetup(CritterNodePool* p, CritterNode* nodes, int32_t n);
// The n walkers on the free list, every active list empty.
void CritterWalkerListsSetup(CritterWalkerLists* l, CritterWalker* walkers, int32_t n);

// Builds the n triangles of a walk mesh into out from their descriptions:
// frames from the vertices, neighbours and entry edges, kind indices into
// the kind table (kinds, kindCount), no lures. False, reported, with the
// mesh left empty, when a neighbour index, entry edge or kind index is out
// of range, a triangle names itself as neighbour, or the counts are bad.
bool CritterMeshBuild(CritterMesh* m, CritterTriangle* out, const CritterWalkTriangleDesc* d,
                      int32_t n, const int32_t* kinds, int32_t kindCount);
// rot and toWorld of a triangle from its three vertices.
void CritterTriangleFrame(CritterTriangle* t, const QoVec* v0, const QoVec* v1, const QoVec* v2);

// The swarm globals at their start values.
void CritterSystemResetForTests();
