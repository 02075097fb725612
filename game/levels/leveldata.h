// The level record: one per level of the level list, read from the level
// list file at start-up. Only the fields the game code reads so far are here;
// they keep the record's order.
#pragma once

#include <cstdint>

constexpr int32_t kLevelNameSize = 32;
struct LevelData;

// Level flag bits the saved level state and the autosave test; their meaning
// is the level list's. A playable level (kLevelFlagPlay, set for every level
// but a status level) autosaves and places its entries from the player
// record.
enum : uint32_t {
    kLevelFlag19 = 1u << 19,  // the level's state is kept in a slot
    kLevelFlag22 = 1u << 22,  // no autosave
    kLevelFlag23 = 1u << 23,  // no autosave
};
// The level kinds that never autosave: intro and cut-scene levels (flag bits
// 5 and 6).
constexpr uint32_t kLevelKindNoAutoSave = 0x60;

// Level flags the game flow tests by value (first word).
enum : uint32_t {
    kLevelFlagPlay = 0x2,              // set for every level; "status_level" clears it
    kLevelFlagSlowMotion = 0x8,        // the scene's slow-motion hooks run
    kLevelFlagNoUpdateTail = 0xE0,     // the level update stops before its last step
    kLevelFlagStatus = 0x400,          // "status_level"; carried coins are banked
    kLevelFlagHitLayer = 0x4000,       // told to the character hit layer
    kLevelFlagAdventure = 0xE00000,    // 0x200000, 0x400000, 0x800000
    kLevelFlagHub = 0x1000000,         // "hub_level"
    kLevelFlagTitles = 0x40000000,     // "titles_level"
    kLevelFlagStartMode2 = 0x8000240,  // any of them: the party starts in mode 2
};
// Second flag word.
enum : uint32_t {
    kLevelFlag2NoUpdateTail = 0xC00000,  // 0x400000, 0x800000
    kLevelFlag2BuiltByBuilder = 0x2,     // "built_by_builder"
};

// Area flag bits.
enum : uint32_t {
    kAreaFlagNoPause = 0x2,             // bit 1: pause requests are refused
    kAreaFlagAttract = 0x4,             // bit 2
    kAreaFlagChallenge = 0x10,          // bit 4
    kAreaFlagHub = 0x40,                // bit 6: "hub_area"
    kAreaFlagBuilder = 0x1000000,       // "can_use_builder"
    kAreaFlagCoins = 0x2000000,         // carried coins are banked at the level end
    kAreaFlagKeepProgress = 0x4000000,  // area progress is not saved without a change
    kAreaFlagHubEntry = 0x20000000,
};
// Area flag bit: the area's levels keep extra data in their slot.
constexpr uint32_t kAreaFlag28 = 1u << 28;

constexpr int32_t kAreaLevelsMax = 45;
constexpr int32_t kAreaSubAreas = 8;
constexpr int32_t kAreaSubAreaNameSize = 16;
constexpr int32_t kAreaTasks = 9;
constexpr int32_t kAreaGuides = 10;
constexpr int32_t kLevelDirSize = 64;

// Area flag bits of the area list file (the named ones above are kept).
enum : uint32_t {
    kAreaFlagVehicle = 1u << 0,
    kAreaFlagEnding = 1u << 1,
    kAreaFlagBonus = 1u << 2,
    kAreaFlagSingleBuffer = 1u << 3,  // "single_buffer": one world only
    kAreaFlagCurio = 1u << 4,
    kAreaFlagTest = 1u << 5,
    kAreaFlagHero = 1u << 14,
    kAreaFlagVillain = 1u << 15,
    kAreaFlagShrink = 1u << 17,  // on by default
    kAreaFlagSuperBonus = 1u << 8,
    kAreaFlagOverrideThings = 1u << 10,  // "override_things_scene": the area's own things scene
    kAreaFlagFlyingVehicle = 1u << 19,
    kAreaFlagFloatingVehicle = 1u << 20,
    kAreaFlagUseBank = 1u << 25,
    kAreaFlagBonusBuilder = 1u << 29,
};

