#include "game/gizmokinds/HangPointSeams.h"

constinit HangPointRecord HangPoint_Record = {};

int32_t Grapple_GetHangPoint(const GameObject* ch, QoVec* out) {
    if (!ch || ch != HangPoint_Record.grappleCharacter)
        return 0;
    if (out)
        *out = HangPoint_Record.grapplePoint;
    return 1;
}

int32_t Ledge_GetHangPoint(const GameObject* ch, QoVec* out) {
    if (!ch || ch != HangPoint_Record.ledgeCharacter)
        return 0;
    if (out)
        *out = HangPoint_Record.ledgePoint;
    return 1;
}

void HangPointSeamsResetForTests() { HangPoint_Record = {}; }
