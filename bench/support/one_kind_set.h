// A gizmo set of one kind for a benchmark's level: the manager is entry 0,
// the set the world's, and the world the current one while it lives.
#pragma once

#include "game/flow/gameflow.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/gizmomanager.h"

struct OneKindGizmoSet {
    OneKindGizmoSet(WorldInfo* w, GizmoManager* manager) : world(w) {
        entries[0].manager = manager;
        set.kinds = entries;
        set.kindCount = 1;
        manager->SetGizmoSet(&set);
        world->gizmos = &set;
        WorldInfo_Current = world;
    }
    ~OneKindGizmoSet() {
        world->gizmos = nullptr;
        WorldInfo_Current = nullptr;
    }
    OneKindGizmoSet(const OneKindGizmoSet&) = delete;
    OneKindGizmoSet& operator=(const OneKindGizmoSet&) = delete;

    WorldInfo* world;
    GizmoKindEntry entries[1];
    GizmoSet set;
};
