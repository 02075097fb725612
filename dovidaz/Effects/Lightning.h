// Lightning bolt subdivision: a bolt is an ordered chain of points between
// its two ends, built by recursive midpoint displacement. Each segment is
// split at a displaced midpoint until its pieces are shorter than the type's
// minimum, or shorter than a length that grows with the square of the camera
// distance (level of detail), or until 128 segments have been looked at for
// the build. A bolt may follow a Catmull-Rom curve through its four control
// points, or bow sideways as a half sine wave over its length.
//
// Points come from the bolt's own free list first, then from the points that
// bolts gave back to the shared pool, then from the pool's unused part.
#pragma once

#include <cstdint>

#include "davade/qomath/qotypes.h"

struct VfxBoltPoint {
    QoVec pos;
    float distance;  // along the bolt
    VfxBoltPoint* prev;
    VfxBoltPoint* next;
};

// What the subdivision reads of a bolt's type.
struct VfxBoltType {
    float lodFactor;
    float minSegmentLength;
    float jaggedness;       // displacement per unit of segment length
    float maxDisplacement;  // 0: no limit
};

struct VfxBolt {
    QoVec curve[4];  // control points; the curve runs from curve[1] to curve[2]
    uint8_t followCurve;
    float length;
    VfxBoltPoint* first;  // the ordered point list
    VfxBoltPoint* last;
    VfxBoltPoint* freeList;  // points kept from earlier builds (linked by next)
    QoVec axis1;             // displacement axes
    QoVec axis2;
    const VfxBoltType* type;
    float bowAmplitude;
    QoVec bowDirection;
};

constexpr int32_t kVfxBoltSplitLimit = 128;
constexpr int32_t kVfxBoltPointPoolSize = 2048;

// Global inputs of the subdivision: the camera position, the global detail
// factor (1 at start), and the segment counter, cleared before each build.
extern QoVec VfxBoltCameraPos;
extern float VfxBoltDetailFactor;
extern int32_t VfxBoltSegmentCounter;

// A point at pos with the distance, from the bolt's free list or the shared
// pool; null when both are empty. The point is not linked into the list.
// A null bolt takes from the shared pool only.
VfxBoltPoint* VfxBoltPointNew(VfxBolt* bolt, const QoVec* pos, float distance);
// Moves every point of the bolt's list to its free list.
void VfxBoltPointsRelease(VfxBolt* bolt);
// Gives every point of the bolt's list and of its free list back to the
// shared pool, for a bolt that goes away.
void VfxBoltPointsFree(VfxBolt* bolt);
// Appends a point to the end of the bolt's list.
void VfxBoltPointAppend(VfxBolt* bolt, VfxBoltPoint* point);
// Points of the shared pool not yet handed out (given-back ones included).
int32_t VfxBoltPointPoolFree();

// Inserts points between a and b, which must be neighbours in the bolt's
// list (a before b).
void Lightning_Subdivide(VfxBolt* bolt, VfxBoltPoint* a, VfxBoltPoint* b);

// The pool whole again, the camera at the origin, detail 1, counter 0.
void VfxBoltResetForTests();
