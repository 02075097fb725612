// The bolt types: the permanent types read from "Stuff\BoltTypes.txt" at
// start-up (BoltSys_Init) and the level's 32 types read from the global
// file, the area's folder and the level's folder (BoltTypes_LevelLoad).
// Type index 0 .. count - 1 names a permanent type, count .. count + 31 a
// level type (BoltType_Get, BoltType_FindByName in
// game/progress/GameplayLookups.h). Main thread only.
#pragma once

#include "game/gameplay/BoltType.h"

#include <cstdint>

struct FlyingPart;
struct SfxIdList;
struct WorldInfo;

constexpr int32_t kBoltTypesMax = 32;        // blocks read from the global file
constexpr int32_t kBoltLevelTypeSlots = 32;  // the level's types
constexpr float kBoltAngleUnitsPerDegree = 182.04445f;

// Flags of BoltType::flags (the "flags" words and the single-flag keywords).
enum : uint32_t {
    kBoltFlagNoTerrain = 0x4,
    kBoltFlagNoSteal = 0x8,
    kBoltFlagNoOffscreenCull = 0x20,
    kBoltFlagOnlyHitsPlayers = 0x80,
    kBoltFlagNoDeflect = 0x100,
    kBoltFlagSingle = 0x200,
    kBoltFlagConverge = 0x400,
    kBoltFlagNoTarget = 0x800,
    kBoltFlagOrientate = 0x1000,
    kBoltFlagQuellix = 0x2000,
    kBoltFlagNoAngleChecks = 0x4000,
    kBoltFlagNoBounce = 0x8000,
    kBoltFlagNoCollide = 0x10000,
    kBoltFlag2dAngleCheck = 0x20000,
    kBoltFlagTrooper = 0x80000,
    kBoltFlagNoDeflectedBolt = 0x100000,
    kBoltFlagFlung10 = 0x200000,
    kBoltFlagFlung20 = 0x400000,
    kBoltFlagCanDeactivate = 0x800000,
    kBoltFlagNoScale = 0x2000000,
    kBoltFlagDamagesShields = 0x4000000,
    kBoltFlag2dCollision = 0x8000000,
    kBoltFlagSingleDebris = 0x20000000,
    kBoltFlagAdjustFlung = 0x40000000,
    kBoltFlagFreeze = 0x80000000,
};
// Flags of BoltType::flags2.
enum : uint32_t {
    kBoltFlag2DestroyShiny = 0x1,
    kBoltFlag2Water = 0x2,
    kBoltFlag2Torpedo = 0x4,
    kBoltFlag2AlongBarrel = 0x8,
    kBoltFlag2OnlyBosses = 0x10,
    kBoltFlag2ShootFlash = 0x20,
    kBoltFlag2Poison = 0x400,
    kBoltFlag2ImpactDetonate = 0x800,
    kBoltFlag2PlayerDeflect = 0x1000,
    kBoltFlag2Nonlethal = 0x2000,
    kBoltFlag2VfxGroundImpact = 0x4000,
    kBoltFlag2Underslung = 0x8000,
    kBoltFlag2TrackTarget = 0x10000,
};

// A registration entry: the type's name, where its index goes (or null), its
// five callbacks and its value. A list ends with a null name.
struct BoltRegistration {
    const char* name;
    int32_t* index;
    BoltTypeFn onFire;
    BoltTypeFn onFrame;
    BoltTypeFn onEnd;
    BoltTypeTerrainFn onTerrainHit;
    BoltTypeFn fifth;
    BoltTypeDamageFn value;
};

// The hit effect (bolt, tail/centre/head points, point index (-1 the
// centre), normal or null, ricochet flag); the muzzle position; the aim
// direction (a 16-bit yaw, the horizontal unit direction into out).
using BoltHitEffectFn = void (*)(Bolt* bolt, const QoVec* points, int32_t point,
                                 const QoVec* normal, int32_t ricochet);
using BoltMuzzleFn = void (*)(GameObject* character, QoVec* out);
using BoltAimFn = uint16_t (*)(GameObject* character, QoVec* out, const BoltType* type);

struct BoltSystem {
    BoltType* types;
    const BoltRegistration* registrations;
    int32_t count;
    void (*playerShot)(GameObject* shooter, const QoVec* position, int32_t kind);
    BoltHitEffectFn hitEffect;
    BoltMuzzleFn muzzle;
    BoltAimFn aim;
    int32_t (*targetHook)(Bolt* bolt, FlyingPart* part);          // 1: the hit is taken
    int32_t (*shotFilter)(GameObject* character, int32_t point);  // 0 refuses the point
};
// The record of game variant 2 and the one of variants 1 and 3.
extern BoltSystem BoltSystem_Variant2;
extern BoltSystem BoltSystem_Main;
// The current record (BoltSys_Init makes it current); null before.
extern BoltSystem* BoltSys_Current;

// Reads "Stuff\" + fileName into the permanent types (room from the arena),
// makes the record current with its default callbacks, and binds its
// registration list. 0 for a null record or a file that does not open.
int32_t BoltSys_Init(const char* fileName, BoltSystem* system, uintptr_t* cursor, uintptr_t* end);
// The record of that name among the level's slots (last to first, with a
// world) and the permanent types (last to first); null none.
const BoltType* BoltType_FindRecordByName(const char* name, const void* world);
// The level's types (the last level's cleared first) from "Stuff\" +
// fileName (only blocks on a scene of their own), the area's folder and the
// level's folder; then BoltTypes_RemapCharacters. Logs the count.
void BoltTypes_LevelLoad(const char* fileName, WorldInfo* world);
// Reads one file's blocks into the free level slots; keepLevelOnly drops
// blocks still on the default scene.
void BoltTypes_ReadLevelFile(const char* path, WorldInfo* world, int32_t keepLevelOnly);
// Copies the type into the first free level slot: its index, -1 when full.
int32_t BoltTypes_AddLevelType(const BoltType* type);
void BoltTypes_ClearLevel(WorldInfo* world);
// Binds the registration list and the character types' bolt slots.
void BoltTypes_Bind(WorldInfo* world);
void BoltTypes_RemapCharacters(WorldInfo* world);
// Adds the firing sound of every permanent and level type to the list.
void BoltTypes_CollectSfx(WorldInfo* world, SfxIdList* list);

void BoltTypesResetForTests();
