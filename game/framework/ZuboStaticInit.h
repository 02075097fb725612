// The game's static objects and the one list that builds them, in their fixed
// order, before the entry point. Each step registers its exit action right
// after building; ZuboStaticInit_Exit runs them in reverse after the entry
// point returns.
#pragma once

#include "davade/qocore/qostaticinit.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/framework/ZuboGameFramework.h"

extern QoStaticSlot<ZuboGameFramework> g_zuboFramework;
extern QoStaticSlot<ZuboGameThing> g_zuboGameThing;

// The memory managers of the customiser's characters, the network, the
// permanent and the area character loads, and the level loading and update.
// Each has its name and no region until its owner gives it one.
extern QoStaticSlot<MemoryManager> g_customiserCharactersMemory;
extern QoStaticSlot<MemoryManager> g_networkMemory;
extern QoStaticSlot<MemoryManager> g_permBufferCharacterMemory;
extern QoStaticSlot<MemoryManager> g_areaBufferCharacterMemory;
constexpr int32_t kZuboLevelMemoryManagers = 2;
extern QoStaticSlot<MemoryManager> g_levelMemory[kZuboLevelMemoryManagers];

// The construction list; steps without a build function keep the place of
// objects whose owners have not filled them yet.
extern const QoStaticInitStep kZuboStaticInitSteps[];
extern const int32_t kZuboStaticInitStepCount;

// Runs the list (false when it has already run).
bool ZuboStaticInit_Run();
// Runs the exit actions, last registered first.
void ZuboStaticInit_Exit();
