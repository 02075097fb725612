// The operations on a critter swarm's records (crittersystem.h) that the
// swarm update calls: spawning and targeting critters, the handle table,
// spot rings and spot lists, the lane and count grids (links, resets,
// visibility from the views' frustums, height patches from the ground), the
// swarm's time step, view test and animation phases, per-frame rates, ramps
// and tumbles, and small helpers.
//
// Random numbers come from the engine generator (QoRand, QoRandFloat).
// Nothing here takes a lock. 16-bit angles wrap in unsigned arithmetic.
#pragma once

#include "game/creatures/crittersystem.h"

#include <cstdint>

struct QoMaterial;
struct QoMtx;

// ---- Critters and handles ---------------------------------------------------

// c's target = t (its x and z too); flag bit 0 = bit; distSq = minus the
// squared horizontal distance from c to t.
void CritterSetTarget(Critter* c, const CritterSpot* t, int bit);
// A new critter of the group at pos: the eight lists are tried in turn, the
// system's list cursor moving on by one (7 wraps to 0) before each try; the
// first list below the group's capacity takes it (CritterInit, kind bit =
// kind != 0) and the counters follow. Null, with no counter changed, when
// all eight are full or the group is not one of the system's. Runs inside
// time-bar section 17.
Critter* SpawnCritter(CritterSystem* s, int group, int kind, const QoVec* pos, int value);
// The record part of a spawn: position pos, distSq 0, target the home point,
// flags kept in bits 2-6 only, mark 0, the value.
void CritterInit(Critter* c, CritterSystem* s, const QoVec* pos, int value);
// The same at the origin with value 0.
void CritterInitAtOrigin(Critter* c, CritterSystem* s);

// Stores c in the first free word of the handle table (or, with none free,
// the first word of a critter that died) and sets c's handle bit; returns
// the handle (word + 1), 0 when the table is full.
int CritterHandleAdd(CritterSystem* s, Critter* c);
// The critter of a handle; null for 0, a handle off the table, a free word
// or one whose critter died.
Critter* CritterHandleGet(const CritterSystem* s, int h);
// Frees handle h, clearing its critter's handle bit when the word holds one.
// Nothing for 0 or a handle off the table.
void CritterHandleRelease(CritterSystem* s, int h);
// The word holding oldC gets newC (a moved record); nothing for null oldC.
void CritterHandleReplace(CritterSystem* s, const Critter* oldC, Critter* newC);

// The live critters; the mode word. 0 for a null system.
int CritterTotal(const CritterSystem* s);
int CritterSystemMode(const CritterSystem* s);

// Every critter of the group (-1: all groups) heading to ring fromRing heads
// to toRing, with distSq 0 and flag bit 0 cleared.
void RetargetCritters(CritterSystem* s, int group, int fromRing, int toRing);
// A live critter within r of p on the ground (and -10000 < y < 10000).
bool AnyCritterNear(const CritterSystem* s, const QoVec* p, float r);

// ---- Spots ------------------------------------------------------------------

void SpotRingPlace(CritterSpotRing* r, const QoVec* centre);
// Clears the enabled byte of ring 1, 2 or 3 (ring 0 stays enabled).
void SpotRingDisable(CritterSystem* s, int i);
// For c's destination ring: 0 when it is disabled; 3 (arrived) when a spot
// picked with QoRand & 15 is not nearer the ring's centre than c is or c is
// within 0.5 of the centre; else targets the spot and returns 1.
int CritterPickRingSpot(Critter* c, CritterSystem* s);

// Appends a spot to a list of fewer than 16.
void SpotListAdd(CritterSpotList* l, float x, float z);
// Drops the removed spots keeping the order; the freed places get the fill
// spot; count and countF follow.
void SpotListCompact(CritterSpotList* l);
// The spot at trunc(QoRandFloat x countF) of the list (null for an empty
// list); of a ring, the spot QoRand & 15.
const CritterSpot* SpotListRandom(const CritterSpotList* l);
const CritterSpot* SpotListRandom(const CritterSpotRing* r);
void SpotMarkRemoved(CritterSpot* spot);
bool SpotIsRemoved(const CritterSpot* spot);

// ---- Grids ------------------------------------------------------------------

