// For tests: a world's Door manager with doors the test owns. The kit's
// gizmo set has one kind, the Door kind at index 0; the doors are unlinked
// again before the manager goes, so nothing is handed to the pool.
#pragma once

#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdio>

struct DoorsTestKit {
    GizmoDoorManager manager{nullptr, 0};
    GizmoKindEntry entry{};
    GizmoSet set{};
    GizmoDoor doors[4];
    int32_t count = 0;
    int32_t savedKind = -1;

    // Joins the world (its gizmo set becomes the kit's).
    void Install(WorldInfo* world) {
        if (set.kinds == nullptr)
            savedKind = GizKind_Door;
        GizKind_Door = 0;
        entry.manager = &manager;
        set.kinds = &entry;
        set.kindCount = 1;
        manager.world = world;
        world->gizmos = &set;
    }
    // A square door of side 2 at the point, facing along z, leading to level.
    GizmoDoor* Add(const char* name, QoVec at, int16_t level) {
        GizmoDoor* d = &doors[count++];
        std::snprintf(d->name, sizeof d->name, "%s", name);
        d->position = at;
        d->size = 2.0f;
        d->level = level;
        d->manager = &manager;
        manager.gizmos.InsertAfter(d, nullptr);
        d->ComputeFrame();
        return d;
    }
    // The doors unlinked and the world left without the kit's set.
    void Clear(WorldInfo* world) {
        for (int32_t i = 0; i < count; ++i)
            manager.gizmos.Remove(&doors[i]);
        count = 0;
        if (world && world->gizmos == &set)
            world->gizmos = nullptr;
    }
    ~DoorsTestKit() {
        Clear(nullptr);
        GizKind_Door = savedKind;
    }
};
