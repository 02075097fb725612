// Obstacle gizmos ("GizObstacle"): a set of level objects (an animation
// set) driven between a start and an end pose: doors that open while a
// character stands on a plate, platforms that sink under weight, gates that
// open once enough coins are collected, whippable and breakable objects,
// timers and counters. The kind number picks the trigger logic, the mode
// what happens after the set has played. Eight outputs: "AtEnd",
// "NotAtStart", "Proximity", "AtStart", "PlayingForward", "Destroyed",
// "WithinActiveFrames", "Been Whipped". Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/progress/BoltAssist.h"

#include <cstdint>

class GameAnimSet;
class Entity;
class ZuboSpecial;
struct GameObject;
struct GizmoTypeDesc;
struct WorldInfo;

// GizmoObstacle::obstacleFlags bits.
enum : uint32_t {
    kObstInverted = 0x1,
    kObstCentreFromSet = 0x2,
    kObstPlayerSlotOnly = 0x4,
    kObstVehiclesOnly = 0x8,
    kObstPlayersOnly = 0x20,
    kObstOutline = 0x40,
    kObstPayEveryArrival = 0x80,
    kObstSpeedAtEnd = 0x100,
    kObstShatterEach = 0x200,
    kObstHoldingOnly = 0x400,
    kObstWhippable = 0x800,
    kObstBreakable = 0x1000,
    kObstAllPlayers = 0x2000,
    kObstStandOnOnly = 0x4000,
    kObstWeightFades = 0x8000,
    kObstShakeAtStart = 0x10000,
    kObstShakeAtEnd = 0x20000,
    kObstProgressEveryFrame = 0x40000,
    kObstCameraCounts = 0x80000,
    kObstSeeSaw = 0x100000,
    kObstBlinkOut = 0x200000,
    kObstSwitchedOff = 0x800000,
    kObstNoCharacters = 0x2000000,
};

// GizmoObstacle::runFlags bits.
enum : uint8_t {
    kObstRunFinished = 0x01,
    kObstRunCoinsPaid = 0x02,
    kObstRunForced = 0x04,
    kObstRunForced2 = 0x08,
    kObstRunWhipHeld = 0x10,
    kObstRunLatched = 0x20,
    kObstRunHeld = 0x40,
};

// GizmoObstacle::state bits.
enum : uint32_t {
    kObstDestroyed = 0x1,
    kObstScriptStarted = 0x2,
    kObstScriptSpeed = 0x4,
    kObstPresent = 0x100,
    kObstHasBodies = 0x400,
    kObstFlaggedBody = 0x800,
    kObstCharNamePending = 0x1000,
    kObstSpecialNamePending = 0x2000,
    kObstSeeSawBody = 0x4000,
    kObstBlowUpPending = 0x8000,
    kObstBuilderToggle = 0x10000,
    kObstWhipped = 0x20000,
};

constexpr int32_t kObstacleNameSize = 32;

