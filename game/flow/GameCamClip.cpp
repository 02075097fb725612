/*
 * Returns the velocity unclipped and reports no point as beyond a screen plane.
 */
#include "game/flow/GameCamClip.h"

constinit ScreenBox GameCam_ScreenBox = {};

void Velocity_ClipToPlane(const QoVec*, const QoVec* velocity, QoVec* out, int32_t) {
    *out = *velocity;
}

bool ScreenPlane_IsBeyond(const ScreenPlane*, const QoVec*, float) { return false; }
