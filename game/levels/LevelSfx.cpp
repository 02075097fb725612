/*
 * Notes level sound calls in one shared record that keeps the callers' name pointers, not copies,
 * so the strings must outlive it.
 */
#include "game/levels/LevelSfx.h"

#include "davade/qocore/qoseams.h"

constinit LevelSfxRecord LevelSfx_Record = {};

void LevelSfx_NoteRequest(const char* name) {
    // Null names are dropped, as is a 33rd; duplicates each take a slot.
    if (name && LevelSfx_Record.registeredCount < kLevelSfxRecorded)
        LevelSfx_Record.registered[LevelSfx_Record.registeredCount++] = name;
}

void LevelSfx_RegisterBossFight(WorldInfo*) { QoSeamCall("LevelSfx_RegisterBossFight"); }

void LevelSfx_Loop(const char* name, const QoVec*) { LevelSfx_Record.lastLoop = name; }

// lastLoop stays set after a stop.
void LevelSfx_StopLoop(const char*) { QoSeamCall("LevelSfx_StopLoop"); }

void LevelSfx_PlayOnce(const char* name, const QoVec*) {
    QoSeamCall("LevelSfx_PlayOnce");
    LevelSfx_Record.lastOnce = name;
    ++LevelSfx_Record.onceCount;
}

void LevelSfxResetForTests() { LevelSfx_Record = {}; }
