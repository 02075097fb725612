// The blasts' applying step (game/interactions/BlastApply.h) and the sound
// and rumble records the code around it reads. The tests' reset of those
// records.
#pragma once

#include "game/interactions/BlastApply.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"

#include <cstdint>

// The raw sound record and the weak rumble record back to their start.
void BlastApplySeamsResetForTests();
