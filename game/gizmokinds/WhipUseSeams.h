// The grapple-point and pullable-obstacle searches the whip asks before the
// grapple and obstacle gizmos can be found by it: they find nothing yet.
// Each call notes itself in the seam log (davade/qocore/qoseams.h) and is
// recorded; tests may script the answers.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// The nearest usable grapple point within range of the point (mode 2: the
// whip's search); null none. Recorded: "Grapple_FindNearest".
void* Grapple_FindNearest(const QoVec* point, float range, int32_t mode);
// Non-zero while the grapple point may still be swung from.
int32_t Grapple_IsUsable(const void* grapple);
// The point a grapple's rope hangs from; null for none.
const QoVec* Grapple_HookPoint(const void* grapple);
// Whether the level has obstacles a whip may pull.
int32_t Obstacles_LevelHasPullable(const WorldInfo* level);
// The nearest pullable obstacle of the level to the point, with its distance
// in *distance; null none. Recorded: "Obstacle_FindNearestPullable".
void* Obstacle_FindNearestPullable(WorldInfo* level, const QoVec* point, GameObject* character,
                                   float* distance);
// The point the whip pulls an obstacle by; null for none.
const QoVec* Obstacle_PullPoint(void* obstacle);

struct WhipGizmoSearchRecord {
    int32_t grappleSearches = 0;
    float grappleRange = 0.0f;
    int32_t grappleMode = 0;
    void* grappleAnswer = nullptr;
    int32_t grappleUsable = 1;
    QoVec hookPoint = {};
    int32_t levelHasPullable = 0;
    int32_t obstacleSearches = 0;
    void* obstacleAnswer = nullptr;
    float obstacleDistance = 0.0f;
    QoVec pullPoint = {};
};
extern WhipGizmoSearchRecord WhipGizmoSearch_Record;

void WhipGizmoSearchResetForTests();
