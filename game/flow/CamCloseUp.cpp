/*
 * Holds the special-view word, which starts and resets at 0.
 */
#include "game/flow/CamCloseUp.h"

constinit int32_t GameCam_SpecialViewState = 0;

void CamCloseUpResetForTests() { GameCam_SpecialViewState = 0; }
