/*
 * Gives the cursor searches prepared answers: a search is counted and logged, then copies its
 * fields of CursorSearch_Record to the caller's outputs and returns the stored pointer. The switch
 * and ownership questions read the same record without being counted.
 */
#include "game/gizmokinds/CursorSearchSeams.h"

#include "davade/qocore/qoseams.h"

constinit CursorSearchRecord CursorSearch_Record = {};

void* Grapple_FindUnderCursor(WorldInfo*, const float*, GameObject*, float* score, QoVec* hook,
                              float* reach) {
    QoSeamCall("Grapple_FindUnderCursor");
    ++CursorSearch_Record.searches;
    const CursorSearchRecord& r = CursorSearch_Record;
    // The outputs are optional, and they are written even when the returned grapple is null, so
    // the pointer alone tells whether something was found.
    if (score)
        *score = r.grappleScore;
    if (hook)
        *hook = r.hook;
    if (reach)
        *reach = r.reach;
    return r.grapple;
}

uint32_t Grapple_LevelSwitch(const WorldInfo*) { return CursorSearch_Record.grappleSwitch; }

void* Obstacle_FindUnderCursor(WorldInfo*, GameObject*, const float*, float* score,
                               QoVec* pullPoint) {
    QoSeamCall("Obstacle_FindUnderCursor");
    ++CursorSearch_Record.searches;
    const CursorSearchRecord& r = CursorSearch_Record;
    if (score)
        *score = r.obstacleScore;
    if (pullPoint)
        *pullPoint = r.pullPoint;
    return r.obstacle;
}

bool Obstacle_OwnsHit(void*, const QoVec*, const QoVec*, const PholmRayHit*) {
    return CursorSearch_Record.ownsHit;
}

void CursorSearchSeamsResetForTests() { CursorSearch_Record = CursorSearchRecord{}; }
