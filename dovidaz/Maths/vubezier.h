// Lengths along cubic Bezier segments, by recursive midpoint subdivision:
// a piece whose control polygon is longer than its chord by no more than the
// tolerance counts as straight.
#pragma once

#include "dovidaz/Maths/vuvec.h"

// The flatness below which a piece is measured as straight; 0.001 at start.
extern float g_bezierTolerance;

// The length of the segment from p0 to p3 with the control points p1 (after
// p0) and p2 (before p3).
float BezierSegmentLength(const QoVec& p0, const QoVec& p1, const QoVec& p3, const QoVec& p2);

// The point at the distance along the same segment (its start below 0, its
// end past the length).
void BezierPointAtDistance(const QoVec& p0, const QoVec& p1, const QoVec& p3, const QoVec& p2,
                           float distance, QoVec* out);
