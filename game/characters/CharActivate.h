// Respawn and activation of characters: putting a character back at a point
// or its start point, placing the players around a point, activating a
// character at its spawn record or from its AI set, waking the level's AI
// sets, sending characters inactive, removing and listing the AI set
// members; and the placement steps those operations share.
//
// Every operation does nothing for a null character. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct AISys;
struct GameObject;
struct QoScene;

// The record a character's spawnRecord points at when the level set-up made
// it at a start record: where and facing what it starts, and two bytes that
// seed two AI values when the route system owns the record with kind 10.
struct CharSpawnRecord {
    QoVec pos;
    int16_t heading;
    uint8_t aiBytes[2];
    uint8_t routeOwned;  // non-zero: the record belongs to the route system
    uint8_t kind;
};
constexpr uint8_t kCharSpawnKindSeeded = 10;

// The block a character's respawnBlock points at (null: none); a respawn
// clears it.
struct CharRespawnBlock {
    uint32_t words[16];
};

// What the level's rules ask of a respawn: full health for every respawned
// character, and the saved-flag and health level bytes restored from the
// saved party. The level set-up sets them (both 0 at start).
struct CharRespawnRules {
    uint8_t fullHealth;
    uint8_t restoreParty;
};
extern CharRespawnRules CharRespawn_Rules;

// A list of character array indices.
constexpr int32_t kCharIndexListMax = 64;
struct CharIndexList {
    int32_t count;
    int32_t items[kCharIndexListMax];
};

// Places the character at `point` (null: its start point, Char_GetStartPoint)
// when `place` is set, resets it and snaps it to the ground when `snap` is
// set; in every case clears its transient respawn state. Returns modeFlags,
// 0 for a null character.
uint32_t Char_Respawn(GameObject* ch, int32_t place, const QoVec* point, int32_t snap);
// Resets the character as at a respawn where it stands: Char_Respawn at its
// own position, without the snap, facing the way it faced (the respawn's
// start-record heading would undo a caller's turn). Null does nothing.
void Char_Reset(GameObject* ch);
// Respawns each player character at (x, y, z) plus 0.2 along z turned by one
// eighth of a turn more for each next one, in slot order.
void Players_PlaceAround(float x, float y, float z);
// Resets the attack state; with `activate` resets the character from its
// type and, with a spawn record, activates it there.
void Char_ActivateAtStart(GameObject* ch, int32_t activate);
// Activates an AI set member in its set's formation: at its spawn
// record (AICreature::placementIndex) of the AI system, on its script.
void Char_ActivateFromSet(GameObject* ch, AISys* set);
// Wakes the AI set members once per level (AISets_SpawnCharacters starts
// the level afresh): each goes to its script's "InActive" state, and a set
// whose script has no such state is activated now (one member), after
// its stagger time by column, or at once.
void AISet_Start(AISys* set);
// Whether AISet_Start has run for this level's sets.
extern uint8_t AISets_Started;
// Releases what the character controls or rides, deactivates it and hands it
// to its AI script's "InActive" state (or leaves it waiting).
void Char_SendInactive(GameObject* ch);
void Char_SendInactiveByName(const char* name);
// Removes every AI set member from the level (in array order).
void AISets_RemoveAll();
// Lists the array indices of the AI set members waiting for activation.
void AISets_ListWaiting(CharIndexList* list);
// Where the character starts: the position of the start record of its slot
// (playerIndex 0 to 31, else spawnSlot); null when that record is unset
// (index -1) or the slot is outside the records.
const QoVec* Char_GetStartPoint(GameObject* ch);

// ---- Placement steps -----------------------------------------------------------
// Run after a respawn or a swap; nothing to do yet.
void Char_PostRespawnStep(GameObject* ch);
// Puts a newly placed character into the scene (always called with 1, 1,
// -1 and the level's scene).
void Char_PlaceInScene(GameObject* ch, int32_t a, int32_t b, int32_t c, QoScene* scene);
// Refreshes what a placement path keeps for a newly placed character.
void Char_RefreshPlacement(GameObject* ch);
// The byte a vehicle keeps for its start (0).
uint8_t Char_VehicleStartSetup(GameObject* ch, void* sockList, int32_t levelValue);
// Takes the character out of the level: inactive, body destroyed, record
// free for reuse.
void Char_RemoveFromLevel(GameObject* ch, int32_t flag);

struct CharActivateRecord {
    int32_t postRespawnSteps = 0;
    int32_t placeInScene = 0;
    QoScene* placeScene = nullptr;
    int32_t refreshes = 0;
    int32_t vehicleSetups = 0;
    int32_t removals = 0;
    int32_t removalsWithStock = 0;  // removed while still holding a torpedo stock
};
extern CharActivateRecord CharActivate_Record;
void CharActivateResetForTests();
