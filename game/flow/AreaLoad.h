// Area data: the area arena with the area's scenes and the characters its
// levels need, the area change that loads it (at once or as background
// jobs), and the customiser characters' block.
//
// Threads: LoadAreaData, the level change after it and the customiser load
// may run on the background runner. The main thread only polls the words
// that are atomics here (the area-data-ready flag, the loading stage and the
// customiser words) and writes the customiser stop request; each job
// publishes its results with a release store of its last word, which the
// main thread reads with acquire.
#pragma once

#include <atomic>
#include <cstdint>

struct QoScene;
struct WorldInfo;

// ---- The area-load state -----------------------------------------------------

// The area arena: where the area's data go, separate from the world-info
// arenas. The start-up gives it its region (Area_SetArena); the area's
// release moves the cursor back to the start.
struct AreaArena {
    uintptr_t start;
    uintptr_t cursor;
    uintptr_t end;
};
extern AreaArena Area_Arena;
void Area_SetArena(uintptr_t start, uintptr_t end);

// The area whose data fill the area arena (-1 none).
extern int32_t Area_LoadedIndex;
// 0 while an area load is pending or running, 1 once LoadAreaData is done.
extern std::atomic<int32_t> Area_DataReady;
inline bool Area_IsDataReady() { return Area_DataReady.load(std::memory_order_acquire) != 0; }
// Set: LoadAreaData starts the level change for the selected level at its
// end. Two further load flags are cleared with it.
extern int32_t Area_LoadLevelAfter;
extern int32_t Area_LoadFlags[2];
// 0 to 3 while the area characters load: 1 icons, 2 models, 3 done.
extern std::atomic<int32_t> Area_LoadingStage;
// The streaming-off switch of the game set-up: with it set (or background
// loading off) nothing runs as a background job.
extern uint8_t Game_StreamingOff;
// The game's background-loading switch (game/framework/ZuboGameFramework.h).
extern uint8_t Game_BackgroundLoading;
// Loads may run as background jobs: background loading on, streaming not
// switched off.
inline bool Game_BackgroundJobsAllowed() { return Game_BackgroundLoading && !Game_StreamingOff; }
// Seconds the last defragmentation of the game pool took.
extern float Area_DefragTime;
// The area scene, the vehicle-things scene and the icon scene (null: none).
extern QoScene* Area_Scene;
extern QoScene* Area_VehicleThingsScene;
extern QoScene* Area_IconScene;
// The level-editor slot of the "Area Scene" entry (-1 none).
extern int32_t Area_SceneSlot;
// The load-screen spring value and the loading screen's character (-1 none).
extern float Area_LoadScreenSpring;
extern int32_t Area_LoadScreenCharacter;

// The area classification, set by Game_StartAreaLoad and read across the
// game: builder area (Game_BuilderArea), vehicle area and exactly one of
// driving, flying and floating in it, hero or villain area, bonus,
// super-bonus and vehicle-but-not-bonus area; and the interaction range.
extern int32_t Game_BuilderArea;
extern int32_t Area_IsVehicle;
extern int32_t Area_IsDriving;
extern int32_t Area_IsFlying;
extern int32_t Area_IsFloating;
extern int32_t Area_IsHero;
extern int32_t Area_IsVillain;
extern int32_t Area_IsBonus;
extern int32_t Area_IsSuperBonus;
extern int32_t Area_IsVehicleNotBonus;
extern float Area_InteractionRange;  // 50.0 in a vehicle area, 5.0 otherwise
constexpr float kAreaRangeVehicle = 50.0f;
constexpr float kAreaRangeDefault = 5.0f;

// ---- The area change -----------------------------------------------------------

