// The sound interface's per-level steps before they exist: the sound update
// the level start runs between its steps and the release of the level's
// audio configuration. Each call notes itself in the seam log
// (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

void SoundInterface_UpdateLevel();
void SoundInterface_ReleaseLevelConfig();
