/*
 * Cuts the screen square into two convex polygons along a line and shrinks pixel rectangles to fit
 * such a polygon. Setting a line writes the shared state: the plane, then both point lists, built
 * by walking the four corners clockwise and inserting the two border points where the walk enters
 * the region. Fitting reads no shared state; it takes the polygon from the caller and relies on
 * its clockwise order to know on which side of an edge the region lies.
 */
#include "davade/qo3d/qosplitscreen.h"

#include <cmath>

constinit QoSplitScreenState QoSplitScreen = {};
constinit int32_t QoSplitScreenDisabled = 0;

namespace {

// The screen corners in clockwise order, starting top left.
constexpr float kSplitCorners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};

// Adds a point to a region's list and drops it silently when the list is full. A region needs at
// most six entries, four corners and two border points.
void SplitAppend(int32_t region, float x, float y) {
    int32_t& n = QoSplitScreen.counts[region];
    if (n >= kQoSplitRegionPoints)
        return;
    float* p = QoSplitScreen.regions[region][n++];
    p[0] = x;
    p[1] = y;
    p[2] = 0.0f;
}

// A pixel coordinate as an unsigned integer: negative values and NaN count
// as 0, and values beyond any target are held at a large bound.
uint32_t SplitPixel(float v) {
    if (!(v > 0.0f))
        return 0;
    // The bound is tested before the cast, since converting a float beyond the range of uint32_t
    // is undefined.
    return v < 1.0e9f ? uint32_t(v) : 1000000000u;
}

// With a = 16, 361 goes down to 352 and up to 368. These divide by a, so it must not be 0.
uint32_t SplitDown(uint32_t v, uint32_t a) { return v / a * a; }
uint32_t SplitUp(uint32_t v, uint32_t a) {
    // Sixty-four bits keep v + a - 1 from wrapping near the top of the range.
    const uint64_t r = (uint64_t(v) + a - 1) / a * a;
    return r > 0xFFFFFFFFu ? 0xFFFFFFFFu / a * a : uint32_t(r);
}

}  // namespace

void QoSplitScreenSetLine(float x0, float y0, float x1, float y1) {
    if (QoSplitScreenDisabled)
        return;
    float nx = y0 - y1, ny = x1 - x0;
    const float length = std::sqrt(nx * nx + ny * ny);
    if (!(length > 0.0f))
        return;  // two equal points give no line
    nx /= length;
    ny /= length;
    QoSplitScreenState& s = QoSplitScreen;
    s.plane[0] = nx;
    s.plane[1] = ny;
    s.plane[2] = 0.0f;
    s.plane[3] = -(nx * x0 + ny * y0);
    s.counts[0] = s.counts[1] = 0;
    s.active = 1;
    for (int32_t region = 0; region < 2; ++region) {
        // Region 0 takes the border points in the order given, region 1 the
        // other way round, so that both keep the clockwise order.
        const float bx[2] = {region ? x1 : x0, region ? x0 : x1};
        const float by[2] = {region ? y1 : y0, region ? y0 : y1};
        // Starting as inside keeps a region that holds the first corner from taking its border
        // points before that corner.
        bool borderAdded = false, previousIn = true;
        for (const auto& c : kSplitCorners) {
            const float d = nx * c[0] + ny * c[1] + s.plane[3];
            // A corner exactly on the line belongs to both regions.
            const bool in = region == 0 ? d <= 0.0f : d >= 0.0f;
            if (in) {
                if (!previousIn && !borderAdded) {
                    SplitAppend(region, bx[0], by[0]);
                    SplitAppend(region, bx[1], by[1]);
                    borderAdded = true;
                }
                SplitAppend(region, c[0], c[1]);
            }
            previousIn = in;
        }
        // The walk never came back in from outside, so the border points close the list: from (1,
        // 0) to (-1, 0), region 0 is the two top corners, then (1, 0) and (-1, 0).
        if (!borderAdded) {
            SplitAppend(region, bx[0], by[0]);
            SplitAppend(region, bx[1], by[1]);
        }
    }
}

int32_t QoSplitScreenFitRects(const float (*points)[3], int32_t pointCount, QoSplitRect* rects,
                              int32_t rectCount, uint32_t alignment, uint32_t width,
                              uint32_t height) {
    if (!points || pointCount < 2 || !rects || rectCount <= 0)
        return 0;
    const uint32_t a = alignment ? alignment : 1;
    const float w = float(width), h = float(height);
    int32_t applied = 0;
    for (int32_t k = 0; k < pointCount; ++k) {
        const float* p = points[k];
        const float* q = points[k + 1 < pointCount ? k + 1 : 0];
        if ((p[0] == q[0] && std::fabs(p[0]) >= 0.999f) ||
            (p[1] == q[1] && std::fabs(p[1]) >= 0.999f))
            continue;  // along the screen border
        const float px0 = (0.5f + 0.5f * p[0]) * w, py0 = (0.5f - 0.5f * p[1]) * h;
        const float px1 = (0.5f + 0.5f * q[0]) * w, py1 = (0.5f - 0.5f * q[1]) * h;
        ++applied;
        if (p[1] == q[1]) {
            const uint32_t y = SplitPixel(std::trunc(py0));
            for (int32_t r = 0; r < rectCount; ++r) {
                QoSplitRect& rc = rects[r];
                // In clockwise order an edge running right has the region below it and moves the
                // top down; one running left has it above and moves the bottom up.
                if (q[0] > p[0]) {
                    const uint32_t top = SplitDown(y, a);
                    // The side stops at the opposite one, so a rectangle wholly outside ends up
                    // empty, not inverted.
                    if (top > rc.top)
                        rc.top = top < rc.bottom ? top : rc.bottom;
                } else {
                    const uint32_t bottom = SplitUp(y, a);
                    if (bottom < rc.bottom)
                        rc.bottom = bottom > rc.top ? bottom : rc.top;
                }
            }
            continue;
        }
        const float slope = (px1 - px0) / (py1 - py0);
        for (int32_t r = 0; r < rectCount; ++r) {
            QoSplitRect& rc = rects[r];
            // The edge is extended as a straight line to the rectangle's present top and bottom,
            // and the outer of the two crossings counts, so that no part of the region is cut off.
            // An edge from pixel (960, 0) to (320, 720) gives a rectangle of that height the right
            // limit 960.
            const float xt = px0 + (float(rc.top) - py0) * slope;
            const float xb = px0 + (float(rc.bottom) - py0) * slope;
            if (py1 > py0) {  // runs downwards on the screen: the region lies to its left
                const uint32_t right = SplitUp(SplitPixel(std::ceil(xt > xb ? xt : xb)), a);
                if (right < rc.right)
                    rc.right = right > rc.left ? right : rc.left;
            } else {
                const uint32_t left = SplitDown(SplitPixel(std::floor(xt < xb ? xt : xb)), a);
                if (left > rc.left)
                    rc.left = left < rc.right ? left : rc.right;
            }
        }
    }
    return applied;
}

void QoSplitScreenResetForTests() {
    QoSplitScreen = QoSplitScreenState{};
    QoSplitScreenDisabled = 0;
}
