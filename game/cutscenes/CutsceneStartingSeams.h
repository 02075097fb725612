// Whether a cutscene is starting this frame, before the cutscene player
// tells: set by nothing yet (tests set it).
#pragma once

#include <cstdint>

extern int32_t Cutscene_Starting;

void CutsceneStartingSeamsResetForTests();
