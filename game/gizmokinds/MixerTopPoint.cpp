/*
 * Writes the whole position to `point` first, then lifts that copy's y.
 */
#include "game/gizmokinds/MixerSeams.h"

namespace {
constexpr float kMixerTopLift = 1.0f;
}

QoVec* GizmoMixer::GetTopPoint(QoVec* point) const {
    if (!point)
        return nullptr;
    *point = position;
    point->y += kMixerTopLift;
    return point;
}
