/*
 * Defines the shared mask, clear at start, and the reset that clears it again.
 */
#include "game/cutscenes/cutsceneflags.h"

constinit uint32_t CutsceneFlagMask = 0;

void CutsceneFlagsResetForTests() { CutsceneFlagMask = 0; }
