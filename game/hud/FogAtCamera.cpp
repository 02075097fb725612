/*
 * Fills six floats from the current level's byte colours.
 */
#include "game/hud/FogAtCamera.h"

#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

void Hud_FogColoursAtCamera(float out[6]) {
    if (!out)
        return;
    const LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    // Near and far bytes are interleaved: i 1 and c 1 reads byte 3 into out[4].
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c)
            out[3 * i + c] = level ? float(level->backgroundColours[2 * c + i]) / 255.0f : 0.0f;
}
