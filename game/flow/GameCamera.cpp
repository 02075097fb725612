#include "game/flow/GameCamera.h"

#include "davade/qo3d/qocamera.h"

constinit GameCamera GameCam_Main = {};
constinit uint8_t Game_CameraOverride = 0;
constinit QoMtx Game_CameraOverrideMatrix = {};

namespace {
constinit QoMtx GameCamera_kept[2] = {};
constinit int32_t GameCamera_keptCurrent = 0;
constinit uint8_t GameCamera_keptFilled = 0;
}  // namespace

void GameCam_KeepPrevMatrix() {
    GameCamera_keptCurrent ^= 1;
    GameCamera_kept[GameCamera_keptCurrent] = QoCameraMain.mtx;
    if (!GameCamera_keptFilled) {
        GameCamera_kept[GameCamera_keptCurrent ^ 1] = QoCameraMain.mtx;
        GameCamera_keptFilled = 1;
    }
}

const QoMtx* GameCam_CurrentMatrix() { return &GameCamera_kept[GameCamera_keptCurrent]; }
const QoMtx* GameCam_PreviousMatrix() { return &GameCamera_kept[GameCamera_keptCurrent ^ 1]; }

void GameCameraResetForTests() {
    GameCamera_kept[0] = GameCamera_kept[1] = QoMtx{};
    GameCamera_keptCurrent = 0;
    GameCamera_keptFilled = 0;
    GameCam_Main = {};
    Game_CameraOverride = 0;
    Game_CameraOverrideMatrix = {};
}
