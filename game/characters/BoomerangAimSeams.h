// The boomerang aim start before the boomerang code exists. The call notes
// itself in the seam log (davade/qocore/qoseams.h) and in the record.
#pragma once

#include <cstdint>

struct GameObject;

// Starts aiming the character's boomerang: 1 when aiming starts. Stand-in:
// the record's answer (0 at start).
int32_t Boomerang_StartAim(GameObject* character);

struct BoomerangAimSeamRecord {
    int32_t aims;
    int32_t answer;
};
extern BoomerangAimSeamRecord BoomerangAim_SeamRecord;
void BoomerangAimSeamsResetForTests();
