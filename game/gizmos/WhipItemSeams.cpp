/*
 * Logs and counts each whip grab, then returns the shared record's preset answer, ignoring both
 * arguments.
 */
#include "game/gizmos/WhipItemSeams.h"

#include "davade/qocore/qoseams.h"

constinit WhipItemRecord WhipItem_Record = {};

int32_t Item_WhipGrab(GameObject*, GizItem*) {
    QoSeamCall("Item_WhipGrab");
    ++WhipItem_Record.grabs;
    return WhipItem_Record.grabAnswer;
}

// Zeroes grabAnswer too, so later grabs report 0 until it is set again.
void WhipItemSeamsResetForTests() { WhipItem_Record = WhipItemRecord{}; }
