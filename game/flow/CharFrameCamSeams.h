// What the characters' frame asks of the game camera before those parts
// exist: the camera position of each player view, whether a sphere is
// culled by every view, the camera values a frame resets and fills (the two
// steering weights, the height override, the seen-players mask, the average
// speed scale of the player characters) and the current level's
// adaptive-difficulty record. Tests set the values; the culling asks
// GameCam_CullHook.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameCamera;

// The number of player views: 2 in the two-view mode with both players'
// views (game/framework/CharViewSeams.h), else 1.
int32_t GameCam_PlayerViewCount();
// The camera position of view v: with two views the position of that
// view's engine camera, else the main camera's eye.
QoVec GameCam_ViewPosition(int32_t view);

// Non-zero when the sphere is culled (outside the main camera's view, or in
// split screen outside every view), 0 when it can be seen. Asks the hook
// (the game's start-up installs the game camera's GameCam_IsSphereCulled);
// without one every sphere is seen.
int32_t GameCam_IsSphereOnScreen(const GameCamera* camera, const QoVec* centre, float radius,
                                 const QoMtx* matrix);
extern int32_t (*GameCam_CullHook)(const QoVec* centre, float radius);

// Values of the game camera a frame resets and fills.
constexpr float kGameCamNoHeightOverride = -1000.0f;
extern float GameCam_SteerWeights[2];
extern float GameCam_HeightOverride;
// The camera height taken each frame from the sock of the first party
// character (the height override replaces it while set).
extern float GameCam_SockHeight;
extern uint32_t GameCam_SeenPlayers;  // bit n: player slot n was seen
extern float GameCam_SpeedScale;      // the average speed scale of the player characters
// Stores the average speedScale of the player-controlled characters (for a
// character that has taken another over, the other's) in GameCam_SpeedScale.
void Players_AverageSpeedScale();

// The current level's adaptive-difficulty record (4 bytes).
extern uint8_t AdaptiveDifficulty_Level[4];

void CharFrameCamSeamsResetForTests();
