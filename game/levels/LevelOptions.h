// A level's option sections: "levelbeforeload", read early in the level load
// (after the character models), and "levelafterload", read once the scenes,
// the gizmos and the camera socks exist. Both are keyword sections of the
// level text; each adjusts the level record and, for a few keywords, the
// loading world info and other systems.
#pragma once

#include "game/levels/LevelList.h"  // the level flag bits

#include <cstdint>

struct LevelData;
struct QoFParCommand;
struct WorldInfo;

// The targets of the section being read: the world info being loaded and the
// level record being configured; every keyword handler (the game's tables'
// too) writes through them, and nothing without them. Both keep their last
// values after reading.
extern WorldInfo* LevelOptions_World;
extern LevelData* Levels_Configuring;

// Reads the "levelbeforeload" section of the level text (a zero-ended text of
// at most the level buffer's length) into the record: its own five keywords
// first, then those of gameTable (null: none). A text without the section,
// or a null text or level, changes nothing.
void Level_ReadBeforeLoadOptions(WorldInfo* world, LevelData* level, char* levelText,
                                 const QoFParCommand* gameTable);
// Reads the "levelafterload" section the same way with its own 75 keywords,
// then sets the level's "options read" bit (flag bit 0) and keeps the blob
// shadow's fade near no further than its fade far. Without the section
// nothing changes.
void Level_ReadAfterLoadOptions(WorldInfo* world, LevelData* level, char* levelText,
                                const QoFParCommand* gameTable);

// The sections' own tables, ended by a null keyword.
constexpr int32_t kLevelBeforeLoadOptionCount = 6;  // five keywords, "AIMessage" and "Message"
constexpr int32_t kLevelAfterLoadOptionCount = 75;
const QoFParCommand* Level_BeforeLoadOptionTable();
const QoFParCommand* Level_AfterLoadOptionTable();

// Keeps the game's level-settings table, which the level load passes as the
// second table of "levelbeforeload"; second is kept beside it, unread.
void Levels_SetBeforeLoadTable(const QoFParCommand* table, void* second);
extern const QoFParCommand* Levels_BeforeLoadTable;
extern void* Levels_BeforeLoadSecond;

// Sets the bits of the configured level's 64-bit flag word (low: bits 0-31,
// high: bits 32-63); non-zero when they are set afterwards, 0 without a
// level.
int32_t LevelOptions_SetFlag(uint32_t low, uint32_t high);

// The camera-sock set's header as the options write it: bit 0 of flags makes
// the pull-back use the offset. The world info's camSettings points at it
// (null: the level has no socks).
struct CamSockSetHeader {
    void* socks = nullptr;
    int32_t count = 0;
    uint32_t flags = 0;
    float pullBackClampDistance = 0.0f;
    float splitUpperYRatio = 1.0f;
    float splitLowerYRatio = 1.0f;
    float splitVehicleExtraPullBack = 0.0f;
};
constexpr uint32_t kCamSockPullBackUsesOffset = 0x1;

void LevelOptionsResetForTests();
