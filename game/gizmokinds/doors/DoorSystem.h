// The door system: what a door use leaves behind for the next level (the
// door to arrive at, the hub door the party left from, the last door, an
// exit camera, the arrival mode and a cutscene to play on arrival), the door
// networks read from "levels\door_networks.txt" (game variant 1 only), the
// last-party list and the door code's hand-offs to the front end's menus.
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoDoor;
struct GameObject;
struct AreaData;
struct QoFPar;
struct QoSceneNamedArray;
struct LevelData;
struct WorldInfo;

constexpr int32_t kDoorSystemNameSize = 64;
constexpr int32_t kDoorSystemCameraNameSize = 44;
constexpr int32_t kDoorSystemCutsceneNameSize = 36;
constexpr int32_t kDoorNetworkNameSize = 64;
constexpr int32_t kDoorNetworkDoorNameSize = 32;

struct DoorNetworkEntry {
    DoorNetworkEntry* next;
    LevelData* level;
    char doorName[kDoorNetworkDoorNameSize];
};

struct DoorNetwork {
    DoorNetwork* next;
    char name[kDoorNetworkNameSize];
    DoorNetworkEntry* doors;  // file order
    int32_t doorCount;
    uint16_t mode;  // 1 for a "fenn_hub" network
};

struct DoorSystem {
    const QoVec* exitCamera = nullptr;
    int32_t exitCameraValid = 0;
    QoVec exitCameraVectors[2] = {};
    float exitBlendValue = 0.0f;
    float exitBlendValueCopy = 0.0f;
    float exitBlendTime = 0.0f;
    int32_t exitCameraFlag = 0;
    char arrivalDoorName[kDoorSystemNameSize] = {};
    char hubDoorName[kDoorSystemNameSize] = {};
    char exitCameraName[kDoorSystemCameraNameSize] = {};
    int32_t arrivalMode = -1;
    GizmoDoor* lastDoor = nullptr;
    int32_t sameAreaEntry = 0;
    DoorNetwork* networks = nullptr;  // file order
    int32_t networkCount = 0;
    int32_t cutsceneExit = 0;
    char arrivalCutsceneName[kDoorSystemCutsceneNameSize] = {};
    // The level-select door's name (the level-select menu uses it again).
    char levelSelectDoorName[kDoorSystemNameSize] = {};

    // Reads the network file; a missing file leaves no networks.
    void InitializePerm(const char* fileName);
    // Reads the networks from an open keyword reader, which it closes.
    void ReadNetworks(QoFPar* reader);
    // The arrival, hub door and last door forgotten, the arrival mode -1.
    void Reset();
    // Frees every network.
    void Clear();
    void SetArrivalDoorName(const char* name);
    void RecordExitCamera(const GizmoDoor* door);
    void ResolveExitCamera(WorldInfo* world);
};
extern DoorSystem theDoorSystem;

// The camera of that name in the world's scenes (its camera scene, then its
// level scene); null when neither has it. Its keys stay the scene's.
const QoSceneNamedArray* Doors_FindSceneCamera(const WorldInfo* world, const char* name);

// The start-up step "theDoorSystem.InitializePerm" (run only in game
// variant 1).
void DoorSystem_InitializePerm(const char* fileName);

DoorNetwork* DoorNetwork_FindForDoor(const GizmoDoor* door);
bool DoorNetwork_HasDoor(const GizmoDoor* door);
GizmoDoor* DoorNetworkEntry_FindDoor(const DoorNetworkEntry* entry, WorldInfo* world);
bool DoorNetwork_HasMode(const DoorNetwork* network, uint16_t mask);
// The network entry selected on an interactive display (the door-network
// map's hot spot); null without a display or a selection.
class InteractiveDisplay;
const DoorNetworkEntry* DoorNetworkDisplay_GetEntry(const InteractiveDisplay* display);

