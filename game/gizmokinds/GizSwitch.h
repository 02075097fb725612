// Switch gizmos ("GizSwitch"): levers and buttons, a set of animated level
// objects a character pulls. A pull plays the pull animation; at its hit
// frame the switch's objects start to move, and once they stop the switch
// reports itself down. A returning switch holds for its hold time and plays
// back; a multi-position switch steps through its positions, one a pull,
// each on an output of its own.
//
// States: 0 ready, 1 in use (a puller plays the pull animation), 2 moving,
// 3 holding, 4 returning, 5 down for good. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class GameAnimSet;
struct GameObject;
struct GizmoTypeDesc;
struct WorldInfo;

// GizSwitch::switchFlags.
enum : uint16_t {
    kGizSwitchReturns = 0x0001,   // holds, then returns and can be pulled again (file)
    kGizSwitchWraps = 0x0002,     // after the last position it starts again (file)
    kGizSwitchNoMarker = 0x0004,  // the floor marker is not drawn (file)
    kGizSwitchOption4 = 0x0008,   // kept with the switch; no behaviour of its own (file)
    kGizSwitchInUse = 0x0010,
    kGizSwitchUsedUp = 0x0020,
    kGizSwitchPulled = 0x0040,
    kGizSwitchPulledGoodie = 0x0080,
    kGizSwitchPulledBaddie = 0x0100,
    kGizSwitchFileFlags = 0x000F,
};

enum : int16_t {
    kGizSwitchReady = 0,
    kGizSwitchInUseState = 1,
    kGizSwitchMoving = 2,
    kGizSwitchHolding = 3,
    kGizSwitchReturning = 4,
    kGizSwitchDown = 5,
};

// The interaction-target kind of a switch, and its target type.
constexpr int32_t kGizSwitchInteractKind = 43;
constexpr int32_t kGizSwitchTargetType = 20;
// The AI action request with which an AI character pulls the nearest switch.
constexpr uint8_t kGizSwitchAIPull = 13;
// The hint row the kind feeds.
constexpr int32_t kGizSwitchHint = 15;

class GizSwitch : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizSwitch, g_frameworkPool)
    // Deletes its animation set.
    ~GizSwitch() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    int GetDoneOutput() override;
    const char* GetOutputName(int index) override;
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void UpdatePlacement() override;

    void SetDefaults();
    void SetState(int16_t newState);
    bool IsDown() const;
    void UpdateMarker();
    void UpdateHandles();
    // The centre from the animation set (its objects where they stand) and
    // the marker base from it.
    void RefreshCentre();

    bool Shown() const { return (flags & kGizmoVisible) != 0; }
    bool Active() const { return (flags & kGizmoActive) != 0; }

    QoVec centre = {};
    QoVec markerBase = {};
    QoVec markerPoint = {};
    float markerFade = 0.0f;
    uint16_t markerAngleX = 0, markerAngleZ = 0;
    int32_t pullAnim = -1;
    float markerDistance = 0.3f;
    float speed = 1.0f;
    float stopTime = 0.0f;
    float holdTime = 0.0f;
    float holdTimer = 0.0f;
    int16_t pullSound = -1;
    int16_t returnSound = -1;
    uint8_t positionCount = 1;
    uint8_t targetPosition = 0;
    int16_t state = kGizSwitchInUseState;
    uint8_t currentPosition = 0;
    uint8_t startPosition = 1;
    uint16_t switchFlags = kGizSwitchReturns;
    GameAnimSet* animSet = nullptr;
};

class GizSwitchManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizSwitchManager, g_frameworkPool)
    GizSwitchManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int word0, int word1, int word2,
                   float scale, int word3, int word4, float value) override;
    int GetSectionVersion() override;
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The nearest switch to the point: with a character only the free ones
    // (active, visible, not in use, not pulled) measured to their marker
    // points, else every switch measured to its position. The first of
    // equals stays; *outDistSq is 1e9 when there is none.
    GizSwitch* FindNearest(const QoVec* point, const GameObject* character, float* outDistSq);
};

void GizSwitch_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizSwitch_CreateManager(WorldInfo* world);
// Items 0 and 1 all set, item 2 clear, item 3 all 255.
void GizSwitch_ResetProgress(WorldInfo* world, void* progress);
// The switch of a gizmo of the kind; null otherwise.
GizSwitch* GizSwitch_From(GizmoBase* gizmo);
// The world's switch manager; null without one.
GizSwitchManager* GizSwitch_GetManager(const WorldInfo* world);

// Visible and in state 1 or 2.
int32_t GizSwitch_IsInUse(const GizSwitch* s);
// The per-character step of the kind (the character control's gizmo pass).
void GizSwitch_UpdateCharacter(WorldInfo* world, GameObject* character);
// The control handler of the "GizSwitch" state row: steers the puller onto
// the marker point; 1.
int32_t GizSwitch_StateControl(GameObject* character, uint16_t stickYaw, struct PadInput* pad,
                               float speed, float* rates);
// 1 when a player-controlled character stands within 0.4 of a free
// switch's marker point.
int32_t GizSwitch_HintTest(struct HintRecord* hint);
// The character lets go of the switch it pulls: the switch is free again
// and the character leaves the GizSwitch state.
void GizSwitch_ReleaseCharacter(GameObject* character);