class GizmoObstacle : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoObstacle, g_frameworkPool)
    // Deletes its animation set.
    ~GizmoObstacle() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    int GetDoneOutput() override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    void SetLayer(int layer, int keepHigher) override;
    void SetAnimUpdating(int on) override;
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void LoadInstanceData(WorldInfo* world, int version) override;
    void SaveInstanceData(GizSaveContext* context) override;
    void MoveTo(const QoVec* point) override;
    void SetMatrix(const QoMtx* matrix) override;
    int IsHeightAdjustable() override;
    int GetParamCount() override;
    int GetDefaultParam() override;
    float GetParamValue(int index) override;
    void SetParamValue(int index, float value) override;
    int StepParam(int index, int word, int up, int down, int word2, int word3) override;
    int GetFocusPosition(QoVec* out) override;
    void SetHiddenByCutscene(int on) override;
    void SetMode(uint8_t mode) override;

    void SetDefaults(WorldInfo* world);
    void PlayForward();
    void PlayBackward();
    void PauseAnim();
    void ResetAnim();
    void SnapToEnd();
    void HoldAnim(int32_t on);
    void ScriptPlay(float playSpeed);
    void ScriptSetSpeed(GameObject* character, float playSpeed);
    bool IsInTriggerBox(const QoVec* point) const;
    // 1 (or -1 on a reverse body) when the character counts for it, else 0.
    int32_t CharacterCounts(const GameObject* character) const;
    // A hit: whipped or broken; 1 when handled.
    int32_t OnHit(WorldInfo* world, const QoVec* point, int32_t characterSlot);
    // The centre and bound radius from the set's bounds.
    void UpdateBounds();
    // Whether the physics body is one of its objects' bodies (false for null).
    bool OwnsBody(const Entity* body) const;

    bool Shown() const { return (flags & kGizmoVisible) != 0; }
    bool Active() const { return (flags & kGizmoActive) != 0; }
    bool AtStart() const;
    bool AtEnd() const;
    bool AtRest() const;

    QoVec triggerCentre = {};
    QoVec centre = {};
    GameAnimSet* animSet = nullptr;
    GameObject* lastTrigger = nullptr;
    GameObject* onlyCharacter = nullptr;
    char onlyCharacterName[kObstacleNameSize] = {};
    char triggerSpecialName[kObstacleNameSize] = {};
    ZuboSpecial* triggerSpecial = nullptr;
    char blowUpName[kObstacleNameSize] = {};
    GizmoBase* blowUpRef = nullptr;
    float returnDelay = 0.0f;
    float returnTimer = 0.0f;
    float triggerRadius = 0.0f;
    float speed = 1.0f;
    float forwardSpeed = 1.0f, backwardSpeed = 1.0f;
    float outlineParam = 0.0f;
    float boundRadius = 0.25f;
    float latchTime = 0.0f;
    float weightCapacity = 0.0f;
    float shakeStrength = 0.0f;
    float storedFloat = 1.0f;
    float fadeTimer = 0.0f;
    float progress = 0.0f;
    QoVec boxHalfExtents = {0.1f, 0.1f, 0.1f};
    uint32_t obstacleFlags = 0;
    uint32_t hookValue = 0;
    uint16_t activeFrameStart = 1, activeFrameEnd = 1;
    float moveStrength = 0.0f;
    QoVec coinOffset = {};
    float coinSpread = 1.75f;
    uint16_t coinPitch = 0, coinYaw = 0;
    uint16_t boxYaw = 0;
    int16_t zone = -1;
    uint32_t coinValue = 0;
    int16_t moveSound = -1, stopSound = -1;
    uint8_t obstMode = 0;
    uint8_t kind = 0;
    uint8_t playerFilter = 255;
    uint8_t maxPayouts = 0;
    uint8_t payouts = 0;
    uint8_t subKind = 0;
    uint8_t markerKind = 0;
    uint8_t runFlags = 0;
    uint8_t param[4] = {};
    float paramSeconds = 5.0f;       // kind 12's parameter
    int16_t paramRef = -1;           // kind 10's item type
    GameObject* captured = nullptr;  // kind 13's captured character
    uint32_t state = 0;
    bool wasMoving = false;
    // The aim record the ray search hands to the aiming code.
    BoltAimTarget aim = {};
    // What the level's scripts ask of it (game/aiactions/AnimObstacleActions.h:
    // stay open, stay shut, stop looping).
    uint8_t scriptFlags = 0;
};

class GizmoObstacleManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoObstacleManager, g_frameworkPool)
    GizmoObstacleManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    void PostUpdate(WorldInfo* world, float dt) override;
    // The gates' thresholds and the counters' texts over them.
    void Draw(WorldInfo* world, float dt) override;
    int OnObjectHit(WorldInfo* world, void* hit, void* extra) override;
    int FindRayTarget(WorldInfo* world, GameObject* character, const QoVec* point,
                      const QoVec* vector, float reach, float reachSqr, int32_t word0,
                      int32_t word1, int32_t word2, BoltAimTarget** outTarget,
                      float* outDistance) override;
    int FindSweptTarget(WorldInfo* world, GameObject* shooter, const QoVec* points, int pointCount,
                        float radius, int32_t word0, int32_t word1, Bolt* bolt, int32_t flag,
                        int32_t word2) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int word0, int word1, int word2,
                   float scale, int word3, int word4, float value) override;
    int GetSectionVersion() override;
    void PostLoad(WorldInfo* world) override;
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The moving obstacle with the largest moveStrength this frame.
    GizmoObstacle* strongest = nullptr;
};

void GizObstacle_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizObstacle_CreateManager(WorldInfo* world);
// Arrays 0 and 1 all ones, the rest 0.
void GizObstacle_ResetProgress(WorldInfo* world, void* progress);
GizmoObstacle* GizmoObstacle_From(GizmoBase* gizmo);
const GizmoObstacle* GizmoObstacle_From(const GizmoBase* gizmo);
GizmoObstacleManager* GizObstacle_GetManager(const WorldInfo* world);

