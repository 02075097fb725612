/*
 * Turns two clip-space points into a unit-length line equation in a shared array and measures
 * points against it as a signed distance, where 0 stands both for a point on the line and for an
 * unset plane.
 */
#include "davade/qo3d/qosplitclip.h"

#include <cmath>

constinit QoSplitClipPlane QoSplitClipPlanes[kQoSplitClipPlanes] = {};

void QoSplitClipSet(int32_t index, float x0, float y0, float x1, float y1) {
    if (index < 0 || index >= kQoSplitClipPlanes)
        return;
    QoSplitClipPlane& p = QoSplitClipPlanes[index];
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0f)) {
        p = {};
        return;
    }
    // The left normal of the direction: (-dy, dx).
    p.plane[0] = -dy / len;
    p.plane[1] = dx / len;
    p.plane[2] = 0.0f;
    // Puts the first point on the line: from (0, -1) to (0, 1) the plane is {-1, 0, 0, 0}, so x =
    // -0.5 gives 0.5.
    p.plane[3] = -(p.plane[0] * x0 + p.plane[1] * y0);
    p.set = 1;
}

float QoSplitClipDistance(int32_t index, float x, float y) {
    if (index < 0 || index >= kQoSplitClipPlanes || !QoSplitClipPlanes[index].set)
        return 0.0f;
    const float* p = QoSplitClipPlanes[index].plane;
    return p[0] * x + p[1] * y + p[3];
}

void QoSplitClipClear() {
    for (QoSplitClipPlane& p : QoSplitClipPlanes)
        p = {};
}

void QoSplitClipResetForTests() { QoSplitClipClear(); }
