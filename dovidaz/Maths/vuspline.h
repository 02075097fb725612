// Cubic Bezier segments of level splines: evaluating a segment, measuring
// its length and finding the point at a distance along it.
//
// A segment is four points in the order P0 (start), C0 (the control point
// after the start), P1 (end), C1 (the control point before the end); only
// their x, y and z are read. Lengths are measured by midpoint subdivision: a
// piece whose midpoint lies within kSplineFlatness of its chord's midpoint
// counts as straight, and pieces are split at most kSplineDepthLimit times
// deep, so a segment is measured by at most four chords. A segment with a
// coordinate that is not finite measures 0 and its points are P0.
#pragma once

#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

constexpr float kSplineFlatness = 0.01f;
constexpr int32_t kSplineDepthLimit = 2;
// Bisection steps of Spline_PointAtDistance at most.
constexpr int32_t kSplineSearchSteps = 256;

// out = (1 - t)³ P0 + 3t(1 - t)² C0 + 3t²(1 - t) C1 + t³ P1, w = 0.
void Spline_EvalSegment(VuVec* out, const QoVec* p0, const QoVec* c0, const QoVec* p1,
                        const QoVec* c1, float t);

// The length of the segment.
float Spline_SegmentLength(const QoVec* p0, const QoVec* c0, const QoVec* p1, const QoVec* c1);

// The length of the part from P0 to the point at parameter 1 - x: x = 1
// gives 0, x = 0 the whole length.
float Spline_LengthToParameter(const QoVec* p0, const QoVec* c0, const QoVec* p1, const QoVec* c1,
                               float x);

// The point at the arc length `distance` from P0, found by bisection on the
// parameter until the measured length is within kSplineFlatness of it (at
// most kSplineSearchSteps steps); w = 1. Returns 1.
int32_t Spline_PointAtDistance(VuVec* out, const QoVec* p0, const QoVec* c0, const QoVec* p1,
                               const QoVec* c1, float distance);
