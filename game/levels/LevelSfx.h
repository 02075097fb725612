// The level's sound list and its level sounds as the per-level code uses
// them, until the level sound list exists: each call notes itself in the
// seam log and the names are recorded (registrations in order; the last
// loop started, the last one-shot played).
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/interactions/GameSfx.h"

#include <cstdint>

struct WorldInfo;

// Registers the sound effects of the level's boss fight.
void LevelSfx_RegisterBossFight(WorldInfo* world);
// Keeps a looping sound playing at a position; stops it.
void LevelSfx_Loop(const char* name, const QoVec* position);
void LevelSfx_StopLoop(const char* name);
// Plays a sound once at a position.
void LevelSfx_PlayOnce(const char* name, const QoVec* position);

constexpr int32_t kLevelSfxRecorded = 32;
struct LevelSfxRecord {
    // The names LevelSfx_Register (game/interactions/GameSfx.h) was asked
    // for, in order (the first 32).
    const char* registered[kLevelSfxRecorded];
    int32_t registeredCount;
    const char* lastLoop;
    const char* lastOnce;
    int32_t onceCount;
};
extern LevelSfxRecord LevelSfx_Record;
// Notes a name asked of LevelSfx_Register.
void LevelSfx_NoteRequest(const char* name);
void LevelSfxResetForTests();
