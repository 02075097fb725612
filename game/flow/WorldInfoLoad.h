// The level load: fills one world-info record, step by step, with what a
// level needs to be played. It runs on the main thread or as a background
// job, takes no lock of its own, and stops between steps when the level
// list's abort flag is set (game/levels/LevelChange.h).
//
// The load only reads files and builds the record: it changes nothing the
// main thread reads while it plays a level (the framework's manager lists
// and listeners, the level editor's slots, the game's character array, the
// physics callbacks, the global AI scripts, the material system). What
// enters the level there is done by WorldInfo_Link on the main thread when
// the record is taken, the rest by the level start (WorldInfo_StartLevel).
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
// thing manager, 0, 0, the level's folder (the VFX thing finds the level's
// "VFX_Placed.cfg" in it).
constexpr int32_t kLevelScenesLoadedEvent = 0x4001;

// Loads the level named by world->level into world. Preconditions: the
// level change set levelDir, levelPath, level, area, levelIndex, areaIndex,
// arenaCursor and arenaEnd, and the record is not linked (WorldInfo_Link)
// unless the load runs on the main thread. Every block the level owns is
// carved from the arena and none passes arenaEnd; a step without room
// leaves its field null and the load goes on. An abort, or a level scene
// file that is there but cannot be read (logged with its name), leaves the
// world reset, arenaEnd as it was and the level text buffer returned.
void WorldInfo_Load(WorldInfo* world);
// The record WorldInfo_Load is filling on the calling thread, null when
// this thread runs no load. Code the load itself runs (the AI scripts it
// links, the flow graph it reads) finds the level being loaded through it;
// the main thread, while a load runs on the background runner, sees null
// and never reads the half-built record.
WorldInfo* WorldInfo_LoadingHere();
// Main thread, once a loaded record is taken: lists the level's borrowed
// sets and its thing manager with the framework (the level's manager for
// events only, until its play start), points the GUI's reference at the
// level scene, enters the level and camera scenes in the level editor (the
// scene-added event makes the level's physics bodies and announces them),
// sends event 0x4001, loads the level's layer files into the editor (the
// AI system learns their slot), makes the ripple types' materials and the
// second font's material (the font
// is dropped, with a warning, when it cannot be made) and enters the big
// icon scene. Once; nothing
// for null, a record not loaded or one already linked. The level's release
// undoes it.
void WorldInfo_Link(WorldInfo* world);
// Gives back what the load took from pools (its editor slots when linked,
// borrowed sets, scenes, font, anim-set and scene owners, and the level
// thing manager with its physics world); the pointers become null, the
// slots -1 and the record unlinked. A linked record only on the main
// thread. Nothing for null.
void WorldInfo_DropPooled(WorldInfo* world);
// A scene file loaded into the world's arena (null, the arena as it was, when
// it fails).
struct QoScene;
QoScene* WorldInfo_LoadScene(WorldInfo* world, const char* file);

// The counter that names null scenes; it grows by one with each.
extern int32_t WorldInfo_NullSceneCounter;
// The game's squared interaction reach and twice it: the level start's,
// from the world record (WorldInfo::interactReachSq).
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
