/*
 * Counts each judder request and keeps its camera for tests to read; no camera is moved.
 */
#include "game/levels/CamJudderSeams.h"

#include "davade/qocore/qoseams.h"

constinit CamJudderRandomRecord GameCam_JudderRandomRecord = {};

void GameCam_JudderRandom(GameCamera* camera) {
    QoSeamCall("GameCam_JudderRandom");
    ++GameCam_JudderRandomRecord.calls;
    GameCam_JudderRandomRecord.camera = camera;
}

void CamJudderSeamsResetForTests() { GameCam_JudderRandomRecord = CamJudderRandomRecord{}; }
