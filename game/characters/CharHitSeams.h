// What hits and deaths ask of later character abilities before they exist:
// the end of a timed type swap and waking a sleeper.
// Each call notes itself in the seam log (davade/qocore/qoseams.h) and is
// counted in CharHitSeams_Record.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// A running timed type swap of the character ends. Recorded.
void TypeSwap_End(GameObject* character, int32_t flag);
// A sleeping AI character wakes: its sleep time (playerImmuneTime) is
// cleared. Recorded.
void Sleep_Wake(GameObject* character);

struct CharHitSeamsRecord {
    int32_t swapEnds = 0;
    int32_t wakes = 0;
    GameObject* last = nullptr;  // the character of the last call
};
extern CharHitSeamsRecord CharHitSeams_Record;

void CharHitSeamsResetForTests();
