// What tying a character up asks of the whip before the whip tether exists:
// the tie's start. Notes its call in the seam log (davade/qocore/qoseams.h)
// and keeps it in WhipTie_Record, whose answer tests may script.
#pragma once

#include <cstdint>

struct GameObject;

// Binds the character with the whip's rope: the record's answer (1 at start:
// the tie took).
int32_t Whip_StartTie(GameObject* character);

struct WhipTieRecord {
    int32_t answer = 1;
    int32_t starts = 0;
    GameObject* tied = nullptr;
};
extern WhipTieRecord WhipTie_Record;

void WhipTieSeamsResetForTests();
