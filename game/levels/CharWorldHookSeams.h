// What the type action handlers ask of the level, the game rules, the items,
// the gameplay objects and the carrying code before those exist: the
// terrain surface step, the collectable counter, barrels, the level's three
// per-character steps, the rail-car list, the game-rule hooks, the item
// drop hook, detonators, and the carry step and
// hook. Each stand-in notes its call (CharStandIn_Note, game/characters/
// CharAbilityStandIns.h); answers come from CharWorldHook_Record.
#pragma once

#include <cstdint>

struct GameObject;

// ---- Level ----
void Terrain_SurfaceStep(GameObject* character, uint32_t specialHeld, float scale);
void Collectables_CounterStep(GameObject* character);
void Barrels_CharacterHook(GameObject* character, uint32_t specialPressed);
// The level's three per-character steps (0, 1, 2).
void Level_CharacterStep(GameObject* character, int32_t step);
// The level's rail-car list: whether the level has one, and the flag word of
// the character's entry (null when it is not in the list).
bool RailCars_LevelHasList();
uint32_t* RailCars_EntryFlags(GameObject* character);
// Whether the character is the first entry of the player table.
bool RailCars_IsFirstPlayer(const GameObject* character);
// A car's record in the level's rail-car list: its lean and riders.
struct RailCarRecord {
    float lean;
    GameObject* riders[2];
    int16_t riderAnims[2];
};
// The character's record in the rail-car list (null: not in it).
RailCarRecord* RailCars_Find(GameObject* character);

// ---- Game rules ----
// The game-rule hooks: two timed hooks (0, 1), the feed hook (2: the
// scream's frame, Scream_Update, for a character that holds a feeding item
// or may scream), the game-rule hook with the special press and hold (3)
// and the late hook (4). Every hook but 2 notes itself.
void GameRules_CharacterHook(GameObject* character, int32_t hook, uint32_t buttons);

// ---- Items ----
// The item step of a pass (0, 1, 2) with the action and special presses:
// the item controls (Char_ItemControl, game/gizmos/WareDeeds.h) of that
// phase, with the action button as the use input and the special button as
// the grab input.
void Items_CharacterStep(GameObject* character, int32_t pass, uint32_t actionPressed,
                         uint32_t specialPressed);
void Items_DropHook(GameObject* character);

// ---- Gameplay objects: bolts and detonators ----
// (The shots themselves are Character_WeaponControl and Character_TryShoot,
// game/gameplay/CharShoot.h.)
// The character's bolt type: kBoltTypeFires when it has a firing one,
// kBoltTypeSelfFiring when it fires by itself, kBoltTypeAuto its auto flag.
enum : uint32_t {
    kBoltTypeFires = 0x1,
    kBoltTypeSelfFiring = 0x2,
    kBoltTypeAuto = 0x400,
};
uint32_t Char_BoltTypeFlags(const GameObject* character);
void Detonators_CharacterHook(GameObject* character);
void Detonator_Use(GameObject* character);
void Detonator_PickUp(GameObject* character);
// The flag word of the object the character hangs from (0 none).
uint32_t Char_HangObjectFlags(const GameObject* character);
// Whether the character holds a boomerang.
bool Char_HoldsBoomerang(const GameObject* character);

// ---- Carrying ----
// The carry step of a player in "SuperCarry": SuperCarry_Update
// (game/characters/SuperCarry.h) with the current world.
void SuperCarry_CarryStep(GameObject* character);
void Carry_Hook(GameObject* character);

struct CharWorldHookRecord {
    bool railCarList;          // RailCars_LevelHasList
    uint32_t* railCarEntry;    // RailCars_EntryFlags
    bool firstPlayer;          // RailCars_IsFirstPlayer
    RailCarRecord* railCar;    // RailCars_Find
    uint32_t boltTypeFlags;    // Char_BoltTypeFlags
    bool holdsBoomerang;       // Char_HoldsBoomerang
    uint32_t hangObjectFlags;  // Char_HangObjectFlags
};
extern CharWorldHookRecord CharWorldHook_Record;

void CharWorldHookSeamsResetForTests();
