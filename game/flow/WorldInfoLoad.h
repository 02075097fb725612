// The level load: fills one world-info record, step by step, with what a
// level needs to be played. It runs on the main thread or as a background
// job, takes no lock of its own, and stops between steps when the level
// list's abort flag is set (game/levels/LevelChange.h).
#pragma once

#include <cstdint>

struct WorldInfo;

// The record shared by the level's scenes: the level scene's editor slot
// (-1 before), the world, and a byte cleared to 0.
struct LevelSceneOwner {
    int32_t editorSlot;
    WorldInfo* world;
    uint8_t flag;
};
// The record a world's editorLink points at: its world back-pointer.
struct WorldEditorLink {
    WorldInfo* world;
};

// The level load event and its record (FrameworkLevelEventData): the level
// thing manager, 0, 0, the level's scene base name.
constexpr int32_t kLevelScenesLoadedEvent = 0x4001;

// Loads the level named by world->level into world. Preconditions: the
// level change set levelDir, levelPath, level, area, levelIndex, areaIndex,
// arenaCursor and arenaEnd. Every block the level owns is carved from the
// arena and none passes arenaEnd; a step without room leaves its field null
// and the load goes on. An abort leaves the world reset, arenaEnd as it was
// and the level text buffer returned.
void WorldInfo_Load(WorldInfo* world);
// Gives back what the load took from pools (its editor slots, scenes, font,
// anim-set and scene owners, and the level thing manager with its physics
// world); the pointers become null and the slots -1. Nothing for null.
void WorldInfo_DropPooled(WorldInfo* world);
// A scene file loaded into the world's arena (null, the arena as it was, when
// it fails).
struct QoScene;
QoScene* WorldInfo_LoadScene(WorldInfo* world, const char* file);

// The counter that names null scenes; it grows by one with each.
extern int32_t WorldInfo_NullSceneCounter;
// The game's squared interaction reach and twice it.
extern float Game_InteractReachSq;
extern float Game_InteractReachSq2;
// Non-zero: the load makes the world's game-object records.
extern int32_t Game_CharRecordsEnabled;
// The level's character list of the last load (16-bit type and 16-bit
// extra each, ended by type -1), in the arena; null without room.
extern const int16_t* WorldInfo_LastCharList;

// Tests: called with the step number at each abort test (before the test).
using WorldInfoLoadTestPoint = void (*)(int32_t step);
void WorldInfoLoadSetTestPointForTests(WorldInfoLoadTestPoint hook);
void WorldInfoLoadResetForTests();
