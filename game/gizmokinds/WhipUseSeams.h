// What the whip asks of the grapple-point and obstacle gizmos: the nearest
// grapple point or pullable obstacle, those under the aiming cursor, whether
// a grapple point can still be swung from, its hook point and the hand-over
// of a character to the grapple. The pullable obstacles are the level's
// whippable obstacle gizmos; the grapple points find nothing yet: they note
// themselves in the seam log (davade/qocore/qoseams.h) and are recorded, and
// tests may script their answers.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct CourseObstacle;
struct PholmRayHit;
struct WorldInfo;

// The nearest usable grapple point within range of the point (mode 2: the
// whip's search); null none. Recorded: "Grapple_FindNearest".
void* Grapple_FindNearest(const QoVec* point, float range, int32_t mode);
// Non-zero while the grapple point may still be swung from (0 for null).
int32_t Grapple_IsUsable(const void* grapple);
// The point a grapple's rope hangs from; null for none.
const QoVec* Grapple_HookPoint(const void* grapple);
// Hands the character to the grapple gizmo, which runs the swing.
void Grapple_Attach(GameObject* character, void* grapple);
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

// The grapple point nearest the cursor (x, y in screen units): the grapple
// (null none), its screen score, hook point and reach.
void* Grapple_FindUnderCursor(WorldInfo* level, const float cursor[2], GameObject* character,
                              float* score, QoVec* hook, float* reach);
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
    void* grapple = nullptr;
    float grappleScore = 0.0f;
    QoVec hook = {};
    float reach = 0.0f;
    uint32_t grappleSwitch = 0;
    int32_t searches = 0;
};

struct WhipGizmoSearchRecord {
    int32_t grappleSearches = 0;
    float grappleRange = 0.0f;
    int32_t grappleMode = 0;
    void* grappleAnswer = nullptr;
    int32_t grappleUsable = 1;
    QoVec hookPoint = {};
    int32_t attaches = 0;
    GameObject* attached = nullptr;
    int32_t obstacleSearches = 0;
    QoVec pullPoint = {};
    CursorSearchRecord cursor;
};
extern WhipGizmoSearchRecord WhipGizmoSearch_Record;

void WhipGizmoSearchResetForTests();
