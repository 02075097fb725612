// The boot-time permanent data: everything the game loads once per run and
// keeps to the end, carved step by step from the permanent region (each step
// a named node of the memory-usage report), and the legal screen that runs
// while the load goes on on the background runner.
#pragma once

#include <atomic>
#include <cstdint>

#include "game/characters/CharTypes.h"

struct GameObject;
class PageCollection;
struct LevelData;
struct WorldInfo;
class ResourceCache;
struct CharTypeInfo;
struct CharModelTable;
struct CollectionSpec;
struct CollectionList;

// The framework's linear region as the game took it on the first frame: the
// start kept, the working cursor the one-time set-ups advance, and the end.
// The load moves the cursor up and, for its two top slices, the end down.
struct PermRegion {
    uintptr_t start;
    uintptr_t cursor;
    uintptr_t end;
};
extern PermRegion Game_PermRegion;
// The area list's file below "levels\" in place of "areas.txt"; null (the
// start value) or empty for none.
extern const char* PermAreaFileOverride;

// A byte, 0 at start: when set, the first player joins at start-up and the
// start cutscene may end early. Nothing raises it yet.
extern uint8_t Boot_JoinedPlayer;

// ---- The load's shared words ---------------------------------------------------
// Set to 0 by LoadPerm_Run and to 1 (release) as the load's very last write;
// the main thread polls it (acquire) before it touches any permanent data.
extern std::atomic<int32_t> PermData_Loaded;
// While 1 (the start value) a screen transition may run whole frames on the
// spot; the legal screen clears it once the background load has finished.
extern int32_t PermLoad_FrameFlush;
// The legal page collection: null until "gui\legal.gix" is loaded.
extern std::atomic<PageCollection*> LegalScreen_Collection;
// Set when the "Legal" clip has finished (or the legal page cannot load).
extern std::atomic<uint8_t> LegalScreen_ClipFinished;
// The legal screen's state, 0 to 5.
extern int32_t LegalScreen_State;
// Frame time summed while the loading text shows.
extern float LegalScreen_TextClock;
// The world-info pointer LoadPerm_Run keeps aside for the time of the load.
extern WorldInfo* PermLoad_SavedWorld;

// ---- What the load keeps -------------------------------------------------------
constexpr int32_t kLevelHackDataSize = 128;
// Two zeroed 16-byte aligned blocks of kLevelHackDataSize bytes; null when the
// arena had no room. The owner word names the level that uses them (0).
extern uint8_t* LevelHackData;
extern uint8_t* OldLevelHackData;
extern int32_t LevelHackData_Owner;
constexpr int32_t kPermNoiseBytes = 2048;
extern uint8_t PermNoiseTable[kPermNoiseBytes];
extern GameObject* PermGameObjects;
extern CharTypeInfo* PermCharTypes;
extern int32_t PermCharTypeCount;
extern void* PermCharGameData;
extern CharModelTable* PermCharModels;
// The permanent resources: their start in the arena and their cache.
extern uintptr_t PermResources_Start;
extern ResourceCache* PermResources_Cache;
// Bytes of each character type's game record: the block the type's
// CharTypeData lives in, so it must hold the whole record (a smaller block
// made each type's record overlap the next type's).
constexpr int32_t kPermCharGameRecordSize = kCharTypeGameDataBytes;
constexpr uint32_t kStartCutsceneSlice = 10485760;  // 10 MiB

// The named collections, in creation order, and their lists after the list
// of the whole collection (game/progress/Collection.h).
constexpr int32_t kPermCollectionCount = 7;
extern const CollectionSpec kPermCollections[kPermCollectionCount];
extern CollectionList PermCollectionLists[kPermCollectionCount + 1];

// ---- The load ------------------------------------------------------------------
// On the first frame after boot: the screen-overlay materials, the start
// cutscene and the game objects, then (background-load switch on) the
// still-render set-up and LoadPermData_Main handed to the background runner
// while the game thing shows the boot screens, or (off) the whole load on the
// spot, the game sent straight to its attract state.
void LoadPerm_Run();
// LoadPerm_Run in two halves, for a caller that must close its own memory
// section before the background runner starts carving from the permanent
// cursor: Prepare does everything up to the hand-over and answers whether
// the load is still to start (background loading on); Start hands it to the
// runner, or loads on the spot without one.
bool LoadPerm_Prepare();
void LoadPerm_Start();
// The game state the game thing is to take at the end of its update.
void PermRequestGameState(int32_t state);
// Every permanent step in order; a non-zero showLegal also loads the legal
// page and hands the top 10 MiB of the arena to the start cutscene.
void LoadPermData_Main(int32_t showLegal);
void LoadPermData_Part1();
// The part of it that loads the particle-type libraries: the general library
// into slot 0 and "stuff\char.ptl" into the next free slot, each when its
// file exists; the general library's type count is logged.
void LoadPermData_ParticleLibraries();
void LoadPermData_Part2();

// The GUI's button-name callback: "tag", "special", "action" and "jump" (any
// case) become "triangle", "circle", "square" and "cross" in place.
void PermText_ButtonName(char* name);
// The character project of a variant.
const char* PermCharProjectName(int32_t variant);
// Every status level's three music rows start with two "Level_Complete"
// tracks.
void Levels_SetStatusMusic(LevelData* levels, int32_t count);

// ---- The legal screen ------------------------------------------------------------
// One frame of the boot screens: returns the game state to request (4 when
// it leaves state 4), else -1.
int32_t LegalScreen_Update();
// Forces state 1, 2, 4 or 5 with that state's entry work; any other value
// is just stored.
void LegalScreen_SetState(int32_t state);
void LegalScreen_ClipDone();
void LegalScreen_Draw();
// The assignment overlay's backdrop: one white rectangle over the 2-D
// screen, alpha (int)(fade * 32).
void PlayerAssign_DrawBackdrop(void* unusedA, void* unusedB, float fade);

// Waits for a background load to finish, serving the framework's boot
// requests meanwhile; then the values back to their start.
void LoadPermWaitForTests();
void LoadPermResetForTests();
