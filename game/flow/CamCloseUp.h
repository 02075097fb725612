// The game camera's special-view state: 0 while the camera shows the normal
// game view; another value while a special view (a close-up the camera code
// sets up) holds it, during which turrets fire no volleys. Nothing sets it
// yet. Main thread only.
#pragma once

#include <cstdint>

extern int32_t GameCam_SpecialViewState;

void CamCloseUpResetForTests();
