// Flocks: swarms of small creatures (bats, birds) that fly or run round a
// point of the level, steer round antinodes, characters and their bounds,
// wander, rest, flock together and follow a path. A flock is a light-weight
// gizmo of the kind "GizFlock": a FlockRecord kept in the arrays of the
// level's FlockSystem (made from the level arena with the gizmo set), reached
// by the gizmo core through the kind's callbacks. The creature models come
// from the level text's "flock_extras" section (up to five extras scenes).
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/characters/CharAnimPlayer.h"

#include <cstdint>

struct GameObject;
struct GIZMO;
struct GizmoSet;
struct GizmoTypeDesc;
struct LevelPath;
struct WorldInfo;

// FlockRecord::flags.
enum : uint32_t {
    kFlockFlocking = 0x1,       // cohesion, alignment (and separation on the ground)
    kFlockFlying = 0x2,         // three-dimensional movement; clear: x and z only
    kFlockSphere = 0x4,         // sphere bounds and scatter
    kFlockBox = 0x8,            // box bounds and scatter
    kFlockPathRestart = 0x40,   // at the path's end start again at point 0
    kFlockPathLoop = 0x80,      // loop along the path
    kFlockRepel = 0x200,        // characters repel the creatures
    kFlockScareOthers = 0x400,  // scale the repulsor of characters without mode bit 0
    kFlockScareBaddies = 0x800,
    kFlockLureOthers = 0x1000,
    kFlockLureBaddies = 0x2000,
    kFlockNoBounds = 0x4000,
    kFlockStartsHidden = 0x8000,
    kFlockModelSpecial = 0x10000,
    kFlockModelCharacter = 0x20000,
    kFlockClimb = 0x40000,
    kFlockSnapToGround = 0x80000,
    kFlockAtCentre = 0x100000,
    kFlockAlongPath = 0x200000,
};

// FlockRecord::state.
enum : uint16_t {
    kFlockVisible = 0x1,
    kFlockActive = 0x2,
    kFlockTriggered = 0x4,
    kFlockFinished = 0x8,
    kFlockArmed = 0x10,
};

// FlockCreature::flags.
enum : uint8_t {
    kFlockCreatureReleased = 0x1,
    kFlockCreatureFinished = 0x2,
    kFlockCreatureTurnB = 0x4,
    kFlockCreatureTurnA = 0x8,
};

// FlockAntinode::flags.
enum : uint8_t {
    kFlockAntinodeShared = 0x1,
    kFlockAntinodeStartsActive = 0x2,
    kFlockAntinodeActive = 0x4,
    kFlockAntinodeDynamic = 0x8,
};

constexpr int32_t kFlockNameSize = 32;
constexpr int32_t kFlockAntinodeNameSize = 128;
constexpr int32_t kFlockExtrasMax = 5;
constexpr int32_t kFlockCharPlayers = 5;
// The animations of character-model creatures: before and once triggered.
constexpr int32_t kFlockCharAnimWaiting = 1;
constexpr int32_t kFlockCharAnimTriggered = 3;
constexpr int32_t kFlockRepulsorsMax = 32;
constexpr int32_t kFlockSectionVersion = 2;

struct FlockCreature {
    QoVec position;
    QoVec heading;  // unit
    float yaw;      // radians, 0 along +z, growing towards +x
    float speed;
    float distSq;        // scratch: squared distance to the creature being steered
    float pathProgress;  // 0..1 along the current segment
    uint8_t flags;       // kFlockCreature... bits
    uint8_t pathSegment;
    float yawWander;
    float pitchWander;
    float restTimer;
};

struct FlockAntinode {
    QoVec position;
    QoVec halfExtents;
    float radius;
    uint8_t type;   // 0 sphere, 1 box
    uint8_t flags;  // kFlockAntinode... bits
    char name[kFlockAntinodeNameSize];
};

struct FlockRecord {
    char name[kFlockNameSize];
    FlockCreature* creatures;
    uint16_t creatureCount;
    uint32_t flags;
    QoVec position;
    QoVec centre;
    float yawWanderRate, yawWanderLimit, pitchWanderRate, pitchWanderLimit;
    float flightTimeFloor, flightTime;
    float reserved[2];
    uint16_t crowdLimit;
    float cohesionWeight, cohesionRadius, separationRadius, alignmentWeight, alignmentRadius;
    float speed, minSpeedFactor, maxSpeedFactor, lookAheadTime, creatureRadius;
    float releaseInterval, releaseTimer;
    uint32_t releasedCount, finishedCount;
    float boundsRadius;
    QoVec boundsHalf;
    float homePull;
    FlockAntinode* antinodes;
    uint16_t antinodeCount;
    const LevelPath* path;
    const float* pathLengths;
    float pathSpeedFactor, pathRadius;
    QoHSpecial modelSpecial;
    float animSpeed, animTime;
    int16_t charType;  // -1 none
    // The character model's players, one per creature group; their
    // instances come from the level arena (Flock_LoadSection) and go with
    // Flock_FreeExtras.
    CharAnimPlayer charPlayers[kFlockCharPlayers];
    float scareFactor, lureFactor;
    uint8_t triggerKind, triggerFilter;
    QoVec triggerOffset;
    float triggerRadius;
    QoVec triggerHalf;
    QoVec triggerCentre;
    uint16_t visibleCount;
    float nearestDistSq;
    QoVec nearestPosition;
    uint16_t state;  // kFlock... state bits
};

