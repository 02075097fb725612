#include "game/flow/GameCamState.h"

constinit cNetWorkGameCameraMgr* Game_CoopCameraManager = nullptr;

void GameCamStateResetForTests() {
    Game_CoopCameraManager = nullptr;
}
