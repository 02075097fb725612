#include "game/flow/GameCamState.h"

constinit cNetWorkGameCameraMgr* Game_CoopCameraManager = nullptr;
constinit float Game_CoopCameraSetting = 0.0f;

void GameCamStateResetForTests() {
    Game_CoopCameraManager = nullptr;
    Game_CoopCameraSetting = 0.0f;
}
