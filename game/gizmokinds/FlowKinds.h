// The gizmo kinds the flow-box file makes or names itself: timers and random
// gizmos made from a box's gizmo block, special gizmos ("qaz_" + a level
// special's name) and sockets, and the group gizmos' set-up pass that ends a
// flow-box load.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoSet;
struct WorldInfo;

constexpr int32_t kGizmoRandomOutputs = 8;

// A timer gizmo: its time range and whether the time is random within it.
class GizmoTimer : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTimer, g_frameworkPool)
    float time = 0.0f;     // the low end of the range: what the flow-box file writes back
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

// The kinds' create-manager functions (the gizmo-type table's).
GizmoManager* GizmoTimer_CreateManager(WorldInfo* world);
GizmoManager* GizmoRandom_CreateManager(WorldInfo* world);

// A new timer gizmo in the set's timer kind named name (made unique), its
// range min(t0, t1) to max(t0, t1); null without the kind, its manager or
// room.
GizmoTimer* GizmoTimer_Make(WorldInfo* world, GizmoSet* set, const char* name, float t0, float t1,
                            int32_t randomTime);
// A new random gizmo in the set's random kind (output count clamped to 0 to
// kGizmoRandomOutputs, chances copied from the first outputs entries).
GizmoRandom* GizmoRandom_Make(WorldInfo* world, GizmoSet* set, const char* name,
                              int32_t outputCount, const int32_t* chances);
// The special kind's gizmo "qaz_" + name, or one made from the level special
// object of that name; null when neither exists.
GizmoBase* GizmoSpecial_FindOrMake(WorldInfo* world, GizmoSet* set, const char* name);
// The group gizmos' set-up pass at the end of a flow-box load (nothing to
// do yet).
void GizmoGroupTemplate_FlowSetUp(WorldInfo* world);
