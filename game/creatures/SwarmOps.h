// The swarm operations the bosses and level scripts call: a named swarm of a
// critter pit with its ground critters and their tracking handles, the
// thrown (debris) critters, a flat ground grid that can be marked, three
// attractors, holes, emitters with handles, the state counters, and the
// skin swarm of a critter kind: up to 2,560 ants on the segments of the
// layouts of characters' skeletons.
//
// These are the least forms: the records hold what the callers read and
// write, and the operations keep them consistent; the ants do not walk,
// fly or draw yet.
#pragma once

#include "davade/anim/qoskeleton.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/creatures/crittersystem.h"

#include <cstdint>

struct CritterPit;

// ---- Sizes ------------------------------------------------------------------

inline constexpr int32_t kSwarmNameSize = 32;
inline constexpr int32_t kSwarmGroundMaxSide = 64;
inline constexpr int32_t kSwarmAttractors = 3;  // indices 1 to 3
inline constexpr int32_t kSwarmMaxHoles = 16;
inline constexpr int32_t kSwarmMaxEmitters = 16;
inline constexpr int32_t kSwarmStates = 32;
inline constexpr int32_t kSwarmMaxCritters = 64;  // ground critters made one by one
inline constexpr int32_t kSwarmDebrisNodes = 256;
inline constexpr int32_t kSwarmSkinMaxAnts = 2560;
inline constexpr int32_t kSwarmSkinLists = 8;
inline constexpr int32_t kSwarmMaxLayouts = 4;
inline constexpr int32_t kSwarmMaxSegments = 128;  // per layout
inline constexpr int32_t kCritterKindSkins = 2;
// The most skin ants one Swarm_DrawIntoGround call takes back.
inline constexpr int32_t kSwarmDrawPerCall = 64;

// ---- Ground grid ------------------------------------------------------------

struct SwarmGroundCell {
    float heightOffset;  // where marked critters ride
    uint8_t block;       // how strongly the cell holds critters back
    uint8_t hole;        // a hole is registered in the cell
};

// A flat grid at height base: columns x rows cells of cellSize from
// (originX, originZ); cell (row, column) is cells[column + row * columns].
struct SwarmGround {
    float originX, originZ, cellSize;
    int32_t columns, rows;
    float base;
    uint8_t defaultBlock;
    SwarmGroundCell cells[kSwarmGroundMaxSide * kSwarmGroundMaxSide];
};

// ---- Critters ---------------------------------------------------------------

// Flag bits of a ground critter.
enum : uint8_t {
    kSwarmCritterState = 0x01,
    kSwarmCritterMode = 0x0C,  // 2-bit mode
    kSwarmCritterUsed = 0x10,  // the slot holds a critter
    kSwarmCritterHeld = 0x80,  // held by a boss
};
inline constexpr int kSwarmCritterModeShift = 2;

struct SwarmCritter {
    float x, y, z, w;
    uint16_t turn;
    uint16_t second;
    uint8_t kind;
    uint8_t group;
    uint8_t flags;
};

// A thrown critter: the start point in the matrix's translation row, then
// its velocity and a weight.
struct SwarmSpawn {
    VuMtx matrix;
    float velocity[3];
    float weight;
};

// ---- Attractors, holes, emitters --------------------------------------------

struct SwarmAttractor {
    VuVec point;
    float strength;
    uint8_t set;
    uint8_t locked;
};

struct SwarmHole {
    VuVec point;
    float strength;
};

struct SwarmEmitter {
    VuVec position;
    float rate;  // critters a second
};

// ---- Skin -------------------------------------------------------------------

// The segment a skin ant is started on, where along it, and its turn.
struct SwarmSkinSpawn {
    int32_t segment;
    float u, v;
    uint16_t turn;
};

struct SwarmSkinAnt {
    int16_t segment;  // -1: free
    uint16_t turn;
    float u, v;
    uint8_t list;
    uint8_t layout;
};

// The segments of a character's skeleton: one per joint pair, or one per
// joint of the pose without a pair list; segment k belongs to joint
// joints[k].
struct SwarmSkinLayout {
    const void* model;
    const QoAnimPose* pose;
    int32_t segmentCount;
    int16_t joints[kSwarmMaxSegments];
    int16_t ends[kSwarmMaxSegments];  // the pair's second joint, or the joint itself
};

