// Hack gizmos ("GizHack"): logic-only gizmos without a model or .giz data,
// declared in the level text's "gizhack" section. Each watches output 0 of
// a list of other gizmos: the sequence puzzle reports whether they came on
// in list order ("Correct Order", "Wrong Order"), the mixer puzzle whether
// the right ones came on ("Good Mix", "Bad Mix"). Outputs stay on once set;
// activating a puzzle again re-arms it.
//
// Progress: one bit array (active), one entry per hack gizmo in list order.
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct QoFPar;

// At most this many watched gizmos: the seen mask has one bit each.
constexpr int32_t kGizHackWatchMax = 32;

class GizHack : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizHack, g_frameworkPool)
    GizHack();

    int GetOutputCount() override;
    // Bit i of the output bits; 0 outside 0 to count - 1.
    int GetOutput(int index, int force) override;
    // "Done" for every valid index.
    const char* GetOutputName(int index) override;
    // 2 when the active bit changed, else 0.
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    void Draw(WorldInfo* world, float dt) override;
    // Visible and active.
    void Init(WorldInfo* world) override;

    virtual void LevelStart(WorldInfo* world);
    virtual void Update(WorldInfo* world, float dt);
    // The reader's current word is a keyword of the block; 1 when handled.
    virtual int ParseKeyword(WorldInfo* world, QoFPar* reader);

    int32_t outputCount = 1;
    uint32_t outputBits = 0;
};

// One watched gizmo output.
struct GizHackWatch {
    GIZMO* gizmo = nullptr;  // null: the name matched nothing (reads off)
    int32_t output = 0;
};

// The fields and keywords both puzzles share.
class GizHackWatcher : public GizHack {
public:
    GizHackWatcher();
    // Clears the outputs, the seen mask and both counters when the gizmo is
    // active afterwards (and returns 0).
    int SetActive(int on) override;
    // A match count of 0 becomes the list's length, a wrong count of 0 the
    // match count.
    void LevelStart(WorldInfo* world) override;
    // "gizmo", "gizmo_output", "match_count", "wrong_count".
    int ParseKeyword(WorldInfo* world, QoFPar* reader) override;
    void Update(WorldInfo* world, float dt) override;
    // Entry index came on: counts it and decides the outputs.
    virtual void Count(int32_t index) = 0;

    GizHackWatch watched[kGizHackWatchMax] = {};
    int32_t watchCount = 0;
    int32_t matchCount = 0;
    int32_t wrongCount = 0;
    uint32_t seenMask = 0;
    int32_t seenCount = 0;
    int32_t goodCount = 0;  // mixer: among the first match-count; sequence: in order
};

class GizHack_MixerPuzzle : public GizHackWatcher {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizHack_MixerPuzzle, g_frameworkPool)
    // "Good Mix", "Bad Mix".
    const char* GetOutputName(int index) override;
    void Count(int32_t index) override;
};

class GizHack_SequencePuzzle : public GizHackWatcher {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizHack_SequencePuzzle, g_frameworkPool)
    // "Correct Order", "Wrong Order".
    const char* GetOutputName(int index) override;
    void Count(int32_t index) override;
};

class GizHackManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizHackManager, g_frameworkPool)
    GizHackManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // GizHack::Update on every active hack gizmo.
    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void OnLevelStart(WorldInfo* world) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    // Through the pending factory of GizHack_CreateByType; null without one.
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
};

// The hack gizmo a gizmo is; null for anything else.
GizHack* GizHack_From(void* gizmo);
GizHackManager* GizHack_GetManager(WorldInfo* world);
// A new hack gizmo of the type word ("sequence", "mixer", any case); null
// when the word names no type or there is no hack manager.
GizHack* GizHack_CreateByType(WorldInfo* world, const char* word);
// Reads the level text's "gizhack" section; the number of gizmos made.
int32_t GizHacks_Load(WorldInfo* world, const char* levelText);

GizmoManager* GizHackManager_Create(WorldInfo* world);
void GizHack_ResetProgress(WorldInfo* world, void* progress);

// A pool of temporary point lights (dynamic lights of the editor class
// registry), made as they are first needed and used again: `used` of the
// `created` lights are lit this frame; the owner resets `used` each frame.
class DynamicLightObject;
constexpr int32_t kLevelLightPoolMax = 16;
struct LevelLightPool {
    DynamicLightObject* lights[kLevelLightPoolMax];
    int32_t capacity;  // at most kLevelLightPoolMax
    int32_t created;
    int32_t used;
};
// Adds a point light at the position: inner radius radius / 2, outer
// radius radius, the colour's red, green and blue bytes (0xAARRGGBB) / 255.
// Nothing when the pool is full, the box of +-radius about the position is
// out of view, or no light can be made; 1 when a light was added.
int32_t LevelLights_AddPoint(LevelLightPool* pool, const QoVec* position, float radius,
                             uint32_t colour);
