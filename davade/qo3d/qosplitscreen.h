// Split-screen regions: with two players on one screen the picture is cut by
// a straight line at any angle. The line is given by the two points where it
// meets the screen border; the screen square (-1 to 1, y up) is cut into the
// two convex regions on either side of it, and pixel rectangles can be
// fitted to such a region.
#pragma once

#include <cstdint>

constexpr int32_t kQoSplitRegionPoints = 8;

struct QoSplitScreenState {
    int32_t active;  // 1 once a line has been set
    // The dividing line as a plane {nx, ny, 0, w}: (nx, ny) its unit normal,
    // w = -(n . first border point).
    float plane[4];
    // Region 0 lies where n . p + w <= 0, region 1 where it is >= 0; both
    // keep the screen corners' clockwise order. Points are {x, y, 0}.
    float regions[2][kQoSplitRegionPoints][3];
    int32_t counts[2];
};
extern QoSplitScreenState QoSplitScreen;

// Off: QoSplitScreenSetLine does nothing.
extern int32_t QoSplitScreenDisabled;

// Sets the dividing line through the border points (x0, y0) and (x1, y1),
// in screen space, and rebuilds both regions. Two equal points give no line:
// the state stays as it was.
void QoSplitScreenSetLine(float x0, float y0, float x1, float y1);

struct QoSplitRect {
    uint32_t left, top, right, bottom;
};

// Narrows each rectangle (in pixels of a width x height target, rounded
// outwards to multiples of `alignment`, 0 counting as 1) to the region
// given by its points in screen space: every inner edge of the region moves
// the side of each rectangle that lies beyond it. Edges along the screen
// border are skipped. Returns the number of edges that were applied.
int32_t QoSplitScreenFitRects(const float (*points)[3], int32_t pointCount, QoSplitRect* rects,
                              int32_t rectCount, uint32_t alignment, uint32_t width,
                              uint32_t height);

// No line, both regions empty, splitting on.
void QoSplitScreenResetForTests();
