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

void Grapple_Attach(GameObject* character, void*) {
    QoSeamCall("Grapple_Attach");
    ++WhipGizmoSearch_Record.attaches;
    WhipGizmoSearch_Record.attached = character;
}

int32_t Obstacles_LevelHasPullable(const WorldInfo*) {
    return WhipGizmoSearch_Record.levelHasPullable;
}

CourseObstacle* Obstacle_FindNearestPullable(WorldInfo*, const QoVec*, GameObject*,
                                             float* distance) {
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

void* Grapple_FindUnderCursor(WorldInfo*, const float*, GameObject*, float* score, QoVec* hook,
                              float* reach) {
    QoSeamCall("Grapple_FindUnderCursor");
    CursorSearchRecord& r = WhipGizmoSearch_Record.cursor;
    ++r.searches;
    if (score)
        *score = r.grappleScore;
    if (hook)
        *hook = r.hook;
    if (reach)
        *reach = r.reach;
    return r.grapple;
}

uint32_t Grapple_LevelSwitch(const WorldInfo*) {
    return WhipGizmoSearch_Record.cursor.grappleSwitch;
}

CourseObstacle* Obstacle_FindUnderCursor(WorldInfo*, GameObject*, const float*, float* score,
                                         QoVec* pullPoint) {
    QoSeamCall("Obstacle_FindUnderCursor");
    CursorSearchRecord& r = WhipGizmoSearch_Record.cursor;
    ++r.searches;
    if (score)
        *score = r.obstacleScore;
    if (pullPoint)
        *pullPoint = r.pullPoint;
    return r.obstacle;
}

bool Obstacle_OwnsHit(void*, const QoVec*, const QoVec*, const PholmRayHit*) {
    return WhipGizmoSearch_Record.cursor.ownsHit;
}

void WhipGizmoSearchResetForTests() { WhipGizmoSearch_Record = WhipGizmoSearchRecord{}; }
