// The manager of gizmo kinds whose code is not built yet: a plain manager
// that reads and writes nothing of its kind's .giz section (its section is
// skipped by its size).
#pragma once

#include "game/gizmos/gizmomanager.h"

class GizmoStandInManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoStandInManager, g_frameworkPool)
    GizmoStandInManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}
    // 0: nothing read.
    int LoadSection(WorldInfo* world, int fileVersion) override;
    // 0: nothing written.
    int SaveSection(GizSaveContext* context, int fileVersion) override;
};

// A stand-in manager of the kind whose index is *index (kind 0 while that
// is not set) from the framework pool; null when the pool has no room.
GizmoManager* GizStandIn_Make(WorldInfo* world, const int32_t* index);

// The create-manager function of the kind that keeps its index in *Index.
template <int32_t* Index>
GizmoManager* GizStandIn_CreateManager(WorldInfo* world) {
    return GizStandIn_Make(world, Index);
}

// The same for the linked kinds, whose indices are Gizmo_LinkedKindIndex[N].
template <int N>
GizmoManager* GizStandIn_CreateLinkedManager(WorldInfo* world) {
    return GizStandIn_Make(world, &Gizmo_LinkedKindIndex[N]);
}
