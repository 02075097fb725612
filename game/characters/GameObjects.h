// The level's array of character records and the walks over it. A record is
// in use while its charFlags has kCharFlagInUse, and active (placed in the
// world, updated and drawn) while it has kCharFlagActive as well.
#pragma once

#include <cstdint>

struct GameObject;

// The records of the level: GameObjects[0 .. NumGameObjects - 1]. Set on
// the main thread (GameObjects_Install, by the level start); null and 0
// before it.
extern GameObject* GameObjects;
extern int32_t NumGameObjects;

// The number of records GameObject_SysInit carves for a level.
constexpr int32_t kGameObjectCount = 64;

// Carves kGameObjectCount zeroed records (each with its own index as
// spawnSlot) from the arena [*cursor, end) (the level buffer of the level
// being loaded) and moves the cursor past them; null (nothing carved) when
// they do not fit. The globals are not touched: the level load may run off
// the main thread.
GameObject* GameObjects_Carve(uintptr_t* cursor, uintptr_t end);
// Main thread: makes the array the level's (GameObjects, NumGameObjects
// kGameObjectCount); null empties them (null, 0).
void GameObjects_Install(GameObject* array);
// Main thread: empties the globals when they hold this array (its level is
// being freed); nothing otherwise or for null.
void GameObjects_Forget(const GameObject* array);
// Carves the records and installs them at once (the boot's permanent
// array): GameObjects_Carve, then GameObjects_Install with its result.
GameObject* GameObject_SysInit(uintptr_t* cursor, uintptr_t end);

// Clears the record's transient block (footSamples to rideBody) to zero as a
// whole, and nothing outside it.
void GameObject_ClearTransient(GameObject* character);

// Whether the record holds a character, and whether that character is active
// (in use and placed in the world). False for null.
bool GameObject_IsInUse(const GameObject* character);
bool GameObject_IsActive(const GameObject* character);

// The walks: the first record after `after` (from the start for null) that is
// in use, or active; null when there is none. Usage:
//   for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c))
GameObject* GameObjects_NextInUse(GameObject* after);
GameObject* GameObjects_NextActive(GameObject* after);

void GameObjectsResetForTests();
