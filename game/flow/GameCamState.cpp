#include "game/flow/GameCamState.h"

constinit cNetWorkGameCameraMgr* Game_CoopCameraManager = nullptr;
constinit GameCamState* Game_CoopCamState = nullptr;

void GameCamStateResetForTests() { Game_CoopCameraManager = nullptr; }
