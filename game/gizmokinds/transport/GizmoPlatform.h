// The platform gizmo kind ("Platform"): a fixed standing surface on a
// column. Its top is this platform's own copy of the level special
// "platformtop", raised to the platform's height every frame; the column
// under it is drawn from the pieces "platform8", "platform4", "platform2"
// and "platform1" (8, 4, 2 and 1 units of 0.09144 m), hanging down from the
// top. Its height is the builder parameter "Height", 1 to 16 units.
//
// Progress: two bit arrays (active, visible), one entry per platform.
//
// Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoTypeDesc;

class ZuboSpecial;

constexpr int32_t kPlatformSectionVersion = 4;
constexpr float kPlatformUnit = 0.09144f;
constexpr uint8_t kPlatformMinHeight = 1;
constexpr uint8_t kPlatformMaxHeight = 16;
// The level objects: the top, then the pieces of 1, 2, 4 and 8 units.
constexpr int32_t kPlatformObjects = 5;
extern const char* const kPlatformObjectNames[kPlatformObjects];
extern const int32_t kPlatformObjectUnits[kPlatformObjects];
// The top special's flag the platform sets after the level load.
constexpr uint16_t kPlatformTopLoadedFlag = 0x2;
// The draw flags of the column pieces.
constexpr uint32_t kPlatformPieceDrawFlags = 32;

class GizmoPlatform : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPlatform, g_frameworkPool)
    // Deletes its top copy.
    ~GizmoPlatform() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    void SetVisible(int on) override;
    void SetLayer(int layer, int keepHigher) override;
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void LoadInstanceData(WorldInfo* world, int value) override;
    void SaveInstanceData(GizSaveContext* context) override;
    // The top at the platform's foot (the next post-update raises it).
    void UpdatePlacement() override;
    int GetParamCount() override;
    int GetDefaultParam() override;
    int GetParamHandle(int index, QoVec* out) override;
    const char* GetParamName(int index) override;
    float GetParamValue(int index) override;
    void SetParamValue(int index, float value) override;
    int StepParam(int index, int word, int up, int down, int word2, int word3) override;
    void SetHiddenByCutscene(int on) override;

    ZuboSpecial* top = nullptr;
    uint8_t height = kPlatformMinHeight;
};

class GizmoPlatformManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPlatformManager, g_frameworkPool)
    GizmoPlatformManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // Every top raised to its platform's height.
    void PostUpdate(WorldInfo* world, float dt) override;
    // The columns and tops of the visible platforms.
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    void AfterLevelLoad(WorldInfo* world) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The column with its top; 1.
    int DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX, uint16_t angleY,
                    uint16_t angleZ, float scale, uint32_t colour, int flag, float height);

    QoHSpecial objects[kPlatformObjects] = {};
};

// One piece of a column: its object index (0 the top, 1 to 4 the pieces)
// and its height above the platform's position.
struct PlatformPiece {
    int32_t object;
    float y;
};
// The pieces of a column of h units at scale s, from the top down (with
// the top first when asked); the count written (at most `room`).
int32_t GizmoPlatform_ColumnPieces(int32_t h, float s, int32_t withTop, PlatformPiece* out,
                                   int32_t room);

GizmoPlatform* GizmoPlatform_From(const void* gizmo);
GizmoPlatformManager* GizmoPlatform_GetManager(WorldInfo* world);
GizmoManager* GizmoPlatformManager_Create(WorldInfo* world);
void GizmoPlatform_ResetProgress(WorldInfo* world, void* progress);
void GizmoPlatform_Describe(int32_t kind, GizmoTypeDesc* desc);
