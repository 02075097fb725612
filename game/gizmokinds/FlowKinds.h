// The gizmo kinds the flow-box file makes or names itself: timers and random
// gizmos made from a box's gizmo block, special gizmos ("qaz_" + a level
// special's name) and sockets, and the group gizmos' set-up pass that ends a
// flow-box load.
//
// The timer, random and special kinds keep no .giz data of their own: their
// managers read and write nothing of their sections (as the stand-in
// manager). Their gizmos have no behaviour yet beyond GizmoBase's.
#pragma once

#include "game/gizmokinds/GizStandIn.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoSet;
struct WorldInfo;

constexpr int32_t kGizmoRandomOutputs = 8;

// A timer gizmo: its time range and whether the time is random within it.
class GizmoTimer : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTimer, g_frameworkPool)
    float time = 0.0f;     // the low end of the range
    float timeMax = 0.0f;  // the high end
    uint8_t randomTime = 0;
};

// A random gizmo: its output count (0 to kGizmoRandomOutputs) and the chance
// of each output.
class GizmoRandom : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoRandom, g_frameworkPool)
    int32_t outputCount = 0;
    int32_t chances[kGizmoRandomOutputs] = {};
};

// A special gizmo: its level object is the level special it was made from.
class GizmoSpecial : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSpecial, g_frameworkPool)
};

// The kinds' managers: CreateGizmo makes the kind's class (the timer and
// random kinds' CloneGizmo a copy of a gizmo's settings); nothing of the
// kind's .giz section is read or written.
class GizmoTimerManager : public GizmoStandInManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTimerManager, g_frameworkPool)
    using GizmoStandInManager::GizmoStandInManager;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    // A timer with the source's range and random-time flag.
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;
};
class GizmoRandomManager : public GizmoStandInManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoRandomManager, g_frameworkPool)
    using GizmoStandInManager::GizmoStandInManager;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    // A random gizmo with the source's output count and chances.
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;
};
class GizmoSpecialManager : public GizmoStandInManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSpecialManager, g_frameworkPool)
    using GizmoStandInManager::GizmoStandInManager;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
};

// The kinds' create-manager functions (the gizmo-type table's); null when
// the kind's index is unset or the pool has no room.
GizmoManager* GizmoTimer_CreateManager(WorldInfo* world);
GizmoManager* GizmoRandom_CreateManager(WorldInfo* world);
GizmoManager* GizmoSpecial_CreateManager(WorldInfo* world);

// A new timer gizmo in the set's timer kind named name (cut to 31
// characters; made unique in the set when a gizmo already has it), its range
// min(t0, t1) to max(t0, t1); null without a set, the kind, its manager or
// room.
GizmoTimer* GizmoTimer_Make(WorldInfo* world, GizmoSet* set, const char* name, float t0, float t1,
                            int32_t randomTime);
// A new random gizmo in the set's random kind, named as a timer is (output
// count clamped to 0 to kGizmoRandomOutputs, chances copied from the first
// outputs entries; the rest 0, also for null chances).
GizmoRandom* GizmoRandom_Make(WorldInfo* world, GizmoSet* set, const char* name,
                              int32_t outputCount, const int32_t* chances);
// The special kind's gizmo "qaz_" + name, or a new one of that name (cut to
// 31 characters) whose level object is the level special of that name
// (Level_FindSpecial); null when neither exists or name is null or empty.
GizmoBase* GizmoSpecial_FindOrMake(WorldInfo* world, GizmoSet* set, const char* name);
// The group gizmos' set-up pass at the end of a flow-box load (nothing to
// do yet).
void GizmoGroupTemplate_FlowSetUp(WorldInfo* world);
