/*
 * Defines the game camera state and builds its starting value in one constexpr helper, used both
 * for the constant initialisation and for the test reset, so the two cannot drift apart.
 */
#include "game/flow/GameCamState.h"

#include <cstring>

namespace {

// No views, no player with a view, over the given camera records.
constexpr GameCamState GameCamState_start(GameCamRecord* records) {
    GameCamState s{};
    // Zero is a valid view index, so value initialisation alone would tie every player to view 0.
    for (int16_t& view : s.playerView)
        view = -1;
    for (GameViewEntry& entry : s.views)
        entry = {-1, kGameCamNone, -1};
    s.cameras = records;
    s.cameraCount = kGameCamCameras;
    return s;
}

}  // namespace

constinit cNetWorkGameCameraMgr* Game_CoopCameraManager = nullptr;
constinit GameCamState* Game_CoopCamState = nullptr;
constinit GameCamRecord GameCam_Records[kGameCamCameras] = {};
constinit QoCamera GameCam_FixedCameras[2] = {};
constinit GameCamState GameCam = GameCamState_start(GameCam_Records);

void GameCamStateResetForTests() {
    Game_CoopCameraManager = nullptr;
    std::memset(static_cast<void*>(GameCam_Records), 0, sizeof GameCam_Records);
    std::memset(static_cast<void*>(GameCam_FixedCameras), 0, sizeof GameCam_FixedCameras);
    GameCam = GameCamState_start(GameCam_Records);
}
