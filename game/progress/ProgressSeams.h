// What the game's top level asks of the gameplay objects and progress before
// they exist: the per-frame update of a world's specials list, the mission
// state, the collection counters and steps, the area progress, the curio
// platforms and counters, the grabbers, detonators and bolts, the arcade
// mode, and the collection, progress, curio and projectile-type steps of the
// level load. Step bodies note their calls in the seam log; a null world is
// accepted.
//
// SpecialsList_Update is real: the Update of the world's special list and of
// each of its borrowed sets' lists (one frame of dt seconds of their active
// specials).
#pragma once

#include <cstdint>

struct WorldInfo;

void SpecialsList_Update(WorldInfo* world, float dt);

// The global mission state: its active flag (set while a mission runs).
struct MissionState {
    int32_t active;
    void* record;
    int32_t counters[2];
    // The mission's characters (character indices), its main character (-1
    // none) and its hub entry byte.
    const int16_t* characters;
    int32_t characterCount;
    int16_t mainCharacter;
    uint8_t hubEntry;
};
extern MissionState Mission_Global;
// The running mission: the global state while it is active, else null.
MissionState* Mission_GetActive();
// Clears a mission state (null: the global one): no record, inactive,
// counters reset.
void Mission_Clear(MissionState* mission);
// The running mission's frame step. Recorded.
void Mission_Update(MissionState* mission);

// The arcade mode's on byte.
extern uint8_t Arcade_On;
void ArcadeManager_Reset();
// The arcade score of each player (read and set by the quit page).
extern int32_t Arcade_Scores[2];

// Whether the collection marks the character available (unlocked): asks
// Collection_AvailableHook (null: no character is).
bool Collection_IsCharacterAvailable(int32_t character);
using CollectionAvailableFn = bool (*)(int32_t character);
extern CollectionAvailableFn Collection_AvailableHook;

void Collection_ResetCounters();
void Collection_ResetCounterWord();
void Collection_Steps();
void AreaProgress_Save(int32_t area);
void CurioPlatforms_Refresh(int32_t slot, int32_t playerControlled, int32_t pad);
void CurioPlatforms_Update(WorldInfo* world);
void CurioCounters_Update(WorldInfo* world);
void Grabbers_Update();
void Detonators_Update();

// The level load's progress steps: the progress records, the hub's,
// status screen's and characters' curios. Noted in the seam log.
void Hub_LoadAndFixUpCurios(WorldInfo* world);
void Curio_Load(WorldInfo* world, int32_t record);
void CharacterCurios_Load(WorldInfo* world);

void ProgressSeamsResetForTests();
