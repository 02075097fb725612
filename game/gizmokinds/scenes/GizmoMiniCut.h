// The mini-cutscene gizmo kind ("MiniCut"): a short scripted camera
// sequence. Switched on, it resolves the targets of its shots (characters,
// scene specials or AI locators by name, else each shot's fallback point)
// and queues the shots with the camera-shot service; its outputs follow the
// camera: "Playing" once the camera has taken the shots, "Played" once it
// is free again.
//
// The section body (version 3) is written back as it is read, so a saved
// level keeps its shots. A record of more than 32 shots keeps the first 32
// and skips the rest.
//
// Game thread only.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoTypeDesc;

constexpr int32_t kMiniCutShotsMax = 32;
constexpr int32_t kMiniCutTimingValues = 5;
constexpr int32_t kMiniCutSectionVersion = 3;

// GizmoMiniCut::state.
enum : uint8_t {
    kMiniCutIdle = 0,
    kMiniCutWaiting = 1,
    kMiniCutStarted = 2,
    kMiniCutCameraTaken = 3,
    kMiniCutPlayed = 4,
};

struct MiniCutShot {
    char name[32];
    const QoVec* target;  // resolved at run time
    QoVec fallback;
    float distance;
    uint16_t angleX, angleY, angleZ;
    float lead;
    float hold;
};

class GizmoMiniCut : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoMiniCut, g_frameworkPool)

    int GetOutputCount() override;
    // 0 "Played": state 4; 1 "Playing": state 3 or 4; others 0.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // On: resolves the targets and plays; off: nothing. The active bit is
    // left as it is.
    int SetActive(int on) override;
    // Version 3 returns 1 (the common fields follow); 1 and 2 return 0.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;

    MiniCutShot shots[kMiniCutShotsMax] = {};
    int32_t shotCount = 0;
    uint8_t state = kMiniCutIdle;
    uint8_t options = 0;  // bit 0: the previous view back after each shot
    float timing[kMiniCutTimingValues] = {0.0f, 10.0f, 2.5f, 2.5f, 10.0f};
};

class GizmoMiniCutManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoMiniCutManager, g_frameworkPool)
    GizmoMiniCutManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // The play state against the camera's mode.
    void PostUpdate(WorldInfo* world, float dt) override;
    // Resolves every gizmo's targets (no progress is kept).
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
};

// Each shot's target: the named character, scene special or AI locator, else
// its fallback point; the state back to idle.
void MiniCut_ResolveTargets(GizmoMiniCut* gizmo, WorldInfo* world);
// Queues the shots (see the kind's comment); waits while the camera is busy.
void MiniCut_Play(GizmoMiniCut* gizmo);
// The camera point of a shot: (0, 0, distance) turned about X, then Y, plus
// the target.
QoVec MiniCut_CameraPoint(const MiniCutShot& shot, const QoVec& target);

GizmoManager* GizmoMiniCutManager_Create(WorldInfo* world);
void GizmoMiniCut_Describe(int32_t kind, GizmoTypeDesc* desc);
