/*
 * Counts the two per-player set-up calls and notes each in the seam log, leaving the character
 * untouched; the reset zeroes both counts and empties the torpedo packet pool.
 */
#include "game/characters/CharCreateSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"

CharCreateSeamsRecord CharCreateSeams_Record;
void Char_PlayerActionSetup(GameObject*) {
    QoSeamCall("Char_PlayerActionSetup");
    ++CharCreateSeams_Record.actionSetups;
}

void Char_PlayerActionSetup2(GameObject*) {
    QoSeamCall("Char_PlayerActionSetup2");
    ++CharCreateSeams_Record.actionSetups2;
}

void CharCreateSeamsResetForTests() {
    CharCreateSeams_Record = CharCreateSeamsRecord{};
    TorpedoPacket_ClearPool();
}
