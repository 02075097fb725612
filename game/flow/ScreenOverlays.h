// The game's screen overlays and the render helpers around its scene: the
// level's fixed specials and its sky, the camera's clip distances, fog
// colours and aspect, the fade screen with its overlay specials, the still
// picture shown while the game's screen is covered, and the letterbox bars.
//
// The render state below is the game's: the game flow fills its inputs (the
// fade, the pause, the camera modes...) and the view render and the level
// pass call the helpers. Main thread only.
#pragma once

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"

#include <cstdint>

struct LevelData;
struct QoMaterial;
struct QoScene;
struct QoTexture;
struct WorldInfo;

inline constexpr int32_t kOverlaySpecials = 4;

// The level's clip override (a test or builder record): a zero field keeps
// the level's value.
struct LevelClipOverride {
    float nearClip;
    int16_t farClip;
};

struct GameRenderState {
    QoCamera camera;         // the game camera record the fade screen draws with
    float fadeLevel = 1.0f;  // 1 no fade; below 1 fading (0 covered)
    uint32_t fadeColours[2] = {0xFF000000u, 0xFF000000u};  // top and bottom, 0xAARRGGBB
    QoHSpecial overlaySpecials[kOverlaySpecials] = {};
    QoScene* overlayScene = nullptr;
    void (*fadeHook)(float* fade) = nullptr;  // may change the fade the overlays use
    uint8_t covered = 0;                      // the fade screen or the still covers the screen
    // The cover word's inputs.
    uint8_t paused = 0;
    uint8_t pausedBefore = 0;
    int32_t requestId = -1;
    uint8_t requestFlag = 0;
    int32_t forcedStill = 0;  // 2 covered, 0 or 1 not; cleared every frame
    int32_t cameraMode = 0;   // 0 ordinary; 1 and 2 the two special modes, 3 a third
    int32_t prevCameraMode = 0;
    uint32_t cameraModeFlags = 0;  // 0x400 not ordinary, 0x1000000 covered in flagged areas
    uint32_t areaFlags = 0;        // the current level area's flags (bit 1 used)
    int32_t transitionId = -1;     // the screen transition running, -1 none
    uint8_t coverSwitch = 0;
    int32_t (*coverHook)() = nullptr;
    uint8_t neverCover = 0;
    uint8_t clearOn = 1;  // the still clears the view first; set again every frame
    // The still picture.
    QoTexture* stillTexture = nullptr;
    QoMaterial* stillMaterial = nullptr;
    uint8_t grabPending = 0;
    uint8_t grabRequested = 0;
    int32_t grabCountdown = 0;
    int32_t grabCountdownSetting = 1;
    float stillAlpha = 1.0f;
    // The letterbox.
    float letterboxProgress = 0.0f;
    QoMaterial* letterboxMaterial = nullptr;
    uint8_t letterboxTall = 0;  // the cutscene camera's flag bit 14
    uint8_t debugBars = 0;
    // What the helpers did, for whoever checks the running game.
    int32_t fadeScreens = 0;     // fade screens drawn
    uint32_t lastFadeClear = 0;  // the top colour of the last one
    int32_t fadeScreenGradients = 0;
    int32_t overlaySpecialDraws = 0;
    int32_t fadeRun = 0;  // fade screens of the fade under way
    // The covered screen's material: written whatever the depth below, so
    // that the cover clears the view (null: the default 2-D one).
    QoMaterial* coverMaterial = nullptr;
};
extern GameRenderState Game_RenderState;

// Draws the overlay specials at the fade (the fade hook may change it first
// unless noHook): each present one faded at its own matrix, then three more
// times moved by 0.01 x (sin a, cos a) in x and y, a from a random angle in
// steps of a third of a turn. Nothing without the overlay scene or at a fade
// of 0 or less. Returns the draws made.
int32_t Overlay_DrawSpecials(float fade, bool noHook);
// Draws each special at its own matrix with fog off; the fog switch is
// restored after.
void Level_DrawSpecials(const QoHSpecial* specials, int32_t count);
// Draws the sky special with fog off at the camera's position, scaled by
// far clip x 0.05.
void Level_DrawSky(const QoHSpecial* sky);
// The clip distances into the camera (the override's non-zero values win)
// and the two fog colours (0x00RRGGBB): the level's own in an ordinary camera
// mode without a fade, else the fog at the camera, scaled by the fade hook's
// value when it is not 1. Nothing without a level or a camera; distances
// that are not a near above 0 and a far beyond it leave the camera's.
void Level_SetClipAndFog(const LevelData* level, const LevelClipOverride* override,
                         QoCamera* camera, uint32_t colours[2]);
// The field-of-view factors (the engine's aspect and the text layer's) for a
// narrow or a wide screen; a locked aspect keeps the factors.
struct CameraAspect {
    float factor1;
    float factor2;
    uint8_t locked;
};
extern CameraAspect Camera_Aspect;
void Camera_SetAspect(bool wide);
// The letterbox bars at the current progress; the bar height in 1/16 units
// of the 3616-unit screen, 0 when none is drawn.
float Overlay_DrawLetterbox(bool narrow);
// The debug colour bars (when on), then the pending still grab counted down.
void Overlay_DebugBarsAndGrab();
// The still picture as a quad filling the view (cleared first when asked).
void StillScreen_Draw(bool clear);
// Each frame the game draws: the fade screen or the still while the screen is
// covered, then the cover word for the next frame.
void Game_RenderPreOverlays();
// The fade screen: the game camera reset, the screen filled with the fade
// colour over what the view drew (a gradient when the two differ), the
// overlay specials at 1 - fade while fading; the current camera is given
// back after.
void Game_RenderFadeScreen();

// The game's screens after its scene, each frame it draws: the render
// state takes the game's fade (the current screen transition's level and
// colour) and pause, then Game_RenderPreOverlays. When a run of fade
// screens ends the log gets
//   fade screen: N frames in colour 0xAARRGGBB
void Game_RenderViewScreens();

void ScreenOverlaysResetForTests();
