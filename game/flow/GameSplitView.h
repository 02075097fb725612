// The co-op player views and the dynamic split view over the game camera
// state (GameCamState, game/flow/GameCamState.h).
//
// The view mode says how the screen is shared: four quarter views (0), a full
// view with insets (1), two full-size views cut by a moving split line (2) or
// no player views (3). In mode 2 the split state machine (0 reset, 1 joined,
// 2 split, 3 merging, 4 player change) opens the split when the players
// walk apart on the screen: the line runs through the screen centre across
// the on-screen direction from one player to the other and turns smoothly
// after them; each view keeps the convex part of the screen on its player's
// side (its polygon, 3 to 5 points) and two clip planes hold the line.
//
// Screen points are fractions of the screen: x right, y down, (0.5, 0.5) the
// centre. Main thread only.
#pragma once

#include <cstdint>

struct GameCamState;
struct GameView;
struct QoVec;

// Tuning.
constexpr float kGameSplitStart = 0.94f;        // the on-screen distance that opens the split
constexpr float kGameSplitHeld = 0.9f;          // the distance the split holds at
constexpr float kGameSplitClockLength = 1.75f;  // seconds
constexpr float kGameSplitBlendScale = 1.1f;
constexpr float kGameSplitMergeTime = 3.5f;      // seconds
constexpr int32_t kGameSplitBlendSmoothing = 5;  // half-life index
constexpr int32_t kGameSplitLineSmoothing = 10;  // half-life index
constexpr float kGameSplitHalfLength = 3.0f;
constexpr float kGameSplitGlowHalfWidth = 0.005f;
constexpr float kGameSplitTimerLength = 0.5f;
constexpr float kGameSplitTimerFall = 2.0f;  // per second

// The divider's glow bands: a fraction of the glow half-width and an alpha.
struct GameSplitGlowBand {
    float fraction;
    int32_t alpha;
};
constexpr int32_t kGameSplitGlowBands = 4;
extern const GameSplitGlowBand kGameSplitGlow[kGameSplitGlowBands];

// ---- View records -------------------------------------------------------------
// The record back to its defaults: the default engine camera, no sizes or
// flags, full screen, no owner, no polygon, blend or offsets.
void GameView_Reset(GameView* view);
// Centre, size and default size as fractions of the screen, four size
// factors and three flags (render byte, second-view byte, kind).
void GameView_Set(GameView* view, float cx, float cy, float w, float h, float dw, float dh,
                  const float factors[4], int32_t flag0, int32_t flag1, int32_t flag2);
// The view's polygon: count points (pairs of floats); a count outside 0..5
// or no points clears it.
void GameView_SetPolygon(GameView* view, const float* points, int32_t count);

// The view mode (0 to 3): nothing when it is the current one; a negative
// mode is stored and does nothing more. Modes 0 to 2 build the records for
// the mode (and make the render targets once); mode 3 releases every player
// view, the split timer 0, no records.
void GameCam_SetViewMode(GameCamState* s, int32_t mode);
// The views' render targets and materials, once a run (the first mode set
// while the device exists): in mode 2 one screen-size target (format 102)
// shared by every record, otherwise a target of the record's share of the
// screen each; each record without a material gets one drawing its target,
// with the mip bias min(1 / width share, 1 / height share).
void GameView_CreateTargets(GameCamState* s);
// Mode 1; mode 0 with at least two views; mode 2 with at least one.
bool GameCam_IsSplitPossible(const GameCamState* s);
// Level flag bits the views read.
constexpr uint32_t kLevelFlagSplitAllowed = 0x2;
constexpr uint32_t kLevelFlagNoSplit = 0x800;
constexpr uint32_t kLevelFlagSplitB = 0x1000;
// When play starts: a level that allows the split (flag bit 1) marks it,
// clears its flags 0x800 and 0x1000 and measures the split at 0.69; then a
// split level other than the front end gets view mode 2, any other level
// mode 3.
void GameCam_StartLevelViews();
// Each frame of the level update: while no cutscene plays and the view mode
// is not 3, a player-controlled character gets a view when it has none, and
// another keeps its view unless the split is to end; every other player's
// view is released. A playing cutscene resets the split state.
void GameCam_UpdatePlayerViews();
// In split state 2 the first player whose character is not player-controlled
// starts the merge (true); state 3 answers true; otherwise false.
bool GameCam_CheckSplitEnd(GameCamState* s);

