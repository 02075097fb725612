// What the whip asks of the grapple-point and obstacle gizmos besides the
// grapple kind's own searches and latch: whether a grapple gizmo can still be
// swung from and its hook point, the nearest pullable obstacle and the one
// under the aiming cursor, and the level's grapple switch bits (kept in the
// record below until the level carries them). The pullable obstacles are the
// level's whippable obstacle gizmos.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct CourseObstacle;
struct PholmRayHit;
struct WorldInfo;

// Non-zero while the grapple gizmo may still be swung from: shown and on (0
// for null or anything else).
int32_t Whip_GrappleUsable(void* grapple);
// A grapple gizmo's hook point; null for none.
const QoVec* Whip_GrappleHook(void* grapple);
// Whether the level has whippable obstacle gizmos.
int32_t Obstacles_LevelHasPullable(const WorldInfo* level);
// The level's whippable obstacle nearest the point (by its centre) that may
// be pulled now (shown, on, whole, and in mode 0 at its start), with its
// distance in *distance (1e9 when there is none); null none. The searches
// are counted in WhipGizmoSearch_Record.obstacleSearches.
CourseObstacle* Obstacle_FindNearestPullable(WorldInfo* level, const QoVec* point,
                                             GameObject* character, float* distance);
// The point the whip pulls an obstacle by: an obstacle gizmo's centre, a
// stand-in's the cursor search's pull point; null for none.
const QoVec* Obstacle_PullPoint(void* obstacle);

// The level's grapple switch bits (0x2: grapple reaches grow by 0.3).
uint32_t Grapple_LevelSwitch(const WorldInfo* level);
// The obstacle under the cursor (x, y in screen units): of the level's
// obstacles the whip may pull now, the one whose centre projects in front of
// the character's view within 0.1 across and 0.2 up of the cursor and
// nearest it; its screen score (the squared screen distance; 1e9 for none)
// and pull point (its centre, left alone for none). Null none. Counted in
// CursorSearchRecord.searches.
constexpr float kObstacleCursorWindowX = 0.1f;
constexpr float kObstacleCursorWindowY = 0.2f;
constexpr float kObstacleCursorNone = 1e9f;
CourseObstacle* Obstacle_FindUnderCursor(WorldInfo* level, GameObject* character,
                                         const float cursor[2], float* score, QoVec* pullPoint);
// Whether a line-of-sight hit on the segment is the obstacle itself: the hit
// body is one of its objects' bodies, or a hit on no body lies within its
// bound radius of its centre. False for null or a stand-in.
bool Obstacle_OwnsHit(void* obstacle, const QoVec* start, const QoVec* end, const PholmRayHit* hit);

// The answers of the searches under the cursor.
struct CursorSearchRecord {
    uint32_t grappleSwitch = 0;
    int32_t searches = 0;
};

struct WhipGizmoSearchRecord {
    int32_t obstacleSearches = 0;
    QoVec pullPoint = {};
    CursorSearchRecord cursor;
};
extern WhipGizmoSearchRecord WhipGizmoSearch_Record;

void WhipGizmoSearchResetForTests();
