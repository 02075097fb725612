/*
 * Moves the HUD's drift on before reading it, so both colours belong to the frame just stepped.
 */
#include "game/effects/SceneColours.h"

#include "game/hud/SmallHelpers.h"

constinit uint32_t SceneColours_Drift[2] = {};

void SceneColours_Step(float frameTime) {
    RandomDrift_Update(frameTime);
    RandomDrift_Colours(&SceneColours_Drift[0], &SceneColours_Drift[1]);
}

void SceneColoursResetForTests() { SceneColours_Drift[0] = SceneColours_Drift[1] = 0; }
