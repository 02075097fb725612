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

// Area flag bit: the area's levels keep extra data in their slot.
constexpr uint32_t kAreaFlag28 = 1u << 28;

struct AreaData {
    uint32_t flags;
};

struct LevelData {
    int8_t terrainLowLimit;  // the kill height in whole units ("terlow"), -4 by default
    char name[kLevelNameSize];
    uint32_t flags;
    uint32_t kindWord;
    AreaData* area;
    int32_t index;  // its position in the level list
};

// A level platform: a moving floor characters stand on.
struct LevelPlatform {
    uint32_t flags;
    uint16_t yaw;  // 16-bit angle
};
// LevelPlatform flags: the stick of a character standing on the platform
// steers relative to the platform's yaw.
constexpr uint32_t kLevelPlatformHeading = 0x40;
