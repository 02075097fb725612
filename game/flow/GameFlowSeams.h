// The game flow's own later operations as the game-state machine and the
// level update call them before they are built: the flow resets and
// helpers, the views and cameras and the vehicle manager.
// Their bodies note their calls in the seam log (davade/qocore/qoseams.h);
// the ones that answer give the values below, which tests may script.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/flow/GameFlowHelpers.h"

#include <cstdint>

struct GameCamera;
struct GameObject;
struct WorldInfo;

// ---- Flow helpers -------------------------------------------------------------
// Clears the item table (GizItemPersistence::Reset, game/gizmos/WareStash.h).
void Game_ClearGizmoPersistence(int32_t area, int32_t value);
// The engine-threads switch handed to the engine's parallel-for.
void Game_HandEngineThreads();
// Set when a player-made adventure completes a play-mode sequence.
extern int32_t Game_PlayModeComplete;
// The play mode: 1 normal play; 2 and 3 while the level builder plays a level.
extern int32_t Game_PlayMode;

// ---- Views and cameras ----------------------------------------------------------
// The framework's camera step.
void Framework_CameraStep();

// ---- Steps the game camera takes from the level layer and the renderer ---------
// The occlusion state refreshed from the current camera.
void Occlusion_Refresh();

// ---- The camera corridors --------------------------------------------------------
// They belong with the level's effects; their records are the game camera's,
// so the stand-ins stay here until the corridors exist.
// The view direction of every corridor the builder flags; the seam keeps
// the last one given.
void RTL_SetBuilderViewDirection(const QoVec* direction);
extern QoVec RTL_BuilderViewDirection;
// The corridor set's two blend weights, its push distance and its near
// distance; the level's corridor blend weights the split-view camera sets.
struct GameCamCorridorSet {
    float weights[2];
    float pushDistance;
    float nearDistance;
};
extern GameCamCorridorSet RTL_CorridorSet;
extern float RTL_CorridorWeight;

// ---- The vehicle manager --------------------------------------------------------
// The vehicle manager (game/flow/VehicleManager.h); null while there is none.
class cZuboVehicleManager;
using VehicleManager = cZuboVehicleManager;
extern VehicleManager* Game_VehicleManager;
// The vehicle system's flash for a character (0 without a manager); 0
// until the vehicles flash their drivers.
struct GameObject;
float VehicleManager_CharacterFlash(VehicleManager* manager, const GameObject* ch);

void GameFlowSeamsResetForTests();