// Starts the area change for the current area (currentAreaIndex): classifies
// it, then loads the area data and, when needed, the selected level, at once
// or as background jobs. Answers the game state to go to (1, 2 or 9), which
// the game thing applies.
int32_t Game_StartAreaLoad();
// Whether the area change must load the selected level: 0 no; 1 yes, the
// level list's area query failed; 2 yes, the selected level is not the one
// the current world plays.
int32_t Area_LevelLoadKind(int32_t area);
// Loads the current area's data into the area arena; flag 0 runs directly,
// non-zero as a background job (at once when the job cannot be posted).
void LoadAreaData(int32_t flag);
void LoadAreaData_AreaScenes(int32_t area, uintptr_t arenaEnd, uintptr_t* cursor);
void LoadAreaData_Characters(int32_t area, int32_t selectedLevel, uintptr_t* cursor,
                             uintptr_t arenaEnd);
// Main thread: enters what the area load made off the main thread in the
// level editor: the area scene (as "Area Scene", once) and the area's sets
// (ZuboSetCollection::Link). Run when a level of the area is taken.
void Area_LinkScenes();
// Drops the area data.
void Area_Release();

// ---- The area character list ------------------------------------------------

// An entry of a character list: a character type (-1 ends the list), a byte
// set to 1 and the kind.
struct AreaCharEntry {
    int16_t type;
    uint8_t one;
    uint8_t kind;
};
enum : uint8_t {
    kAreaCharAdventure = 1,
    kAreaCharStory = 2,
    kAreaCharPlayer = 4,
    kAreaCharExtra = 8,
    kAreaCharFirst = 0x10,  // the entry goes first
};
constexpr int32_t kAreaCharListMax = 80;
// The list (ended by type -1) and its count; the types of the players'
// entries (-1 none).
extern AreaCharEntry AreaCharList[kAreaCharListMax + 1];
extern int32_t AreaCharList_Count;
extern int32_t Area_PlayerTypes[2];
// Adds an entry to the area character list: 1 when added; 0 for type -1, a
// full list (80) or a type already listed. The first entries, one per
// player, record the players' types.
int32_t AreaCharList_Add(int32_t type, int32_t kind);
// Empties the list, fills it for the players' types (player 1 -1 makes
// player 2 -1 too; a player given as -1 adds the character it controls) and
// the area, then orders it: kind bit 0x10 first, then kinds 4 and 2, then
// kind 8 with the kind-0 types that carry the list's type mark (made kind
// 8), then kind 0, then kind 1; other kinds are dropped.
void AreaCharList_Build(int32_t player1Type, int32_t player2Type, int32_t area);

// ---- The customiser characters ---------------------------------------------

constexpr uint32_t kCustomiserBlockSize = 0x600000;
constexpr uint32_t kCustomiserTempSize = 0x280000;
constexpr int32_t kCustomiserTypes = 18;
// The customiser block of the titles level (all zero without one) and the
// world whose arena holds it.
struct CustomiserBlock {
    uintptr_t start;
    uintptr_t cursor;
    uintptr_t end;
    WorldInfo* world;
};
extern CustomiserBlock Customiser_Block;
// The customiser words: the stop request (main thread writes), running and
// completed (the job writes).
extern std::atomic<int32_t> Customiser_StopRequest;
extern std::atomic<int32_t> Customiser_Running;
extern std::atomic<int32_t> Customiser_Completed;

// Reserves the customiser block (0x600000 bytes, 16-byte aligned) from the
// world's arena; no block when it does not fit before the arena's end.
void CustomiserCharacters_ReserveBlock(WorldInfo* world);
// Releases earlier customiser characters, then loads the customiser types
// into the world's model table at tier 3 with their models in the block,
// the block's top 0x280000 bytes serving as temporary memory meanwhile.
// Stops before the next type once *stopRequest is non-zero.
void CustomiserCharacters_LoadCharacterModels(WorldInfo* world,
                                              const std::atomic<int32_t>* stopRequest);
// Runs the load as a background job for the current world.
void CustomiserCharacters_StartLoad();
// Unloads the world's models above tier 3, destroys their resource context
// and moves the block's cursor back to its start.
void CustomiserCharacters_Release();
// Polled once a frame until it answers true: asks a running load to stop;
// once the load has completed, releases the characters when more than 4
// frames have passed since completion was first seen. True when the load
// is neither running nor completed.
bool CustomiserCharacters_UnloadStep();

void AreaLoadResetForTests();
