// The co-op camera state and its manager thing, as far as the start-up makes
// them: the state's four player-view records, and the manager the Global
// thing manager keeps.
#pragma once

#include "game/framework/NetWorkGameCamera.h"

#include <cstdint>

constexpr int32_t kGameViews = 4;

// A player's view record.
struct GameView {
    int32_t player = -1;  // -1 none
};

struct GameCamState {
    GameView views[kGameViews];
};

// The co-op camera manager once made; null before and when it could not be.
extern cNetWorkGameCameraMgr* Game_CoopCameraManager;

void GameCamStateResetForTests();
