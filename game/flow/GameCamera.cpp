#include "game/flow/GameCamera.h"

constinit GameCamera GameCam_Main = {};
constinit uint8_t Game_CameraOverride = 0;
constinit QoMtx Game_CameraOverrideMatrix = {};

void GameCameraResetForTests() {
    GameCam_Main = {};
    Game_CameraOverride = 0;
    Game_CameraOverrideMatrix = {};
}
