#include "game/gizmokinds/WhipUseSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/GizObstacle.h"

#include <cmath>

namespace {

// A whippable obstacle a whip may pull now: shown, switched on, whole, and
// (in mode 0) back at its start.
bool WhipUseSeams_pullable(const GizmoObstacle* o) {
    return o && (o->obstacleFlags & kObstWhippable) && o->Shown() && o->Active() &&
           !(o->state & kObstDestroyed) && (o->obstMode != 0 || o->AtStart());
}

}  // namespace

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

int32_t Obstacles_LevelHasPullable(const WorldInfo* level) {
    const GizmoObstacleManager* m = GizObstacle_GetManager(level);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next())
        if (const GizmoObstacle* o = GizmoObstacle_From(g);
            o && (o->obstacleFlags & kObstWhippable))
            return 1;
    return 0;
}

CourseObstacle* Obstacle_FindNearestPullable(WorldInfo* level, const QoVec* point, GameObject*,
                                             float* distance) {
    ++WhipGizmoSearch_Record.obstacleSearches;
    GizmoObstacle* best = nullptr;
    float bestSq = 0.0f;
    const GizmoObstacleManager* m = point ? GizObstacle_GetManager(level) : nullptr;
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoObstacle* o = GizmoObstacle_From(g);
        if (!WhipUseSeams_pullable(o))
            continue;
        const float dx = o->centre.x - point->x, dy = o->centre.y - point->y,
                    dz = o->centre.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (!best || d < bestSq) {
            best = o;
            bestSq = d;
        }
    }
    CourseObstacle* record = Obstacles_RecordOf(best);
    if (distance)
        *distance = record ? std::sqrt(bestSq) : 1e9f;
    return record;
}

const QoVec* Obstacle_PullPoint(void* obstacle) {
    const auto* o = static_cast<const CourseObstacle*>(obstacle);
    if (!o)
        return nullptr;
    return o->gizmo ? &o->gizmo->centre : &WhipGizmoSearch_Record.pullPoint;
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
