/*
 * Answers view and culling questions from the view globals, the main camera and an optional hook,
 * and holds the frame's camera values as plain globals. The view count decides where a view's
 * position is read from.
 */
#include "game/flow/CharFrameCamSeams.h"

#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/framework/CharViewSeams.h"

int32_t (*GameCam_CullHook)(const QoVec*, float) = nullptr;
constinit float GameCam_SteerWeights[2] = {};
constinit float GameCam_HeightOverride = kGameCamNoHeightOverride;
constinit float GameCam_SockHeight = 0.0f;
constinit uint32_t GameCam_SeenPlayers = 0;
constinit float GameCam_SpeedScale = 1.0f;
constinit uint8_t AdaptiveDifficulty_Level[4] = {};

int32_t GameCam_PlayerViewCount() {
    return CharViews_TwoViewMode && CharViews_PlayerViews[0] && CharViews_PlayerViews[1] ? 2 : 1;
}

QoVec GameCam_ViewPosition(int32_t view) {
    // An index outside 0 and 1 falls back to the main eye as well, so the lookup below stays in
    // range and meets no null view.
    if (GameCam_PlayerViewCount() < 2 || view < 0 || view > 1)
        return GameCam_Main.eye;
    const QoMtx& m = CharViews_PlayerViews[view]->camera.mtx;
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

int32_t GameCam_IsSphereOnScreen(const GameCamera*, const QoVec* centre, float radius,
                                 const QoMtx*) {
    return GameCam_CullHook ? GameCam_CullHook(centre, radius) : 0;
}

void Players_AverageSpeedScale() {
    float sum = 0.0f;
    int32_t count = 0;
    for (GameObject* c : PlayerCharacters) {
        if (!c || !(c->charFlags & kCharFlagPlayerControlled))
            continue;
        const GameObject* mover = c->rider ? c->rider : c;
        sum += mover->speedScale;
        ++count;
    }
    // Without a player-controlled character neither branch runs and the last value stays: scales
    // 1.0 and 0.5 store 0.75, and a later frame with none keeps 0.75.
    if (count > 1)
        GameCam_SpeedScale = sum / float(count);
    else if (count == 1)
        GameCam_SpeedScale = sum;
}

void CharFrameCamSeamsResetForTests() {
    GameCam_CullHook = nullptr;
    GameCam_SteerWeights[0] = GameCam_SteerWeights[1] = 0.0f;
    GameCam_HeightOverride = kGameCamNoHeightOverride;
    GameCam_SockHeight = 0.0f;
    GameCam_SeenPlayers = 0;
    GameCam_SpeedScale = 1.0f;
    for (uint8_t& b : AdaptiveDifficulty_Level)
        b = 0;
}