// The arrival search of the level start: 1 when the arrival door's name
// names a door of the level (which then sets the start places).
int32_t Doors_FindArrivalDoor(WorldInfo* world);
// Set by the arrival search when a hub cutscene door asks for its arrival
// cutscene.
extern int32_t Doors_PlayArrivalCutscene;
// The network-door display of the Door manager's draw.
void Doors_DrawNetworkDoor(GizmoDoor* door);
// The pending level becomes level record `index` (after an outro level,
// while the outro rule word is set, the area's follow-on level instead).
void Doors_SetPendingLevel(int32_t index);
// The outro rule word: set, a pending outro level gives way to the level its
// area plays after it (Doors_FollowOn; null: none follows).
extern int32_t Doors_OutroRule;
extern LevelData* (*Doors_FollowOn)(const AreaData* area);

// The level update's door step: the exit camera a door left behind is
// handed to the game camera once, on the new level's first running frame
// (the blend from the current view over the door's exit-blend time).
void Doors_LevelStep(WorldInfo* world);
// The area's entry through a door at the level start: the arrival cutscene
// the arrival search chose (a hub's cutscene door, or a door's cutscene
// after a cutscene exit) is started, and the request words are spent.
void Doors_StartAreaEntry(WorldInfo* world);

// The last party: at most two entries of {type id, player index}.
struct LastPartyEntry {
    uint16_t typeId;
    int8_t playerIndex;
};
constexpr int32_t kLastPartyMax = 32;
struct LastPartyList {
    LastPartyEntry entries[kLastPartyMax];
    int16_t count;
};
extern LastPartyList LastParty;
void LastParty_Clear();
void LastParty_Add(const GameObject* character);
void LastParty_Record();
int32_t LastParty_Find(int32_t typeId, int32_t* outPlayerIndex);

// The menu hand-offs and the page words the game hooks set at start-up (-1:
// the page is not there and the hand-off does nothing).
struct DoorMenuPages {
    int32_t areaLevelSelect = -1;         // 22
    int32_t areaLevelSelectVehicle = -1;  // 24 (area flag 0x04)
    int32_t doorLevelSelect = -1;         // 23
    int32_t contentUnlocked = -1;         // 37
};
extern DoorMenuPages Doors_MenuPages;
struct DoorLevelSelectWords {
    int32_t selectedArea = -1;
    int32_t selectedLevel = -1;
    int32_t alternativeLevel = -1;
    int32_t contentValues[8] = {};
    int32_t contentCount = 0;
    int32_t contentUnlocked = 0;
};
extern DoorLevelSelectWords Doors_LevelSelect;
void Doors_CheckAreaLevelSelect(WorldInfo* world, GizmoDoor* door, LevelData** pendingLevel);
void Doors_OpenLevelSelect(WorldInfo* world, int32_t level, int32_t alternativeLevel);
void Doors_OpenContentUnlocked(const int32_t* values, int32_t count);
bool Doors_IsLevelSelectPage(int32_t pageId);
bool Doors_IsHubMenuPage(int32_t pageId);

// Door presence of the first two player slots: 1 when, in party mode 1 with
// more than one party member, both stand at the same door (or both at
// none); otherwise 1 when either stands at a door.
class GizmoDoorManager;
int32_t Doors_PlayersAtDoor(GizmoDoorManager* manager);
// The split warning: 1 when the two players stand at different doors. A
// player newly at a door gets its shown byte set and the prompt's timer
// zeroed, unless the prompt's bit 0 is set.
struct DoorSplitPrompt {
    uint32_t flags;
    float timer;
};
struct DoorSplitState {
    GizmoDoor* doors[2];
    uint8_t shown[2];
};
extern DoorSplitState Doors_Split;
int32_t Doors_PlayersSplitAtDoors(GizmoDoorManager* manager, DoorSplitPrompt* prompt);
// The party mode word (1: the players share one party).
extern int32_t Doors_PartyMode;
// A character type's icon and a second icon (-1 none) as floating game
// messages at the point.
void Doors_ShowTypeIcons(int32_t typeId, int32_t icon, const QoVec* position, float scale);

void DoorSystemResetForTests();
