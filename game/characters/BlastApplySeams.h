// What the level's blasts and pulses ask of the character interactions
// before they exist: the applying step of one blast, a weak rumble of one pad
// and a raw engine sound (recorded). Each call notes itself in the seam log.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct BlastRecord;

// Applies one blast to characters and objects. Recorded: "Blast_Apply", the
// calls and the last blast.
void Blast_Apply(BlastRecord* blast);
// A weak rumble of a pad. Recorded: "Rumble_PadWeak".
void Rumble_PadWeak(int32_t pad, float value, int32_t flag);
// Plays an engine sound at a position with a player bit. Recorded:
// "Sfx_PlayRaw", the calls, the last sound, position and player bit.
void Sfx_PlayRaw(int32_t engineSound, const QoVec* position, int32_t playerBit);

struct BlastApplyRecord {
    int32_t applyCalls;
    BlastRecord* lastBlast;
    int32_t weakCalls;
    int32_t weakPad;
    float weakValue;
    int32_t rawCalls;
    int32_t rawSound;
    QoVec rawPosition;
    int32_t rawPlayerBit;
};
extern BlastApplyRecord BlastApply_Record;

void BlastApplySeamsResetForTests();
