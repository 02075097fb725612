// The point a character hangs from while a grapple holds it, before the
// grapple gizmos exist, answered from a record that tests (and later the
// gizmos) fill: a point for one character. The ledge point is the ledge
// kind's (game/gizmokinds/climbing/Ledges.h).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// 1 and the grapple's hang point of the character in *out; 0 when it has none.
int32_t Grapple_GetHangPoint(const GameObject* ch, QoVec* out);

struct HangPointRecord {
    const GameObject* grappleCharacter;
    QoVec grapplePoint;
};
extern HangPointRecord HangPoint_Record;

void HangPointSeamsResetForTests();
