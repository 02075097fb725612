// The game's player-view table and camera records (GameCam, in
// game/flow/GameCamState.h): which player sees through which camera in which
// draw order, the cameras' blends and the two fixed engine cameras.
//
// Player numbers outside 0 to 31, entries outside the table and camera
// indices outside the records are refused: nothing is written for them.
#pragma once

#include <cstdint>

struct GameCamRecord;
struct GameObject;
struct QoCamera;

// Every view entry empty (player, order and camera 0xFF), every player
// without a view, the cameras the entries held free, no entries.
void GameCam_ClearPlayerViews();
// The first free camera record, reset (GameCam_ResetCamera); 255 when every
// record is in use.
int32_t GameCam_AllocCamera();
// Unless the camera mode is 3: a view entry {player, order, a new camera}
// appended and made the player's; with sort the entries are brought into
// ascending draw order (the players' entries follow). Refused for a player
// outside 0 to 31 and when all 32 entries are taken.
void GameCam_AddPlayerView(int32_t player, int32_t order, int32_t sort);
// The player's entry goes: its camera is freed and the later entries move
// down one place. Nothing for a player without an entry, or in camera mode 3
// with no entry left.
void GameCam_RemovePlayerView(int32_t player);
// The entry's draw order; -1 outside the entries.
int32_t GameCam_GetViewOrder(int32_t entry);
// The player's entry; -1 for none and for a player outside 0 to 31.
int32_t GameCam_GetPlayerView(int32_t player);
// The entry's camera record; null outside the entries and when the entry's
// camera index is negative or not below the camera count.
GameCamRecord* GameCam_GetPlayerCamera(int32_t entry);
// For a player-controlled character (flag 0x100): the first entry whose
// player's character it is. Returns whether one was found.
bool GameCam_FindCharacterView(const GameObject* character, int32_t* entry);
bool GameCam_IsMode4();
// Two entries, a camera mode and a view mode other than 3, and a blend
// running on either entry's camera or a split-blend weight on either of the
// first two view records.
bool GameCam_IsSplitBlendActive();
// In use, mode 0, its four vectors the default vector, no blend.
void GameCam_ResetCamera(GameCamRecord* camera);
// Every camera's engine scene released (freed unless the scenes are the
// shared one's) and forgotten; then the shared scene freed.
void GameCam_ReleaseCameras();

// The blends, one frame of frameTime seconds each.
// The field of view moves from its start towards its end in proportion to
// the blend time; at the end it is the end value and the blend is over.
void GameCam_BlendFov(GameCamRecord* camera, float frameTime);
// Modes 1 and 3: the offset eases (a quarter sine of the progress) from the
// move's start to its end; mode 3 becomes 4 once the move is covered.
void GameCam_UpdateMove(GameCamRecord* camera, float frameTime);
// Linear blends by the timer over the blend length (clamped to 0..1).
void GameCam_BlendPosition(GameCamRecord* camera);
void GameCam_BlendTarget(GameCamRecord* camera);
void GameCam_BlendLookAt(GameCamRecord* camera);
// The state's two view matrices move towards the view matrices of the
// cameras of entries 0 and 1 by the blend factor.
void GameCam_BlendViewMatrices();

// The camera copied into the first or second fixed engine camera, whose
// matrices are then rebuilt. Nothing for null.
void GameCam_SetFixedCamera1(const QoCamera* camera);
void GameCam_SetFixedCamera2(const QoCamera* camera);
