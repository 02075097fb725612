// The save buffer: one flat 529,360-byte record of a profile's progress and
// options, stored whole in a save slot. The offsets below are the stored
// format; the game reads and writes the fields through the typed views.
//
//   offset   size  contents
//        0      1  first flag byte (set: the challenge check is blocked)
//        1      1  profile state byte (5 after clearing and at boot)
//        3      1  everything-shown byte (1 after the attract fill)
//        4     24  options record (SaveOptions); survives clearing
//       28  332×400  level records (SaveLevelRecord), in level-list order
//  132,828   28×72  area records (SaveAreaRecord)
//  134,848   24×9   challenge records (SaveChallengeRecord)
//  135,068     12  three current-extra slots, -1 when none
//  135,080      4  character-group start mask (bit j: roster entry j starts
//                  a group)
//  135,084      4  second unlock word
//  135,112      8  the coin total (signed 64-bit)
//  135,120      2  completion points (unsigned 16-bit)
//  135,122      1  special-item count
//  135,123      1  completion flags: bit 0 all points, bit 1 all specials
//  135,124      1  message flags (bit 7: the build-it reward message shown)
//  135,128      1  completed areas of kind A (area flag 0x4000)
//  135,129      1  completed areas of kind B (area flag 0x8000)
//  135,140 18,792  progress region (the progress tables')
//  154,012     20  one byte per relic: nonzero when found
//  154,032    500  text field
//  154,536      8  the two ability masks copied at start-up
//  154,620 87×1,112  records of other code; byte 53 of each cleared with
//                  the profile
//  251,364     64  the level builder's piece set: bit n set when piece n is
//                  owned (n 1 to 511)
//  251,428      4  the game word the autosave stores
//  251,432     64  the saved party: 32 character types (signed 16-bit, -1
//                  after the last)
//  253,084      8  the random-number state handed over at start-up
//  253,096         the six level-state slots (levelstate.h)
//
// The autosave compares two progress words: the 32-bit words at 135,120
// (points, specials, flags, message flags) and 135,128 (the area-kind
// counts). A level's record keeps, in its first 4 bytes, the hash of the
// teleport point the level was left through.
#pragma once

#include <cstddef>
#include <cstdint>

struct WorldInfo;

constexpr int32_t kSaveGameBufferSize = 529360;
constexpr int32_t kSaveGameAlign = 32;

constexpr int32_t kSaveFirstFlagAt = 0;
constexpr int32_t kSaveProfileStateAt = 1;
constexpr int32_t kSaveEverythingShownAt = 3;
constexpr int32_t kSaveOptionsAt = 4;
constexpr int32_t kSaveLevelRecordsAt = 28;
constexpr int32_t kSaveLevelRecordSize = 332;
constexpr int32_t kSaveLevelRecords = 400;
constexpr int32_t kSaveAreaRecordsAt = 132828;
constexpr int32_t kSaveAreaRecordSize = 28;
constexpr int32_t kSaveAreaRecords = 72;
constexpr int32_t kSaveChallengeRecordsAt = 134848;
constexpr int32_t kSaveChallengeRecordSize = 24;
constexpr int32_t kSaveChallengeRecords = 9;
constexpr int32_t kSaveChallengeDefaults = 8;  // records the clearing fills
constexpr int32_t kSaveCurrentExtrasAt = 135068;
constexpr int32_t kSaveCurrentExtras = 3;
constexpr int32_t kSaveCharGroupMaskAt = 135080;
constexpr int32_t kSaveUnlockWord2At = 135084;
constexpr int32_t kSaveCoinTotalAt = 135112;
constexpr int32_t kSaveCompletionPointsAt = 135120;
constexpr int32_t kSaveSpecialCountAt = 135122;
constexpr int32_t kSaveCompletionFlagsAt = 135123;
constexpr int32_t kSaveMessageFlagsAt = 135124;
constexpr int32_t kSaveAreaKindACountAt = 135128;
constexpr int32_t kSaveAreaKindBCountAt = 135129;
constexpr int32_t kSaveProgressRegionAt = 135140;
constexpr int32_t kSaveProgressRegionSize = 18792;
constexpr int32_t kSaveRelicsAt = 154012;
constexpr int32_t kSaveRelics = 20;
constexpr int32_t kSaveTextAt = 154032;
constexpr int32_t kSaveTextSize = 500;
constexpr int32_t kSaveAbilityMasksAt = 154536;  // two 32-bit words
constexpr int32_t kSaveOtherRecordsAt = 154620;
constexpr int32_t kSaveOtherRecordSize = 1112;
constexpr int32_t kSaveOtherRecords = 87;
constexpr int32_t kSaveOtherRecordClearedByte = 53;
constexpr int32_t kSavePieceSetAt = 251364;
constexpr int32_t kSavePieces = 512;
constexpr int32_t kSaveGameWordAt = 251428;
constexpr int32_t kSavePartyTypesAt = 251432;
constexpr int32_t kSavePartyTypes = 32;
constexpr int32_t kSaveRandomStateAt = 253084;
constexpr int32_t kSaveRandomStateSize = 8;
constexpr int32_t kSaveProgressWordsAt[2] = {kSaveCompletionPointsAt, kSaveAreaKindACountAt};

