// What the cutscene gizmos use of the cutscene system before the cutscene
// player exists: the level's cutscene table (each entry with its two names,
// its length and its camera), playing instances that the cutscene step
// moves on, their release, and the game's cutscene state. The table is
// empty until the cutscene data is built; tests install one. Starts,
// releases and the state changes are counted and noted in the seam log.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

struct CutsceneTableEntry {
    const char* name;
    const char* secondName;
    float length;  // seconds
    QoMtx camera;  // the clip's camera (hasCamera set)
    float lens;    // its field of view, radians
    uint8_t hasCamera;
};

// Instance flags the gizmos set and clear.
enum : uint32_t {
    kCutsceneInstPlaced = 0x1,
    kCutsceneInstHeld = 0x8,
    kCutsceneInstLoops = 0x200,  // wraps at its end instead of finishing
};

struct CutsceneInstance {
    const CutsceneTableEntry* entry;  // null: the slot is free
    float time;
    uint32_t flags;
    uint8_t finished;
    QoMtx placement;
};

constexpr int32_t kCutsceneInstances = 8;

int32_t CutsceneTable_Count(const WorldInfo* world);
// Entry i; null outside.
const CutsceneTableEntry* CutsceneTable_Get(const WorldInfo* world, int32_t i);
// The entry's index, -1 when it is not the world's.
int32_t CutsceneTable_IndexOf(const WorldInfo* world, const CutsceneTableEntry* entry);

// A playing instance of the entry at time 0; null when every slot is taken.
CutsceneInstance* Cutscene_StartClip(WorldInfo* world, const CutsceneTableEntry* entry);
void Cutscene_ReleaseInstance(CutsceneInstance* instance);
// The game into its cutscene state, and back after a cutscene.
void Cutscene_EnterState();
void Cutscene_AfterCutscene();
// Every playing instance moves on by dt: a looping one wraps at its end,
// another stops there finished.
void CutsceneInstances_Step(float dt);

// Set: switching a cutscene gizmo on queues nothing (off at start).
extern uint8_t Cutscene_GizmosHeld;

struct CutsceneClipsRecord {
    int32_t starts, releases, enters, afters;
};
extern CutsceneClipsRecord CutsceneClips_Record;

void CutsceneTableSetForTests(const CutsceneTableEntry* entries, int32_t count);
void CutsceneClipsResetForTests();
