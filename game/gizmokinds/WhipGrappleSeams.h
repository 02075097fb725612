// What the whip asks of the grapple gizmos before their kind exists: whether
// a grapple point can still be swung from, its hook point and the hand-over
// of a character to the grapple. No grapple point is usable yet. Each call
// notes itself in the seam log.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// 1 while the grapple point may still take a swing (0 for null).
int32_t Grapple_IsUsable(const void* grapple);
// The point the whip hooks onto; null for null.
const QoVec* Grapple_HookPoint(const void* grapple);
// Hands the character to the grapple gizmo, which runs the swing.
void Grapple_Attach(GameObject* character, void* grapple);

struct WhipGrappleRecord {
    int32_t usable;  // the answer of Grapple_IsUsable for a grapple (0 at start)
    QoVec hook;      // the hook point answered
    int32_t attaches;
    GameObject* attached;
};
extern WhipGrappleRecord WhipGrapple_Record;

void WhipGrappleSeamsResetForTests();
