// The timer gizmo kind ("GizTimer"): a delay of the level's flow graph.
//
// Timers exist only as members of flow boxes: the flow-box reader makes them
// (GizmoTimer_Create) and nothing of them is kept in the .giz file. A box that
// fires switches its timer on, which draws a duration (the maximum, or with
// RandomTime a time between minimum and maximum); the manager counts every
// timer down each frame, and the output "Ping" is on while the timer is
// active and its time has run out.
//
// Progress: three arrays with one entry per timer in list order: the active
// bits, the visible bits and the whole seconds left (at most 255: a longer
// time is kept as 255 seconds rather than wrapping).
//
// Game thread only.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoTypeDesc;

// GizmoTimer::options.
enum : uint8_t {
    kGizmoTimerRandomTime = 0x1,  // the duration is drawn between minimum and maximum
};

// The most whole seconds a stored timer keeps.
constexpr int32_t kGizmoTimerStoredSecondsMax = 255;

class GizmoTimer : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTimer, g_frameworkPool)

    // 1.
    int GetOutputCount() override;
    // 1 while active with its time run out (time left 0 or below); the index
    // and force are not looked at.
    int GetOutput(int index, int force) override;
    // "Ping" for every index.
    const char* GetOutputName(int index) override;
    // Draws a new duration (also when switching off), then sets or clears
    // the active bit; 2 when the bit changed, else 0.
    int SetActive(int on) override;

    float timeLeft = 0.0f;  // seconds; counted down while not negative
    float maxTime = 0.0f;
    float minTime = 0.0f;
    uint8_t options = 0;  // kGizmoTimer*
};

class GizmoTimerManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTimerManager, g_frameworkPool)
    GizmoTimerManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // Every timer whose time left is 0 or more loses dt (active or not).
    void Update(WorldInfo* world, float dt) override;
    // Three arrays of one entry per timer; null without timers.
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    // Every timer invisible, inactive, at 0 seconds; then, with a record,
    // its two bits and its seconds from it.
    void RestoreProgress(WorldInfo* world, void* progress) override;
    // The kind has no section body: nothing is read (1) or written (0).
    int LoadSection(WorldInfo* world, int fileVersion) override;
    int SaveSection(GizSaveContext* context, int fileVersion) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    // Null without a world or a source; else a timer with the source's
    // maximum, minimum and RandomTime bit.
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;
};

// The kind's descriptor: "GizTimer", no tag, its manager and its progress
// defaults; the index is kept in GizKind_Timer.
void GizmoTimer_Describe(int32_t kind, GizmoTypeDesc* desc);
// The kind's manager (null while the kind is not registered).
GizmoManager* GizmoTimer_CreateManager(WorldInfo* world);

// A new timer of the set's timer manager: maximum the larger of a and b,
// minimum the smaller, RandomTime from bit 0 of randomFlag, named after name
// (cut to 31 characters and made unique in the set). Null without the kind's
// manager or room.
GizmoTimer* GizmoTimer_Create(GizmoSet* set, float a, float b, int32_t randomFlag,
                              const char* name);
// The first timer of the manager with that name (ignoring case); null none.
GizmoTimer* GizmoTimer_FindByName(GizmoManager* manager, const char* name);
// The progress defaults: both bit arrays all set, the seconds all 0.
void GizmoTimer_ResetProgress(WorldInfo* world, void* progress);
// The seconds a timer's progress entry keeps: its time left rounded up, 0
// for none left, at most kGizmoTimerStoredSecondsMax.
int32_t GizmoTimer_StoredSeconds(float timeLeft);
