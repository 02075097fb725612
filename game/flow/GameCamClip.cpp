#include "game/flow/GameCamClip.h"

#include "davade/qomath/qovec.h"
#include "game/flow/gameflow.h"

constinit ScreenBox GameCam_ScreenBox = {};

void Velocity_ClipToPlane(const QoVec* normal, const QoVec* velocity, QoVec* out, int32_t kind) {
    float bias = 0.0f;
    switch (kind) {
        case kVelocityClipInto:
            bias = -0.006f * GameFrameTime;
            break;
        case kVelocityClipOut:
            bias = 0.015f * GameFrameTime;
            break;
        case kVelocityClipInto2:
            bias = -0.05f * GameFrameTime;
            break;
        default:
            break;
    }
    const float along = QoVecDot(velocity, normal);
    out->x = velocity->x - normal->x * along + normal->x * bias;
    out->y = velocity->y - normal->y * along + normal->y * bias;
    out->z = velocity->z - normal->z * along + normal->z * bias;
}

bool ScreenPlane_IsBeyond(const ScreenPlane* plane, const QoVec* point, float margin) {
    return QoVecDot(&plane->normal, point) - plane->d < margin;
}
