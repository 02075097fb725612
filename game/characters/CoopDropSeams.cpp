/*
 * Each call is logged and its argument kept in CoopDropSeams_Record, replacing the last one; the
 * character or pad itself is not touched, so callers clear joinPad themselves.
 */
#include "game/characters/CoopDropSeams.h"

#include "davade/qocore/qoseams.h"

CoopDropSeamsRecord CoopDropSeams_Record;

void Char_ResetControl(GameObject* ch) {
    QoSeamCall("Char_ResetControl");
    CoopDropSeams_Record.controlReset = ch;
}

void Player_AfterDrop(GameObject* ch) {
    QoSeamCall("Player_AfterDrop");
    CoopDropSeams_Record.afterDrop = ch;
}

void Pad_ReleaseDevice(QoPad* pad) {
    QoSeamCall("Pad_ReleaseDevice");
    CoopDropSeams_Record.released = pad;
}

void CoopDropSeamsResetForTests() { CoopDropSeams_Record = CoopDropSeamsRecord{}; }
