#include "game/levels/CharWorldHookSeams.h"

#include "game/characters/CharAbilityStandIns.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/flow/Scream.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/WareDeeds.h"

// Starts zeroed, which answers no rail-car list, null records and no flags until a caller fills it
// in.
constinit CharWorldHookRecord CharWorldHook_Record = {};

// The name is turned into text as well, so the noted call always matches the function's own name.
#define CHARWORLDHOOK(name) \
    void name(GameObject* character) { CharStandIn_Note(#name, character); }
CHARWORLDHOOK(Collectables_CounterStep)
CHARWORLDHOOK(Items_DropHook)
CHARWORLDHOOK(Detonators_CharacterHook)
CHARWORLDHOOK(Detonator_Use)
CHARWORLDHOOK(Detonator_PickUp)
CHARWORLDHOOK(Carry_Hook)
#undef CHARWORLDHOOK

// The super-carry's per-frame control of a carrying player.
void SuperCarry_CarryStep(GameObject* character) {
    SuperCarry_Update(WorldInfo_Current, character);
}

void Terrain_SurfaceStep(GameObject* character, uint32_t specialHeld, float) {
    CharStandIn_Note("Terrain_SurfaceStep", character, specialHeld);
}

void Barrels_CharacterHook(GameObject* character, uint32_t specialPressed) {
    CharStandIn_Note("Barrels_CharacterHook", character, specialPressed);
}

void Level_CharacterStep(GameObject* character, int32_t) {
    CharStandIn_Note("Level_CharacterStep", character);
}

bool RailCars_LevelHasList() { return CharWorldHook_Record.railCarList; }

uint32_t* RailCars_EntryFlags(GameObject*) { return CharWorldHook_Record.railCarEntry; }

bool RailCars_IsFirstPlayer(const GameObject*) { return CharWorldHook_Record.firstPlayer; }

RailCarRecord* RailCars_Find(GameObject*) { return CharWorldHook_Record.railCar; }

// Hook 2 returns before the note, so it leaves no entry of its own; the other hooks are noted with
// the buttons but without their number.
void GameRules_CharacterHook(GameObject* character, int32_t hook, uint32_t buttons) {
    if (hook == 2) {
        Scream_Update(WorldInfo_Current, character);
        return;
    }
    CharStandIn_Note("GameRules_CharacterHook", character, buttons);
}

// The two press arguments are ignored. The held item is copied after the controls ran, so it shows
// a change made in this same pass.
void Items_CharacterStep(GameObject* character, int32_t pass, uint32_t, uint32_t) {
    // The item controls read the use (action) and grab (special) buttons
    // from the character's pad themselves, pending presses included.
    Char_ItemControl(character, int32_t(kCharActionButton), int32_t(kCharSpecialButton), pass);
    // The record the drawing and combat code read as the held item.
    if (character)
        character->heldItem = character->carryCurrent;
}

uint32_t Char_BoltTypeFlags(const GameObject*) { return CharWorldHook_Record.boltTypeFlags; }

bool Char_HoldsBoomerang(const GameObject*) { return CharWorldHook_Record.holdsBoomerang; }

uint32_t Char_HangObjectFlags(const GameObject*) { return CharWorldHook_Record.hangObjectFlags; }

void CharWorldHookSeamsResetForTests() { CharWorldHook_Record = CharWorldHookRecord{}; }
