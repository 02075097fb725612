// The game camera: the camera record each view is driven by, the main camera
// (view slot 0) that character control reads, the game's camera override, and
// the camera's per-frame steps: the choice of the camera mode by priority,
// the scripted cut's phases, the blend between shots, the eye smoothing, the
// angle easing, the matrices, the wobble, the menu sway and the eye raise.
//
// Angles are 16-bit turns held in 32-bit words; x right, y up, z forward.
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include "davade/qo3d/qocamera.h"

#include <cstdint>

struct WorldInfo;

// A camera shot: where the eye stands and where it looks.
struct GameCamShot {
    QoVec eye, target;
};

// Camera modes.
enum : int8_t {
    CAM_NONE = -1,
    CAM_DEFAULT = 0,
    CAM_FOLLOW = 1,
    CAM_CUT = 2,
    CAM_LEVELFIXED = 3,
    CAM_DOOR = 4,
    CAM_MENUSWAY = 6,
    CAM_SHOP = 7,
    CAM_HUBDISPLAY = 9,
    CAM_COOP = 12,
    CAM_FRONTENDHOLD = 13,
};

// Blend times (seconds).
constexpr float kGameCamBlendDefault = 0.5f;
constexpr float kGameCamBlendMenu = 1.5f;  // entering or leaving modes 6 and 9
constexpr float kGameCamBlendShop = 1.0f;
constexpr float kGameCamBlendCorridor = 1.0f;  // entering or leaving a corridor
constexpr float kGameCamBlendRequest = 0.7f;

// A game camera record.
struct alignas(16) GameCamera {
    int8_t corridor = -1;  // the camera corridor the camera is in; -1 none
    uint8_t corridorGroup = 0;
    QoMtx viewMatrix = {};    // with the shake offsets
    QoMtx steadyMatrix = {};  // without shake
    QoMtx renderMatrix = {};  // the view matrix with wobble and tilt: the renderer's camera
    float axes[9] = {};
    QoVec eye = {}, target = {}, lookPoint = {};
    QoVec blendedEye = {}, rawEye = {};
    QoVec blendStartEye = {}, blendEndEye = {};
    QoVec blendedTarget = {}, blendStartTarget = {}, blendEndTarget = {};
    float blendElapsed = 0.0f, blendDuration = 0.0f, blendDelay = 0.0f;
    float wobbleTime = 0.0f, wobbleDuration = 0.0f;
    float eyeLag = 0.0f, angleLag = 0.0f;
    float pullBack = 0.0f, pullBackEased = 0.0f;
    int32_t pitch = 0, yaw = 0, roll = 0;
    int32_t blendStartPitch = 0, wantedPitch = 0, blendStartYaw = 0, wantedYaw = 0,
            blendStartRoll = 0, wantedRoll = 0;
    uint8_t wobbleDirection = 0;
    uint8_t wobbleAxis = 0;  // 0 x, 1 y, otherwise z
    uint8_t capture = 0;     // the next blend step takes this frame's eye and target as the end
    uint8_t blendKind = 0;   // 2: the angles blend too
    int8_t mode = CAM_NONE;
    int8_t previousMode = CAM_NONE;
    uint8_t blendMode = 0;
    float shakePitch = 0.0f, shakeYaw = 0.0f;  // added to the angles in the matrices
    float tiltTime = 0.0f;
    // A transition camera named by an ended cut settles on its wanted points.
    uint8_t settle = 0;
    float settleTimer = 0.0f;
    // The level layer's effects (game/levels/GameCamExtras.h).
    int16_t reference = -1;  // -1 none
    QoVec shakeOffset = {}, shakeVector = {}, shakeGoal = {};
    float judderAmplitude = 0.0f, judderStart = 0.0f;
    float shakeStrength = 0.0f, shakeTarget = 0.0f, shakeTime = 0.0f, shakeSpeed = 1.0f;
    float posSeek = 5.0f, angSeek = 5.0f;  // the level's "campos_seek", "camang_seek"
    float blendValue = 0.0f;
    uint8_t judderPhase = 0;  // 1: negative
    uint8_t judderKind = 0;
    float swayTimer = 0.0f, swayTarget[2] = {};
    float lookBlend = 1.0f;
    float playerLook[2] = {}, smoothLook[2] = {}, lookAngle[2] = {};
    uint32_t rollPhase = 0;      // 16-bit turns; wraps by design
    float rollSpeed = 0.0f;      // turns per second
    float rollAmplitude = 0.0f;  // degrees
    uint32_t flags = 0;          // kGameCamNoLineOfSight
    // The boss camera aim's eased yaw (both words hold it) and the snap
    // bytes (255: the aim takes its wanted yaw at once).
    int32_t bossYaw[2] = {};
    uint8_t snap[2] = {};
};
// The camera's flag word: no line-of-sight test of the eye.
constexpr uint32_t kGameCamNoLineOfSight = 0x1;

