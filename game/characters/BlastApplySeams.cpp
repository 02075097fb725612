#include "game/characters/BlastApplySeams.h"

#include "davade/qocore/qoseams.h"

constinit BlastApplyRecord BlastApply_Record = {};

void Blast_Apply(BlastRecord* blast) {
    QoSeamCall("Blast_Apply");
    ++BlastApply_Record.applyCalls;
    BlastApply_Record.lastBlast = blast;
}

void BlastApplySeamsResetForTests() {
    BlastApply_Record = {};
    // The raw sounds and weak rumbles these tests read moved to their Parts.
    Sfx_RawRecord = {};
    Rumble_Record.weakCalls = 0;
    Rumble_Record.weakPad = nullptr;
    Rumble_Record.weakSeconds = 0.0f;
}