// Every cell: reference height the system's ground height, not blocked,
// flag 0, linked to its up, right, down and left neighbours (null at the
// border). anyVisible = 1.
void GridLinkCells(CritterGrid* g);
// Every cell's per-frame state, blocked pointer and counters cleared.
void GridResetCells(CritterGrid* g);
// Both counters of every cell 0.
void GridResetCounts(CritterCountGrid* g);
// When the lane grid has a visible cell: every cell's last count = this
// count, this count = 0.
void GridLatchCounts(CritterCountGrid* g);
// Every cell's visibility 1; anyVisible = 1, upToDate = 0.
void GridMarkAllVisible(CritterGrid* g);
// Every cell's visibility from the frustums of views 0 .. views - 1
// (SwarmFrustumTable): 2 when every view sees it whole, 1 when some view
// sees some of it, else 0; anyVisible when some view sees some of the grid;
// upToDate = 1.
void GridMarkVisible(CritterGrid* g, int views);
// Every cell's height patch, from physics rays when the settings ask for
// them, else from the reference heights around it; the grid's height range.
void GridCellHeights(CritterGrid* g);
// The mean reference height of the existing cells of the 2 x 2 block (i, j)
// (0 or 1 each) of a 3 x 3 neighbourhood a[3 column + row]; 0 when none
// exists or i, j are out of range.
float CornerHeightAverage(const CritterLaneCell* const* a, int i, int j);
// y - hit fraction x length of a ray down from (x, y, z) through the level's
// physics world; fallback without a world, a hit or at a fraction of 0.
float GroundHeightBelow(float length, float x, float y, float z, float fallback);
// Targets a spot of a cell below k (its down neighbour, or beside that one):
// 1, or 2 when there is none. index is c's place in its list: blocks of four
// alternate between looking beside the down cell always and only when the
// down cell is no use.
int CritterPickCellSpot(Critter* c, int index, const CritterLaneCell* k);
// A random point within r of centre (x, z) that lies in the zone, three
// tries, else the zone's outline point nearest the last. out = (x, z).
// True when the point is a try inside the zone.
bool RandomPointInZone(const CritterZone* z, float r, const QoVec* centre, float* out);
// Item i's place on the swarm debug grid.
void GridItemPosition(int i, int columns, float scale, float* x, float* z, float* cell);
// Debug lines: a vertical line at every spot, and the grid's lines, at the
// system's ground height.
void DrawGridSpots(const CritterGrid* g);
void DrawGridLines(const CritterGrid* g);

// ---- Animation and time -----------------------------------------------------

// 1 when the swarms are paused or s is not running; else the view test
// (SwarmVisibility, inside time-bar section 17), step = dt x SwarmTimeScale,
// the clock advanced, and s marked for update when visible; 0. views are
// the views' camera matrices (row 2 forward, row 3 position).
int SwarmTimeStep(CritterSystem* s, int views, const QoMtx* viewMtx, float dt);
// s->visible: some view has s's centre within the view range and between
// the near and far limits along its forward axis. Returns it.
int SwarmVisibility(CritterSystem* s, int n, const QoMtx* viewMtx);
// The phases advance by the system's step; the animation slots follow.
void SwarmAdvancePhases(CritterSystem* s, float animRate);
void PitAdvancePhases(CritterPitEffect* p, float animRate);
// The per-frame steps, cotangents and ticks of the system's step.
void SwarmFrameRates(CritterSystem* s);
// The two ramps rise by dt x SwarmRampRate up to their limits.
void SwarmRampLimits(CritterSystem* s, float dt);
// Eight random triples of rotation rates; each frame eight rotations from
// the rates x dt.
void SwarmRandomTumble(CritterSystem* s);
void SwarmTumbleMatrices(CritterSystem* s, float dt);

// ---- Other ------------------------------------------------------------------

void CritterSettingsDefaults(CritterSystemSettings* k);
// The defaults as the critter pit sets a new system: far limit 20, spare0
// 0.25.
void CritterPitSettingsDefaults(CritterSystemSettings* k);

// A block carved from a cursor: start = cursor, end = cursor rounded up to
// 16 plus size; the cursor moves to end.
struct CritterBlock {
    uintptr_t start;
    uintptr_t end;
    int32_t uses;
};
void CarveBlock(CritterBlock* b, uintptr_t* cursor, uint32_t size);

struct CritterPointBuffer {
    QoVec points[64];
    int32_t count;
    uint8_t flags[2];
    int32_t user;
};
void PointBufferClear(CritterPointBuffer* b);
void PointBufferSetClear(CritterPointBuffer (&set)[4]);
// Copies a whole buffer; the copy's user word 0.
void PointBufferCopy(CritterPointBuffer* dst, const CritterPointBuffer* src);

struct CritterInfluenceRequest {
    uint8_t kind;
    VuVec a, b;
    int32_t values[6];
    uint8_t options[2];
    int32_t amount;
};
struct CritterInfluence {
    uint8_t kind;
    VuVec a, b;
    int32_t values[6];
    uint8_t options[2];
    float total;
};
// Copies the request into the record and adds its amount to the total.
void InfluenceUpdate(CritterInfluence* to, const CritterInfluenceRequest* r);

// Keeps the critter material out of the opaque sort layer; the finalised
// material.
QoMaterial* MaterialSetFlag(QoMaterial* m);
// Walkers of the eight active lists whose triangle's kind (through its
// mesh's kind table) is one of kinds[0 .. n - 1].
int CountCrittersOfKinds(const CritterWalkerLists* l, const int32_t* kinds, int n);
// Mesh i made current (null for i off the meshes); a new mesh made current
// (null when all are taken).
CritterMesh* SelectMesh(CritterSystem* s, int i);
CritterMesh* AddMesh(CritterSystem* s);
int RoundUpBy4(int a);
int PitExtraBufferSize();
void TraceHook(const char* file, int line);

struct CritterRadius {
    float radius;
    float radiusSq;
};
void CritterRadiusSet(CritterRadius* r, float radius);
float CritterRadiusSq(const CritterRadius* r);
// The current mesh's flags; 0 without one.
uint32_t CritterMeshFlags(const CritterSystem* s);
// Neighbour i of a triangle and its entry edge; null and -1 for i off 0..2.
const CritterTriangle* TriangleNeighbour(const CritterTriangle* t, int i);
int TriangleEntryEdge(const CritterTriangle* t, int i);
inline void CritterClearWord(int32_t* w) { *w = 0; }
