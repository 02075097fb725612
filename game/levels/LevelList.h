// The level list: one LevelData per level, read once at start-up from
// "levels\levels.txt" into the permanent region, and the lookups over it.
#pragma once

#include <cstdint>

struct LevelData;
struct QoFPar;

constexpr int32_t kLevelsMax = 400;
constexpr int32_t kLevelBuilderSaveSlots = 87;

// Level flag bits (of the 64-bit flag word) the list, the level option
// sections and the game read or set.
enum : int32_t {
    kLevelBitOptionsRead = 0,  // set once "levelafterload" has been read
    kLevelBitFlatTerrain = 4,
    kLevelBitIntro = 5,
    kLevelBitMidtro = 6,
    kLevelBitOutro = 7,
    kLevelBitFixStrobingAnims = 8,
    kLevelBitTest = 9,
    kLevelBitStatus = 10,
    kLevelBitDoubleScore = 11,
    kLevelBitMetal = 12,
    kLevelBitCameraRain = 14,
    kLevelBitTerrainRain = 15,
    kLevelBitNewGame = 16,
    kLevelBitLoadGame = 17,
    kLevelBitInSpace = 18,
    kLevelBitPickupsToPanel = 19,
    kLevelBitForgetTakeovers = 20,
    kLevelBitNarrowSocks = 21,
    kLevelBitNoPickupGravity = 22,
    kLevelBitIconsHidden = 23,
    kLevelBitHub = 24,
    kLevelBitCustomiser = 26,
    kLevelBitUnderwaterIconsHidden = 28,
    kLevelBitStart = 29,
    kLevelBitTitles = 30,
    kLevelBitSideView = 31,
    kLevelBitBuiltByBuilder = 33,
    kLevelBitHubNew = 38,
    kLevelBitStory = 41,
    kLevelBitUseBank = 42,
    kLevelBitSockPullBackOffset = 45,
    kLevelBitGateRace = 48,
    kLevelBitKeepProgress = 49,
    kLevelBitBaseplateBuilder = 50,
    kLevelBitNoBuilderSaveSlot = 52,
};

// Called with every newly opened record once its defaults are set.
using LevelDefaultCallback = void (*)(LevelData* level);

// Reads the level list file into the region from *cursor (rounded up to 16
// bytes) to end, at most maximum records. Returns the array and writes the
// count (also to Levels_List and Levels_Count), leaving *cursor behind the
// last record; null, with cursor and count
// untouched, when the file cannot be opened or holds no accepted record. A
// record that would pass end is not opened (one warning).
LevelData* Levels_ConfigureList(const char* fileName, uintptr_t* cursor, uintptr_t end,
                                int32_t maximum, int32_t* count, LevelDefaultCallback callback);
// The same over an open reader, which it closes.
LevelData* Levels_ConfigureListFrom(QoFPar* reader, uintptr_t* cursor, uintptr_t end,
                                    int32_t maximum, int32_t* count, LevelDefaultCallback callback);
// Sets the defaults of a newly opened record at the given position.
void Levels_SetDefaults(LevelData* level, int32_t index);

// The new-game and load-game levels of the list (null before it names them);
// the titles level is Levels_TitlesLevel (LevelSeams.h).
extern LevelData* Levels_NewGameLevel;
extern LevelData* Levels_LoadGameLevel;
// The list's capacity as given to Levels_ConfigureList.
extern int32_t Levels_Capacity;

// The first level whose file equals the name without regard to case, and its
// position; null and -1 when none does.
LevelData* Levels_FindByName(const char* name, int32_t* index);
// The first level whose index field equals index; null when none does.
LevelData* Levels_FindByIndex(int32_t index);
// The first level whose flag word's low half AND mask equals value and whose
// high half AND mask2 equals value2, and its position; null and -1 when none.
LevelData* Levels_FindByFlagMask(uint32_t mask, uint32_t value, uint32_t mask2, uint32_t value2,
                                 int32_t* index);

void LevelListResetForTests();
