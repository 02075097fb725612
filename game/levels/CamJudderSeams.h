// The random-sign camera judder before the level layer's camera effects
// exist: recorded. The seam log notes "GameCam_JudderRandom"; the calls and
// the last camera are kept.
#pragma once

#include <cstdint>

struct GameCamera;

// Starts a judder of random sign on the camera (null: the main camera).
void GameCam_JudderRandom(GameCamera* camera);

struct CamJudderRandomRecord {
    int32_t calls;
    GameCamera* camera;
};
extern CamJudderRandomRecord GameCam_JudderRandomRecord;

void CamJudderSeamsResetForTests();