struct FlockExtra {
    QoScene* scene;
    float animSpeed;
};

struct FlockSystem {
    FlockRecord* flocks;
    uint16_t flockCount;
    FlockCreature* creatures;
    FlockRecord* dynamicFlocks;
    uint16_t dynamicFlockCount;
    FlockCreature* dynamicCreatures;
    FlockAntinode* antinodes;
    uint16_t antinodeCount;  // per-flock antinodes
    FlockAntinode* shared;
    uint16_t sharedCount;
    FlockAntinode* dynamicAntinodes;
    uint16_t dynamicAntinodeCount;
    float* pathLengths;
    FlockExtra extras[kFlockExtrasMax];
    uint8_t extraCount;
    uint16_t dynamicFlockCapacity, dynamicCreatureCapacity, dynamicAntinodeCapacity;
    // The level's capacities, kept so that no reader passes them.
    uint16_t flockCapacity, creatureCapacity, antinodeCapacity, pathLengthCount;
};

// ---- Start-up: the game-wide extras added to every level's capacities ----
void Flock_SetExtraDynamicFlocks(int32_t n);
void Flock_SetExtraDynamicCreatures(int32_t n);
void Flock_SetExtraDynamicAntinodes(int32_t n);

// ---- The level's system ----
// The system from the level arena (all arrays zeroed), also stored in the
// world; null without a world or level record, or when the arena is full.
FlockSystem* Flock_CreateSystem(WorldInfo* world);
// The "flock_extras" section of the level text (world->levelTextLength
// bytes): at most five scenes into the level arena; with wantDefault the
// "BatSwarm" scene when no entry named it. The number of entries.
int32_t Flock_LoadExtras(WorldInfo* world, const char* levelText, int32_t wantDefault);
// Frees the extras scenes and the character instances of the flocks.
void Flock_FreeExtras(WorldInfo* world);
// Handler of "anim_speed" while an entry is open.
struct QoFPar;
void FlockExtras_AnimSpeed(QoFPar* reader);
int32_t Flock_FindExtraSpecial(WorldInfo* world, QoHSpecial* out, const char* name);
int32_t Flock_FindExtraSpecialSpeed(WorldInfo* world, QoHSpecial* out, float* speed,
                                    const char* name);

// One float per point of every path of the level scene (0, then the segment
// lengths); the number written, at most `capacity`.
int32_t FlockPath_ComputeLengths(const WorldInfo* world, float* out, int32_t capacity);
// The flock's path and its slice of the length table; a path not in the
// table leaves the flock without one.
void FlockPath_Link(FlockSystem* system, const WorldInfo* world, FlockRecord* flock,
                    const LevelPath* path);

// ---- The ".giz" section ----
int32_t Flock_LoadSection(WorldInfo* world, void* system);
void Flock_SaveSection(int32_t pass, void* system);
void Flock_AssignCreatures(FlockSystem* system);
void Flock_GroupSharedAntinodes(FlockSystem* system);

// ---- The kind ----
FlockRecord* Flock_GetRecordData(GIZMO* record);
int32_t Flock_Activate(GIZMO* record, int32_t on);
int32_t Flock_StoreProgress(int32_t store, void* system, void* record);
int32_t Flock_RestoreProgress(int32_t restore, void* system, void* record);

// ---- Look-ups and run-time additions ----
FlockSystem* Flock_LevelSystem(const WorldInfo* world);
FlockRecord* Flock_AddDynamic(WorldInfo* world, int32_t n);
FlockAntinode* FlockAntinode_AddDynamic(WorldInfo* world, const QoVec* position, float radius);
FlockRecord* Flock_FindByName(const char* name, WorldInfo* world);
FlockRecord* Flock_FindByNameExact(const char* name);
FlockAntinode* FlockAntinode_FindByName(const char* name);
void FlockAntinode_SetActive(FlockAntinode* antinode, int32_t on);

// ---- Behaviour ----
void Flock_Reset(FlockRecord* flock);
void Flock_Update(WorldInfo* world, void* system, float dt);
void Flock_Draw(WorldInfo* world, void* system, float dt);
// Moves along the path by distance: 1 at the end of a path that does not
// loop, else 0; the target point into *target.
int32_t FlockPath_Advance(const FlockRecord* flock, uint8_t* segment, float* progress,
                          float distance, int32_t loop, QoVec* target);

void FlocksResetForTests();
