/*
 * Holds one shared integer, zero at start and after a reset.
 */
#include "game/flow/CamSpecialView.h"

constinit int32_t GameCam_SpecialViewState = 0;

void CamSpecialViewResetForTests() { GameCam_SpecialViewState = 0; }
