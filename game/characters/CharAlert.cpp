/*
 * Records each raised alert by counting calls and keeping the latest arguments; the position is
 * copied, so the caller's vector may go away.
 */
#include "game/characters/CharAlert.h"

#include "davade/qocore/qoseams.h"

constinit CharAlertRecord CharAlert_Record = {};

void Char_RaiseAlert(GameObject* character, const QoVec* position, int32_t flag) {
    QoSeamCall("Char_RaiseAlert");
    ++CharAlert_Record.calls;
    CharAlert_Record.character = character;
    CharAlert_Record.position = position ? *position : QoVec{};
    CharAlert_Record.flag = flag;
}

void CharAlertResetForTests() { CharAlert_Record = {}; }
