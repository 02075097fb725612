// Small facilities the game's screens and level code share: six colour
// channels that ease to their targets after random waits, the letterbox
// amount, frames run with the game's things switched off, and the animated
// ball scene.
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

struct QoAllocator;
struct QoScene;

// ---- Drift --------------------------------------------------------------
constexpr int32_t kDriftChannels = 6;
// The sixth channel and its target start at 24, the others at 0.
constexpr float kDriftSixthStart = 24.0f;
struct RandomDriftState {
    float channels[kDriftChannels];
    float targets[kDriftChannels];
    float wait;      // seconds
    int32_t freeze;  // set by the level set-up: every channel held at 0
};
extern RandomDriftState RandomDrift;
// Every channel and target 0, and a wait of 0.0001 s so that the next update
// starts a new wait.
void RandomDrift_Reset();
void RandomDrift_ClearTargets();
// One step: frozen, every channel 0; else the wait counts down (its end sets
// every target to 0); with no wait left, a new wait of 2.5 to 5 s starts
// once every channel is at its target, otherwise each channel moves toward
// its target by at most 10 per second.
void RandomDrift_Update(float frameTime);
// Channels 0 to 2 and 3 to 5 packed as two colours (a byte a channel, the
// first channel of each in the low byte).
void RandomDrift_Colours(uint32_t* first, uint32_t* second);

// ---- Letterbox ----------------------------------------------------------
struct LetterboxState {
    float amount;   // 0 to 1
    int32_t reset;  // the next update puts the amount to 0
    // The camera modes that letterbox the screen (-1: none): the first
    // always, the second while the switch is on.
    int32_t cameraMode1;
    int32_t cameraMode2;
    int32_t mode2Switch;
};
extern LetterboxState Letterbox;
// Once a frame from the level update: the amount eases toward 1 while a
// cutscene plays or the game camera is in a letterbox mode, else toward 0,
// by at most 2 per second; the bars draw at it.
void Letterbox_Update(float frameTime);

// ---- Empty frames ---------------------------------------------------------
// 1 at start; 0 makes Framework_RunEmptyFrames do nothing.
extern int32_t EmptyFramesEnabled;
// Runs n framework frames (at least one) with the things' update and render
// switched off, then switches both on again. Nothing while switched off, or
// when called from inside such a frame.
void Framework_RunEmptyFrames(int32_t n);
// The frame a run calls (the framework's frame unless a test sets one).
using EmptyFrameFn = bool (*)();
extern EmptyFrameFn EmptyFrames_Frame;

// ---- The ball scene ---------------------------------------------------------
struct BallSceneState {
    QoScene* scene;
    QoHSpecial balls[4];  // "ball1" to "ball4"
};
extern BallSceneState BallScene;
// Loads the scene once (a loaded one stays) and finds its four balls; the
// handles are cleared first. 1 when a scene is loaded.
int32_t BallScene_Load(const char* sceneName, const QoAllocator* desc);
// Advances the loaded scene's animation by frameTime x 60 frames.
void BallScene_Animate(float frameTime);
// Frees the loaded scene and clears the handles.
void BallScene_Free();
// The ball scene of the hub levels, loaded with them from the shared data
// when the file is there (quietly none without it) and freed when a level
// of another kind starts.
inline constexpr const char* kBallSceneFile = "stuff\\balls.gsc";
void BallScene_LevelStart(int32_t hubLevel);

void SmallHelpersResetForTests();
