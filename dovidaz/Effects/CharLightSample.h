// The lighting sample a character carries: the level lighting taken at the
// character's position, refreshed whenever the character is placed and read
// when it is drawn.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct CharLightSample {
    QoVec position;   // where the sample was taken
    QoVec ambient;    // the ambient colour there (0 to 1 per channel)
    QoVec keyDir;     // the direction of the strongest light reaching it (unit, or zero)
    QoVec keyColour;  // that light's colour
    uint8_t valid;    // 0 until the first refresh
};
