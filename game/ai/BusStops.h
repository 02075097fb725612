// The hub's bus stops: up to 16 stops (a trigger area, a locator and the
// name of the wander spline that serves the stop) and up to 16 homes that
// tie a character type to its stop. The "BusStop" script action creates the
// set on its first call in a level and fills it; the hub's per-frame update
// re-chooses the current stop (the stop the first player-controlled player
// stands in) every second and frees the set once the level has changed.
//
// The set is one fixed record (no allocation); "exists" stands for the set
// having been created in the current level.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct AIAREA;
struct AILOCATOR;
struct AISys;
struct GameObject;
struct WorldInfo;

constexpr int32_t kBusStopCount = 16;
constexpr int32_t kBusStopHomes = 16;
// Names keep at most this many characters.
constexpr int32_t kBusStopNameChars = 31;
// Seconds between two choices of the current stop.
constexpr float kBusStopChoosePeriod = 1.0f;
// Flag word 4 of a character type: the type has no home stop.
constexpr uint32_t kBusStopTypeNoHome = 0x200000;

struct BusStop {
    AIAREA* area;        // the trigger area, null when not found
    AILOCATOR* locator;  // the locator, null when not found
    uint8_t valid;       // both were found
    char areaName[kBusStopNameChars + 1];
    char wanderSpline[kBusStopNameChars + 1];
    char locatorName[kBusStopNameChars + 1];
};

struct BusStopHome {
    BusStop* stop;
    int16_t type;  // character type, -1 free
};

struct BusStopSet {
    BusStop* current;     // null at first
    int32_t levelNumber;  // the level it was created in
    float updateTimer;    // seconds to the next choice of the current stop
    int32_t homeCount;
    BusStop stops[kBusStopCount];
    BusStopHome homes[kBusStopHomes];
    AISys* sys;  // the AI system whose trigger areas the stops name
};

// The set of the current level; null while none exists.
BusStopSet* BusStops_Get();
// The current stop; null without a set or before any stop became current.
BusStop* BusStops_GetCurrentStop();
// The stop that is the home of the character's type; null none.
BusStop* BusStops_GetHomeStop(const GameObject* character);
// The wander-spline name of the type's home stop (when `home` is set and the
// type has one), else of the current stop; null when that stop is missing
// or invalid.
const char* BusStops_GetWanderSpline(const GameObject* character, int32_t home);
// Whether the character lies in the stop's trigger area (its bit in the
// character's trigger-area mask).
bool BusStops_InStop(const GameObject* character, const BusStop* stop);

// Once per frame (from the hub's update, by the game frame time): frees a set of another level;
// otherwise every second the first valid stop (in stop order) that holds
// the first player-controlled of P1 and P2 becomes current (none holding
// it: the current stop stays).
void BusStops_Update(WorldInfo* world);
// Frees the set (level change).
void BusStops_Free();

// The character type a "creature=" text names: in a level whose characters
// come from the character list (level flag 0x1000000) the type of that name
// when the level has its model, else the level-list type of that name; -1
// when neither.
int32_t BusStops_TypeOfName(const char* name);

// Script rows.
float BusStops_CondInHomeArea(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              const char* text, AIScriptArg arg);
float BusStops_CondInCurrentArea(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 const char* text, AIScriptArg arg);
float BusStops_CondHasHome(AISys* sys, AIScriptInst* instance, AICreature* creature,
                           const char* text, AIScriptArg arg);
int32_t BusStops_ActionBusStop(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t BusStops_ActionGotoArea(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);

void BusStopsResetForTests();