// ---- The split state machine --------------------------------------------------
// Once per frame from the level update: the state machine and the divider
// timer, then the engine's split clip planes while a split blend is active
// and the line crosses the screen. Nothing while the game is paused.
void GameCam_UpdateSplit(GameCamState* s);
// The level update's form: over the framework's state (nothing without one).
void GameCam_UpdateSplit();
// The particle system's cameras for this frame: every player view's engine
// camera during a split blend, the main engine camera otherwise.
void GameCam_SetParticleCameras();
void GameCam_SplitStep(GameCamState* s);
// The players on the screen (two views and a world): each view's player
// point is its player's body centre through the main engine camera; the
// screen distance is their sideways separation as the camera sees it (the
// part along its forward direction removed, scaled by the level's split
// distance scale), or, with the screen-position switch off, the distance of
// the two player points.
void GameCam_PlayersOnScreen(GameCamState* s);
// In view mode 2, each player view's camera is its player's camera with a
// projection offset that moves the player toward the view's target point
// (the screen centre in split state 0), by the view's blend weight; merging
// views and the starting view of a player change keep their offsets.
void GameCam_CentreSplitViews(GameCamState* s);
// The level update's form: over the framework's state (nothing without one).
void GameCam_CentreSplitViews();
void GameCam_UpdateSplitDistance(GameCamState* s);
void GameCam_SplitBlend(GameCamState* s);
void GameCam_SplitLine(GameCamState* s, bool snap);
// Where the line meets the screen border: true with exactly two crossings.
bool GameCam_ClipSplitLine(GameCamState* s);
void GameCam_SetViewPolygons(GameCamState* s);
void GameCam_ViewPolygon(GameCamState* s, GameView* view);
void GameCam_SetViewTargets(GameCamState* s);
void GameCam_SplitTimer(GameCamState* s);
// The split clock, blend, threshold, merge words and starting player back to
// their reset values.
void GameCam_ResetSplitMeasures(GameCamState* s);
// States 3 and 4: the merge weight and phase follow the merge timer.
void GameCam_MergeStep(GameCamState* s);
void GameCam_StartMerge(GameCamState* s, int32_t viewSlot);
void GameCam_StartSplitChange(GameCamState* s, int32_t viewSlot, float first, float second);
void GameCam_SetMainPlayer(GameCamState* s, int32_t viewSlot);
void GameCam_MarkTransitionDone(GameCamState* s);
void GameCam_ClearMergeKind(GameCamState* s);
void GameCam_ClearMergePhase(GameCamState* s);
void GameCam_ClearBlendWeights(GameCamState* s);

// ---- Queries ------------------------------------------------------------------
// The view record of view slot `slot`; null outside the records in use.
GameView* GameCam_GetPlayerViewRecord(int32_t slot);
// The owner key of the player's view record; the state's default byte (0)
// for a player without a view.
int32_t GameCam_GetPlayerCameraMode(int32_t player);
// The first active player view whose record's owner key is `key`: its record
// (null when none), its render view index (0 when none).
GameView* GameCam_FindCameraForKey(int32_t key);
int32_t GameCam_GetViewForKey(int32_t key);
// The render view being drawn minus the view base; -1 outside the views.
int32_t GameCam_GetCurrentView();
// False only with two views in view mode 2 while a view other than the
// overlay view is drawn.
bool GameCam_IsOverlayView();
// The screen point clamped into the view's safe area: margins of
// min(0.16, half the view's width) / aspect across and min(0.16, half its
// height) down, aspect being the screen's width over height.
void GameView_ClampToSafeArea(const GameView* view, const float point[2], float out[2]);
// Nonzero when the sphere (radius doubled) is culled: by the main camera
// outside a split blend, by every player view during one.
int32_t GameCam_IsSphereCulled(const QoVec* centre, float radius, float extra);
int32_t GameCam_IsSphereCulledB(const QoVec* centre, float radius, float extra);
int32_t GameCam_IsSphereCulledC(const QoVec* centre, float radius, float extra);

// The quad of glow band i (0..3) along the split line: four screen points
// (x, y pairs) and its alpha scaled by the divider fade. False when no band
// is drawn (no blend line, mode not 2, timer 0, i outside 0..3).
bool GameView_SplitGlowQuad(const GameCamState* s, int32_t band, float out[8], int32_t* alpha);
