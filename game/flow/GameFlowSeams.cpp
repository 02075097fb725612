#include "game/flow/GameFlowSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/hud/HudSeams.h"

constinit int32_t Game_AreaLoadAnswer = -1;
constinit bool Game_CustomiserReleased = true;
constinit int32_t Game_BuilderArea = 0;
constinit int32_t Game_PlayModeComplete = 0;
constinit VehicleManager* Game_VehicleManager = nullptr;
constinit GameCamDoorCamera* Doors_Camera = nullptr;
constinit const GameCamShot* FrontEnd_FixedShot = nullptr;
constinit const GameCamShot* FrontEnd_HoldShot = nullptr;
constinit const GameCamShot* FrontEnd_MenuShot = nullptr;
constinit const GameCamShot* HubDisplay_Shot = nullptr;
constinit const float* HubDisplay_Height = nullptr;
constinit const GameCamShot* ExtrasShop_Camera = nullptr;
constinit const QoMtx* Cutscene_CameraMatrix = nullptr;
constinit uint8_t Party_PowerUpAnswer = 0;
constinit GameCamCorridorSet RTL_CorridorSet = {{1.0f, 1.0f}, 0.0f, 3.0f};
constinit float RTL_CorridorWeight = 1.0f;
constinit GameCamBuilderLimits Builder_CameraLimits = {0, -1000.0f, 1000.0f};

int32_t Game_StartAreaLoad() {
    QoSeamCall("Game_StartAreaLoad");
    return Game_AreaLoadAnswer;
}

int32_t LegalScreen_Update() {
    QoSeamCall("LegalScreen_Update");
    return 4;
}

int32_t Game_UpdateLoadWait(int32_t targetState) {
    QoSeamCall("Game_UpdateLoadWait");
    return targetState;
}

int32_t Game_UpdateWorldMap() {
    QoSeamCall("Game_UpdateWorldMap");
    return 9;
}

void Game_ClearPause() {
    QoSeamCall("Game_ClearPause");
    Game_Paused = 0;
}

bool CustomiserCharacters_UnloadStep() {
    QoSeamCall("CustomiserCharacters_UnloadStep");
    return Game_CustomiserReleased;
}

void RTL_CameraQuery(const QoVec*, bool, const GameCamFollowPoint*, int32_t, GameCamera*,
                     GameCamCorridorShot* out) {
    QoSeamCall("RTL_CameraQuery");
    if (!out)
        return;
    const WorldInfo* world = WorldInfo_Current;
    *out = GameCamCorridorShot{};
    out->eye = world ? world->cameraEye : QoVec{0.0f, 2.0f, -5.0f};
    out->target = world ? world->cameraTarget : QoVec{};
    out->blendTime = kGameCamBlendDefault;
    out->eyeLag = world ? world->cameraEyeLag : 5.0f;
    out->angleLag = world ? world->cameraAngleLag : 5.0f;
    out->minShake = -1.0f;
}

void GameCam_CharFocusPoint(GameObject* c, QoVec* focus, const QoVec*) {
    if (!c || !focus)
        return;
    *focus = c->position;
    focus->y += c->collisionHeight * 0.5f;
}

void GameCam_AveragePlayerFocus(QoVec* out, const QoVec* eye, bool all) {
    if (!out)
        return;
    QoVec sum = {};
    int32_t count = 0;
    for (GameObject* c : PlayerCharacters) {
        if (!c || (!all && !(c->charFlags & kCharFlagPlayerControlled)))
            continue;
        QoVec p;
        GameCam_CharFocusPoint(c, &p, eye);
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
        ++count;
    }
    if (count > 0) {
        const float k = 1.0f / static_cast<float>(count);
        sum = {sum.x * k, sum.y * k, sum.z * k};
    }
    *out = sum;
}

bool ExtrasShop_GetCamera(QoVec* eye, QoVec* target) {
    QoSeamCall("ExtrasShop_GetCamera");
    if (!ExtrasShop_Camera || !eye || !target)
        return false;
    *eye = ExtrasShop_Camera->eye;
    *target = ExtrasShop_Camera->target;
    return true;
}

