/*
 * Answers the pause query from one settable word that starts and resets to 0.
 */
#include "game/frontend/InteractiveDisplays.h"

constinit int32_t InteractiveDisplays_PauseTaker = 0;

int32_t InteractiveDisplays_TakePause() { return InteractiveDisplays_PauseTaker; }

void InteractiveDisplaysResetForTests() { InteractiveDisplays_PauseTaker = 0; }
