// The save buffer (the 529,360-byte record the save system writes) as far as
// the saved level state and the autosave use it, and the flow operations
// around a save: the game-rule refresh, the level-completion bookkeeping and
// the recount of completion. Until the progress records exist, the buffer's
// two progress words and its per-level records sit where the layout below
// puts them, the refresh and the bookkeeping are counted, and the recount
// runs a hook that tests may set.
//
// Layout (little-endian words):
//   0          int32  first progress word
//   4          int32  second progress word
//   8          16 per level (kSaveLevelRecords of them): int32 hash of the
//              teleport point the level was left through, 12 spare bytes
//   251,428    int32  the game word the autosave stores
//   253,096    the six level-state slots (levelstate.h)
#pragma once

#include <cstdint>

struct WorldInfo;

constexpr int32_t kSaveGameBufferSize = 529360;
constexpr int32_t kSaveProgressWordsAt = 0;
constexpr int32_t kSaveLevelRecordsAt = 8;
constexpr int32_t kSaveLevelRecordSize = 16;
constexpr int32_t kSaveLevelRecords = 512;
constexpr int32_t kSaveGameWordAt = 251428;

struct SaveGameData {
    // The int32 at a byte offset (a multiple of 4 inside the buffer).
    int32_t GetWord(int32_t at) const;
    void SetWord(int32_t at, int32_t value);
    int32_t GetProgressWord(int32_t i) const { return GetWord(kSaveProgressWordsAt + 4 * i); }
    // The teleport hash of a level's record; levels outside the records are
    // skipped.
    void SetLevelTeleportHash(int32_t levelIndex, int32_t hash);
    int32_t GetLevelTeleportHash(int32_t levelIndex) const;

    // Recomputes the completion totals and returns the percentage (the
    // hook's answer, 0 without one).
    int32_t CalcCompletion();

    alignas(16) uint8_t bytes[kSaveGameBufferSize];
};

// The game's save buffer; null until the save system sets it.
extern SaveGameData* g_saveGameData;
// Run by SaveGameData::CalcCompletion when set; counted in any case.
extern int32_t (*g_saveGameCompletionHook)(SaveGameData* data);
extern int32_t g_saveGameCompletionCalls;

// Refreshes the game rules after the level's extra data is loaded (counted).
void GameRules_Refresh();
extern int32_t g_gameRulesRefreshes;
// Brings the level's completion records up to date (counted).
void Level_CompletionBookkeeping(WorldInfo* world, int32_t flags);
extern int32_t g_levelBookkeepingCalls;

// Lays out the save data: not built yet, the call is noted in the seam log.
void SaveGame_InitLayout();

// The options record of the save data, as far as the game flow reads it.
struct SaveOptions {
    uint8_t musicVolume;  // tenths
    uint8_t soundVolume;  // tenths
    uint8_t sfxVolume;    // tenths
    uint8_t rumble;       // non-zero: rumble allowed
    uint8_t widescreen;
    uint8_t spare[2];
    uint8_t frontEndSound;  // byte 7: sound effects stay on in the front end
};
static_assert(sizeof(SaveOptions) == 8);
// The options record; null until the layout exists (tests may set it).
extern SaveOptions* g_saveGameOptions;
void* SaveGame_OptionsRecord();
// The coin total of the save data (64-bit).
extern int64_t g_saveGameCoins;
// The save data filled for the attract mode, the completion totals
// recomputed (on the save buffer when there is one) and the save system's
// level-exit write: noted in the seam log.
void SaveGame_FillForAttract(int32_t value);
void SaveGame_CalcCompletion();
void SaveGame_LevelExitWrite();

void SaveGameDataResetForTests();
