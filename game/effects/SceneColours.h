// The level's scene-colour step: once a running frame the HUD's random drift
// (game/hud/SmallHelpers.h) moves on and its six channels are read as the
// two scene colours of the level's colour effects.
#pragma once

#include <cstdint>

// The two colours of the last step (a byte a channel, red in the low byte).
extern uint32_t SceneColours_Drift[2];
// Moves the drift on by the frame time and reads its two colours.
void SceneColours_Step(float frameTime);

void SceneColoursResetForTests();
