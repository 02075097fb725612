// The points a character hangs from while a gizmo holds it, before the
// grapple and ledge gizmos exist: the grapple's hang point and the ledge
// point. Each is answered from a record that tests (and later the gizmos)
// fill: a point for one character.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// 1 and the grapple's hang point of the character in *out; 0 when it has none.
int32_t Grapple_GetHangPoint(const GameObject* ch, QoVec* out);
// 1 and the point of the ledge the character hangs from; 0 when none.
int32_t Ledge_GetHangPoint(const GameObject* ch, QoVec* out);

struct HangPointRecord {
    const GameObject* grappleCharacter;
    QoVec grapplePoint;
    const GameObject* ledgeCharacter;
    QoVec ledgePoint;
};
extern HangPointRecord HangPoint_Record;

void HangPointSeamsResetForTests();
