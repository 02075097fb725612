// A world's obstacle gizmos for tests: the world's gizmo set with an
// obstacle manager as kind 0 (GizKind_Obstacle) while it lasts, and
// obstacles added at a point. The course records of the obstacles are
// forgotten at both ends.
#pragma once

#include "game/flow/gameflow.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/blowup_world.h"

struct ObstacleTestSet {
    explicit ObstacleTestSet(WorldInfo& w) : world(w) {
        CourseObstaclesResetForTests();
        savedKind = GizKind_Obstacle;
        GizKind_Obstacle = 0;
        entry.manager = &manager;
        set.kinds = &entry;
        set.kindCount = 1;
        world.gizmos = &set;
    }
    ~ObstacleTestSet() {
        world.gizmos = nullptr;
        GizKind_Obstacle = savedKind;
        CourseObstaclesResetForTests();
    }
    ObstacleTestSet(const ObstacleTestSet&) = delete;
    ObstacleTestSet& operator=(const ObstacleTestSet&) = delete;
    // An obstacle centred at the point with the flags (whippable by default).
    GizmoObstacle* Add(const QoVec& centre, uint32_t flags = kObstWhippable) {
        GizmoObstacle* o = GizmoObstacle_From(manager.AddGizmo(nullptr, &centre, 0, 0));
        if (o) {
            o->centre = centre;
            o->obstacleFlags = flags;
        }
        return o;
    }

    WorldInfo& world;
    BlowUpTestPool pool;
    int32_t savedKind = -1;
    GizmoObstacleManager manager{nullptr, 0};
    GizmoKindEntry entry;
    GizmoSet set;
};
