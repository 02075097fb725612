/*
 * Limits a two-axis point to a square around zero, axis by axis: 1.0 becomes 0.85, -0.2 stays.
 */
#include "game/hud/ControlDir.h"

namespace {

float ClampAxis(float v) {
    if (v > kControlDirAxisLimit)
        return kControlDirAxisLimit;
    if (v < -kControlDirAxisLimit)
        return -kControlDirAxisLimit;
    return v;
}

}  // namespace

void ControlDir_ClampAxes(float axes[2]) {
    if (!axes)
        return;
    axes[0] = ClampAxis(axes[0]);
    axes[1] = ClampAxis(axes[1]);
}
