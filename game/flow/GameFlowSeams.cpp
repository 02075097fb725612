/*
 * Keeps the start values of globals shared by the flow and camera code, and gives small bodies
 * that log their own name and then do little more. Callers get neutral answers: false from the two
 * camera queries and 0 for the flash. Two bodies also change state: one stores the builder's view
 * direction, the other resets the item table.
 */
#include "game/flow/GameFlowSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/WareStash.h"
#include "game/hud/HudSeams.h"

constinit int32_t Game_PlayModeComplete = 0;
constinit int32_t Game_PlayMode = 1;
constinit VehicleManager* Game_VehicleManager = nullptr;
constinit GameCamCorridorSet RTL_CorridorSet = {{1.0f, 1.0f}, 0.0f, 3.0f};
constinit float RTL_CorridorWeight = 1.0f;
constinit QoVec RTL_BuilderViewDirection = {};
constinit float GameCam_ShakeMinimum = -1.0f;

void RTL_SetBuilderViewDirection(const QoVec* direction) {
    QoSeamCall("RTL_SetBuilderViewDirection");
    // A null direction is still logged but leaves the last stored one in place.
    if (direction)
        RTL_BuilderViewDirection = *direction;
}

bool GameCam_InScriptedMove(void*) {
    QoSeamCall("GameCam_InScriptedMove");
    return false;
}

bool GameCam_PartyPowerUp(void*) {
    QoSeamCall("GameCam_PartyPowerUp");
    return false;
}

// The item table is cleared; the persistence-pending flag (the area and the
// value's part) does not exist yet.
void Game_ClearGizmoPersistence(int32_t, int32_t) {
    QoSeamCall("Game_ClearGizmoPersistence");
    GizItem_Persistence.Reset();
}

// The function name becomes the logged string, so the two cannot differ.
#define GAMEFLOWSEAMS_STEP(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
GAMEFLOWSEAMS_STEP(Game_HandEngineThreads)
GAMEFLOWSEAMS_STEP(Occlusion_Refresh)
GAMEFLOWSEAMS_STEP(Framework_CameraStep)
#undef GAMEFLOWSEAMS_STEP

float VehicleManager_CharacterFlash(VehicleManager* manager, const GameObject*) {
    if (manager)
        QoSeamCall("VehicleManager_CharacterFlash");
    return 0.0f;
}

// These values repeat the initialisers at the top, so a changed start value must be changed in
// both places.
void GameFlowSeamsResetForTests() {
    LevelCompletionResetForTests();
    Game_PlayModeComplete = 0;
    Game_PlayMode = 1;
    Game_VehicleManager = nullptr;
    RTL_CorridorSet = {{1.0f, 1.0f}, 0.0f, 3.0f};
    RTL_CorridorWeight = 1.0f;
    RTL_BuilderViewDirection = {};
    GameCam_ShakeMinimum = -1.0f;
}
