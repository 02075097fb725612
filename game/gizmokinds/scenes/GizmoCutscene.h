// The cutscene gizmo kind ("GizCutscene"): plays clips of the level's
// cutscene table at its own place. It keeps its clips in table order and a
// queue of play requests; a looped clip plays until another request waits,
// a clip played once plays to its end. Up to eight named events turn their
// outputs on when the playing clip passes a frame or ends.
//
// Progress: four arrays, one entry per gizmo: the current request's clip
// (255 none), the playing time, the event states (event k in bit k) and the
// last event (255 none).
//
// Game thread only.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct CutsceneInstance;
struct CutsceneTableEntry;
struct GizmoTypeDesc;

constexpr int32_t kGizCutsceneEvents = 8;
constexpr int32_t kGizCutsceneEventName = 16;
constexpr int32_t kGizCutsceneClipsMax = 32;
constexpr int32_t kGizCutsceneQueueMax = 16;

struct GizCutsceneRequest {
    int32_t clip;
    float value;   // back to 0 whenever it passes 1 while the request plays
    int32_t loop;  // 1: until another request waits; 0: once to its end
};

struct GizCutsceneEvent {
    char name[kGizCutsceneEventName];
    int32_t clip;  // -1: none
    uint32_t frame;
    int32_t state;
};

class GizmoCutscene : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoCutscene, g_frameworkPool)
    GizmoCutscene();
    ~GizmoCutscene() override;

    // 1 + the number of the last event bound to a clip (0 when none is).
    int GetOutputCount() override;
    // The event's state; 0 past event 7.
    int GetOutput(int index, int force) override;
    // The event's name; null past event 7.
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void SetPosition(const QoVec* position) override;

    const CutsceneTableEntry* clips[kGizCutsceneClipsMax] = {};
    int32_t clipCount = 0;
    CutsceneInstance* playing = nullptr;
    GizCutsceneRequest current = {};
    bool hasCurrent = false;
    GizCutsceneRequest queue[kGizCutsceneQueueMax] = {};
    int32_t queued = 0;
    GizCutsceneEvent events[kGizCutsceneEvents] = {};
    uint8_t ownPlace = 1;  // set: placed by the level's base matrix
    GizCutsceneEvent* lastEvent = nullptr;
};

class GizmoCutsceneManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoCutsceneManager, g_frameworkPool)
    GizmoCutsceneManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    void Update(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;

    // The first cutscene gizmo of that name (any case); null none.
    GizmoCutscene* FindByName(const char* name);
};

int32_t GizmoCutscene_SetActive(GizmoCutscene* gizmo, int32_t on, WorldInfo* world);
void GizmoCutscene_Stop(GizmoCutscene* gizmo);
// Queues the transition clip once (when it is a clip of the gizmo), then
// the clip looped; nothing when clip is not one of its clips.
void GizmoCutscene_QueueNext(GizmoCutscene* gizmo, int32_t clip, int32_t transitionClip);
void GizmoCutscene_Queue(GizmoCutscene* gizmo, int32_t clip, float value);
void GizmoCutscene_AddClip(GizmoCutscene* gizmo, const CutsceneTableEntry* entry);
void GizmoCutscene_ResetEventsOfClip(GizmoCutscene* gizmo, const CutsceneTableEntry* entry);
// The playing clip's camera and lens: 1 when it has one, else 0.
int32_t GizmoCutscene_GetCamera(GizmoCutscene* gizmo, QoMtx* matrix, float* lens);
void GizmoCutscene_Update(GizmoCutscene* gizmo, WorldInfo* world, float dt);
// For every clip whose cutscene has a scene in the level editor's scene
// slots (the slot of the clip's name): hidden (on) clears that slot's
// animated and shown bits, shown (0) sets them.
void GizmoCutscene_SetClipScenesHidden(GizmoCutscene* gizmo, int32_t on);
int32_t GizmoCutscenes_UseClip(GizmoManager* manager, const CutsceneTableEntry* cutscene);
int32_t GizmoCutscenes_UseName(GizmoManager* manager, const char* name);

GizmoManager* GizmoCutscene_CreateManager(WorldInfo* world);
void GizmoCutscene_Describe(int32_t kind, GizmoTypeDesc* desc);