// The main camera (view slot 0).
extern GameCamera GameCam_Main;
// The camera that shows the character: the main camera; null for null.
struct GameObject;
GameCamera* Char_GetCamera(const GameObject* character);
// The camera ease: scales the eye smoothing and the angle easing (1 at start).
extern float GameCam_Ease;

// The game's camera override switch, and the override camera's matrix.
extern uint8_t Game_CameraOverride;
extern QoMtx Game_CameraOverrideMatrix;

// A character's split-screen flag (bit 12 of its mode word): its split-view
// camera stands back while a split blend is active.
constexpr uint32_t kModeFlagSplitScreen = 0x1000;

// ---- Mode choice -------------------------------------------------------------------
// What the choice of the mode reads of the game this frame.
struct GameCamModeInputs {
    uint8_t coopActive;      // the co-op camera manager drives the views
    int32_t menuPage;        // the page on top of the menu page stack
    uint8_t hubDisplayShot;  // the hub display manager has a current shot
    uint8_t menuCamera;      // the front-end record has a menu camera
    uint8_t extrasShop;      // the level has an extras shop
    int8_t cutMode;          // the cut phases' answer: 2, or -1 when no cut applies
    uint8_t doorCamera;      // the door camera runs (on, a door, time left)
    uint8_t arrivalShot;     // the door system holds an arrival shot
    int32_t frameCounter;    // the level's frame counter
    uint8_t titlesLevel;
    uint8_t holdCamera;   // the front-end record has a hold camera
    uint8_t fixedCamera;  // ... and a fixed camera
    int32_t gameVariant;
    uint8_t activePlayer;  // at least one player is active
    uint8_t corridors;     // the level has camera corridors
};
// The mode by priority: 12, 9, 6, 7, cut (2) or door (4), then 0, 4 on the
// first frame with an arrival shot, 13 or 3 on the titles level, 1 when a
// player is active in a level with corridors.
int32_t GameCam_SelectMode(const GameCamModeInputs* in);

// ---- The scripted cut --------------------------------------------------------------
constexpr int32_t kGameCamSkipMasks = 7;
struct GameCamCut {
    QoVec eye, target;
    float start, end;  // seconds
    float blendIn, blendOut;
    float elapsed;
    uint8_t active;
    uint8_t endNow;
    uint8_t waitForPlayers;
    uint8_t fixedLag;
    int32_t roll;  // nonzero: the fixed roll
    float firstFrame;
    GameCamera* camera;        // the camera it names; null: the main camera
    const QoVec* followed[2];  // copied into the level's cut-look points; null: none
    uint8_t followTarget;      // the target (eye) follows followed[0] ([1]) each update
    uint8_t followCamera;
    uint8_t borders;
};
// The buttons a player presses to end a cut that waits: seven masks.
extern uint32_t GameCam_SkipMasks[kGameCamSkipMasks];
// A player's controls as the cut reads them.
struct GameCamPad {
    uint8_t present;     // an active player character
    uint8_t controller;  // a controller is attached
    float trigger;       // above 0: pressed
    uint32_t pressed;    // buttons pressed this frame
};
// One frame of the cut's phases: answers CAM_CUT while the shot is shown, -1
// otherwise. A waiting cut holds its end until a present player with no
// controller, a pressed trigger or a button of any skip mask lets it go.
// When the cut ends (and does not wait) it is cleared; *blendOut gets its
// blend-out time (0 when it ends at once: the camera is reset).
int32_t GameCam_CutStep(GameCamCut* cut, GameCamera* camera, const GameCamPad* pads,
                        int32_t padCount, float frameTime, float* blendOut);

