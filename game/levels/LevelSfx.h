// The level's sound list and its level sounds as the per-level code uses
// them, until the level sound list exists: each call notes itself in the
// seam log and the names are recorded (registrations in order; the last
// loop started, the last one-shot played).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

// Registers a sound effect the level needs.
void LevelSfx_Register(WorldInfo* world, const char* name);
// Registers the sound effects of the level's boss fight.
void LevelSfx_RegisterBossFight(WorldInfo* world);
// Keeps a looping sound playing at a position; stops it.
void LevelSfx_Loop(const char* name, const QoVec* position);
void LevelSfx_StopLoop(const char* name);
// Plays a sound once at a position.
void LevelSfx_PlayOnce(const char* name, const QoVec* position);

// Reads the game's sound-effect table with its two handlers (noted; the
// file name is kept).
void GameSfx_ReadTable(const char* fileName, int32_t (*nameHandler)(const char*),
                       int32_t (*lineHandler)(const char*));
extern const char* GameSfx_TableFile;

constexpr int32_t kLevelSfxRecorded = 16;
struct LevelSfxRecord {
    const char* registered[kLevelSfxRecorded];
    int32_t registeredCount;
    const char* lastLoop;
    const char* lastOnce;
    int32_t onceCount;
};
extern LevelSfxRecord LevelSfx_Record;
void LevelSfxResetForTests();
