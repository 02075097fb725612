// The repeat modes a sound group of the audio configuration names after
// "seq": NOREPEAT 0, SOMEREPEAT 1, LINEAR 2, PINGPONG 3.
#pragma once

#include "davade/qocore/qonamelookup.h"

constexpr int32_t kQoSoundRepeatModes = 4;
// Ended by {0, 0, null}; filled by QoSoundRepeatModesInit.
extern QoNameTableEntry QoSoundRepeatModeTable[kQoSoundRepeatModes + 1];

// Start-up step: fills the table.
void QoSoundRepeatModesInit();