// Completion flag bits.
constexpr uint8_t kSaveAllPoints = 0x1;
constexpr uint8_t kSaveAllSpecials = 0x2;
// Message flag bit: the build-it reward message was shown.
constexpr uint8_t kSaveMessageBuildReward = 0x80;
// Level record story bit; area record bonus bits.
constexpr uint8_t kSaveLevelStoryDone = 0x1;
constexpr uint8_t kSaveAreaBonus1 = 0x1;
constexpr uint8_t kSaveAreaBonus2 = 0x2;
constexpr uint8_t kSaveAreaBonus3 = 0x10;

// The options record (24 bytes at 4). Start-up defaults in brackets.
struct SaveOptions {
    uint8_t option0;       // [0]
    uint8_t option1;       // [0]
    uint8_t optionBits;    // bits 0-1 cleared at start-up
    uint8_t motionBlur;    // 1: motion blur on (also lets player 1's rumble run)
    uint8_t sfxVolume;     // [10] 0 to 10: sound effects
    uint8_t musicVolume;   // [10] 0 to 10: music
    uint8_t masterVolume;  // [10] 0 to 10: overall
    uint8_t musicOn;       // [1] 0: the music is off
    uint8_t option8;       // [0]
    uint8_t option9;       // [0]
    uint8_t spare10[2];
    uint8_t widescreen;  // [1 unless the display setting is 0 or 3]
    uint8_t spare13[3];
    float brightness;  // [10.0] 0 to 20, tenths of the renderer's brightness
    uint8_t spare20[4];
};
static_assert(sizeof(SaveOptions) == 24);
static_assert(offsetof(SaveOptions, sfxVolume) == 4);
static_assert(offsetof(SaveOptions, masterVolume) == 6);
static_assert(offsetof(SaveOptions, musicOn) == 7);
static_assert(offsetof(SaveOptions, widescreen) == 12);
static_assert(offsetof(SaveOptions, brightness) == 16);

struct SaveLevelRecord {
    int32_t teleportHash;  // the teleport point the level was left through
    uint8_t other[317];
    uint8_t firstDone;   // 321: the level's first goal reached
    uint8_t secondDone;  // 322
    uint8_t storyFlags;  // 323: bit 0 the story is complete
    uint8_t spare[4];
    int16_t entryA;  // 328: -1 after clearing
    int16_t entryB;  // 330: -1 after clearing
};
static_assert(sizeof(SaveLevelRecord) == kSaveLevelRecordSize);
static_assert(offsetof(SaveLevelRecord, firstDone) == 321);
static_assert(offsetof(SaveLevelRecord, storyFlags) == 323);
static_assert(offsetof(SaveLevelRecord, entryA) == 328);
static_assert(offsetof(SaveLevelRecord, entryB) == 330);

struct SaveAreaRecord {
    uint8_t other[4];
    uint8_t storyDone;     // 4
    uint8_t freeplayDone;  // 5
    uint8_t other6[14];
    uint8_t flags;  // 20: kSaveAreaBonus1/2/3
    uint8_t other21[3];
    float collected;  // 24: compared with the area's target
};
static_assert(sizeof(SaveAreaRecord) == kSaveAreaRecordSize);
static_assert(offsetof(SaveAreaRecord, storyDone) == 4);
static_assert(offsetof(SaveAreaRecord, flags) == 20);
static_assert(offsetof(SaveAreaRecord, collected) == 24);

struct SaveChallengeRecord {
    float bestTime;  // seconds; 3600.0 after clearing
    int32_t other;
    int32_t score;   // 100,000 after clearing
    int32_t second;  // 0 after clearing
    uint8_t done;
    uint8_t spare[7];
};
static_assert(sizeof(SaveChallengeRecord) == kSaveChallengeRecordSize);
static_assert(offsetof(SaveChallengeRecord, score) == 8);
static_assert(offsetof(SaveChallengeRecord, done) == 16);

static_assert(kSaveLevelRecordsAt + kSaveLevelRecords * kSaveLevelRecordSize == kSaveAreaRecordsAt);
static_assert(kSaveAreaRecordsAt + kSaveAreaRecords * kSaveAreaRecordSize <=
              kSaveChallengeRecordsAt);
static_assert(kSaveChallengeRecordsAt + kSaveChallengeRecords * kSaveChallengeRecordSize <=
              kSaveCurrentExtrasAt);
