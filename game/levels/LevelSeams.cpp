/*
 * Holds the shared state of the level and area lists, level changes and streaming, together with
 * bounds-checked lookups into the lists. Most of the remaining functions are steps that only log
 * their name, so their callers can run in full order. The lists are plain pointer and count pairs
 * that other code fills, and both halves must be set before a lookup finds anything.
 */
#include "game/levels/LevelSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/levels/CamPaths.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/leveldata.h"

// Starts at 0, a valid list index, whereas -1 would mean no level. Being constinit, this and the
// variables below have their values before any run-time initialiser can read them.
constinit int32_t Levels_Current = 0;
// Levels_IsChangeRunning compares this with -1, so a start value of 0 would report a change in
// progress.
constinit int32_t Levels_Loading = -1;
constinit LevelData* Levels_List = nullptr;
constinit int32_t Levels_Count = 0;
constinit AreaData* Areas_List = nullptr;
constinit int32_t Areas_Count = 0;
constinit LevelData* Levels_TitlesLevel = nullptr;
constinit LevelData* Levels_AttractLevel = nullptr;
constinit LevelData* Levels_HubLevel = nullptr;
constinit HubLink Levels_HubLinks[2] = {};
constinit std::atomic<int32_t> Levels_StreamingIndex{-1};
constinit std::atomic<int32_t> Levels_LastAsked{-1};
constinit int32_t Levels_StreamWords[2] = {};
constinit int32_t Levels_StreamPause = 0;
constinit int32_t Levels_QuitToHubIndex = -1;
constinit float Levels_StreamTimer = 0.0f;
constinit float Levels_HubReturnTimer = 0.0f;
constinit int32_t Levels_ChangePending = 0;
constinit int32_t Levels_AreaEntryAnswer = 0;

constinit LevelChangeRecord g_levelChangeRecord = {};

constinit PholmWorld* WorldInfo_PhysicsWorldAnswer = nullptr;

void GameCam_InitializePerm(uintptr_t* cursor, uintptr_t end) {
    QoSeamCall("GameCam_InitializePerm");
    CamScript_Create(cursor, end);
}

LevelData* Levels_Get(int32_t index) {
    // With a count of 3, index 2 gives the last record, while 3 and -1 give null. The result
    // points into the list itself, so it lasts only as long as the list.
    return Levels_List && index >= 0 && index < Levels_Count ? &Levels_List[index] : nullptr;
}

AreaData* Areas_Get(int32_t index) {
    return Areas_List && index >= 0 && index < Areas_Count ? &Areas_List[index] : nullptr;
}

uint32_t Areas_CurrentFlags() {
    const AreaData* area = Areas_Get(currentAreaIndex);
    // An index outside the list reads as no flags set, so flag tests such as
    // Areas_CurrentAllowsBuilder answer false instead of following a null pointer.
    return area ? area->flags : 0u;
}

bool Areas_CurrentAllowsBuilder() { return (Areas_CurrentFlags() & kAreaFlagBuilder) != 0; }

int32_t Levels_AreaEntryCheck() {
    QoSeamCall("Levels_AreaEntryCheck");
    // The answer is a plain variable, so a test can choose which way the game flow goes.
    return Levels_AreaEntryAnswer;
}

// Defines one logging step per line; #name turns the function's name into the logged text, so
// renaming a step also changes its log entry.
#define LEVELSEAMS_STEP(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
LEVELSEAMS_STEP(Levels_ReleaseStreamedWorld)
LEVELSEAMS_STEP(Levels_NextLevelHook, LevelData*)
LEVELSEAMS_STEP(Levels_LoaderFinish)
LEVELSEAMS_STEP(Levels_UnloadEffectList)
LEVELSEAMS_STEP(Levels_UnloadIntro, WorldInfo*)
LEVELSEAMS_STEP(Levels_LevelExitHooks)
LEVELSEAMS_STEP(Levels_ResetLoadState)
LEVELSEAMS_STEP(Levels_ClearLoadFlags)
LEVELSEAMS_STEP(LevelConfig_Step, WorldInfo*)
LEVELSEAMS_STEP(LevelFx_SpecialStep)
LEVELSEAMS_STEP(Levels_StreamStep, WorldInfo*)
LEVELSEAMS_STEP(LevelFx_Sections, WorldInfo*)
LEVELSEAMS_STEP(LevelFx_Sections2, WorldInfo*)
LEVELSEAMS_STEP(LevelSfx_TimerStep)
LEVELSEAMS_STEP(LevelFx_RecordStep, WorldInfo*)
LEVELSEAMS_STEP(LevelFx_SectionStep)
LEVELSEAMS_STEP(LevelConfig_ViewStep)
#undef LEVELSEAMS_STEP

void LevelSeamsResetForTests() {
    CamPathsResetForTests();  // the camera set-up's record lies in the test's arena
    Levels_Current = 0;
    Levels_Loading = -1;
    // The list pointers are dropped, not freed: the records stay with whoever filled them. With
    // null lists and counts of 0, both lookups return null for every index.
    Levels_List = nullptr;
    Levels_Count = 0;
    Areas_List = nullptr;
    Areas_Count = 0;
    Levels_TitlesLevel = Levels_AttractLevel = Levels_HubLevel = nullptr;
    Levels_HubLinks[0] = Levels_HubLinks[1] = HubLink{};
    Levels_StreamingIndex = -1;
    Levels_LastAsked = -1;
    Levels_StreamWords[0] = Levels_StreamWords[1] = 0;
    Levels_StreamPause = 0;
    Levels_QuitToHubIndex = -1;
    Levels_StreamTimer = 0.0f;
    Levels_HubReturnTimer = 0.0f;
    Levels_ChangePending = 0;
    Levels_AreaEntryAnswer = 0;
    g_levelChangeRecord = LevelChangeRecord{};
    WorldInfo_PhysicsWorldAnswer = nullptr;
    LevelStreamingResetForTests();
}

void LoadGrassFile(WorldInfo*) { QoSeamCall("LoadGrassFile"); }
// Logs the section's name instead of its own, so the log shows which sections were asked for and
// in what order.
void Level_ReadSection(WorldInfo*, const char* section, char*) { QoSeamCall(section); }
void LevelResources_FillSlots(WorldInfo*) { QoSeamCall("LevelResources_FillSlots"); }
void* StartSplines_Build(WorldInfo*) {
    QoSeamCall("StartSplines_Build");
    return nullptr;
}
void Level_FinalAfterLoad(WorldInfo*) { QoSeamCall("Level_FinalAfterLoad"); }
