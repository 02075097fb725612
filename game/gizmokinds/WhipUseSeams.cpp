#include "game/gizmokinds/WhipUseSeams.h"

#include "davade/qocore/qoseams.h"

constinit WhipGizmoSearchRecord WhipGizmoSearch_Record = {};

void* Grapple_FindNearest(const QoVec*, float range, int32_t mode) {
    QoSeamCall("Grapple_FindNearest");
    WhipGizmoSearchRecord& r = WhipGizmoSearch_Record;
    ++r.grappleSearches;
    r.grappleRange = range;
    r.grappleMode = mode;
    return r.grappleAnswer;
}

int32_t Grapple_IsUsable(const void* grapple) {
    return grapple ? WhipGizmoSearch_Record.grappleUsable : 0;
}

const QoVec* Grapple_HookPoint(const void* grapple) {
    return grapple ? &WhipGizmoSearch_Record.hookPoint : nullptr;
}

int32_t Obstacles_LevelHasPullable(const WorldInfo*) {
    return WhipGizmoSearch_Record.levelHasPullable;
}

void* Obstacle_FindNearestPullable(WorldInfo*, const QoVec*, GameObject*, float* distance) {
    QoSeamCall("Obstacle_FindNearestPullable");
    WhipGizmoSearchRecord& r = WhipGizmoSearch_Record;
    ++r.obstacleSearches;
    if (distance)
        *distance = r.obstacleAnswer ? r.obstacleDistance : 1e9f;
    return r.obstacleAnswer;
}

const QoVec* Obstacle_PullPoint(void* obstacle) {
    return obstacle ? &WhipGizmoSearch_Record.pullPoint : nullptr;
}

void WhipGizmoSearchResetForTests() { WhipGizmoSearch_Record = WhipGizmoSearchRecord{}; }