// The text an obstacle prints over itself (kind 8 gates: the threshold;
// kind 12 while the builder edits: its seconds; kind 13: the count and its
// maximum, or the maximum alone while the builder edits) into out (at least
// 32 characters); false for an obstacle that prints nothing.
bool GizmoObstacle_DrawText(const GizmoObstacle* obstacle, int32_t builderEditing, char* out,
                            int32_t size);
// The animation time a weighed obstacle plays to for the weight fraction m
// (-1 .. 1): from the start, or for a see-saw from the middle, toward the
// end; a latch time above 1 caps it; never outside start .. end.
float GizmoObstacle_WeightTarget(float start, float end, float m, bool seeSaw, float latchTime);
// The filters a character passes to count in the presence search: in play
// and alive, the only character when there is one, and the set's
// player-slot, player, holding and vehicle flags.
bool GizmoObstacle_CharacterPasses(const GizmoObstacle* obstacle, const GameObject* character);
// The nearest visible, active, undestroyed obstacle of a kind (-1 any).
GizmoObstacle* GizmoObstacles_FindNearestOfKind(const QoVec* point, int32_t useSetCentre,
                                                float* outDistSq, int32_t kind);
// The nearest kind-7 obstacle the character counts on; null none.
GizmoObstacle* GizmoObstacles_FindPushable(const GameObject* character, int32_t activeOnly);
// Points that count as triggers in the presence search of the next obstacle
// pass, besides the characters (not for obstacles that only some characters
// work, that have an only character or a trigger special, or that are
// inverted): added during the frame, emptied after the pass. 1 when added,
// 0 for null or a full list.
constexpr int32_t kObstacleTriggerPointsMax = 16;
int32_t GizObstacle_AddTriggerPoint(const QoVec* point);
int32_t GizObstacle_TriggerPointCount();
// The level's say on each extra trigger point for an obstacle; null: all count.
using GizObstacleTriggerFilterFn = bool (*)(const GizmoObstacle* obstacle, const QoVec* point);
extern GizObstacleTriggerFilterFn GizObstacle_TriggerPointFilter;
// Level markers (kind 9): the level's water level they rise above
// (kObstacleNoWater while it has none), and the highest marker
// of each marker kind 1 to 3 in the last obstacle pass with its height
// (null and 0 for a kind with none).
constexpr int32_t kObstacleMarkerKinds = 3;
constexpr float kObstacleNoWater = -1000000.0f;
extern float GizObstacle_WaterLevel;
extern GizmoObstacle* GizObstacle_MarkerTop[kObstacleMarkerKinds];
extern float GizObstacle_MarkerHeight[kObstacleMarkerKinds];
// The weight-obstacle hint's condition.
int32_t GizObstacle_WeightHintTest(struct HintRecord* hint);

// ---- What the AI conditions and path controllers read (0 or null for a
// gizmo of another kind) ----
// The lock byte: the run flags (bit 2 locked open, bit 3 locked shut, both
// forced by hits).
uint8_t GizObstacle_LockByte(const struct GIZMO* obstacle);
// The character that last worked it.
GameObject* GizObstacle_LastWorker(const struct GIZMO* obstacle);
// Its set's play state (GameAnimSet::progressState; 2 at its end: open).
int32_t GizObstacle_StateValue(const struct GIZMO* obstacle);

// ---- The level-script actions' operations (nothing for another kind) ----
float ObstacleGizmo_AnimSpeed(const GizmoBase* gizmo);
// 1 playing forward, 3 playing backward, else the set's progress state.
int32_t ObstacleGizmo_State(const GizmoBase* gizmo);
void ObstacleGizmo_PlayForward(GizmoBase* gizmo);
void ObstacleGizmo_PlayBackward(GizmoBase* gizmo);
void ObstacleGizmo_SnapToEnd(GizmoBase* gizmo);
void ObstacleGizmo_ResetAnim(GizmoBase* gizmo);
void ObstacleGizmo_PauseAnim(GizmoBase* gizmo);
// which: 1 forward, 2 backward.
void ObstacleGizmo_SetSpeed(GizmoBase* gizmo, int32_t which, float speed);
// The obstacle's kind (its trigger logic).
void ObstacleGizmo_SetTriggerType(GizmoBase* gizmo, int32_t type);
