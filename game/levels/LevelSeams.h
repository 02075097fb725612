// What the game asks of the level layer before the level list and the level
// sections exist: the one-time set-ups of the world-info records (built:
// game/levels/LevelChange.cpp) and the game cameras, the per-frame steps of a
// world's level resource lists and level animation sets, the level list's
// state, level-change requests (built in LevelProgress.cpp), the level change
// (built: LevelChange.cpp), the level's physics world and terrain (built:
// LevelPhysics.cpp) and the level-layer steps of the level load. The step
// bodies note their calls in the seam log (davade/qocore/qoseams.h) and
// do nothing more; null worlds are accepted.
#pragma once

#include "game/levels/LevelPhysics.h"

#include <atomic>
#include <cstdint>

struct LevelData;
struct WorldInfo;

// The one-time set-up of the world-info records: the two records carved end
// to end from the permanent region [*cursor, end) (16-byte aligned; nothing
// carved, with a warning, when they do not fit). game/levels/LevelChange.cpp.
void WorldInfo_InitOnce(uintptr_t* cursor, uintptr_t end);
// The one-time set-up of the game cameras' permanent tables, from the same
// region: the camera script record (CamScript_Create).
void GameCam_InitializePerm(uintptr_t* cursor, uintptr_t end);

// The level list's state: the current level (-1 none) and the level being
// loaded (-1 none: no level change runs).
extern int32_t Levels_Current;
extern int32_t Levels_Loading;
inline bool Levels_IsChangeRunning() { return Levels_Loading != -1; }

// Requests a change of level (game/levels/LevelProgress.cpp; the flag is not
// used). The calls and the last arguments are also recorded.
void Levels_RequestChange(LevelData* level, int32_t entryValue, int32_t entryDoor, int32_t flag);
struct LevelChangeRecord {
    int32_t calls;
    LevelData* level;
    int32_t entryValue;
    int32_t entryDoor;
    int32_t flag;
};
extern LevelChangeRecord g_levelChangeRecord;

// The level's collectable counters in the level state:
// SuperCounters_Serialise (game/levels/SuperCounter.h).

// The level's physics world and terrain: game/levels/LevelPhysics.h.

// ---- The level and area records --------------------------------------------
// The level list and the area list as loaded (tests fill them): records by
// index; null outside the list.
struct AreaData;
extern LevelData* Levels_List;
extern int32_t Levels_Count;
extern AreaData* Areas_List;
extern int32_t Areas_Count;
LevelData* Levels_Get(int32_t index);
AreaData* Areas_Get(int32_t index);
// The current area's (currentAreaIndex) flag word; 0 when the index is
// outside the area list.
uint32_t Areas_CurrentFlags();
// The current area has "can_use_builder".
bool Areas_CurrentAllowsBuilder();
// The titles, attract and hub levels' records once the level list names
// them; null before.
extern LevelData* Levels_TitlesLevel;
extern LevelData* Levels_AttractLevel;
extern LevelData* Levels_HubLevel;
// The hub-link table: the first and second hub levels and the level each
// leads on to (null: none).
struct HubLink {
    LevelData* hub;
    LevelData* followOn;
};
extern HubLink Levels_HubLinks[2];

// ---- Streaming and the level change --------------------------------------
// The preloaded level: the level a background load is for or has loaded
// (-1 none); the requested level: the level the loader job is to load (-1
// none). Both are shared with the loader job on the background thread
// (game/levels/LevelStreaming.h). Then two further streaming words, the
// stream-pause word, the quit-to-hub index (-1 none) and the streaming and
// hub-return timers.
extern std::atomic<int32_t> Levels_StreamingIndex;
extern std::atomic<int32_t> Levels_LastAsked;
extern int32_t Levels_StreamWords[2];
extern int32_t Levels_StreamPause;
extern int32_t Levels_QuitToHubIndex;
extern float Levels_StreamTimer;
extern float Levels_HubReturnTimer;
// Non-zero while a level change is pending.
extern int32_t Levels_ChangePending;

// Release the streamed world (aborting the stream is Levels_AbortStream,
// game/levels/LevelStreaming.h).
void Levels_ReleaseStreamedWorld();
// The level change: the loader job, Levels_LoadNextJob / Levels_LoadNextNow
// (game/levels/LevelStreaming.h).
// The streaming update of the level update: Levels_UpdateStreaming
// (game/levels/LevelStreaming.h).

// ---- Level flow hooks --------------------------------------------------------
void Levels_NextLevelHook(LevelData* level);
// The area's level-entry check: 0 sends the game to the level change; non-zero
// keeps the game state. Answers Levels_AreaEntryAnswer (0 at start).
int32_t Levels_AreaEntryCheck();
extern int32_t Levels_AreaEntryAnswer;
void Levels_LoaderFinish();
void Levels_UnloadEffectList();
void Levels_UnloadIntro(WorldInfo* world);
// The world's unload hook: Levels_UnloadWorld (game/levels/LevelStartRelease.h).
void Levels_LevelExitHooks();
void Levels_ResetLoadState();
void Levels_ClearLoadFlags();
// The super counters of a requested area and level: SuperCounter_UpdateFor
// (game/levels/SuperCounter.h).

// ---- Per-frame steps of the level update ----------------------------------
void LevelConfig_Step(WorldInfo* world);
void LevelFx_SpecialStep();
void Levels_StreamStep(WorldInfo* world);
void LevelFx_Sections(WorldInfo* world);
void LevelFx_Sections2(WorldInfo* world);
void LevelSfx_TimerStep();
void LevelFx_RecordStep(WorldInfo* world);
void LevelFx_SectionStep();
void LevelConfig_ViewStep();

// ---- The level load's level-layer steps -------------------------------------
// The level's grass, a section of the level
// text (noted by the section's name), the level resource slots, the camera
// start splines (null: none yet; nothing carved; the camera settings are the
// sock set: CamSettings_Build, game/levels/SockTable.h) and the final
// after-load passes. Noted in the seam log.
void LoadGrassFile(WorldInfo* world);
void Level_ReadSection(WorldInfo* world, const char* section, char* levelText);
void LevelResources_FillSlots(WorldInfo* world);
void* StartSplines_Build(WorldInfo* world);
void Level_FinalAfterLoad(WorldInfo* world);

void LevelSeamsResetForTests();
