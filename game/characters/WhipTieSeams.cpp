/*
 * Counts each tie request, remembers the last character asked for and returns the answer scripted
 * in the shared record.
 */
#include "game/characters/WhipTieSeams.h"

#include "davade/qocore/qoseams.h"

constinit WhipTieRecord WhipTie_Record;

int32_t Whip_StartTie(GameObject* character) {
    QoSeamCall("Whip_StartTie");
    ++WhipTie_Record.starts;
    WhipTie_Record.tied = character;
    return WhipTie_Record.answer;
}

void WhipTieSeamsResetForTests() { WhipTie_Record = WhipTieRecord{}; }
