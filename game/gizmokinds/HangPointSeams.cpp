/*
 * Answers the hang point for the one character held in a shared record, which is empty until
 * filled.
 */
#include "game/gizmokinds/HangPointSeams.h"

constinit HangPointRecord HangPoint_Record = {};

int32_t Grapple_GetHangPoint(const GameObject* ch, QoVec* out) {
    if (!ch || ch != HangPoint_Record.grappleCharacter)
        return 0;
    if (out)
        *out = HangPoint_Record.grapplePoint;
    return 1;
}

void HangPointSeamsResetForTests() { HangPoint_Record = {}; }
