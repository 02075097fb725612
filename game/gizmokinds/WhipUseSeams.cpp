/*
 * Answers the whip's questions about grapples and whippable obstacles. Both searches walk the
 * level's obstacle manager, put each gizmo through the same pullable test, keep the lowest squared
 * distance and return the winner's CourseObstacle record, not the gizmo. The pull point and the
 * hit test take such a record back and reach the gizmo through its link, which may be null.
 * WhipGizmoSearch_Record counts the searches and holds the values answered where no gizmo supplies
 * one.
 */
#include "game/gizmokinds/WhipUseSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/maths/gamemarkers.h"
#include "physics/collision/geom.h"

#include <cmath>

namespace {

// A whippable obstacle a whip may pull now: shown, switched on, whole, and
// (in mode 0) back at its start.
bool WhipUseSeams_pullable(const GizmoObstacle* o) {
    // The null test comes first because callers pass the result of GizmoObstacle_From unchecked.
    // With obstMode 0 an obstacle away from its start is refused; with another mode the start is
    // not asked about.
    return o && (o->obstacleFlags & kObstWhippable) && o->Shown() && o->Active() &&
           !(o->state & kObstDestroyed) && (o->obstMode != 0 || o->AtStart());
}

}  // namespace

constinit WhipGizmoSearchRecord WhipGizmoSearch_Record = {};

int32_t Whip_GrappleUsable(void* grapple) {
    const GizmoGrapple* g = GizmoGrapple_From(grapple);
    return g && g->On() ? 1 : 0;
}

const QoVec* Whip_GrappleHook(void* grapple) {
    const GizmoGrapple* g = GizmoGrapple_From(grapple);
    return g ? &g->hookPoint : nullptr;
}

// Tests the whippable flag alone, so 1 does not promise that a search will find something: a
// hidden, switched-off or destroyed obstacle still counts.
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
    // A null point leaves the manager null, so the loop is skipped as in a level without
    // obstacles.
    const GizmoObstacleManager* m = point ? GizObstacle_GetManager(level) : nullptr;
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoObstacle* o = GizmoObstacle_From(g);
        if (!WhipUseSeams_pullable(o))
            continue;
        const float dx = o->centre.x - point->x, dy = o->centre.y - point->y,
                    dz = o->centre.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        // Squares keep the order, so one root at the end is enough: obstacles 3 and 4 units away
        // compare as 9 and 16, and the caller gets 3. On a tie the earlier one in the list stays.
        if (!best || d < bestSq) {
            best = o;
            bestSq = d;
        }
    }
    CourseObstacle* record = Obstacles_RecordOf(best);
    // Follows the record and not best, so the distance is 1e9 whenever the function returns null.
    if (distance)
        *distance = record ? std::sqrt(bestSq) : 1e9f;
    return record;
}

const QoVec* Obstacle_PullPoint(void* obstacle) {
    const auto* o = static_cast<const CourseObstacle*>(obstacle);
    if (!o)
        return nullptr;
    // Gives an address inside the gizmo or the shared record, not a copy, so a held pointer sees
    // later changes.
    return o->gizmo ? &o->gizmo->centre : &WhipGizmoSearch_Record.pullPoint;
}

uint32_t Grapple_LevelSwitch(const WorldInfo*) {
    return WhipGizmoSearch_Record.cursor.grappleSwitch;
}

CourseObstacle* Obstacle_FindUnderCursor(WorldInfo* level, GameObject* character,
                                         const float* cursor, float* score, QoVec* pullPoint) {
    CursorSearchRecord& r = WhipGizmoSearch_Record.cursor;
    ++r.searches;
    GizmoObstacle* best = nullptr;
    float bestScore = kObstacleCursorNone;
    const GizmoObstacleManager* m = cursor ? GizObstacle_GetManager(level) : nullptr;
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoObstacle* o = GizmoObstacle_From(g);
        if (!WhipUseSeams_pullable(o))
            continue;
        // Only obstacles in front of the view project.
        QoVec screen = {};
        if (!ProjectToPlayerView(character, &o->centre, 0.0f, &screen, nullptr))
            continue;
        const float dx = cursor[0] - screen.x, dy = cursor[1] - screen.y;
        const float s = dx * dx + dy * dy;
        // The window limits each axis on its own, while the score ranks what is left. Offsets of
        // 0.05 and 0.1 score 0.0125; an offset of 0.12 across is out however small the other one
        // is.
        if (std::fabs(dx) < kObstacleCursorWindowX && std::fabs(dy) < kObstacleCursorWindowY &&
            s < bestScore) {
            best = o;
            bestScore = s;
        }
    }
    if (score)
        *score = bestScore;
    if (pullPoint && best)
        *pullPoint = best->centre;
    return Obstacles_RecordOf(best);
}

bool Obstacle_OwnsHit(void* obstacle, const QoVec*, const QoVec*, const PholmRayHit* hit) {
    const auto* record = static_cast<const CourseObstacle*>(obstacle);
    const GizmoObstacle* o = record ? record->gizmo : nullptr;
    if (!o || !hit)
        return false;
    // A known body decides alone; the sphere test below serves only hits that name no body.
    if (hit->body)
        return o->OwnsBody(hit->body);
    const float dx = hit->point.x - o->centre.x, dy = hit->point.y - o->centre.y,
                dz = hit->point.z - o->centre.z;
    // Compares squares, so no root is needed: with a radius of 2, a hit 1.5 away gives 2.25
    // against 4 and counts. A hit exactly on the radius counts too.
    return dx * dx + dy * dy + dz * dz <= o->boundRadius * o->boundRadius;
}

void WhipGizmoSearchResetForTests() { WhipGizmoSearch_Record = WhipGizmoSearchRecord{}; }
