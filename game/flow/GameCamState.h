// The co-op camera state and its manager thing, as far as the game flow uses
// them: the state's four player-view records, its view count and mode, the
// split-screen timers and switches, the reset request the level end raises,
// and the manager the Global thing manager keeps.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/framework/NetWorkGameCamera.h"

#include <cstdint>

constexpr int32_t kGameViews = 4;

// A player's view record.
struct GameView {
    int32_t player = -1;  // -1 none
};

// View modes.
enum : int32_t {
    kGameViewModeFull = 0,
    kGameViewModeSplit = 2,
};

struct GameCamState {
    GameView views[kGameViews];
    int32_t viewCount = 0;
    int32_t viewBase = 0;
    float splitTimers[2] = {};
    int32_t splitState = 0;
    uint8_t resetRequest = 0;  // set at a level end: the views are cleared next update
    uint8_t splitFlag = 0;
    uint8_t splitOff = 0;  // the split view is switched off
    int32_t viewMode = kGameViewModeFull;
    QoMtx mainView = {};  // the main view's camera matrix
};

// The framework object's co-op camera state; null while no game framework
// object exists.
extern GameCamState* Game_CoopCamState;

// The co-op camera manager once made; null before and when it could not be.
extern cNetWorkGameCameraMgr* Game_CoopCameraManager;

void GameCamStateResetForTests();
