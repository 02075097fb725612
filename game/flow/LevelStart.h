// The start of play in a loaded level and the per-frame hazard check.
//
// Level_StartPlay runs when a level begins play and again at every restart:
// it puts the per-level systems back to their start in a fixed order, places
// the players, restores the level's progress and picks the level's lighting.
// The restart flags, raised by whoever asks for the (re)start, choose what a
// restart keeps; they live until the end of Level_StartPlay.
// Level_KillInHazards runs each frame of play and kills the characters that
// stand in a hazard region. Main thread only.
#pragma once

#include "game/characters/CharacterSeams.h"
#include "game/characters/SpringValue.h"

#include <cstdint>

struct GameObject;
struct LevelData;

// ---- Restart flags --------------------------------------------------------------
enum : uint8_t {
    kRestartFullReset = 0x01,     // the player characters are reset in full
    kRestartRearmPlayers = 0x02,  // the four players' first state word becomes 4
    kRestartGrace = 0x04,         // active players get the start grace time
    kRestartReplace = 0x10,       // the players are placed again, the level clock restarts
    kRestartFromProgress = 0x20,  // restore from the level's progress record, not the save
    kRestartKeepPlayers = 0x40,   // the players stay where they are
};
// Raises the bits in the restart flags (they add to the ones raised).
void Level_RaiseRestartFlags(uint8_t bits);
uint8_t Level_GetRestartFlags();

// ---- Character bits the start and the hazard check read -------------------------
// charFlags: marked visible at placement; safe from hazards (unless
// Hazard_ProtectionOverride); left where it is by the placement.
constexpr uint32_t kCharFlagMarkVisible = 0x1;
constexpr uint32_t kCharFlagHazardProtected = 0x10000000;
constexpr uint32_t kCharFlagStay = 0x40000000;
// charFlags3: the hazards test it though it is not a player.
constexpr uint32_t kCharFlag3HazardCheck = 0x800000;
// Type flag word 1: never killed by hazards.
constexpr uint32_t kCharTypeHazardImmune = 0x4008000;
// renderFlags: drawn.
constexpr uint32_t kRenderFlagVisible = 0x1;
constexpr float kLevelStartGraceTime = 2.5f;
constexpr float kHazardUpdateRange = 50.0f;
// The death a hazard region deals (Char_Kill).
constexpr int32_t kCharDeathHazard = 1;
// The name of the level's special item that is looked up at the start.
inline constexpr const char kLevelRedSlabName[] = "red_slab";

// ---- Player colours ---------------------------------------------------------------
// A character's colour record and the colour table the placement picks from
// by player slot: the entry's colour plus, when it has a spread, a random
// offset from 0 to the spread.
struct CharColour {
    int32_t colour;
};
struct LevelColourEntry {
    int32_t colour;
    int32_t spread;  // 0: none
};
extern LevelColourEntry Level_ColourTable[kPlayerSlots];

// ---- The level's records the start reads and writes ---------------------------------
// The level's area record (null: the level has none).
enum : uint32_t {
    kLevelAreaVisited = 0x1,
    kLevelAreaReplay = 0x2,
};
struct LevelAreaRecord {
    uint32_t flags;
    int32_t counterCount;
};
extern LevelAreaRecord* Level_AreaRecord;

// The effects a level's state record holds: a slot is in use while its
// handle is not -1.
constexpr int32_t kLevelStateEffectSlots = 12;
struct LevelStateEffects {
    int32_t handles[kLevelStateEffectSlots];
};
// Releases every slot in use through the effects system and marks it free.
// A null record does nothing.
void World_ReleaseStateEffects(LevelStateEffects* record);

// The lighting the start picks for a level.
struct LevelLighting {
    int32_t mode;
    float strength;
    float value;
};
// Hub areas (area flag 0x40): mode 3, 1.75 and 30. Otherwise mode 2 with
// 14 and a strength of 7.5; 1.0 in levels with flag 0x40; in drift mode
// 12 and 0.0. A null level takes mode 2 with 14 and 7.5.
LevelLighting Level_ChooseLighting(const LevelData* level, bool drift);

// The game words the start sets, clears and reads that no other record
// holds yet.
struct LevelStartWords {
    uint8_t graceFlag;  // set: the start clears the two grace values
    float graceValues[2];
    int32_t restartHold;  // set: the pending message is not posted again
    int32_t doorHold;
    int32_t progressHold;
    int32_t hubHoldSwitch;
    int32_t replaySwitch;
    int32_t replayUnfinished;
    int32_t gameWord;           // 3 after the start
    int32_t resetWords[3];      // -1 after the start
    float countdowns[2];        // 1.0 after the start
    int32_t counters[2];        // cleared in the start's reset run
    int32_t lateCounters[2];    // cleared at the end of the start
    SpringValue springs[4];     // four smoothed values reset to 0
    uint32_t buildRecordFlags;  // bit 0 cleared
    float abilityClock;         // the special-ability clock
    int32_t levelCounterLimit;  // the level's counter limit
    int32_t counterLimit;       // the running counter limit and count
    int32_t counterCount;
    int32_t worldMapWords[2];
    uint8_t runningOptions[4];  // option bytes 4 to 7 of the save's options
    void* redSlab;              // the level's special item found at the start
    uint32_t specialBits;       // bit i: special slot i exists
    float levelValue;           // 0.1 after the start
    uint8_t started;
    LevelStateEffects stateEffects;
};
extern LevelStartWords LevelStart_Words;

// ---- The operations -------------------------------------------------------------------
// The start of play of the current level (WorldInfo_Current; a missing world
// or level skips the steps that need them).
void Level_StartPlay();
// Places the player characters at their starts (those without kCharFlagStay)
// and sets up what goes with it: the builder's start rule in builder-built
// levels, the level clock, the camera cut, the HUD and the hints, the
// counter limits, the players' colours and the visible marks.
void Level_PlacePlayers();
// The per-frame hazard check: the hazard regions within kHazardUpdateRange
// of the main camera's eye are updated; then every character record's
// hazardKilled is cleared, and a visible character outside a vehicle that is
// a player (or has kCharFlag3HazardCheck) and is not protected is killed
// (Char_Kill with kCharDeathHazard, hazardKilled set) when its feet, radius
// and collision height touch a region of either kind.
void Level_KillInHazards();
// Set: characters with kCharFlagHazardProtected are tested all the same.
extern int32_t Hazard_ProtectionOverride;
// Safe from hazards this frame: invulnerable or in its grace time (either
// time positive), kCharFlagHazardProtected without the override, dying,
// active and shielded, or of a type with kCharTypeHazardImmune. A null
// character counts as safe.
bool Char_IsHazardProtected(const GameObject* character);

void LevelStartResetForTests();
