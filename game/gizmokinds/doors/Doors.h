// The door gizmo kind ("Door"): invisible doorways standing in a level. A
// door is a flat rectangle (or square) with a front and a back; walking
// through it takes the party to its destination level, teleports the
// character to the door's first entry point when the door leads to its own
// level, or, for a door of a door network, lets the player pick a
// destination on the network map. A door's entry points are where the
// party stands when it arrives through it (the start places,
// game/interactions/StartPlaces.h).
//
// The kind keeps one section of the level's gizmo file ("Door", version 6;
// versions 3 to 6 are read, 1 and 2 read but refused) and two progress bit
// arrays (each door's active and visible bits). The door system
// (DoorSystem.h) keeps what a door use leaves for the next level.
//
// Lookups answer null, 0 or -1 when the world, the Door manager or a match
// is missing. Game thread only.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct ApiMenuPageState;
struct DoorNetwork;
struct GameObject;
struct GizmoTypeDesc;
struct WorldInfo;

constexpr int32_t kDoorEntriesMax = 32;
constexpr int32_t kDoorNameSize = 32;            // the file's fixed-size names
constexpr int32_t kDoorExitCameraNameSize = 35;  // the exit camera's name
constexpr int32_t kDoorSectionVersion = 6;

// doorFlags.
enum : uint16_t {
    kDoorOneWay = 0x0001,          // front to back does nothing
    kDoorExitCameraFlag = 0x0002,  // copied into the exit-camera record
    kDoorDisabled = 0x0004,        // skipped by the crossing test and the searches
    kDoorStart = 0x0008,           // the first such door is the level's start door
    kDoorBothPlayers = 0x0010,     // works only while both first player slots hold players
    kDoorSameLevel = 0x0020,       // characters may use it; teleports within its level
    kDoorLevelSelect = 0x0040,     // the destination follows the two levels' progress
    kDoorBuilderA = 0x0100,        // builder options
    kDoorBuilderB = 0x0200,
};

// The door-pass bit of a character's flag word (charFlags): it walks through
// every door and never changes level.
constexpr uint32_t kDoorCharacterPass = 0x100000;

struct DoorEntry {
    int16_t id;
    QoVec position;
    int32_t heading;  // a 16-bit angle
};

class GizmoDoor : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoDoor, g_frameworkPool)

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    // ComputeFrame.
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    // Every entry point moves to the door's position.
    void UpdatePlacement() override;

    // The corners, normal and plane from the shape, tilt, yaw and position,
    // and the network that lists the door.
    void ComputeFrame();
    // 1 when the character walked through (or bounced off) the doorway
    // between the two points.
    int32_t CheckCrossing(GameObject* character, int32_t canEnter, const QoVec* from,
                          const QoVec* to);
    // 1 when a player stands in a network door's entry area (touch bit 0
    // set then).
    int32_t CheckTouch(GameObject* character);
    int32_t GetDestinationLevel() const;
    bool IsBothCompleted() const;
    bool HasFlag(uint16_t flag) const { return (doorFlags & flag) != 0; }
    // Fills the 32 start places from the entries (a network door: from its
    // entry area's corners). Nothing for a door without entries.
    void SetStartPlaces();
    // A network door's entry area: its four corners (and its centre).
    void EntryArea(QoVec corners[4], QoVec* centre) const;
    bool IsActive() const { return (flags & kGizmoActive) != 0; }

    QoVec corners[4] = {};
    float size = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int32_t tilt = 0;
    QoVec normal = {};
    int8_t entryCount = 0;
    DoorEntry entries[kDoorEntriesMax] = {};
    int16_t level = -1;
    int16_t completedLevel = -1;
    int16_t freePlayLevel = -1;
    uint8_t useEntryHeading = 0;
    uint8_t shape = 0;
    int8_t arrivalMode = 0;
    uint16_t doorFlags = 0;
    char exitCameraName[kDoorExitCameraNameSize] = {};
    const QoVec* exitCamera = nullptr;  // two vectors
    float exitBlendValue = 0.0f;
    float exitBlendTime = 0.0f;
    uint64_t characterMask = 0;
    QoVec4 plane = {};
    char cutsceneName[kDoorNameSize] = {};
    uint8_t wasUsed = 0;
    DoorNetwork* network = nullptr;
    uint32_t touchBits = 0;
    uint8_t triggered = 0;
};

class GizmoDoorManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoDoorManager, g_frameworkPool)
    GizmoDoorManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    void Update(WorldInfo* world, float dt) override;
    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int word0, int word1, int word2,
                   float scale, int word3, int word4, float value) override;
    int GetSectionVersion() override;
    void SaveHeader(GizSaveContext* context, int fileVersion) override;
    void OnSceneLinked(void* aiManager) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    void SetUpForLevel(WorldInfo* world);
    void CheckCharacter(GameObject* character);
    GizmoDoor* FindWithin(const QoVec* point);
    int32_t NearestEntry(const QoVec* point, float* outDistance);
    GizmoDoor* FindArrivalDoor();

    uint32_t networked = 0;
};

// The Door manager of a world; null without one.
GizmoDoorManager* Doors_Manager(const WorldInfo* world);
// The world's start door (set by Doors_SetUpForLevel); null none.
GizmoDoor* Doors_StartDoor(const WorldInfo* world);

void Door_Describe(int32_t kind, GizmoTypeDesc* desc);
void Door_DescribeNetworked(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* Door_CreateManager(WorldInfo* world);
GizmoManager* Door_CreateNetworkedManager(WorldInfo* world);
// Every bit of both progress arrays set.
void Door_ResetProgress(WorldInfo* world, void* progress);

GizmoDoor* Doors_FindByName(WorldInfo* world, const char* name);
GizmoDoor* Doors_FindForLevel(WorldInfo* world, int32_t areaIndex, int32_t levelIndex,
                              const QoVec* point);
GizmoDoor* Doors_FindByIndex(WorldInfo* world, int32_t n);
int32_t Doors_FindTouched(WorldInfo* world, GizmoDoor** outDoor, int32_t newOnly);
GizmoDoor* Doors_FindNearest(WorldInfo* world, const QoVec* point, float* outDistance);
// The destination of the door (GetDestinationLevel); -1 for null.
int32_t Door_DestinationLevel(const GizmoDoor* door);
void Doors_SetUpForLevel(WorldInfo* world);
// The per-frame door test of one character.
void Doors_CheckCharacter(GameObject* character);
// The level-exit chooser: the distance and the level of the best door, 1
// when one was found. weight (null: 1.0 for every door) weighs each door.
using DoorExitWeight = float (*)(GizmoDoor* door);
int32_t Doors_FindExitLevel(GizmoDoorManager* manager, const QoVec* point, float* outDistance,
                            int32_t* outLevel, DoorExitWeight weight);
// Uses a door (null: nothing).
void Door_Enter(GizmoDoor* door, WorldInfo* world, GameObject* character, int32_t unused,
                int32_t keepCutscene, int32_t useOwnLevel);

// The door-choice menu's callback: the selected row (row - rowMin) picks a
// door by index; accept uses it, back (or a row with no door) closes the
// page. A same-level door in keep-the-current-character mode takes the
// character of the menu's player slot (none: the "cannot" sound).
void Doors_ChooseFromMenu(ApiMenuPageState* menu);
// The door-choice menu's words: keep-the-current-character mode and the
// menu's player slot.
extern int32_t Doors_ChoiceKeepCharacter;
extern int32_t Doors_ChoicePlayer;

// The requested start door's name (the front end and the cutscene playback
// set it): the door of that name becomes the start door at the next set-up.
extern const char* Doors_RequestedStartName;
// Masks switch (on by default) and the default mask.
extern int32_t Doors_MasksOn;
extern uint64_t Doors_DefaultMask;
// The character type name of a row of the 64-row character roster the masks
// select from (null: the row names none); null while no roster is built.
extern const char* (*Doors_RosterName)(int32_t row);
// Set when a door was used (the game's door-used flag); nothing reads it yet.
extern int32_t Doors_DoorUsed;

void GizmoDoorsResetForTests();