struct CharAlternative;
struct SuperCounterSet;

struct AreaTask {
    char name[16];
    char icon[16];
    uint8_t priority;
};
struct AreaGuide {
    char fields[6][20];
};

struct AreaData {
    uint32_t flags;
    int32_t index;                   // its position in the area list
    int32_t group;                   // 0 none
    int16_t levels[kAreaLevelsMax];  // the level indices of the area
    int32_t levelCount;
    uint32_t selectFlags;  // its entry in the level-select table (bit 1 read)
    int32_t challengeCount;
    // The area list file's fields.
    char dir[kLevelDirSize];
    char file[kLevelNameSize];  // the area's name for lookups
    const char* nameText;
    float mass;
    int8_t redSlab;  // extras index, -1 none
    int16_t timeTrialTime;
    int16_t bossCharacter;   // character index, -1 none
    int16_t curioCharacter;  // character index, -1 none
    int8_t episode;          // -1 none
    int8_t episodePosition;  // -1 none
    int32_t storyCoins;
    int32_t freeplayCoins;
    const char* texts[3];
    uint8_t curiosRequired;
    void* playerList;
    void* residentList;
    void* cutsceneList;
    int64_t coinTotal;
    float iconScale;
    char subAreaNames[kAreaSubAreas][kAreaSubAreaNameSize];
    uint8_t subAreaSlabs[kAreaSubAreas];   // extras index, 0 none
    uint8_t levelSubArea[kAreaLevelsMax];  // 255 none
    uint8_t levelGuest[kAreaLevelsMax];    // 1: the level is a guest of the area
    int16_t builderPlayerDefaults[2];
    AreaTask tasks[kAreaTasks];
    AreaGuide guides[kAreaGuides];
    uint8_t taskCount;
    uint8_t guideCount;
    // The area's super counters and its cut-scene characters' stand-ins, read
    // from its text file each time it is entered (null: none).
    SuperCounterSet* superCounters;
    int32_t superCounterCount;
    CharAlternative* alternatives;
    int32_t alternativeCount;
    // The progress records of its levels (an AreaProgress,
    // game/progress/AreaProgress.h); null until one of them is loaded.
    void* progress = nullptr;
};

struct WorldInfo;
// A level's callback slot: it gets the world.
using LevelCallback = void (*)(WorldInfo* world);
// A level's may-pause hook: false refuses a pause.
using LevelMayPauseHook = bool (*)(LevelData* level);

// Level callback slots, 1 to 10 (slot 0 is unused).
enum : int32_t {
    kLevelCallbackInit = 1,
    kLevelCallbackReset = 2,
    kLevelCallbackStart = 3,
    kLevelCallbackUpdate = 4,
    kLevelCallbackUpdate2 = 5,
    kLevelCallbackPostUpdate = 6,
    kLevelCallbackDraw = 7,
    kLevelCallbackOverlay = 8,
    kLevelCallbackLeave = 9,
    kLevelCallbackFree = 10,
    kLevelCallbackSlots = 11,
};

constexpr int32_t kLevelMusicKinds = 3;
constexpr int32_t kLevelMusicIds = 6;
constexpr int32_t kLevelSoundPacks = 6;

