// The script actions that put new AI characters into the running level:
// "CreateCreatures" (a group of characters of types drawn from a list, at
// AI locators, on zip lines, on a ledge, beside or under another
// character), "CreateSplineCreatures" (a group that follows a level spline)
// and "CreateRailCreature" (a driver registered in the level's rail table).
// Each does all its work in its first call and returns 1. Also the two
// spawn-locator pickers "CreateCreatures" chooses its places with, and the
// refresh of a locator set's occupant marks. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct AICreature;
struct AILOCATOR;
struct AIScriptInst;
struct AISys;
class AIConvexLocatorSet;

// At most this many spawn locators are held by one call.
constexpr int32_t kSpawnLocatorsMax = 64;
// The "none" value of a range or height bound.
constexpr float kSpawnNoBound = 1e9f;

// Occupant marks of a locator set's entries: -1 free, -2 reserved, else
// the slot index of the character that holds the locator.
constexpr int32_t kLocatorMarkFree = -1;
constexpr int32_t kLocatorMarkReserved = -2;

// A random passing locator of the list (its slot nulled), or null. Entries
// pass the visibility test (with onScreen: seen by the main camera; else,
// with a radius above 0, culled or in a scene zone not seen this frame) and,
// when range is not kSpawnNoBound, the height bounds on (refPos - position).y
// and range² on the squared distance. Counts above 64 count as 64.
AILOCATOR* SpawnLocators_PickRandom(AILOCATOR** list, int32_t count, float radius,
                                    const QoVec* refPos, float range, int32_t onScreen, float dyMax,
                                    float dyMin);
// The passing locator nearest to refPos (the first of equals; its slot
// nulled), or null. Off screen means culled, without the zone test; the
// height bounds apply whatever the range.
AILOCATOR* SpawnLocators_PickNearest(AILOCATOR** list, int32_t count, float radius,
                                     const QoVec* refPos, float range, int32_t onScreen,
                                     float dyMax, float dyMin);

// Frees every entry marked with a slot whose character is no longer in use
// or no longer holds that locator; reserved and free marks stay.
void AILocatorSet_RefreshMarks(AIConvexLocatorSet* set);

int32_t AIAction_CreateCreatures(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t first, float dt);
int32_t AIAction_CreateSplineCreatures(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                       char** words, int32_t count, int32_t first, float dt);
int32_t AIAction_CreateRailCreature(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t first, float dt);
