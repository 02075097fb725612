/*
 * Records a camera shake request: counts the call and overwrites the camera, strengths and restart
 * flag of the one before, leaving the camera untouched.
 */
#include "game/flow/GameCamShakeSeams.h"

#include "davade/qocore/qoseams.h"

constinit GameCamShakeRecord GameCam_ShakeRecord = {};

void GameCam_Shake(GameCamera* camera, float a, float b, float c, int32_t restart) {
    QoSeamCall("GameCam_Shake");
    GameCamShakeRecord& r = GameCam_ShakeRecord;
    ++r.calls;
    r.camera = camera;
    r.strengths[0] = a;
    r.strengths[1] = b;
    r.strengths[2] = c;
    r.restart = restart;
}

void GameCamShakeSeamsResetForTests() { GameCam_ShakeRecord = {}; }
