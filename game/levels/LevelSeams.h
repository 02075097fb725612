// What the game asks of the level layer before the level list, the
// world-info records and the level sections exist: the one-time set-ups of
// the world-info records and the game cameras, the per-frame steps of a
// world's super counters, level resource lists and level animation sets, the
// level list's state, level-change requests (recorded), the level's
// collectable counters (one word) and the level's physics world (none). The
// step bodies note their calls in the seam log (davade/qocore/qoseams.h) and
// do nothing more; null worlds are accepted.
#pragma once

#include <cstdint>

class EdStream;
class PholmWorld;
struct LevelData;
struct WorldInfo;

// The one-time set-up of the world-info records, from the permanent region
// [*cursor, end) (the cursor moves past what it takes: nothing yet).
void WorldInfo_InitOnce(uintptr_t* cursor, uintptr_t end);
// The one-time set-up of the game cameras' permanent tables, from the same
// region (nothing is carved yet).
void GameCam_InitializePerm(uintptr_t* cursor, uintptr_t end);

// Per-frame steps of a world.
void SuperCounter_Refresh(WorldInfo* world);
void LevelResources_Update(WorldInfo* world, float timeStep);
void LevelAnimSets_Step(WorldInfo* world, float timeStep);

// The level list's state: the current level (-1 none) and the level being
// loaded (-1 none: no level change runs).
extern int32_t Levels_Current;
extern int32_t Levels_Loading;
inline bool Levels_IsChangeRunning() { return Levels_Loading != -1; }
// The front-end level's record, once the level list names it; null before.
extern LevelData* Levels_FrontEnd;

// Requests a change of level: recorded (the calls and the last arguments).
void Levels_RequestChange(LevelData* level, int32_t entryValue, int32_t entryDoor, int32_t flag);
struct LevelChangeRecord {
    int32_t calls;
    LevelData* level;
    int32_t entryValue;
    int32_t entryDoor;
    int32_t flag;
};
extern LevelChangeRecord g_levelChangeRecord;

// Reads or writes the level's collectable counters: one int32 for now.
void SuperCounter_Serialise(EdStream* stream);
extern int32_t g_superCounterValue;

// The level's physics world; null while no level is loaded (always, so far).
PholmWorld* WorldInfo_PhysicsWorld(WorldInfo* world);

void LevelSeamsResetForTests();
