// Character creation, placement by name and the type swap: the player
// characters a level starts with, the characters of the level's AI sets
// (created inactive until their sets wake them), single characters of a type
// made by scripts, a named character placed at a point, a character turned
// into another type in place, and the background preloading of the models of
// types the players may switch to.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct AISys;
struct GameObject;

// A new active character of the type, set up with set-up flag `setUp` and
// registered with the AI teams; null when typeId is outside 0 to 499, the
// level has no model for it or no record is free.
GameObject* Char_CreateOfType(int32_t typeId, int32_t setUp);

// Creates the characters of every locator of the AI system, inactive, as
// members of their sets. Returns the number of locators; while a mission is
// active nothing is created and -1 is returned (the mission itself is
// Mission_GetActive's); 0 without an AI system or while spawning is blocked.
int32_t AISets_SpawnCharacters(AISys* aiSystem);

// Activates the named character (through its AI set when it has one) and,
// with setHeading, turns it to `heading`; with `pos`, places it there on the
// ground. Null while a mission is active, for a null name, an unknown or
// already active character, and in free play for a character outside the AI
// sets.
GameObject* Char_PlaceByName(const char* name, const QoVec* pos, int32_t setHeading,
                             uint16_t heading);

// Creates the player characters of the level from the chosen type list and
// restores what the previous level saved of them.
void Players_CreateForLevel();

// Turns `ch` into the type at `newIndex` of the level's character list,
// keeping its place, motion, health and the player's state. Returns 1 when
// done; 0 (nothing changed) when newIndex equals oldIndex, is outside the
// list or its type has no loaded model.
int32_t Char_SwapCharacterType(GameObject* ch, int32_t newIndex, int32_t oldIndex);
// Whether Char_SwapCharacterType would change a character of type oldIndex
// into newIndex (the same tests, nothing changed).
bool Char_CanSwapCharacterType(int32_t newIndex, int32_t oldIndex);

// One step of the background model preloading, run every frame while the
// hub's character shop is shown.
void CharModels_PreloadNext();

// ---- Preloader state ----
// The delay before the next attempt (seconds) and the progress value.
extern float CharModels_PreloadDelay;
extern float CharModels_PreloadProgress;
// The spawn block switch: AISets_SpawnCharacters does nothing while set.
extern uint8_t AISets_SpawnBlocked;
// The party index table: 64 one-byte entries, -1 at level start.
extern int8_t PartyIndexTable[64];
// The number of player characters created at level start.
extern int32_t Players_Count;
// The point the last character placed by name was put at.
extern QoVec Char_LastPlacedPoint;

void CharCreateResetForTests();
