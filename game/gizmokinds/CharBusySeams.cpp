/*
 * Answers from one shared record whoever the character is, and keeps only the kind last asked
 * about.
 */
#include "game/gizmokinds/CharBusySeams.h"

#include "davade/qocore/qoseams.h"

constinit CharBusyRecord CharBusy_Record = {};

bool Char_IsNotBusy(const GameObject*, int32_t kind) {
    QoSeamCall("Char_IsNotBusy");
    ++CharBusy_Record.asks;
    CharBusy_Record.lastKind = kind;
    return CharBusy_Record.notBusyAnswer;
}

void CharBusySeamsResetForTests() { CharBusy_Record = CharBusyRecord{}; }
