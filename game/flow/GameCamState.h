// The co-op camera state and its manager thing, as far as the start-up makes
// them: the state's four player-view records, and the manager the Global
// thing manager keeps (it runs nothing yet).
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

constexpr int32_t kGameViews = 4;

// A player's view record.
struct GameView {
    int32_t player = -1;  // -1 none
};

struct GameCamState {
    GameView views[kGameViews];
};

class alignas(16) cNetWorkGameCameraMgr : public BaseThing {
public:
    FRAMEWORK_CLASS_ALLOCATION(cNetWorkGameCameraMgr, g_frameworkPool)

    cNetWorkGameCameraMgr() = default;
    const char* GetName() const override { return "cNetWorkGameCameraMgr"; }

    uint8_t active = 0;
};

// The co-op camera manager once made; null before and when it could not be.
extern cNetWorkGameCameraMgr* Game_CoopCameraManager;
// The co-op camera setting: above 0 the manager starts active (0 at start).
extern float Game_CoopCameraSetting;

void GameCamStateResetForTests();
