// The level's AI system record (AISys): what the level's AI data load
// fills (areas, locators, creatures, creature sets, obstacles, the graph
// table, the AI heap) and what the path-mode code reads (paths, formations,
// players' bodies, scripts). It lives in the level arena, zero-filled; the
// AI manager, when the level has one, holds the level objects instead of the
// own arrays.
#pragma once

#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIRoutes.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/ScriptList.h"

#include <cstdint>

class AIManager;
class ThingManager;
struct AIAREA;
struct AIBody;
struct AICREATURE;
struct AILOCATOR;
struct AILOCATORSET;
struct QoScene;

constexpr int32_t kAICreatureSets = 32;
// The AI heap the level load asks for.
constexpr int32_t kAISysHeapBytes = 117760;

struct AISys {
    AIManager* manager = nullptr;
    uint8_t readFlag = 0;   // the manager's game data flag, 1 without one
    uint8_t levelFlag = 0;  // free-moving creatures may leave the graph
    uint8_t pathMode = 0;   // the level runs on AI paths
    uint8_t reloading = 0;
    // The characters' sight sweep: its cursor and whether a target moved
    // since the sweep began; the frame's budget of route plans.
    int32_t sightCursor = 0;
    uint8_t sightChanged = 0;
    float pathBudget = 0.0f;
    uint8_t* heapBase = nullptr;  // null when the heap did not fit
    uint8_t* heapEnd = nullptr;
    uint8_t* heapCursor = nullptr;
    int32_t heapSize = 0;
    AIRouteSet* graphData = nullptr;  // the level's routes, null none
    int32_t creatureCount = 0;
    AICREATURE* creatures = nullptr;  // own array
    char* creatureSets[kAICreatureSets] = {};
    int32_t locatorCount = 0;
    AILOCATOR* locators = nullptr;
    int32_t locatorSetCount = 0;
    AILOCATORSET* locatorSets = nullptr;
    int32_t areaCount = 0;
    AIAREA* areas = nullptr;
    uint8_t areaCursor = 0;                    // the trigger area whose occupancy is refreshed next
    AIScriptList<AIScript> levelScripts = {};  // the level's scripts
    // The names of the level's list file and of the scripts reloaded since
    // (AIScript_LoadNewScripts), without ".scp".
    char scriptNames[kAIScriptListNames][kAIScriptListNameSize] = {};
    int32_t scriptNameCount = 0;
    int32_t obstacleCount = 0;
    AIObstacle* obstacles = nullptr;
    QoScene* scene = nullptr;
    ThingManager* thingManager = nullptr;
    int32_t sceneIndex = -1;
    AIPathList paths = {};
    AIFormation formations[kAIFormationCount] = {};
    AIBody* firstPlayer = nullptr;  // the players' bodies, null when absent
    AIBody* secondPlayer = nullptr;
};

// Links the record and the manager both ways: the manager takes the record
// and the value (its scene index); the record takes the manager, its game
// data flag as the read flag and as the route mode (pathMode). Null
// manager: both are 1.
void AISys_AttachManager(AISys* sys, AIManager* manager, int32_t value);

// The level's AI data load: the AISys and its heap from the arena, the
// level's .ai2 file, the level scripts. Null without room for the record.
//
// The file is "<root>Levels\<folder>\<ai folder>\<file>.ai2" (root:
// AI_GetDataRoot), or with AIScript_SetUsePak on the member "<file>.ai2" of
// "<root>Levels\<folder>\<ai folder>\ai.pak" loaded high in the arena
// (QoFileLoadHigh; neither cursor nor end moves for it) when it holds one.
// A negative heapBytes asks for |heapBytes| and gives back to the arena
// what the load left unused. Without a file (or with a manager that
// already holds objects and a clear game data flag) the record holds no
// file data; the level scripts are loaded all the same.
AISys* AISysLoad(uintptr_t* cursor, uintptr_t* end, int32_t heapBytes, QoScene* scene,
                 const char* levelFolder, const char* levelFile, const char* aiFolder,
                 ThingManager* thingManager, int32_t sceneIndex);

// The level's AI data read once more, into the AI manager of the level's
// editor scene, once that scene exists: a level load that reads its AI data
// on its loader, before its layer files make the scene (AISysLoad then
// keeps the file's objects in the record's own arrays), gives the data to
// the scene's manager on the main thread, where the manager's objects may
// be made. The record lets go of its own arrays, takes the manager
// (AISys_AttachManager with the scene), reads the file again as AISysLoad
// reads it (loose or from the archive) and links its level scripts again.
// 0, changing nothing, for a record that has a manager already or a
// manager that is not the scene's; 1 otherwise.
int32_t AISys_ReadIntoSceneManager(AISys* sys, AIManager* manager, int32_t sceneIndex,
                                   uintptr_t* cursor, uintptr_t* end, const char* levelFolder,
                                   const char* levelFile, const char* aiFolder);

// The .ai2 sections of the open binary stream into the record (its manager
// or its own arrays, its heap), from the version on; AISysLoad's reading
// step. The host's after-load hook gets (cursor, end). Data outside what the
// format carries (a negative or impossible count or string length, reads
// past the end of the source) stops the reading there with a warning: the
// record keeps what was read. 1 when every section was read, 0 when the
// reading stopped early (also for no graph data, which ends it after the
// areas), -1 for a null record.
int32_t AISys_ReadStream(AISys* sys, uintptr_t* cursor, uintptr_t end);

// The creature placement record of that index: the manager's creature
// (null when it has none of that index), else the element of the own array
// (null outside it).
AICREATURE* AISys_GetCreatureByIndex(AISys* sys, int32_t index);

// The trigger area of that name (without regard to case): the manager's
// area (by its long name, by its fixed name for game data or an area without
// one), else the element of the own array (by its fixed name); null for no
// system, no name, no areas or no match (TriggerAreas.cpp).
AIAREA* AISys_FindTriggerArea(AISys* sys, const char* name);

// 16-byte aligned, zero-filled bytes from the AI heap; null when it is full.
void* AISys_HeapAlloc(AISys* sys, int32_t bytes);
// The same from a heap given by its cursor (moved on) and end.
void* AISys_HeapTake(uint8_t** cursor, uint8_t* end, int64_t bytes);

// The creature fields an .ai2 file of version 7 or earlier does not hold:
// the library's defaults, which the game may set at start-up.
struct AICreatureDefaults {
    uint8_t activateDifficulty;
    uint8_t minRespawns;
    uint8_t maxRespawns;
    float minRespawnTime;  // seconds
    float maxRespawnTime;
};
// (1, 0, 0, 0.0, 0.0) at start.
void AISys_SetCreatureDefaults(const AICreatureDefaults& defaults);
const AICreatureDefaults& AISys_GetCreatureDefaults();

// The game's item callback: (character type, item type name) → item type.
// Without it a creature's item type is 0.
using AISysItemTypeFn = int32_t (*)(int32_t characterType, const char* itemName);
void AISys_SetItemCallback(AISysItemTypeFn fn);

// Type and item type names of a creature entry are kept in buffers of this
// size: at most 31 bytes and a terminator (the rest of a longer name is
// skipped).
constexpr int32_t kAISysTypeNameSize = 32;

// The defaults and the item callback back to their start values.
void AISysLoadResetForTests();
