// What the game asks of the level layer's camera judder before it exists:
// a judder started on a game camera, recorded.
#pragma once

#include <cstdint>

struct GameCamera;

// Starts a judder of the given amount on a camera (null: the main camera).
// Recorded: the seam log notes "GameCam_Judder"; the calls and the last
// camera and amount are kept.
void GameCam_Judder(GameCamera* camera, float amount);
struct GameCamJudderRecord {
    int32_t calls;
    GameCamera* camera;
    float amount;
};
extern GameCamJudderRecord GameCam_JudderRecord;

void GameCamJudderSeamsResetForTests();