// ---- The pipeline --------------------------------------------------------------------
// The blend of this frame: a corridor change (both indices set: blendTime;
// one of them -1: 1 s) starts one while the mode is unchanged; a set capture
// flag takes eye and target as the blend's end; the delay runs out before
// the blend advances. Gives f (0 when no blend runs) and f2 = min(1, 2 f).
void GameCam_StepBlend(GameCamera* camera, int8_t keptCorridor, uint8_t keptGroup, const QoVec* eye,
                       const QoVec* target, float blendTime, int32_t previousMode, float frameTime,
                       float* f, float* f2);
// The level layer's camera operations (defined in game/levels/GameCamExtras.cpp).
// The camera (null: the main one) back to its defaults: no mode, blend,
// shake, judder, look or roll; the seek rates from the level; the focus
// request and the cut request cleared; the main camera's reset resets the
// split-view and transition cameras too.
void GameCam_Reset(GameCamera* camera);
// Starts a blend of `duration` seconds from the camera's (null: the main
// camera's) current eye and target, the end taken at the next blend step;
// ignored unless duration > 0 and the camera has a mode. The blend value is
// kept and the blend step holds the blend that many seconds first; a set
// angles flag blends the angles too.
void GameCam_BlendFromCurrent(GameCamera* camera, float duration, float blendValue, int32_t angles);
// The camera update's own blends (a mode change, a corridor change, the
// blend request, the door's blend-out): the same without the tests, as the
// update clears the mode while it chooses the next one.
void GameCam_StartBlend(GameCamera* camera, float duration, float blendValue, int32_t angles);
void GameCam_SmoothEye(GameCamera* camera, const QoVec* eye, const QoVec* target, float f,
                       int32_t previousMode, float frameTime);
// Fixed angles: -1 for none. rollLag <= 0 eases the roll with the angle lag.
// rollSource (nullable): the wanted roll when no fixed roll is given.
void GameCam_UpdateAngles(GameCamera* camera, float f, int32_t previousMode, int32_t fixedPitch,
                          int32_t fixedYaw, int32_t fixedRoll, float rollLag, float frameTime,
                          const int32_t* rollSource = nullptr);
// With the hook allowed, the level's controller object (when one is
// registered) may first change the angles and the eye. View matrix: roll
// about z, pitch (+ shake) about x, yaw (+ shake) about y, at the eye; the
// render matrix copies it; the steady matrix has no shake.
void GameCam_BuildMatrices(GameCamera* camera, bool hookAllowed);
// Places the camera at once: eye, raw eye and target, pitch and yaw toward
// the target, roll 0, and its matrices.
void GameCam_SetLookAt(GameCamera* camera, const QoVec* eye, const QoVec* target);
// The wobble's time runs down; a camera other than the main one copies the
// main camera's wobble (the main one keeps its own in view mode 3).
void GameCam_UpdateWobble(GameCamera* camera, float frameTime);
// The render matrix rotated about the wobble axis by the wobble angle.
void GameCam_ApplyWobble(GameCamera* camera);
// Mode 6's sway of the eye with the game clock t (seconds).
void GameCam_MenuSway(QoVec* eye, float t);
// The eye raised to the first surface a ray from 10 above it meets within
// 30 straight down, when it lies below that surface.
void GameCam_RaiseEye(QoVec* eye);

// ---- The main update ----------------------------------------------------------------
// The blend-state word for the rest of the game (0 at the start of the
// cameras' frame): 1 a cut or door shot blends in, 2 settled, 3 settled and
// waiting for the players, 4 blending out.
extern int32_t GameCam_BlendState;
// Set to 2 by another part: on the update where it is 1 the main camera
// starts a 0.7 s blend from its current view.
extern int32_t GameCam_BlendRequest;
// Set: the next main update clears it and does nothing else.
extern uint8_t GameCam_Skip;
// The scripted cut request (inactive when no cut runs).
extern GameCamCut GameCam_CutRequest;
// The yaw the players' sticks are read against (ControlAngleToWorldYaw) and
// the AI's sticks are written for: the main camera's yaw, but while a
// scripted cut and its blend-out run, the yaw the camera would have without
// the cut (a copy of the follow camera from before the cut, run on by the
// follow rule), or the yaw from before the cut when the camera did not
// follow the players then; so a walking character keeps its way.
int32_t GameCam_ControlYaw();

