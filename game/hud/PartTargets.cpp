/*
 * Picks a shooter's target from FlyingParts_Pool. One aim ray is set up, then each live shootable
 * part is measured against it, and the nearest accepted one wins.
 */
#include "game/hud/PartTargets.h"

#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/gameobject.h"
#include "game/gizmokinds/BlowUp.h"

bool Parts_IsShootable(const FlyingPart* p) {
    if (!p || !(p->state & kFlyingPartLive))
        return false;
    const uint32_t kinds = p->flagsA;
    // Either bit of the pair alone is not enough, so the masked value must equal the whole pair.
    return (kinds & kPartShootable) || (kinds & kPartShootablePair) == kPartShootablePair;
}

FlyingPart* Parts_FindTarget(const GameObject* c, const QoVec* position, const QoVec* direction,
                             float halfSize, float reachSqr, int32_t useDirection,
                             int32_t boltType) {
    if (!position || !direction)
        return nullptr;
    // The aim test is the gizmos' ray search: the same square, distance and
    // cone of the bolt type's angles.
    GizmoAimRay ray;
    GizmoAimRay_Init(&ray, position, direction, halfSize, reachSqr, useDirection, 0, boltType);
    if (!ray.boltType)
        return nullptr;
    const void* current = c ? c->aimTargetObject : nullptr;
    FlyingPart* best = nullptr;
    FlyingPart* fallback = nullptr;
    float bestSq = reachSqr;
    for (FlyingPart& p : FlyingParts_Pool) {
        if (!Parts_IsShootable(&p))
            continue;
        const QoVec at = Parts_Position(&p);
        const float d = GizmoAimRay_Test(&ray, &at);
        if (d < 0.0f || !(d < bestSq))
            continue;
        // The current target leaves bestSq alone, so it cannot shut out a farther part: with it at
        // 4 and another at 9, the one at 9 is returned.
        if (&p == current) {
            fallback = &p;
            continue;
        }
        bestSq = d;
        best = &p;
    }
    return best ? best : fallback;
}
