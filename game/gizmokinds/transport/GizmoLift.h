// The lift gizmo kind ("Lift"): a platform on a column of struts that, while
// active, waits at the bottom, rises to its height, waits at the top and
// lowers again, with start, move and stop sounds. Its three parts are
// copies of the level specials "lift", "liftbase" and "liftstrut"; the
// platform and the strut top ride up with the lift, the base stays. AI
// characters use it through links the lift adds round itself. Its height is
// the builder parameter "Height", 4 to 16 units of 0.09144 m.
//
// Mode byte 2 changes the cycle: the lift rises at once and stays at the
// top while active, and lowers to the bottom when switched off.
//
// Progress: two bit arrays (active, visible), one entry per lift.
//
// Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoTypeDesc;

class ZuboSpecial;

constexpr int32_t kLiftSectionVersion = 4;
constexpr int32_t kLiftParts = 3;
constexpr float kLiftUnit = 0.09144f;
// A phase lasts height x unit x this many seconds; the ends wait this long.
constexpr float kLiftTimePerMetre = 1.25f;
constexpr float kLiftWait = 2.0f;
constexpr uint8_t kLiftMinHeight = 4;
constexpr uint8_t kLiftMaxHeight = 16;
// The mode byte of a lift that rises and stays up while on.
constexpr uint8_t kLiftModeStay = 2;
// The lift's sounds.
constexpr int32_t kLiftSfxStart = 262;
constexpr int32_t kLiftSfxMove = 263;
constexpr int32_t kLiftSfxStop = 264;

// The part names and their heights above the lift's position.
extern const char* const kLiftPartNames[kLiftParts];
extern const float kLiftPartOffsets[kLiftParts];
// The strut pieces of the preview (1, 2, 4 and 8 units).
extern const char* const kLiftStrutNames[4];

// GizmoLift::phase.
enum : uint8_t {
    kLiftAtBottom = 0,
    kLiftRising = 1,
    kLiftAtTop = 2,
    kLiftLowering = 3,
};

class GizmoLift : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoLift, g_frameworkPool)
    // Drops the AI links named after it and the part copies.
    ~GizmoLift() override;

    int GetOutputCount() override;
    // "Active": visible and active.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    void SetLayer(int layer, int keepHigher) override;
    // Visible, active, at the bottom with no time in the phase.
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void LoadInstanceData(WorldInfo* world, int value) override;
    void SaveInstanceData(GizSaveContext* context) override;
    void UpdatePlacement() override;
    int IsHeightAdjustable() override;
    void* UpdateBuildItArray(WorldInfo* world, void* array, int mode) override;
    int AdjustParamAnalog(void* input) override;
    int GetParamCount() override;
    int GetDefaultParam() override;
    int GetParamHandle(int index, QoVec* out) override;
    const char* GetParamName(int index) override;
    float GetParamValue(int index) override;
    void SetParamValue(int index, float value) override;
    int StepParam(int index, int word, int up, int down, int word2, int word3) override;
    void SetHiddenByCutscene(int on) override;

    // The top of the rise in metres.
    float Top() const { return float(height) * kLiftUnit; }

    ZuboSpecial* parts[kLiftParts] = {};
    uint8_t height = kLiftMinHeight;
    float offset = 0.0f;
    float timer = 0.0f;
    float duration = 0.0f;
    uint8_t phase = kLiftAtBottom;
    SoundHandle moveSound = {};
};

class GizmoLiftManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoLiftManager, g_frameworkPool)
    GizmoLiftManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // The motion cycle of every lift.
    void PostUpdate(WorldInfo* world, float dt) override;
    // The parts of the visible lifts.
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    // Every platform carries a dynamic AI node.
    void OnSceneReset(void* aiManager) override;
    // The lift's links to the ground round it and to its neighbours.
    void OnSceneLinked(void* aiManager) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The preview of a lift (null: nothing) at a placement: its parts and
    // the struts under the platform (height 0: the lift's own). 1.
    int DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX, uint16_t angleY,
                    uint16_t angleZ, float scale, uint32_t colour, int flag, float height);

    QoHSpecial partHandles[kLiftParts] = {};
    ZuboSpecial* struts[4] = {};
};

// The lift a gizmo is; null for anything else.
GizmoLift* GizmoLift_From(const void* gizmo);
GizmoLiftManager* GizmoLift_GetManager(WorldInfo* world);
// One step of the lift's cycle (what the manager's post-update runs).
void GizmoLift_Step(GizmoLift* lift, float dt);
// Where part 0 (platform), 1 (base) or 2 (strut top) stands now.
void GizmoLift_PartMatrix(const GizmoLift* lift, int32_t part, QoMtx* out);
// What the AI path controllers read of a lift: its phase (2 at the top);
// 0 for anything else.
int32_t GizLift_StateWord(const GIZMO* lift);

GizmoManager* GizmoLiftManager_Create(WorldInfo* world);
void GizmoLift_ResetProgress(WorldInfo* world, void* progress);
void GizmoLift_Describe(int32_t kind, GizmoTypeDesc* desc);
