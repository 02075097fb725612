// The manager of gizmo kinds whose code is not built yet: a plain manager
// that reads and writes nothing of its kind's .giz section (its section is
// skipped by its size).
#pragma once

#include "game/gizmos/gizmomanager.h"

class GizmoStandInManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoStandInManager, g_frameworkPool)
    explicit GizmoStandInManager(WorldInfo* world) : GizmoManager(world) {}
    // 0: nothing read.
    int LoadSection(WorldInfo* world, int fileVersion) override;
    // 0: nothing written.
    int SaveSection(GizSaveContext* context, int fileVersion) override;
};

// A stand-in manager from the framework pool; null when the pool has no room.
GizmoManager* GizStandIn_CreateManager(WorldInfo* world);
