/*
 * Holds the flag for a cutscene starting this frame, zero at start and after a reset.
 */
#include "game/cutscenes/CutsceneStartingSeams.h"

int32_t Cutscene_Starting = 0;

void CutsceneStartingSeamsResetForTests() { Cutscene_Starting = 0; }
