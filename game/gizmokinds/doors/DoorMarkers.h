// Door markers and the hub display tables.
//
// A door marker is a floating arrow a level script puts near a hub door: it
// watches the door and shows at one of three AI locators a green (story),
// gold (free play) or red arrow that bobs and blinks, fades as a player
// walks up and can be hidden by a level message. The manager is made once
// at start-up and holds at most 16 markers; each level's script adds its
// own.
//
// The hub display tables (the area-door table and the episode display
// table) are static tables the hub screens resolve against the running
// level and look records up in. The game hooks install both.
//
// Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoBase;
class GizmoDoor;
struct AILOCATOR;
struct AreaData;
struct GIZMO;
struct WorldInfo;
struct ZUBOMessage;

constexpr int32_t kDoorMarkersMax = 16;

enum : int32_t {
    kDoorMarkerStory = 0,
    kDoorMarkerFreePlay = 1,
    kDoorMarkerReplay = 2,
    kDoorMarkerHidden = 4,
};
// The flags of AddMarker: "AlwaysShowStory", "AlwaysShowFreePlay",
// "AlwaysShowExit".
enum : uint32_t {
    kDoorMarkerAlwaysStory = 0x1,
    kDoorMarkerAlwaysFreePlay = 0x2,
    kDoorMarkerAlwaysExit = 0x4,
};

struct DoorMarker {
    GizmoDoor* door = nullptr;
    AILOCATOR* locators[3] = {};
    ZUBOMessage* messages[3] = {};
    uint16_t angles[3] = {};
    // bit 0 bobbing down; bits 1-3 arrow; bits 4-6 always-show mode (3
    // none); bits 7-8 blink phase; bits 9-15 bob counter.
    uint16_t markerFlags = 0x0030;
    float bobTimer = 0.0f;
    float distanceFade = 1.0f;
    float blinkTimer = 0.0f;
    float blinkAlpha = 1.0f;

    int32_t Arrow() const { return (markerFlags >> 1) & 7; }
    int32_t AlwaysMode() const { return (markerFlags >> 4) & 7; }
    int32_t BlinkPhase() const { return (markerFlags >> 7) & 3; }
    int32_t BobCount() const { return (markerFlags >> 9) & 0x7F; }
};

int32_t DoorMarker_GetState(const DoorMarker* marker);

class DoorMarkerManager {
public:
    // Takes the manager from the permanent arena (zeroed, 16-byte aligned):
    // the game's pointer, null when the arena has no room.
    static DoorMarkerManager* InitializePerm(uintptr_t* cursor, uintptr_t* end);
    void Reset();
    void FindArrows(WorldInfo* world);
    void AddMarker(const char* doorName, const char* storyLocator, const char* storyMessage,
                   float storyTilt, const char* freePlayLocator, const char* freePlayMessage,
                   float freePlayTilt, const char* replayLocator, const char* replayMessage,
                   float replayTilt, uint32_t flags);
    void Update(float dt);
    void Draw();

    QoHSpecial arrows[3] = {};
    DoorMarker markers[kDoorMarkersMax];
    int32_t markerCount = 0;
};
extern DoorMarkerManager* DoorMarkers;

// The start-up step "DoorMarkerManager::InitializePerm".
void DoorMarkerManager_InitializePerm(uintptr_t* cursor, uintptr_t* end);
// The level start's marker set-up (the markers cleared, the arrows found)
// and the per-frame steps, through the game's manager.
void DoorMarkers_LevelStart(WorldInfo* world);
void DoorMarkers_Update(float dt);
void DoorMarkers_Draw();

// ---- The hub display tables -----------------------------------------------------

struct DoorAreaRecord {
    const char* areaName;  // null ends the table
    const char* hubGizmoName;
    const char* specialName;
    const char* unlockGizmoName;
    const char* cameraName;
    uint8_t alwaysUnlocked;
    AreaData* area;
    GIZMO* hubGizmo;
    QoHSpecial special;
    GIZMO* unlockGizmo;
    GIZMO* camera;
    const QoSceneNamedArray* sceneCamera;  // null: none of two keys or more
};

struct DoorEpisodeRecord {
    int16_t episode;  // -1 ends the table; 100 and above: no episode
    int16_t kind;
    const char* gizmoName;
    const char* lockSpecialName;
    const char* selectSpecialName;
    const char* cameraName;
    uint32_t word;
    void* episodeRecord;
    GIZMO* gizmo;
    QoHSpecial lockSpecial;
    QoHSpecial selectSpecial;
    GIZMO* camera;
};

void DoorTables_SetAreaTable(DoorAreaRecord* table);
DoorAreaRecord* DoorTables_GetAreaTable();
void DoorTables_SetEpisodeTable(DoorEpisodeRecord* table);
DoorEpisodeRecord* DoorTables_GetEpisodeTable();
void DoorTables_ResolveAreas(WorldInfo* world);
const DoorAreaRecord* DoorTables_FindArea(int32_t areaIndex);
bool DoorTables_IsAreaUnlocked(WorldInfo* world, const DoorAreaRecord* record);
void DoorTables_ResolveEpisodes(WorldInfo* world);
const DoorEpisodeRecord* DoorTables_FindEpisode(int32_t episode);
const DoorEpisodeRecord* DoorTables_NearestEpisode(uint32_t playerMask);
// The game's two tables (episode table of 8 records; the area table of this
// build lists no area yet), installed by the game hooks.
extern DoorEpisodeRecord DoorTables_GameEpisodes[9];
extern DoorAreaRecord DoorTables_GameAreas[1];
void DoorTables_Install();

void DoorMarkersResetForTests();
