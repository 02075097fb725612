// Path controllers: level objects (traps, bridges, doors, lifts, magic
// objects) that open and close ways for AI characters. A controller ties
// one route link (route mode) or one group of AI graph edges (or one or two
// edges between named graph points) to an object, and every frame sets or
// clears flag bits on the way by the object's state. A level keeps its
// controllers in one AIPathControlSys (WorldInfo::aiPathControl), made at
// the level load and destroyed with the level. The system, its entries and
// its controllers come from the game pool (Game_Pool; none without it), the
// step sets from the framework pool.
#pragma once

#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/framework/GameHelpers.h"

#include <cstdint>

class ConvexEdge;
class Game_ConvexEdgePtrList;
class GizmoProgressItem;
struct AIPath;
struct AIPathConnection;
struct WorldInfo;

// Controller types: what the object is and when it opens the way.
enum : uint8_t {
    kPathCtlSpecial = 0,        // scene special: its animation frame is in the step set
    kPathCtlSecondSpecial = 1,  // object of the level's second special list: its step
    kPathCtlBuildIt = 2,        // build-it gizmo: built
    kPathCtlGizmoOutput = 3,    // any gizmo: its output is on
    kPathCtlBlowUp = 4,         // "Blowup" gizmo: always open
    kPathCtlCounter = 5,        // the level's path-connection counter: its step
    kPathCtlFlowBox = 6,        // flow box: its on bit
    kPathCtlMagic = 7,          // "Magic" gizmo: can be used
    kPathCtlObstacle = 8,       // "GizObstacle" gizmo: its state record says 2
    kPathCtlGiven = 9,          // an object the creator gives: flags 0x40 and 0x80
    kPathCtlGrapple = 10,       // "Grapple" gizmo: flags 0x1 and 0x2
    kPathCtlDig = 11,           // dig gizmo: dug
    kPathCtlRange = 12,         // no object: the creation value exceeds the link's length
    kPathCtlLift = 13,          // "Lift" gizmo: its state word says 2
    kPathCtlTypeCount = 14,
};

// AIPathController::flags.
enum : uint16_t {
    kPathCtlReverse = 0x1,        // the link is travelled from its B end (its kindA word)
    kPathCtlBothWays = 0x2,       // both direction words (or both edges)
    kPathCtlCheckUsable = 0x4,    // a special must also report itself usable
    kPathCtlObstacleOpen = 0x8,   // the link's obstacle-open byte while open
    kPathCtlObstacleShut = 0x10,  // the link's obstacle-open byte while closed
    kPathCtlWasOpen = 0x20,       // open in the last update
};

// The names a controller keeps of its way: 31 characters and a terminator
// (a longer name is refused).
constexpr int32_t kPathCtlNameSize = 32;

// Step sets hold at most this many steps.
constexpr int32_t kPathCtlMaxSteps = 1024;

struct AIPathController {
    FRAMEWORK_CLASS_ALLOCATION(AIPathController, Game_Pool)

    AIPathController() = default;
    // Destroys the step set.
    virtual ~AIPathController();
    AIPathController(const AIPathController&) = delete;
    AIPathController& operator=(const AIPathController&) = delete;

    // Without route mode the way is held by its names: the AI manager's
    // edge group, else the two graph nodes whose edge (and with both ways
    // the edge back) it switches. Graph building deletes and makes edges
    // and groups again, so each update looks them up anew.
    char edgeGroup[kPathCtlNameSize] = {};
    char fromNode[kPathCtlNameSize] = {};
    char toNode[kPathCtlNameSize] = {};
    AIPathConnection* link = nullptr;    // route mode
    void* object = nullptr;              // by type; null for types 5 and 12
    GizmoProgressItem* steps = nullptr;  // the open steps (bit s - 1 for step s)
    int32_t stepBits = 0;                // bits in the step set
    int32_t outputNumber = 0;
    uint32_t openMask = 0;    // set while open, cleared while closed
    uint32_t closedMask = 0;  // set while closed, cleared while open
    uint8_t type = 0;
    uint8_t routeIndex = 0;  // the link's route in the level's route set
    uint16_t flags = 0;
    float value = 0.0f;  // type 12: the range compared with the link's length
};

// One entry of the system's list.
struct AIPathControlEntry {
    FRAMEWORK_CLASS_ALLOCATION(AIPathControlEntry, Game_Pool)

    AIPathControlEntry* next = nullptr;
    AIPathControlEntry* prev = nullptr;
    AIPathController* controller = nullptr;
};

struct AIPathControlSys {
    FRAMEWORK_CLASS_ALLOCATION(AIPathControlSys, Game_Pool)

    AIPathControlSys() = default;
    // Destroys every controller.
    virtual ~AIPathControlSys();
    AIPathControlSys(const AIPathControlSys&) = delete;
    AIPathControlSys& operator=(const AIPathControlSys&) = delete;

    AIPathControlEntry* head = nullptr;
    AIPathControlEntry* tail = nullptr;
    int32_t count = 0;
};

// A new, empty system; null when no memory can be had.
AIPathControlSys* AIPathControlSys_Create();
// Destroys the system and its controllers; nothing for null.
void AIPathControlSys_Destroy(AIPathControlSys* sys);

// A controller appended to the game's system (game->aiPathControl). The way:
// with a route, the link between the route nodes named from and to; without
// one, the AI manager's edge group named edgeGroup, else the edge from the
// graph node named from to the one named to (and with bothWays the edge
// back). The object is `object` when given, else looked up by type and
// objectName; type 5 takes index (only 0 is accepted), type 12 keeps index
// as its range and needs no object. Null, with nothing made, without a
// system, a way, or an object for a type that needs one, and for a type
// above 13.
AIPathController* AIPathController_Create(WorldInfo* game, AIPath* route, const char* from,
                                          const char* to, const char* edgeGroup, int32_t type,
                                          const char* objectName, float index, int32_t outputNumber,
                                          int32_t bothWays, void* object);

// Adds steps first to last (counted from 1) to the open steps, for the
// types with steps (0, 1, 5, 7 to 10, 12, 13). n is the object's step count
// (types 0, 1 and 5, at most 1024; 1 for type 0 without a special), else
// 1; -1 stands for n and -2 for n - 1; a first below 1 becomes 1 and the
// last is at most n. The set of n bits is made when missing.
void AIPathController_SetOpenSteps(AIPathController* controller, int32_t first, int32_t last);

// Whether the controller's object opens its way now.
bool AIPathController_IsOpen(WorldInfo* game, AIPathController* controller);

// Every controller of the game's system, in order, sets its way's bits.
void AIPathControlSys_Update(WorldInfo* game);

// The way of a controller without route mode as the graph holds it now:
// its edge group, else its edges (null when a name finds nothing).
Game_ConvexEdgePtrList* AIPathController_EdgeGroup(WorldInfo* game,
                                                   const AIPathController* controller);
void AIPathController_Edges(WorldInfo* game, const AIPathController* controller,
                            ConvexEdge* edges[2]);

// The flag names a level gives a controller's open and closed masks: a list
// of names parted by '|', ',' or '+' (any case): "BLOCKED" (0x80000000, the
// blocked bit of route links and graph edges), "PERMBLOCK" (0x40000000),
// "CONTROLLED" (0x20000000) and the link flag names the AI navigation
// registered (Capability_FromName). Names are read up to 31 characters; an
// unknown name adds nothing. 0 for null.
uint32_t AIPathController_FlagsFromNames(const char* list);
