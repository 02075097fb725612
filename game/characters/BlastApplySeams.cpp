#include "game/characters/BlastApplySeams.h"

#include "davade/qocore/qoseams.h"

constinit BlastApplyRecord BlastApply_Record = {};

void Blast_Apply(BlastRecord* blast) {
    QoSeamCall("Blast_Apply");
    ++BlastApply_Record.applyCalls;
    BlastApply_Record.lastBlast = blast;
}

void Rumble_PadWeak(int32_t pad, float value, int32_t) {
    QoSeamCall("Rumble_PadWeak");
    ++BlastApply_Record.weakCalls;
    BlastApply_Record.weakPad = pad;
    BlastApply_Record.weakValue = value;
}

void Sfx_PlayRaw(int32_t engineSound, const QoVec* position, int32_t playerBit) {
    QoSeamCall("Sfx_PlayRaw");
    ++BlastApply_Record.rawCalls;
    BlastApply_Record.rawSound = engineSound;
    BlastApply_Record.rawPlayerBit = playerBit;
    BlastApply_Record.rawPosition = position ? *position : QoVec{};
}

void BlastApplySeamsResetForTests() { BlastApply_Record = {}; }
