/*
 * Stands in for the special moves' target search with one shared record, which supplies the
 * answers and counts the checks.
 */
#include "game/characters/WhipUseSeams.h"

#include "davade/qocore/qoseams.h"

constinit SpecialMoveWhipRecord SpecialMoveWhip_Record = {};

void SpecialMove_SearchParameters(const GameObject*, uint32_t, float* range, float* height) {
    if (range)
        *range = SpecialMoveWhip_Record.range;
    if (height)
        *height = SpecialMoveWhip_Record.height;
}

int32_t SpecialMove_CheckTarget(GameObject*, GameObject* victim, uint32_t) {
    QoSeamCall("SpecialMove_CheckTarget");
    ++SpecialMoveWhip_Record.checks;
    // A null victim gives -1 whatever answer is scripted, yet the call has already been logged and
    // counted.
    return victim ? SpecialMoveWhip_Record.answer : -1;
}

void SpecialMoveWhipResetForTests() { SpecialMoveWhip_Record = SpecialMoveWhipRecord{}; }
