// What the level system offers the saved level state before the level list
// and level loading exist: level-change requests (recorded), the level's
// collectable counters (one word) and the level's physics world (none).
#pragma once

#include <cstdint>

class EdStream;
class PholmWorld;
struct LevelData;
struct WorldInfo;

// Requests a change of level: recorded (the calls and the last arguments).
void Levels_RequestChange(LevelData* level, int32_t entryValue, int32_t entryDoor, int32_t flag);
struct LevelChangeRecord {
    int32_t calls;
    LevelData* level;
    int32_t entryValue;
    int32_t entryDoor;
    int32_t flag;
};
extern LevelChangeRecord g_levelChangeRecord;

// Reads or writes the level's collectable counters: one int32 for now.
void SuperCounter_Serialise(EdStream* stream);
extern int32_t g_superCounterValue;

// The level's physics world; null while no level is loaded (always, so far).
PholmWorld* WorldInfo_PhysicsWorld(WorldInfo* world);

void LevelRequestsResetForTests();
