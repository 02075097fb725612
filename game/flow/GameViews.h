// The frame's render views of the game: view 0 the whole screen, then one
// engine view per player view from the view base (1), each with the game's
// render callbacks (the level, the framework's late phases, the split
// overlay and the HUD overlay); and the resets of the co-op view state.
//
// The engine draws three views (kQoEngineViews): view 0 and two player views,
// so at most two player views are drawn (the split view's two; the third and
// fourth quarter views of view mode 0 have no engine view).
//
// Main thread only.
#pragma once

#include <cstdint>

struct GameCamState;
struct GameView;

// The engine view-loop phases the game's callbacks are installed on.
constexpr int32_t kGameViewPhaseMain = 0;     // GameView_RenderMain
constexpr int32_t kGameViewPhaseHook = 2;     // the framework's late phases
constexpr int32_t kGameViewPhaseSplit = 4;    // GameView_RenderSplitOverlay
constexpr int32_t kGameViewPhaseOverlay = 6;  // GameView_RenderOverlay

// Switches: no overlay on the player views (the main view draws it), and
// the views' frozen split (the camera is left as it is).
extern uint8_t GameViews_NoOverlay;
extern uint8_t GameViews_SplitFreeze;
// Set when view 1 is the single game view.
extern uint8_t GameViews_SingleView;
// The game state the views were set up in (the game thing sets it before
// GameViews_Setup); the overlays draw the level's parts in states 10 and 11.
extern int32_t GameViews_GameState;
// The game's message flags the overlay reads: bit 0 shows the world's
// message over the HUD once (the overlay clears it), bit 3 runs the game's
// extra overlay.
constexpr uint32_t kGameMessageShow = 0x1;
constexpr uint32_t kGameMessageExtraOverlay = 0x8;
extern uint32_t Game_MessageFlags;
// The view being set up for drawing in place of GameView_SetCamera; null for
// GameView_SetCamera itself.
extern void (*GameViews_CameraHook)();

// Each frame after the game state switch: view 0 (the whole screen), the
// views from the base reset, then the player views or the single game view.
// Answers 1.
int32_t GameViews_Setup();
// The player views from the view base: each gets the game's callbacks and,
// while the split blends, its polygon as its engine view's background
// polygon (the region the view may draw); the engine view after each one
// borrows the view's render target while the split blends.
void GameViews_SetupPlayers(GameCamState* s);

// Render callbacks (view, user word).
void GameView_RenderMain(int32_t view, void* argument);
void GameView_RenderPhaseHook(int32_t view, void* argument);
void GameView_RenderSplitOverlay(int32_t view, void* argument);
void GameView_RenderOverlay(int32_t view, void* argument);
// The camera of the view being drawn made current.
void GameView_SetCamera();
// The split divider over the second view in view mode 2: while the split
// blends, a black band kGameSplitDividerWidth virtual pixels across along the
// line where it crosses the screen (in kGameSplitDividerSteps segments, or
// three for a straight divider), with the polygon outlines and the second
// view's centre line under the outline switch; the debug-split switch (with
// its second word) outlines the first view's rectangle in grey instead.
void GameView_DrawSplitDivider();
// The divider's glow bands, faded by the divider timer.
void GameView_DrawSplitGlow();
constexpr float kGameSplitDividerWidth = 4.0f;
constexpr int32_t kGameSplitDividerSteps = 64;

// Debug drawing switches.
struct GameViewsDebugSwitches {
    uint8_t split;      // the debug-split switch ...
    uint8_t splitWord;  // ... and its second word
    uint8_t outlines;   // the polygon outlines and the centre line
    uint8_t screenDim;  // lines drawn at half their colour
};
extern GameViewsDebugSwitches GameViews_DebugSwitches;
// The colour with each channel halved while the screen-dim switch is on.
uint32_t GameView_ScreenDim(uint32_t colour);
// A line between two screen points (fractions of the screen).
void GameView_DrawLine2D(float x0, float y0, float x1, float y1, uint32_t colour);
// The sides of the two views' polygons: red for the first, green for the
// second when it has 4 or more points.
void GameView_DrawSplitOutline();
// Red from the screen centre to the view's target point.
void GameView_DrawCentreLine(const GameView* view);
// The divider's band as lines (2 virtual pixels across, 64 steps).
void GameView_DrawSplitDividerLines();

// The sound listeners for this frame: during a split blend with a second
// player view, listener 0 follows the first view's camera and listener 1 the
// second's (answers true: two listeners); otherwise listener 0 follows the
// main camera and the others are cleared (answers false).
bool GameCam_SetListeners();

// The arrow at the edge of a view pointing at a screen point given in clip
// space (convention 2: y down; 0: y up): where the line from the view's
// centre to the point leaves the view's polygon, pulled back toward the
// centre by 0.85, the HUD's "DownArrow" is drawn scaled 0.35 and turned
// along the line, faded by alpha. Answers whether the line leaves the
// polygon; `out`, when given, gets the arrow's screen point (fractions).
bool GameView_DrawEdgeArrow(const GameView* view, const float point[2], int32_t convention,
                            float alpha, float out[2] = nullptr);

// Resets of the co-op view state.
// Every player's view released and the split state back to 0.
void GameCam_ResetViews();
// As GameCam_ResetViews, then the player views assigned again.
void GameCam_ResetViewsAndRefresh();
// Every player's view released (the records keep their set-up).
void GameCam_ReleaseAllViews();
// The state cleared as the game thing does on its reset request: view count,
// base, split timers and state, the request and split bytes, the player
// views.
void GameCam_Clear(GameCamState* s);

void GameViewsResetForTests();