// Includes inactive player characters in the follow camera's choice.
extern uint8_t GameCam_IncludeInactive;
// The renderer's two auxiliary camera records: the main camera as drawn (its
// steady matrix during a split blend), and the same camera moved in to at
// most the corridor set's near distance from its target.
extern QoCamera GameCam_AuxCameras[2];

// The main camera of view slot 0 for this frame: the identity camera until
// the level has started, the cutscene camera while it drives the view, else
// the mode by priority, the blend on a mode change, the mode's eye and
// target and the pipeline, then the render matrix made the renderer's
// camera. Only view slot 0 has a camera record. An enabled camera script
// with commands (game/levels/CamPaths.h) takes the place of the modes.
void GameCam_UpdateMain(int32_t viewSlot);

// ---- Kept matrices -------------------------------------------------------------------
// The main camera's render matrix of this frame and of the previous one, in
// two buffers that swap at each call (the first call fills both): the render
// pass calls it once a frame.
void GameCam_KeepPrevMatrix();
// The kept matrices: this frame's and the previous frame's.
const QoMtx* GameCam_CurrentMatrix();
const QoMtx* GameCam_PreviousMatrix();

// ---- The follow rule (mode 1) --------------------------------------------------
// A character the follow camera gathered this frame.
struct GameCamFollowPoint {
    QoVec point;        // handed to the corridor query
    QoVec focus;        // its focus point (GameCam_CharFocusPoint)
    QoVec motion;       // its motion this frame (the banking reads x and z)
    uint8_t lead;       // its type carries the camera-lead flag
    int32_t facingYaw;  // its facing yaw (or turn target)
    int32_t turnAngle;  // its stored turn angle
};
constexpr int32_t kGameCamFollowPoints = 32;
// The corridor query's answer.
struct GameCamCorridorShot {
    QoVec eye, target;
    float blendTime, eyeLag, angleLag;
    float minShake;
    int32_t corridorValue;
    uint8_t noShift;  // the camera's corridor carries its no-shift flag
};
// The corridor query: the shot the level's camera socks evaluate for the
// gathered characters (game/levels/SockCamera.cpp); outside every sock the
// level's default eye and target and the level's lags.
void GameCam_SockCameraShot(const QoVec* eye, bool modeChanged, const GameCamFollowPoint* points,
                            int32_t count, GameCamera* camera, GameCamCorridorShot* out);
// The pull-back: the camera's heading against the lead characters' yaw;
// eye and target move back along the horizontal target-to-eye direction by
// the eased offset x scale.
void GameCam_PullBack(GameCamera* camera, const GameCamFollowPoint* points, int32_t count,
                      float scale, bool noShift, float frameTime, QoVec* eye, QoVec* target);
// The banking's wanted roll of this frame (16-bit angle), from each
// character's horizontal motion along the camera's forward direction times
// its negated turn angle, x rate (/ count from two characters on).
int32_t GameCam_BankRoll(const GameCamera* camera, const GameCamFollowPoint* points, int32_t count,
                         float rate);
// The single-view pull-in: the eye to 0.666 of its distance to the target.
void GameCam_PullIn(QoVec* eye, const QoVec* target);
// In levels built with the builder: the builder's camera angle sets the
// flagged corridors' view direction and the eye stays 1 inside the builder
// area's x range. In every level: eye lag 5 while player 1 or 2 pushes a
// builder wall, and the eye raised out of the ground (GameCam_RaiseEye).
void GameCam_ApplyBuilderLimits(const WorldInfo* world, QoVec* eye, float* eyeLag);
// The follow rule's shot: the corridor query, the blend time x 1.5, the
// builder limits and the pull-back (nothing without points).
void GameCam_FollowShot(GameCamera* camera, const GameCamFollowPoint* points, int32_t count,
                        bool modeChanged, float frameTime, QoVec* eye, QoVec* target,
                        float* blendTime, float* minShake);
