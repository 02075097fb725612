// The game camera as far as character control reads it: the main camera's
// yaw, and the game's camera override, a scripted camera that stands in for
// the game camera while its switch is set.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// A game camera record: the fields read so far.
struct GameCamera {
    int32_t yaw;  // 16-bit angle held in a 32-bit word
};

// The main camera (view slot 0).
extern GameCamera GameCam_Main;

// The game's camera override switch, and the override camera's matrix.
extern uint8_t Game_CameraOverride;
extern QoMtx Game_CameraOverrideMatrix;

// The main camera's render matrix of this frame and of the previous one, in
// two buffers that swap at each call (the first call fills both): the render
// pass calls it once a frame.
void GameCam_KeepPrevMatrix();
// The kept matrices: this frame's and the previous frame's.
const QoMtx* GameCam_CurrentMatrix();
const QoMtx* GameCam_PreviousMatrix();

void GameCameraResetForTests();
