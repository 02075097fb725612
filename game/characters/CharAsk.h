// Small questions game code asks about characters, and the small state
// operations of the character record that belong to no larger mechanism:
// the model-collection filters and an area's collection, whether a cheat's
// effect is on for a character (a running power-up counts as every one),
// whether any available character or type can do something, water and
// deadly surfaces, and a few rumbles and timed states. Main thread only.
#pragma once

#include <cstdint>

#include "game/progress/Collection.h"

struct AreaData;
struct CharTypeData;
struct GameObject;

// ---- Collection filters ------------------------------------------------------
// An entry of the collection (game/progress/Collection.h) a list is built
// from; an entry with kCollectionEntryExcluded (a character's later entry)
// is never taken.
constexpr uint8_t kCollectionEntryExcluded = kCollectNotFirst;
// The vehicle-kind bits of a type (flag word 3 of its type data).
constexpr uint32_t kCharTypeVehicleFloating = 0x2000;
constexpr uint32_t kCharTypeVehicleFlying = 0x4000;

// A filter: whether the collection takes the type (charSys: the character
// system the builder passes; unused here).
using CollFilterFn = bool (*)(const void* charSys, int32_t typeId, const CollectionEntry* entry);
// Neither vehicle-kind bit ("DrivingVehicles"), the floating bit
// ("FloatingVehicles"), the flying bit ("FlyingVehicles"). False for a type
// outside the character list or without type data.
bool CollFilter_Driving(const void* charSys, int32_t typeId, const CollectionEntry* entry);
bool CollFilter_Floating(const void* charSys, int32_t typeId, const CollectionEntry* entry);
bool CollFilter_Flying(const void* charSys, int32_t typeId, const CollectionEntry* entry);
// Any entry that exists.
bool CollFilter_Any(const void* charSys, int32_t typeId, const CollectionEntry* entry);
// The named types of the variant-1 collections (-1 none): NamedPair takes
// either, NamedA the first, NamedB the second.
extern int16_t CollFilter_NamedTypes[2];
bool CollFilter_NamedPair(const void* charSys, int32_t typeId, const CollectionEntry* entry);
bool CollFilter_NamedA(const void* charSys, int32_t typeId, const CollectionEntry* entry);
bool CollFilter_NamedB(const void* charSys, int32_t typeId, const CollectionEntry* entry);
// The type ids of the area whose collections are being built, ended by -1
// (null: the area has none, and nothing is taken).
extern const int16_t* CollFilter_AreaTypes;
bool CollFilter_AreaList(const void* charSys, int32_t typeId, const CollectionEntry* entry);

// The collection whose models the area loads: "Curios" for area flag 0x4;
// else, of the flags masked by 0x180001, 0x80001 "FlyingVehicles", 0x100001
// "FloatingVehicles", anything else "DrivingVehicles". Null area: null.
const char* Area_GetCollection(const AreaData* area);

// ---- Cheat effects -------------------------------------------------------------
// Each: the cheat flag bit is in the combined cheat mask, or the character
// (may be null) has power-up time left.
constexpr uint32_t kCheatFlagFastBuild = 0x8000;
constexpr uint32_t kCheatFlag2 = 0x2;
constexpr uint32_t kCheatFlag800 = 0x800;
constexpr uint32_t kCheatFlagFastDig = 0x10000000;
constexpr uint32_t kCheatFlagFastFix = 0x20000000;
// Also true for a type with bit 1 of its type data's flag word 4.
bool Cheats_FastBuildOn(const GameObject* ch);
bool Cheats_Flag2On(const GameObject* ch);
// The character of the owner bits of a gizmo or projectile: entry 0 of the
// player table for bit 0, else entry 1 for bit 1; false with neither.
bool Cheats_Flag2OnForPlayer(uint64_t ownerBits);
bool Cheats_Flag800On(const GameObject* ch);
bool Cheats_FastDigOn(const GameObject* ch);
bool Cheats_FastFixOn(const GameObject* ch);
// Stands in several rule tests: always 0.
int32_t GameRule_StubFalse();
// The cheat record of flag word 0x24800 is active (no list of this title
// holds one), or the character has power-up time left.
bool Char_PowerUpActive(const GameObject* ch);

// ---- Searches ---------------------------------------------------------------------
// The capability bit that lets a character of the player table match.
constexpr uint64_t kCharCapabilityAnyMatch = 0x800000;
using CharTypeTestFn = int32_t (*)(const CharTypeData* data);
// Looks for a character of the player table, then (outside story mode) a
// type of the level, that meets the criteria (0 masks, kind -1 and a null
// test are skipped): customFlags (suit record flags), typeFlags (kind
// flags), abilityFlags (ability word), kind (the type data's kind byte),
// test. all 0: any passing criterion; all 1: every one. 1 when found.
int32_t Chars_AnyMatches(uint32_t typeFlags, uint32_t abilityFlags, uint32_t customFlags,
                         int32_t kind, CharTypeTestFn test, int32_t all);

// ---- Character questions -------------------------------------------------------
// A character with a spawn record whose type is a vehicle (kind flag 0x2000).
bool Char_IsPlacedVehicle(const GameObject* ch);
// The type that never counts as in water (-1 none).
extern int16_t CharTypeId_WaterIgnorer;
// Whether the character stands in deep water of the level's water volumes.
bool Char_InWaterVolume(const GameObject* ch);
// The contact of a touch: its speed value.
struct CharSurfaceContact {
    float speed;
};
// A character touching a surface of the surface table (contact may be
// null): 1 when the surface killed it.
int32_t Char_TouchDeadlySurface(int32_t surface, GameObject* ch, const CharSurfaceContact* contact);
// Three rumbles a second on average (one tick each) and, for types with
// flag 0x1000 of flag word 2, the game's second default hint.
void Char_RandomRumbleAndHint(GameObject* ch);
// The game's default hints (-1 none).
extern int32_t CharAsk_DefaultHints[2];
// Rumbles player 0's or 1's pad for a tick (owner 0 or 1), else every player.
void Rumble_ForOwner(int32_t owner);

// ---- Timed states ------------------------------------------------------------------
// The three timed states of stateFlags2: running and ending bits.
enum : uint32_t {
    kCharTimedARunning = 0x8000,
    kCharTimedAEnding = 0x10000,
    kCharTimedBRunning = 0x800,
    kCharTimedBEnding = 0x1000,
    kCharTimedCRunning = 0x2000,
    kCharTimedCEnding = 0x4000,
};
// Each clears its timer and turns its running bit into its ending bit;
// returns ch (null stays null).
GameObject* Char_EndTimedStateA(GameObject* ch);
GameObject* Char_EndTimedStateB(GameObject* ch);
GameObject* Char_EndTimedStateC(GameObject* ch);

void CharAskResetForTests();
