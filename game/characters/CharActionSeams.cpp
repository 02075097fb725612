/*
 * Answers from one shared record whatever character or range is passed; the target search also
 * goes to the seam log, while the safe-zone test is just counted.
 */
#include "game/characters/CharActionSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharActionRecord CharAction_Record;

GameObject* Char_FindTarget(GameObject*, float) {
    QoSeamCall("Char_FindTarget");
    ++CharAction_Record.targetSearches;
    return CharAction_Record.targetAnswer;
}

bool Char_InSafeZone(const GameObject*) {
    ++CharAction_Record.safeZoneTests;
    return CharAction_Record.safeZoneAnswer != 0;
}

void CharActionSeamsResetForTests() { CharAction_Record = CharActionRecord{}; }
