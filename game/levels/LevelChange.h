// The level list's world-info records and its level change: the two
// records end to end, the record a level change chooses, the preparation of
// its level arena, the abort flag of a background load and the reading of a
// level's configuration text.
#pragma once

#include <cstdint>

struct WorldInfo;

// The block of the two records and the record being loaded (the record
// being played is WorldInfo_Current, game/flow/gameflow.h). Null before
// WorldInfo_InitOnce.
extern WorldInfo* WorldInfo_Base;
extern WorldInfo* WorldInfo_Loading;

// The level arena of each record: [start, end). A level change gives the
// chosen record a fresh arena over its region; a record whose region is
// empty cannot be prepared.
struct LevelArenaRegion {
    uintptr_t start;
    uintptr_t end;
};
extern LevelArenaRegion Levels_WorldArenas[2];

// The abort flag of a running load: set from any thread, polled by the
// load between its steps (Levels_IsLoadAborted, LevelStreaming.h). Setting or
// clearing it does the same to the character-model loader's flag.
void Levels_SetAbort(int32_t on);

// The record a change to level `requested` loads into: the first when the
// current area is not in the area list, has `single_buffer`, or the level is
// the titles level (the second when the first holds the level being played,
// started and not released: it is never loaded over); otherwise the record
// being loaded, unless it is the world being played, then the other one.
// Null before WorldInfo_InitOnce.
WorldInfo* Levels_ChooseWorld(int32_t requested);
// Removes the messages keyed to the record (its last level's own), then gives
// the record the level's names, records, a frame count of 0 and a fresh arena
// over its region. False (the record untouched apart from its messages and
// arena words) for an unknown level, names that do not fit or an empty region.
bool Levels_PrepareWorld(WorldInfo* world, int32_t requested);

// Size of the level text buffer.
constexpr int32_t kLevelTextBufferSize = 65536;
// Reads the level's configuration text (levelPath + ".txt") into the buffer
// of kLevelTextBufferSize bytes and sets levelTextLength. A missing file
// gives 0; a text longer than the buffer is refused (warning, length 0).
int32_t Level_ReadConfigText(WorldInfo* world, char* buffer);

// Forgets the records (and the current world when it is one of them), the
// arenas and the abort flag.
void LevelChangeResetForTests();
