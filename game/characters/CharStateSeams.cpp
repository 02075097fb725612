#include "game/characters/CharStateSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharStateRecord CharState_Record;

int32_t Char_InHoldingState(const GameObject* character) {
    if (!character)
        return 0;
    QoSeamCall("Char_InHoldingState");
    return CharState_Record.holdingAnswer;
}

bool Char_IsWaitingFor(const GameObject* character, int32_t state) {
    if (!character)
        return false;
    QoSeamCall("Char_IsWaitingFor");
    CharState_Record.waitingState = state;
    return CharState_Record.waitingAnswer;
}

void CharStateSeamsResetForTests() { CharState_Record = CharStateRecord{}; }