bool Cutscene_CameraDrivesView(QoMtx* out) {
    if (!Cutscene_CameraMatrix)
        return false;
    QoSeamCall("Cutscene_CameraDrivesView");
    if (out)
        *out = *Cutscene_CameraMatrix;
    return true;
}

bool Party_PowerUpActive() { return Party_PowerUpAnswer != 0; }

int32_t RTL_FindAtPoint(const QoVec*) {
    QoSeamCall("RTL_FindAtPoint");
    return -1;
}

bool GameCam_InScriptedMove(void*) {
    QoSeamCall("GameCam_InScriptedMove");
    return false;
}

bool GameCam_PartyPowerUp(void*) {
    QoSeamCall("GameCam_PartyPowerUp");
    return false;
}

#define GAMEFLOWSEAMS_STEP(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
GAMEFLOWSEAMS_STEP(Game_ResetLevelFlow)
GAMEFLOWSEAMS_STEP(Game_ClearGizmoPersistence, int32_t, int32_t)
GAMEFLOWSEAMS_STEP(Game_ResetForLevelStart)
GAMEFLOWSEAMS_STEP(Challenge_SetState, int32_t, int32_t)
GAMEFLOWSEAMS_STEP(Assist_Update, float)
GAMEFLOWSEAMS_STEP(Area_SelectHubLevel)
GAMEFLOWSEAMS_STEP(Level_ClearHold)
GAMEFLOWSEAMS_STEP(Level_StartPlay)
GAMEFLOWSEAMS_STEP(Level_KillInHazards)
GAMEFLOWSEAMS_STEP(FireFlicker_Update, float)
GAMEFLOWSEAMS_STEP(Game_HandEngineThreads)
GAMEFLOWSEAMS_STEP(GameCam_ShakeStep, GameCamera*, float)
GAMEFLOWSEAMS_STEP(GameCam_JudderStep, GameCamera*, float)
GAMEFLOWSEAMS_STEP(GameCam_UpdateSeeThrough)
GAMEFLOWSEAMS_STEP(InteractiveDisplay_AdjustCamera, QoVec*, QoVec*)
GAMEFLOWSEAMS_STEP(GameCam_TiltStep, GameCamera*)
GAMEFLOWSEAMS_STEP(GameCam_PostStep, GameCamera*)
GAMEFLOWSEAMS_STEP(GameCam_FinalStep, GameCamera*)
GAMEFLOWSEAMS_STEP(Occlusion_Refresh)
GAMEFLOWSEAMS_STEP(RTL_SetBuilderViewDirection, const QoVec*)
GAMEFLOWSEAMS_STEP(GameCam_SetFocus, int32_t, void*)
GAMEFLOWSEAMS_STEP(Framework_CameraStep)
GAMEFLOWSEAMS_STEP(VehicleManager_Reset, VehicleManager*)
GAMEFLOWSEAMS_STEP(VehicleManager_ResetVehicles, VehicleManager*)
GAMEFLOWSEAMS_STEP(VehicleManager_Update, VehicleManager*)
#undef GAMEFLOWSEAMS_STEP

void GameFlowSeamsResetForTests() {
    Game_AreaLoadAnswer = -1;
    Game_CustomiserReleased = true;
    Game_BuilderArea = 0;
    Game_PlayModeComplete = 0;
    Game_VehicleManager = nullptr;
    Doors_Camera = nullptr;
    FrontEnd_FixedShot = FrontEnd_HoldShot = FrontEnd_MenuShot = nullptr;
    HubDisplay_Shot = nullptr;
    HubDisplay_Height = nullptr;
    ExtrasShop_Camera = nullptr;
    Cutscene_CameraMatrix = nullptr;
    Party_PowerUpAnswer = 0;
    RTL_CorridorSet = {{1.0f, 1.0f}, 0.0f, 3.0f};
    RTL_CorridorWeight = 1.0f;
    Builder_CameraLimits = {0, -1000.0f, 1000.0f};
}