struct LevelData {
    int8_t terrainLowLimit;  // the kill height in whole units ("terlow"), -4 by default
    char dir[kLevelDirSize];
    char file[kLevelNameSize];  // the level's name for every lookup
    const char* nameText;
    const char* descriptionText;
    // The 64-bit flag word: flags holds bits 0-31, flags2 (the second flag
    // word) bits 32-63.
    uint32_t flags;
    uint32_t flags2;
    AreaData* area;
    int32_t index;        // its position in the level list
    uint8_t optionBits;   // bit 1: the party starts afresh after the level
    uint32_t statusWord;  // 0 clears the front end's status word at the level end
    LevelMayPauseHook mayPause;
    LevelCallback callbacks[kLevelCallbackSlots];
    float farclipHack;
    float nearclip;
    int16_t farclip;
    uint8_t backgroundColours[6];
    int16_t ambientSound;
    int16_t maxTerrainPlatforms;
    int16_t maxTerrainGroups;
    int32_t introLevel;  // a name hash while reading, then a position (-1 none)
    char hubDoorName[kLevelNameSize];
    char hubLevelName[kLevelNameSize];
    void* playerList;
    void* residentList;
    void* cutsceneList;
    void* replayList;
    uint8_t mipmapMode;
    uint8_t blobShadowAlpha;
    uint8_t reservedByte;
    int8_t areaIndex;  // -1 none
    float cameraTilt;
    float hoverHeight;
    uint8_t rippleStartColour[4];
    uint8_t rippleEndColour[4];
    float rippleLife;
    float cameraPullBack;
    float cameraLateral;
    float lookRotation[2];
    float reflectionHeight;  // the height mirrored copies reflect about
    int32_t shadowType;
    int32_t storyCoins;
    int32_t freeplayCoins;
    int32_t* inheritedCoins;  // another record's storyCoins
    int32_t inheritedCoinsLevel;
    int32_t curio;
    int8_t areaPosition;  // -1 none
    uint8_t blobShadowFade[2];
    uint8_t cameraSeek[2];
    uint8_t reflectionRange;
    uint8_t rayCastStep;
    uint8_t platformScan;
    float conveyor[2];
    float charClipDistance;
    float lightUpRadius;
    float lightUpInner;
    float splitCameraRatio;
    int8_t builderSaveSlot;  // -1 none
    uint8_t useVfx;
    // The game settings block (filled by the game's default callback).
    int16_t maxGameAntinodes;
    uint8_t maxTorpMachines, maxWhippers, maxTightropes, maxZipUps, maxShards, maxSpinners,
        maxClimbObjects, maxSecurityDoors, maxRailCreatures, maxHints;
    int16_t maxFlockCreatures;
    uint8_t maxFlocks, maxFlockAntinodes;
    int16_t maxDynamicFlockCreatures;
    uint8_t maxDynamicFlocks, maxDynamicFlockAntinodes;
    uint8_t specialDrawDistance;
    float windSpeed;
    float windSize;
    int32_t musicIds[kLevelMusicKinds][kLevelMusicIds];
    float slideSpeed;
    float lateralSlideSpeed;
    float slideScale;
    float slideFourth;
    int32_t worldMapLocation;  // a name hash
    char soundPacks[kLevelSoundPacks][128];
    int32_t soundPackCount;
    int32_t physicsPreAllocKb;
    float messageScale = 1.0f;        // the size of the level's floating messages
    float ambientLight = 1.0f;        // the level's ambient light value
    float secondLight = 0.0f;         // the level's second light value
    float splitDistanceScale = 1.0f;  // scales the players' separation the split view measures
};

// The 64-bit flag word of a level and its bits.
inline uint64_t LevelData_Flags(const LevelData* level) {
    return level->flags | static_cast<uint64_t>(level->flags2) << 32;
}
inline void LevelData_SetFlags(LevelData* level, uint64_t flags) {
    level->flags = static_cast<uint32_t>(flags);
    level->flags2 = static_cast<uint32_t>(flags >> 32);
}
inline bool LevelData_HasFlag(const LevelData* level, int32_t bit) {
    return (LevelData_Flags(level) >> bit) & 1u;
}
// An intro, midtro or outro level (flag bits 5 to 7).
inline bool LevelData_IsCutScene(const LevelData* level) { return (level->flags & 0xE0u) != 0; }
inline void LevelData_SetFlag(LevelData* level, int32_t bit, bool on) {
    const uint64_t mask = uint64_t{1} << bit;
    const uint64_t f = LevelData_Flags(level);
    LevelData_SetFlags(level, on ? f | mask : f & ~mask);
}

// A level platform: a moving floor characters stand on.
struct LevelPlatform {
    uint32_t flags;
    uint16_t yaw;  // 16-bit angle
};
// LevelPlatform flags: the stick of a character standing on the platform
// steers relative to the platform's yaw.
constexpr uint32_t kLevelPlatformHeading = 0x40;
