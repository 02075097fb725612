// What the game asks of the level layer's camera shake before it exists:
// the shake of a game camera, recorded.
#pragma once

#include <cstdint>

struct GameCamera;

// Sets the camera's shake strengths on three axes (restart: start the shake
// over). Recorded: the seam log notes "GameCam_Shake"; the calls and the
// last call's camera, strengths and restart flag are kept.
void GameCam_Shake(GameCamera* camera, float a, float b, float c, int32_t restart);
struct GameCamShakeRecord {
    int32_t calls;
    GameCamera* camera;
    float strengths[3];
    int32_t restart;
};
extern GameCamShakeRecord GameCam_ShakeRecord;

void GameCamShakeSeamsResetForTests();
