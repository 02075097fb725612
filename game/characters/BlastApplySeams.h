// What the level's blasts and pulses ask of the character interactions
// before they exist: the applying step of one blast (recorded). The call notes
// itself in the seam log.
#pragma once

#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"

#include <cstdint>

struct BlastRecord;

// Applies one blast to characters and objects. Recorded: "Blast_Apply", the
// calls and the last blast.
void Blast_Apply(BlastRecord* blast);

struct BlastApplyRecord {
    int32_t applyCalls;
    BlastRecord* lastBlast;
};
extern BlastApplyRecord BlastApply_Record;

void BlastApplySeamsResetForTests();
