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

struct QoMaterial;
struct QoScene;
struct QoTexture;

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
    kGameViewModeFull = 0,    // four quarter views
    kGameViewModeInsets = 1,  // a full view with inset views
    kGameViewModeSplit = 2,   // two full-size views cut by the dynamic split line
    kGameViewModeNone = 3,    // no player views
};

constexpr int32_t kGameViewRecords = 4;
constexpr int32_t kGameViewPolygonPoints = 5;

// A player view record: where its view sits on the screen (fractions of the
// screen), the share it has in a split blend, the region of the screen it
// may draw (a convex polygon of up to five points) and the engine camera it
// draws with.
struct alignas(16) GameView {
    float centre[2];
    float size[2];
    float defaultSize[2];
    float sizeFactors[4];
    int32_t renderView;
    int32_t flags[3];
    uint8_t fullScreen;
    uint8_t secondView;
    float target[2];    // where its player should appear on the screen
    float blendWeight;  // above 0 while the split view blends
    float polygon[kGameViewPolygonPoints][2];
    int32_t pointCount;
    float offset[2];       // projection centre offset
    float offset2[2];      // (2 x, -2 y) of the offset
    float playerPoint[4];  // the player on the screen: x, y, 0, w
    float normal[2];       // the side of the split line the view keeps
    // The split-view camera's eye and look point kept when a merge or a
    // player change starts (mergeTarget set): the view-transition camera
    // blends toward them instead of the moving split-view camera.
    QoVec storedEye, storedLook;
    uint8_t mergeTarget;
    int8_t ownerKey;
    uint8_t secondViewFlag;
    uint8_t kind;
    uint8_t straightDivider;
    // Made once a run (GameView_CreateTargets) and kept by the resets: the
    // view's render target, its handle in the engine's render-target table
    // (0 none) and the material drawing it.
    QoTexture* renderTarget;
    int32_t targetHandle;
    QoMaterial* material;
    QoCamera camera;  // the view's engine camera
};

// The split geometry: the split line A-B (screen fractions), the kept line
// the turn is smoothed from, and where the line meets the screen border.
struct GameSplitGeometry {
    float a[2], b[2];
    float keptA[2], keptB[2];
    uint8_t lineValid;
    uint8_t crosses;     // P and Q are valid
    uint8_t clipPlanes;  // the engine's split clip planes hold the line
    float p[2], q[2];
    float pParam, qParam;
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

    // The co-op player views and the dynamic split view.
    GameView records[kGameViewRecords] = {};
    int32_t recordCount = 0;
    int32_t overlayView = 0;
    uint8_t splitAllowed = 0;
    uint8_t targetsMade = 0;            // the views' render targets exist
    QoTexture* sharedTarget = nullptr;  // the screen-size target the split views share
    uint8_t dynamicDivider = 1;         // the split follows a moving line
    float wipeFraction = 0.4f;
    float splitClock = 0.0f;       // 0 to 1.75 s
    float splitBlend = 0.0f;       // 0 to 1: how far the split has opened
    float splitThreshold = 0.94f;  // the on-screen distance at which the split holds
    float screenDistance = 0.0f;   // player 1 to player 2 on the screen
    int32_t mergeKind = 0;
    int32_t mergePhase = 0;
    int32_t startingPlayer = -1;  // view slot; -1 none
    int32_t mainViewSlot = 0;
    float durations[2] = {};
    float mergeTimer = 0.0f;  // 0 to 3.5 s
    float mergeWeight = 0.0f;
    // The main player's position and body centre kept by GameCam_SetMainPlayer,
    // and its weight; merge kind 3 measures the starting player from there.
    QoVec mergePoint = {};
    QoVec mergeBody = {};
    float mergePointWeight = 0.0f;
    uint8_t screenPositions = 1;  // the split measures the players' sideways separation
    int32_t splitAngle = 0;       // 16-bit angle units
    int32_t splitAngleSmoothed = 0;
    GameSplitGeometry split = {};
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
