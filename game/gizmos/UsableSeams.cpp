/*
 * Answers two item requests from one shared record, which a test can fill beforehand, and notes
 * the calls there.
 */
#include "game/gizmos/UsableSeams.h"

#include "davade/qocore/qoseams.h"

UsableSeamsRecord UsableSeams_Record;

void* Char_FindNearbyUsable(GameObject*, uint32_t required, uint32_t, uint32_t, int32_t,
                            int32_t kind) {
    QoSeamCall("Char_FindNearbyUsable");
    ++UsableSeams_Record.finds;
    UsableSeams_Record.lastRequired = required;
    UsableSeams_Record.lastKind = kind;
    return UsableSeams_Record.nearby;
}

int32_t Char_HoldItem(GameObject*, void* item, int32_t, int32_t) {
    // A null item returns before the log and the count, so such a call leaves no trace.
    if (!item)
        return 0;
    QoSeamCall("Char_HoldItem");
    ++UsableSeams_Record.holds;
    UsableSeams_Record.held = item;
    return UsableSeams_Record.holdAnswer;
}

void UsableSeamsResetForTests() { UsableSeams_Record = UsableSeamsRecord{}; }
