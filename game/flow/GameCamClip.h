// The screen box of the two-player camera (the planes of the screen's edges
// that keep both players' characters in view) and the velocity clip against
// one of its planes.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Clip kinds: the bias added along the normal after the clip.
enum : int32_t {
    kVelocityClipNone = 0,
    kVelocityClipInto = 1,   // -0.006 x frame time
    kVelocityClipOut = 2,    // +0.015 x frame time
    kVelocityClipInto2 = 3,  // -0.05 x frame time
};
// out = velocity minus its component along the unit normal, plus the bias of
// the kind along the normal. out may be velocity.
void Velocity_ClipToPlane(const QoVec* normal, const QoVec* velocity, QoVec* out, int32_t kind);

// The screen box's faces. A plane keeps points p with dot(normal, p) >= d
// inside; its normal points into the screen.
enum : int32_t {
    kScreenPlaneNear,
    kScreenPlaneLeft,
    kScreenPlaneRight,
    kScreenPlaneFar,
    kScreenPlaneTop,
    kScreenPlaneCount
};
struct ScreenPlane {
    QoVec normal;
    float d;
};
// The box the camera builds each frame; `valid` bit i says plane i was
// built this frame. Nothing fills it until the camera builds its screen box:
// no plane is valid then and no character is pushed.
struct ScreenBox {
    ScreenPlane planes[kScreenPlaneCount];
    uint32_t valid;
    uint16_t viewYaw;  // the yaw of the view the box was built for
};
extern ScreenBox GameCam_ScreenBox;
// Whether the point lies beyond the plane (outside the box) by more than
// `allow`.
bool ScreenPlane_IsBeyond(const ScreenPlane* plane, const QoVec* point, float allow);
