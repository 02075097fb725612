/*
 * Records a camera judder request: counts the call and keeps the last camera and amount, without
 * moving a camera.
 */
#include "game/flow/GameCamJudderSeams.h"

#include "davade/qocore/qoseams.h"

constinit GameCamJudderRecord GameCam_JudderRecord = {};

void GameCam_Judder(GameCamera* camera, float amount) {
    QoSeamCall("GameCam_Judder");
    ++GameCam_JudderRecord.calls;
    GameCam_JudderRecord.camera = camera;
    GameCam_JudderRecord.amount = amount;
}

void GameCamJudderSeamsResetForTests() { GameCam_JudderRecord = {}; }
