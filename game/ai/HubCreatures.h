// The hub creatures' three services outside their normal walking:
//   docking areas  fly a creature along a curve between two locators: a
//                  launch when it steps onto the area's trigger gizmo, a
//                  landing when a script asks for one (DockArea_StartLanding);
//   attach records tie a creature to a placed special of the level scene
//                  while the record's AI message holds a value of 1 or more;
//   trackers       put a creature that wandered off screen back at a hidden
//                  locator of its locator set.
// The AI actions "CreatureDockingArea", "CreatureSpecialAttach" and
// "CreatureTrackingPosMgr" create the records; HubCreatures_Update drives
// them once a frame with the bus stops and the flights (movers). All four
// stores are made together by the first action and freed together at the
// level's end (HubCreatures_Free, which frees the purchase system and the
// bus stops too). Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoBase;
struct AICreature;
struct AILOCATOR;
struct AILOCATORSET;
struct AIScriptInst;
struct AISys;
struct GameObject;
struct WorldInfo;

constexpr int32_t kHubDockAreas = 16;
constexpr int32_t kHubDockMovers = 4;
constexpr int32_t kHubAttaches = 16;
constexpr int32_t kHubTrackers = 8;
// Kept names: 31 characters and the terminator.
constexpr int32_t kHubNameSize = 32;
// A docking word's value is read to at most 127 characters.
constexpr int32_t kHubWordSize = 128;

// Record states of the areas and the attach records.
enum : int8_t {
    kHubRecordFailed = -1,
    kHubRecordFree = 0,
    kHubRecordPending = 1,
    kHubRecordBound = 2,  // an area bound to its gizmo, an attach record attached
};

// DockArea::type.
enum : int8_t {
    kDockTypeLanding = 1,
    kDockTypeLaunch = 2,
};

// DockMover::state.
enum : int32_t {
    kDockMoverFree = 0,
    kDockMoverWaiting = 1,  // a landing waits while its start point is in view
    kDockMoverLanding = 2,
    kDockMoverLanded = 4,
    kDockMoverLaunching = 5,
    kDockMoverLaunched = 7,
};

// The character state a landing flies in, and the one it lands into.
constexpr int32_t kDockFlightState = 107;
constexpr int32_t kDockLandedState = 22;

struct DockArea {
    int8_t state;
    int8_t type;
    uint8_t seek180;
    uint8_t attach3D;
    GizmoBase* gizmo;  // the trigger gizmo found by the area name
    float coolDown;    // seconds before the next launch may start
    float speed;
    float slowDown;
    float curve;
    float heightOffset;
    float launchTime;
    float landTime;
    float moveSpeed;
    float turnSpeed;
    char dockArea[kHubNameSize];
    char area[kHubNameSize];
    char dock[kHubNameSize];
    char special[kHubNameSize];
    char aiMessage[kHubNameSize];
    char locator1[kHubNameSize];
    char locator2[kHubNameSize];
    char miniCut[kHubNameSize];
    char creature[kHubNameSize];
    char startLocator[kHubNameSize];
    char endLocator[kHubNameSize];
};

struct SpecialAttach;

struct DockMover {
    AILOCATOR* start;
    AILOCATOR* end;
    GameObject* creature;
    SpecialAttach* attach;  // the record a launch drives, null for a landing
    int32_t state;          // kDockMover...
    float t;                // 0..1 along the curve
    float speed;
    float slowDown;
    float curve;
    float heightOffset;
    QoVec lastPos;           // the curve point of the last frame
    uint16_t flightPitch;    // the pitch and heading of the last flight step,
    uint16_t flightHeading;  // which a 3-D attachment follows
};

struct SpecialAttach {
    int8_t state;
    GameObject* creature;
    uint8_t moverDriven;
    uint8_t seek180;
    uint8_t attach3D;
    uint8_t placeOnce;
    float moveSpeed;  // above 100 a vehicle is set onto the attach point
    float turnSpeed;
    float heightOffset;
    QoHSpecial special;
    QoMtx placement;  // where a mover-driven record holds its creature
    char creatureName[kHubNameSize];
    char specialName[kHubNameSize];
    char aiMessage[kHubNameSize];
    char scriptState[kHubNameSize];
    uint8_t scriptStateStep;  // 1: the script state is to be set once, 3: it was set
};

struct CreatureTracker {
    char creatureName[kHubNameSize];
    char setName[kHubNameSize];   // the locator set of its hiding places
    char dockName[kHubNameSize];  // the dock locator
    GameObject* creature;
    AILOCATORSET* set;
    AILOCATOR* dock;
    QoVec trackedPos;
    uint16_t trackedHeading;
    QoVec placedPos;
    float timeout;  // seconds off screen before it is moved; -1 at once
    float timer;
    uint8_t trackPos;
    uint8_t forceDock;
    uint8_t reRegister;
    uint8_t active;
};

struct HubCreatureSet {
    DockArea areas[kHubDockAreas];
    DockMover movers[kHubDockMovers];
    SpecialAttach attaches[kHubAttaches];
    CreatureTracker trackers[kHubTrackers];
    // Set once the pending records were bound; an action that adds a
    // record clears its store's flag, so that the next frame binds it.
    uint8_t areasStarted;
    uint8_t attachesStarted;
    uint8_t trackersStarted;
};

// The stores, null before the first action made them (or after the free).
HubCreatureSet* HubCreatures_Get();
// The stores, made (all free) when there are none.
HubCreatureSet* HubCreatures_Create();

// Once per frame from the characters' frame: areas, attach records,
// trackers, the bus stops, then the movers.
void HubCreatures_Update(WorldInfo* world);
// Clears every area and attach record, letting their creatures go.
void HubCreatures_Reset();
// The level's end: frees the stores, the purchase system and the bus stops.
void HubCreatures_Free();

// Starts a landing of the creature at the bound area whose creature name is
// its AI name; false when there is none or every mover is busy.
bool DockArea_StartLanding(GameObject* creature);

// The attach record that holds the character (by its attach index); null
// none.
SpecialAttach* HubCreatures_AttachOf(const GameObject* character);

// The AI actions; each finishes at once (1).
int32_t HubAction_CreatureDockingArea(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float dt);
int32_t HubAction_CreatureSpecialAttach(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                        char** words, int32_t count, int32_t firstCall, float dt);
int32_t HubAction_CreatureTrackingPosMgr(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float dt);
