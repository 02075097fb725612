// Small game functions between the game code and the world: the ground and
// reflective-floor heights under a point, the kill height, a bump allocator
// over a caller's memory window, the loading of a list of script files, the
// rope material, the level-start reset of animated scene instances, and two
// accessors.
//
// The probes answer kNoGroundHeight (2000000.0) when nothing is found.
// Memory windows are a cursor word and an end word owned by the caller,
// holding addresses.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct QoMaterial;
struct QoScene;
struct WorldInfo;

// The most names a script list is read for, and the room for each path
// (terminator included).
constexpr int32_t kScriptListMax = 32;
constexpr int32_t kScriptPathChars = 64;
// The room for the rope texture's path (terminator included).
constexpr int32_t kRopePathChars = 64;

// The kill height's override; 0 means none.
extern float KillHeightOverride;
// The rope material, null until InitRopeMtl makes it.
extern QoMaterial* RopeMaterial;

// The floor height below p within range, ignoring c's own physics entity and,
// unless the probe switches or c say otherwise, the entities of the world's
// character list (at most 16 entities in all). Every entity taken out of the
// physics world is put back before it returns. kNoGroundHeight when nothing
// is found or the level has no collision scene.
float ProbeGroundHeight(GameObject* c, const QoVec* p, float range, int mask);
// The height of the ground below p that one can stand on: the nearest floor
// of ordinary surfaces (the probe's mask lets no flagged surface through, and
// it never counts characters or water) within kSolidGroundProbeRange below
// p; kNoGroundHeight when there is none. It replaces the results of the last
// probe.
constexpr float kSolidGroundProbeRange = 1000.0f;
float ProbeSolidGroundHeight(const QoVec* p);
// The height of a reflective floor below p within ReflectionProbeRange, or
// kNoGroundHeight.
float ProbeReflectionHeight(const QoVec* p);

void SetKillHeightOverride(float h);
// The height below which characters die: the override, else the level's
// kill height, else -4, less 1.
float GetKillHeight(const WorldInfo* w);

// n zeroed bytes at the window's cursor rounded up to 16, moving the cursor
// past them; null (changing nothing) when either pointer is null or the
// block would not end below end.
void* ArenaAlloc16(uintptr_t* cursor, uintptr_t* end, uint32_t n);

// Reads the list folder\listName (one file name first on each line), then
// loads each listed file folder\name with QoScriptFileLoad. Names that would
// leave the folder or overflow their slot are skipped with a warning, and
// names beyond the 32nd are ignored with one. Returns the last load's result,
// 0 when nothing was loaded.
int32_t LoadScriptFileList(const char* folder, const char* listName, uintptr_t* cursor,
                           uintptr_t end);

// Loads the texture "stuff\" + name into the window and makes RopeMaterial
// from it; returns the finalised material, or null.
QoMaterial* InitRopeMtl(const char* name, uintptr_t* cursor, uintptr_t* end);

// Level start: every animation record plays from its start again and,
// unless the scene is static, every special's linked record is rewound.
void ResetSceneInstanceAnims(QoScene* s);

// Applies CutsceneFlagMask through CutsceneFlagApply; its result.
uint32_t ApplyCutsceneFlagMask();
// The world being played, or null.
WorldInfo* GetWorldInfo();

// The override and the rope material back at their start values.
void GameProbeResetForTests();