static_assert(kSaveProgressRegionAt + kSaveProgressRegionSize + 80 == kSaveRelicsAt);
static_assert(kSaveOtherRecordsAt + kSaveOtherRecords * kSaveOtherRecordSize == kSavePieceSetAt);
static_assert(kSavePieceSetAt + kSavePieces / 8 == kSaveGameWordAt);
static_assert(kSaveCoinTotalAt + 8 == kSaveCompletionPointsAt);

// Completion weights and maxima (set by InitCompletionWeights).
struct SaveCompletionRules {
    int32_t character;        // an unlocked character
    int32_t levelFirst;       // a level's first completion byte
    int32_t levelStory;       // a level's story bit
    int32_t relic;            // a relic check
    int32_t areaKind[3];      // other variants: area kinds A, B and plain
    int32_t areaBonus[2];     // other variants: area bonus bits 2 and 3
    int32_t extra;            // other variants: an owned extra
    int32_t maxPoints;        // the completion maximum
    int32_t specialTotal;     // the special-item total
    int32_t specialRule;      // non-zero: levels count special items
    int32_t specialsCounted;  // special items the last SumCompletion found
};
extern SaveCompletionRules g_saveCompletionRules;

struct SaveGameData {
    // The int32 at a byte offset inside the buffer (0 outside).
    int32_t GetWord(int32_t at) const;
    void SetWord(int32_t at, int32_t value);
    int32_t GetProgressWord(int32_t i) const {
        return i == 0 || i == 1 ? GetWord(kSaveProgressWordsAt[i]) : 0;
    }
    // The teleport hash of a level's record; levels outside the records are
    // skipped.
    void SetLevelTeleportHash(int32_t levelIndex, int32_t hash);
    int32_t GetLevelTeleportHash(int32_t levelIndex) const;

    // Typed views; null for an index outside the records.
    SaveOptions* Options() { return reinterpret_cast<SaveOptions*>(bytes + kSaveOptionsAt); }
    SaveLevelRecord* Level(int32_t index);
    const SaveLevelRecord* Level(int32_t index) const;
    SaveAreaRecord* Area(int32_t index);
    const SaveAreaRecord* Area(int32_t index) const;
    SaveChallengeRecord* Challenge(int32_t index);
    int32_t* CurrentExtras() { return reinterpret_cast<int32_t*>(bytes + kSaveCurrentExtrasAt); }
    uint16_t CompletionPoints() const;
    void SetCompletionPoints(uint16_t points);
    uint8_t& SpecialCount() { return bytes[kSaveSpecialCountAt]; }
    uint8_t& CompletionFlags() { return bytes[kSaveCompletionFlagsAt]; }
    uint8_t& MessageFlags() { return bytes[kSaveMessageFlagsAt]; }
    // Piece n of the builder's piece set (n 0 to 511; outside: not owned).
    bool HasPiece(int32_t n) const;
    void SetPiece(int32_t n, bool owned);

    // Sets the weights and the maximum of the current game variant.
    static void InitCompletionWeights(SaveGameData* data);
    // The completion count: every item counted when countAll.
    int32_t SumCompletion(bool countAll);
    // The bonus part of the count, at most 100.
    int32_t BonusCompletion(bool countAll);
    // Recomputes the completion points and returns them (then runs the test
    // hook when set).
    int32_t CalcCompletion();
    bool IsLevelOpen(int32_t levelIndex) const;
    bool IsCategoryUnlocked(int32_t category) const;
    bool IsCharGroupComplete(int32_t areaIndex) const;
    bool AnyAreaStoryDone(int32_t areaIndex) const;
    void MarkStoryComplete();
    // Gives every field the game uses as an index, count or relic flag that
    // lies outside its range its cleared value; returns how many were mended.
    int32_t Validate();

    // The buffer itself is carved on a 32-byte boundary; the size is not a
    // multiple of 32, so the record claims 16.
    alignas(16) uint8_t bytes[kSaveGameBufferSize];
};
static_assert(sizeof(SaveGameData) == kSaveGameBufferSize);

// The game's save buffer; null until SaveGame_InitLayout (tests may set it).
extern SaveGameData* g_saveGameData;
// Run by SaveGameData::CalcCompletion after the recount when set (tests).
extern int32_t (*g_saveGameCompletionHook)(SaveGameData* data);
extern int32_t g_saveGameCompletionCalls;

// Refreshes the game rules after the level's extra data is loaded (counted).
void GameRules_Refresh();
extern int32_t g_gameRulesRefreshes;
// Brings the level's completion records up to date (counted).
void Level_CompletionBookkeeping(WorldInfo* world, int32_t flags);
extern int32_t g_levelBookkeepingCalls;

