// The game camera state: the player-view table (which player sees the world
// through which camera, in which draw order), the game's camera records, the
// camera mode word, the split-screen blend and the two fixed cameras; the
// view mode, split-screen timers and the reset request the level end raises;
// and the co-op camera manager the Global thing manager keeps.
//
// The helpers that work the table are in game/framework/GameCamViews.h.
#pragma once

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qotypes.h"
#include "game/framework/NetWorkGameCamera.h"

#include <cstdint>

struct QoScene;

constexpr int32_t kGameCamPlayers = 32;  // player numbers 0 to 31
constexpr int32_t kGameCamViews = 32;    // view entries
constexpr int32_t kGameCamCameras = 8;   // the game's camera records
constexpr uint8_t kGameCamNone = 0xFF;   // no player, order or camera

// A view entry: the player, its draw order and the index of its camera
// record (-1 none); an empty entry holds 0xFF in all three.
struct GameViewEntry {
    int8_t player;
    uint8_t order;
    int8_t camera;
};

// The blends a camera runs: its field of view, its offset move, and the
// linear blends of its position, target and look-at value.
struct GameCamBlend {
    float fovStart, fovEnd;
    float fovTime, fovLength;  // no field-of-view blend while the length is 0
    float moveTime, moveLength;
    QoVec moveStart, moveEnd;
    float timer, length;  // position, target and look-at blends
    QoVec positionFrom, positionTo;
    QoVec targetFrom, targetTo;
    float lookFrom, lookTo;
};

// Camera modes.
enum : uint8_t {
    kGameCamModeMove = 1,      // the offset eases towards its end
    kGameCamModeMoveOnce = 3,  // as 1, then mode 4 once the move is covered
    kGameCamModeMoved = 4,
};

// A camera record of the game: in use or free, its mode, its four vectors
// (position, target, offset, up), the look-at value, the blend word (non-zero
// while a blend runs) and block, the engine scene it may hold, and the engine
// camera record it drives.
struct alignas(16) GameCamRecord {
    QoCamera camera;
    uint8_t inUse;
    uint8_t mode;
    QoVec position, target, offset, up;
    float lookAt;
    int32_t blendWord;
    GameCamBlend blend;
    QoScene* scene;  // an engine scene attached to the camera; null for none
};

// View modes.
enum : int32_t {
    kGameViewModeFull = 0,
    kGameViewModeSplit = 2,
};

struct GameCamState {
    int16_t playerView[kGameCamPlayers];  // the player's view entry, -1 none
    GameViewEntry views[kGameCamViews];   // sorted by draw order
    int32_t viewCount = 0;
    GameCamRecord* cameras = nullptr;  // cameraCount records
    int32_t cameraCount = 0;
    int32_t mode = 0;  // the camera mode word
    // Set: the cameras' scenes are the shared scene's and are not freed one
    // by one. The shared scene is freed when the cameras are released.
    uint8_t sharedSceneSwitch = 0;
    QoScene* sharedScene = nullptr;
    // The two views' matrices the split-screen blend moves, and its factor.
    QoMtx viewMatrices[2] = {};
    float blendFactor = 0.0f;
    int32_t viewBase = 0;
    float splitTimers[2] = {};
    int32_t splitState = 0;
    uint8_t resetRequest = 0;  // set at a level end: the views are cleared next update
    uint8_t splitFlag = 0;
    uint8_t splitOff = 0;  // the split view is switched off
    int32_t viewMode = kGameViewModeFull;
    QoMtx mainView = {};  // the main view's camera matrix
};

// The game camera state, over the game's camera records.
extern GameCamState GameCam;
extern GameCamRecord GameCam_Records[kGameCamCameras];
// The two fixed engine camera records.
extern QoCamera GameCam_FixedCameras[2];
// The game camera state while a game framework object exists (it points at
// GameCam); null otherwise.
extern GameCamState* Game_CoopCamState;

// The co-op camera manager once made; null before and when it could not be.
extern cNetWorkGameCameraMgr* Game_CoopCameraManager;

// The state back to no views, every camera record free, and the manager
// forgotten.
void GameCamStateResetForTests();
