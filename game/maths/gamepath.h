// Point paths and path followers: objects that move along editor polylines
// (a creature's route, a character walking in, a camera track), forward or
// back, stopping at the ends of open paths and wrapping round looping ones.
//
// An open path of n points has n - 1 segments (i, i + 1); a looping path has
// n, the last one (n - 1, 0). The follower, the length, the fraction
// evaluation and the segment angles all need at least 2 points to move.
#pragma once

#include "game/maths/gamegeom.h"

#include <cstdint>

// One moving object's place on a path; owned by the caller.
struct PathFollower {
    const PointPath* path;  // null when the follower is clear
    int16_t segment;        // the current segment
    uint8_t looping;        // non-zero: the path wraps from its last point to its first
    uint8_t finished;       // 1 once an open path's end (or start, going back) was reached
    float along;            // distance travelled along the current segment
    float segmentLength;
    QoVec position;
    float fraction;  // 0..1 along the whole path
};

// The path's length, closed or not; 0 for a null path or one of fewer than 2
// points.
float PathLength(const PointPath* p, int closed);
// Clears f and, for a path of at least 2 points, starts it on p at its first
// point, advanced by distance when that is positive.
void PathFollowerInit(PathFollower* f, const PointPath* p, float distance, int looping);
// Moves f by distance along its path (negative goes back). An open path stops
// at its ends with finished = 1; a looping path wraps.
void PathFollowerAdvance(PathFollower* f, float distance);
// Clears f and starts it at the first point of the segment, among first to
// last - 1, whose first point is nearest to point.
void PathFollowerInitNearest(const QoVec* point, PathFollower* f, const PointPath* p, int looping,
                             int first, int last);
// Places fa on a and fb on b at the two paths' closest points on the ground
// plane.
void PathsClosestApproach(const PointPath* a, int loopA, PathFollower* fa, const PointPath* b,
                          int loopB, PathFollower* fb);
// The pitch and yaw of the path at point index, from the sum of its incoming
// and outgoing segments. Outputs are nullable.
void PathSegmentAngles(int index, const PointPath* p, int looping, uint16_t* pitchOut,
                       uint16_t* yawOut);
// The position and heading at fraction t (0..1) of the whole path. The angle
// outputs are nullable.
void PathEvalAtFraction(const PointPath* p, float t, QoVec* posOut, uint16_t* yawOut,
                        uint16_t* pitchOut, int looping);
