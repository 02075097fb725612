// The level record: one per level of the level list, read from the level
// list file at start-up. Only the fields the game code reads so far are here;
// they keep the record's order.
#pragma once

#include <cstdint>

constexpr int32_t kLevelNameSize = 32;

// Level flag bits the saved level state and the autosave test; their meaning
// is the level list's.
enum : uint32_t {
    kLevelFlag6 = 1u << 6,    // autosaves allowed; entries placed from the player record
    kLevelFlag19 = 1u << 19,  // the level's state is kept in a slot
    kLevelFlag22 = 1u << 22,  // no autosave
    kLevelFlag23 = 1u << 23,  // no autosave
};
// Bits of the kind word that forbid an autosave.
constexpr uint32_t kLevelKindNoAutoSave = 0x60;

// Level flags the game flow tests by value (first word).
enum : uint32_t {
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

constexpr int32_t kAreaLevelsMax = 16;

struct AreaData {
    uint32_t flags;
    int32_t index;                   // its position in the area list
    int32_t group;                   // 0 none
    int16_t levels[kAreaLevelsMax];  // the level indices of the area
    int32_t levelCount;
    uint32_t selectFlags;  // its entry in the level-select table (bit 1 read)
    int32_t challengeCount;
};

struct WorldInfo;
// A level's callback slot: it gets the world.
using LevelCallback = void (*)(WorldInfo* world);
// A level's may-pause hook: false refuses a pause.
using LevelMayPauseHook = bool (*)(LevelData* level);

// Level callback slots, 1 to 10 (slot 0 is unused).
enum : int32_t {
    kLevelCallbackUpdate = 4,
    kLevelCallbackUpdate2 = 5,
    kLevelCallbackPostUpdate = 6,
    kLevelCallbackLeave = 9,
    kLevelCallbackSlots = 11,
};

struct LevelData {
    int8_t terrainLowLimit;  // the kill height in whole units ("terlow"), -4 by default
    char name[kLevelNameSize];
    uint32_t flags;
    uint32_t kindWord;
    AreaData* area;
    int32_t index;        // its position in the level list
    uint32_t flags2;      // the second flag word
    uint8_t optionBits;   // bit 1: the party starts afresh after the level
    uint32_t statusWord;  // 0 clears the front end's status word at the level end
    LevelMayPauseHook mayPause;
    LevelCallback callbacks[kLevelCallbackSlots];
    float reflectionHeight;           // the height mirrored copies reflect about
    float messageScale = 1.0f;        // the size of the level's floating messages
    float ambientLight = 1.0f;        // the level's ambient light value
    float secondLight = 0.0f;         // the level's second light value
    float splitDistanceScale = 1.0f;  // scales the players' separation the split view measures
};

// A level platform: a moving floor characters stand on.
struct LevelPlatform {
    uint32_t flags;
    uint16_t yaw;  // 16-bit angle
};
// LevelPlatform flags: the stick of a character standing on the platform
// steers relative to the platform's yaw.
constexpr uint32_t kLevelPlatformHeading = 0x40;