// The follow rule's end: the scripted-move pull, the banking (the wanted
// roll and its lag 1) and the single-view pull-in; the override back to -1.
void GameCam_FollowFinish(GameCamera* camera, const GameCamFollowPoint* points, int32_t count,
                          bool modeChanged, void* character, QoVec* eye, const QoVec* target,
                          float* rollLag, int32_t* wantedRoll);
// The follow rule over the gathered points: GameCam_FollowShot, then
// GameCam_FollowFinish. Gives the raw eye and target, the blend time, the
// minimum shake and the wanted roll; the lags go into the camera.
void GameCam_Follow(GameCamera* camera, const GameCamFollowPoint* points, int32_t count,
                    bool modeChanged, void* character, float frameTime, QoVec* eye, QoVec* target,
                    float* blendTime, float* minShake, float* rollLag, int32_t* wantedRoll);
// The player characters the follow camera counts (all of them, or only
// `onlyCharacter`): present; active, or included while the include switch is
// on or (player 1) while the blend request runs; not hidden under the
// level's hide switch; the single-view override's slot when it is set; and,
// after the level's first frame, flagged for the camera.
int32_t GameCam_GatherFollowPoints(GameCamera* camera, void* onlyCharacter, GameCamFollowPoint* out,
                                   int32_t max);
// Set to a player slot: the next follow frame counts only that player and
// pulls the eye in; reset to -1 after each follow frame.
extern int32_t GameCam_SingleViewOverride;

// Whether a character (null: any active player) is in a scripted special
// move that asks the camera to close in; false until special moves exist.
bool GameCam_InScriptedMove(void* character);
// Whether the character's party power-up runs, or it uses the sonar in a
// party level; false until the party exists.
bool GameCam_PartyPowerUp(void* character);
// The eye moves 20% of the way to the target while a scripted move asks for
// it (not on the front-end pages).
void GameCam_PullEyeForScriptedMove(void* character, QoVec* eye, const QoVec* target);
// The minimum shake a character asks for: 1 in a scripted move, 0.5 with its
// power-up (or with the sonar in a party level); -1 for none.
float GameCam_MinShakeForPlayer(void* character);

// ---- Split-view and view-transition cameras -----------------------------------
// One split-view and one transition camera per player.
extern GameCamera GameCam_SplitCameras[2];
extern GameCamera GameCam_TransitionCameras[2];
// A player's split-view camera: the follow rule for that character alone,
// no shake, judder or wobble.
void GameCam_UpdateSplitView(GameCamera* camera, void* character, int32_t player);
// A player's transition camera: between the main camera and the split-view
// camera by the split fraction (the player's view's weight when it has one).
void GameCam_UpdateViewTransition(GameCamera* camera, void* character, int32_t player,
                                  const GameCamera* main, const GameCamera* split);

// The level update's calls: player 0 or 1's split-view camera (when the
// player has a character) and transition camera.
void GameCam_UpdateSplitCamera(int32_t player);
void GameCam_UpdateTransitionCamera(int32_t player);

// The level layer's shake step (with the minimum shake, -1 none: the shake
// update with it as the resting strength; it is kept in
// GameCam_ShakeMinimum) and judder step (with its weight: the running
// judder nods the camera, alternately up and down each frame, through the
// shake angles, and dies away over kGameCamJudderTime); after the matrices
// the tilt step (while the tilt time is positive it counts down and the roll
// oscillation turns the camera about its view axis), the post-camera step
// (the screen box the keep-on-screen test uses) and the final step (the
// look-ahead point). All in game/levels/GameCamExtras.cpp.
constexpr float kGameCamJudderTime = 0.3f;
// The shake angle (16-bit units) of a judder of amplitude 1.
constexpr float kGameCamJudderAngle = 4550.0f;
void GameCam_ShakeStep(GameCamera* camera, float minShake);
void GameCam_JudderStep(GameCamera* camera, float weight);
void GameCam_TiltStep(GameCamera* camera);
void GameCam_PostStep(GameCamera* camera);
void GameCam_FinalStep(GameCamera* camera);
extern float GameCam_ShakeMinimum;

void GameCameraResetForTests();