struct SwarmSkin {
    VuMtx matrix;
    uint8_t matrixChanged;
    uint8_t staticFlag;
    float spread;
    int32_t count;
    int32_t capacity;
    int32_t listCounts[kSwarmSkinLists];
    int32_t nextList;
    SwarmSkinLayout layouts[kSwarmMaxLayouts];
    int32_t layoutCount;
    int32_t currentLayout;  // -1 none
    const void* posedModel;
    const QoAnimPose* posedPose;
    int32_t freeCount;
    int16_t freeStack[kSwarmSkinMaxAnts];
    SwarmSkinAnt ants[kSwarmSkinMaxAnts];
};

// ---- The swarm --------------------------------------------------------------

struct Swarm {
    char name[kSwarmNameSize];
    CritterSystem* system;  // the critter records it runs over; may be null
    SwarmGround* ground;    // null: no ground grid
    SwarmSkin* skin;        // set for a skin swarm
    Swarm* groundSwarm;     // a skin's source of ants
    const CritterSystemSettings* settings;
    int32_t kindId;
    int32_t stateCounts[kSwarmStates];
    float shedding;
    float speedFactor;  // 1.0
    SwarmAttractor attractors[kSwarmAttractors];
    SwarmHole holes[kSwarmMaxHoles];
    int32_t holeCount;
    SwarmEmitter emitters[kSwarmMaxEmitters];
    uint32_t emitterHandles[kSwarmMaxEmitters];  // 0: free
    uint32_t nextEmitterHandle;
    SwarmCritter critters[kSwarmMaxCritters];
    uint32_t tracked[kSwarmMaxCritters];  // tracked slot + 1 per handle index; 0 free
    CritterNodePool debris;
    CritterNode debrisNodes[kSwarmDebrisNodes];
};

// A critter kind: its id and the skins made of it.
struct CritterKind {
    int32_t id;
    int32_t skinCount;
    Swarm skinSwarms[kCritterKindSkins];
    SwarmSkin skins[kCritterKindSkins];
};

// The record CritterKind_CreateSkin reads: the matrix the skin follows, the
// most ants, a reserved word, the swarm its ants come from and the pit's
// settings block.
struct SwarmSkinRecord {
    VuMtx matrix;
    int32_t mostAnts;
    int32_t reserved;
    Swarm* ground;
    const CritterSystemSettings* settings;
};

// ---- Globals shared by every swarm -----------------------------------------

extern float SwarmSharedA;    // 0.0
extern int32_t SwarmSharedB;  // 0
extern int32_t SwarmSharedC;  // a switch, 1
// The two limits are SwarmWalkerLimit1 and SwarmWalkerLimit2 (30 and 60) of
// crittersystem.h.

// ---- Making swarms ----------------------------------------------------------

// An empty swarm of that name (cut to 31 characters) over the system (may
// be null) with the ground grid (may be null), speed factor 1, its debris
// nodes free.
void Swarm_Setup(Swarm* s, const char* name, CritterSystem* system, SwarmGround* ground);
// A flat grid of columns x rows (1 to kSwarmGroundMaxSide each) cells at the
// base height, every cell unmarked with the default block byte. False,
// reported, for a bad size or cell size.
bool SwarmGround_Setup(SwarmGround* g, float originX, float originZ, float cellSize,
                       int32_t columns, int32_t rows, float base, uint8_t defaultBlock);
// The cell under the point; null outside the grid or without one.
SwarmGroundCell* SwarmGround_CellAt(SwarmGround* g, const VuVec* point);

// The pit's swarm of that name (any case), or null.
Swarm* Swarm_FindByName(CritterPit* pit, const char* name);

// ---- Ground and marks -------------------------------------------------------

