// The two clip planes of a split screen: each is the clip-space line through
// two screen points, kept as a plane {a, b, 0, d} whose positive side lies to
// the left of the direction from the first point to the second. The scene
// renderer reads them while the split flag is set.
#pragma once

#include <cstdint>

struct QoSplitClipPlane {
    float plane[4];
    uint8_t set;
};

constexpr int32_t kQoSplitClipPlanes = 2;
extern QoSplitClipPlane QoSplitClipPlanes[kQoSplitClipPlanes];

// Plane index (0 or 1) through the clip-space points (x0, y0) then (x1, y1).
// Nothing for an index outside 0..1; two equal points leave the plane unset.
void QoSplitClipSet(int32_t index, float x0, float y0, float x1, float y1);
// Which side of the plane a clip-space point lies on: above 0 the kept side.
float QoSplitClipDistance(int32_t index, float x, float y);
void QoSplitClipClear();

void QoSplitClipResetForTests();
