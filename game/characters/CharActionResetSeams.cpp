/*
 * Leaves the character it is given untouched: the two resets just log and count the call, and the
 * speed comes from the shared record that tests fill in beforehand.
 */
#include "game/characters/CharActionResetSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharActionResetRecord CharActionReset_Record;

void Char_ResetAttackState(GameObject*) {
    QoSeamCall("Char_ResetAttackState");
    ++CharActionReset_Record.attackResets;
}

void Char_ResetActionState(GameObject*) {
    QoSeamCall("Char_ResetActionState");
    ++CharActionReset_Record.actionResets;
}

float Char_GetStartSpeed(GameObject*) {
    QoSeamCall("Char_GetStartSpeed");
    return CharActionReset_Record.startSpeed;
}

void CharActionResetSeamsResetForTests() { CharActionReset_Record = CharActionResetRecord{}; }