// The height of the ground grid at the point: its base; the point's own
// height without a grid.
float Swarm_GetGroundHeight(const Swarm* s, const VuVec* point);
// Marks the cells whose centres lie within the radius of the point: height
// offset base + 0.01 + height (height >= 0) or base - 0.01; block byte 0 for
// level < 0, the default for level 0, else level x 100 capped at 255.
void Swarm_Disturb(Swarm* s, const VuVec* point, float radius, float height, float level);
// Sets attractor index (1 to 3) at the point with the strength and locks it;
// other indices do nothing.
void Swarm_SetAttractor(Swarm* s, int32_t index, const VuVec* point, float strength);
// Clears the lock flag of attractor index (1 to 3).
void Swarm_ReleaseAttractor(Swarm* s, int32_t index);
// Registers a hole at the point in the hole list and the ground grid's cell;
// false when the list is full.
bool Swarm_AddHole(Swarm* s, const VuVec* point, float strength);
// Adds an emitter and writes its handle (never 0); false, with the handle
// 0, when the list is full.
bool Swarm_AddEmitter(Swarm* s, const SwarmEmitter* e, uint32_t* handle, int32_t flag);
// Removes the emitter of *handle and clears the handle; false when the
// handle is not found.
bool Swarm_RemoveEmitter(Swarm* s, uint32_t* handle);

// ---- Critters ---------------------------------------------------------------

// Starts a free debris critter flying from the record; false when none is
// free.
bool Swarm_AddCritter(Swarm* s, const SwarmSpawn* spawn);
// A ground critter at the point of that kind, mode (0 to 3) and turn; null
// when the swarm has no free slot.
SwarmCritter* Swarm_CreateCritter(Swarm* s, const VuVec* point, int32_t a, int32_t kind,
                                  int32_t mode, int32_t b, int32_t c, uint16_t turn);
// Tracks a created critter: its handle, 0 when it is not the swarm's or no
// handle is free. A critter tracked twice keeps its handle.
uint32_t Swarm_Track(Swarm* s, SwarmCritter* c);
// The tracked critter of the handle, or null.
SwarmCritter* Swarm_GetCritter(Swarm* s, uint32_t handle);
// Stops tracking the handle; its critter's slot is freed.
void Swarm_Untrack(Swarm* s, uint32_t handle);
// Every critter of the group (all groups when negative) with mode from gets
// mode to, its second word and its flag bit 0 cleared.
void Swarm_SwitchMode(Swarm* s, int32_t group, int32_t from, int32_t to);

// ---- Skin -------------------------------------------------------------------

// A skin swarm of the kind that follows the record's matrix and takes its
// ants from the record's ground swarm, with at most mostAnts ants (1 to
// 2560); null when the kind has no skin left or the record is bad.
Swarm* CritterKind_CreateSkin(CritterKind* kind, const SwarmSkinRecord* record);
// Registers a skeleton with the skin: segments from the joint pairs ended by
// -1, -1 (pairs naming a joint outside the pose are left out), or one per
// joint without pairs. Its layout id, or -1 when the skin has no room.
int32_t Swarm_AddSkinLayout(Swarm* skin, const void* model, const QoAnimPose* pose,
                            const int32_t* pairs);
// Makes that layout current; an unknown id does nothing.
void Swarm_SetSkinLayout(Swarm* skin, int32_t layout);
// Takes a free skin ant onto the segment of the current layout; false when
// no ant is free, there is no current layout or the segment is not one of
// its.
bool Swarm_AddSkinAnt(Swarm* skin, const SwarmSkinSpawn* spawn);
// Every skin ant goes back to the free list; the count drops to 0.
void Swarm_ClearSkin(Swarm* skin);
// Skin ants on segments of the listed joints of the current layout; 0 for
// a count of 0 or less.
int32_t Swarm_CountOnJoints(const Swarm* skin, const int32_t* joints, int32_t count);
// The skin ants on the listed joints leave the skin.
void Swarm_ReleaseFromJoints(Swarm* skin, int32_t kindId, const int32_t* joints, int32_t count,
                             int32_t flag);
// Takes up to kSwarmDrawPerCall skin ants back into the ground towards the
// point.
void Swarm_DrawIntoGround(Swarm* skin, int32_t kindId, const VuVec* point, const VuVec* direction,
                          float a, float b);
// Poses the skin over a character's skeleton: the model, pose and matrix
// the ants follow.
void Swarm_PoseSkin(Swarm* skin, const void* model, const QoAnimPose* pose, const VuMtx* matrix,
                    int32_t flag);
// Moves the skin's ants after posing: they keep their places on their
// segments.
void Swarm_UpdateSkin(Swarm* skin);
// The ant's matrix: the skin's matrix, the ant on it.
void Swarm_SkinAntMatrix(const SwarmSkinAnt* ant, const SwarmSkin* skin, VuMtx* out);

// The shared globals at their start values.
void SwarmOpsResetForTests();