// Start-up: frame timing, the buffer carved, the views, the option defaults
// and volumes, then the game's start-up settings (GameStartup_Settings).
// The buffer is registered with the save service later, by SaveStore_Init.
void SaveGame_InitLayout();
// Sets up the saved-game store: the layout's buffer registered with the save
// service (6 slots, autosave on) with its loaded and prepare hooks, and the
// store's words kept (SaveStore_Info). The buffer is the layout's own record
// (nothing is carved from the arena, which is only checked) and its size is
// fixed: a size other than kSaveGameBufferSize, no layout or no title is
// refused, with a warning. *result (when given) and the answer: 1 set up,
// else 0.
int32_t SaveStore_Init(uintptr_t* cursor, uintptr_t end, uint32_t size, uint32_t workSize,
                       uint32_t extraSize, const char* iconFile, int32_t* result, const char* title,
                       int32_t count);
struct SaveStoreInfo {
    uint32_t size, workSize, extraSize;
    const char* iconFile;
    const char* title;
    int32_t count;
    int32_t calls;
};
extern SaveStoreInfo SaveStore_Info;
// The option defaults written into the options record (display setting: the
// engine's, read at start-up).
void SaveGame_SetOptionDefaults(SaveOptions* options, int32_t displaySetting);

// The options record; null until the layout exists (tests may set it).
extern SaveOptions* g_saveGameOptions;
void* SaveGame_OptionsRecord();
// The coin total of the save data: a 64-bit little-endian word of the save
// buffer, so it is saved and loaded with the rest. 0 without a buffer, where
// setting it does nothing.
int64_t SaveGame_Coins();
void SaveGame_SetCoins(int64_t coins);
void SaveGame_AddCoins(int64_t coins);

int32_t SaveGame_GetCompletionPoints();
// Starts a new profile; keepHint 0 also ends the level (nextState 16).
void SaveGame_Clear(int32_t keepHint);
int32_t SaveGame_CalcCompletion();
bool SaveGame_IsCharGroupComplete(int32_t areaIndex);
bool SaveGame_IsCategoryUnlocked(int32_t category);
bool SaveGame_IsLevelOpen(int32_t levelIndex);
bool SaveGame_AnyAreaStoryDone(int32_t areaIndex);
// The attract mode's fill (allAreas: only areas with a start amount, and
// their bonus 3 bit).
void SaveGame_FillForAttract(int32_t allAreas);
void SaveGame_AwardPendingExtras();
void SaveGame_ResetCurrentExtras();
// The save indicator: while the framework's popup is shown, 1 and nothing
// drawn; while the menu page is 1000 to 1031, after 4 waiting frames, the
// two grey sprites placed (1); otherwise its timer reset (0).
int32_t SaveGame_DrawIndicator();
constexpr int32_t kSaveIndicatorWaitFrames = 4;
constexpr uint32_t kSaveIndicatorColour = 0xFF808080u;
struct SaveIndicatorSprite {
    float x, y;
    uint32_t colour;
};
struct SaveIndicatorState {
    int32_t waitFrames;
    float clock;              // seconds of game time while shown
    float levelValue = 1.0f;  // scales the sprites' side offsets
    SaveIndicatorSprite sprites[2];
    int32_t drawn;  // frames drawn
};
extern SaveIndicatorState g_saveIndicator;
// An area's start amount (its collectable total); 0 without an area.
struct AreaData;
float SaveGame_AreaStartAmount(const AreaData* area);
// The save system's level-exit write (noted in the seam log).
void SaveGame_LevelExitWrite();
// The permanent-data load's step: the weights of the game's buffer.
void SaveGameData_InitCompletionWeights();
// The saved party's types go into the buffer before every write and come
// back from it after every checked load (then the next level's set-up uses
// them once). Without a buffer nothing happens.
void SaveGame_StoreParty();
void SaveGame_TakeParty();
// The start of play: the current slot's profile is loaded once the permanent
// data is in place (its checks need the extras and relic lists). Without a
// slot file a new profile is started (SaveGame_Clear); a damaged or truncated slot is refused
// with its reason, kept as it is and not saved over. 1 when a slot loaded.
int32_t SaveGame_LoadAtStart();
// Takes up the save service's loaded flag: 1 (the flag cleared) when a slot was
// loaded since the last call; the buffer was validated as it was loaded.
int32_t SaveGame_TakeUpLoaded();

// ---- Completion counters ---------------------------------------------------
// Adds n points below the maximum, capped; on reaching it the all-points
// hook runs once and flag bit 0 is set.
void Completion_AddPoints(int32_t n);
// One more special item below the total; on reaching it the all-specials
// hook runs once and flag bit 1 is set.
void Completion_AddSpecial();
bool Completion_PointsComplete();
bool Completion_SpecialsComplete();
extern void (*Completion_AllPointsHook)();
extern void (*Completion_AllSpecialsHook)();

void SaveGameDataResetForTests();
