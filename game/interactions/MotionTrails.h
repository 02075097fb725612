// Motion trails ("streaks"): fading ribbons behind a moving edge (a swung
// blade, a limb, a flying body). A driver hands its trail one sample a frame
// (the edge's two ends, a life and a colour); the trail keeps the samples as
// a chain of points, newest first, joins neighbours with cubic Bezier curves
// (computed once per sample), ages the points by the frame time, frees the
// oldest when its life has run out and draws as one textured strip whose
// alpha fades with the points' lives.
//
// Everything lives in one block of 128 points and 32 trails that
// InitStreaks takes from the permanent arena at start-up: nothing is
// allocated afterwards. Trail_ResetAll empties the pools when a level's
// play is set up, Trail_Update ages them every level frame and
// Trail_DrawAll draws them in the level's draw pass.
//
// A driver holds its trail in a variable of its own (the owner slot, a
// TrailRecord pointer) that outlives the trail: the variable of a long-lived
// record (a character's trails[]). The trail writes null into the variable
// when it is given up, and only while the variable still names it; a
// record whose variables go away first calls Trail_GiveUp. Trail_ResetAll
// forgets every owner slot without writing to it; a variable that still
// names a trail it no longer owns is taken as empty.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstddef>
#include <cstdint>

struct QoMaterial;
struct QoPrimVertex;

constexpr int32_t kTrailPoints = 128;
constexpr int32_t kTrailRecords = 32;
constexpr int32_t kTrailCurvePoints = 7;  // interpolated points 1..7 of a segment
constexpr int32_t kTrailMaxSubdivisions = 8;
constexpr int32_t kTrailDrawVerts = 256;

struct TrailPoint {
    TrailPoint* next;  // the older neighbour (the next free point on the free list)
    TrailPoint* prev;  // the newer neighbour
    QoVec edgeA;
    QoVec edgeB;
    QoVec tangentA;
    QoVec tangentB;
    // Points 1..subdivisions - 1 (at index i - 1) of the segment from the
    // newer neighbour to this point.
    QoVec curveA[kTrailCurvePoints];
    QoVec curveB[kTrailCurvePoints];
    int32_t subdivisions;
    float life;  // seconds left
};

struct TrailRecord {
    TrailRecord* next;  // links in the active or the free list
    TrailRecord* prev;
    TrailPoint* points;       // the newest point, null when empty
    int16_t index;            // 0..31
    uint8_t style;            // non-zero: drawn with the second streak material
    uint32_t touched;         // fed since the last update
    TrailRecord** ownerSlot;  // the driver's variable, null once given up
    uint32_t colour;          // ARGB; the top byte is the base alpha
    const void* ownerKey;     // who drives it (the character or object record)
};

// The pools' block: the 128 points, then the 32 trails, at this build's
// record sizes.
constexpr size_t kTrailBlockBytes =
    sizeof(TrailPoint) * kTrailPoints + sizeof(TrailRecord) * kTrailRecords;

// The two streak materials (null until InitStreaks makes them).
extern QoMaterial* Streak_Materials[2];

// Reserves the block from the arena window [*cursor, *end) (the cursor
// aligned first and moved past it) and clears both materials; then, with a
// texture name, makes the two streak materials with the texture the name
// gives. The name's extension, if any, is replaced by ".dds" (so
// "stuff\streak.pnt" loads "stuff\streak.dds"); a name without one gets
// ".dds" added. False, with no pools (trails are dropped), when the window
// cannot hold the block; a missing texture leaves the trails undrawn.
bool InitStreaks(const char* textureName, uintptr_t* cursor, uintptr_t* end);

// Every trail and point back on the free lists (trails numbered 0..31 with
// no owner slot); the drivers' variables are not written.
void Trail_ResetAll();

// Feeds the trail held in *ownerSlot with the sample (edge A and edge B),
// starting one when the variable is empty or when the trail in it has
// another owner key (that one is left to fade). No free trail: the sample
// is dropped. No free point: the trail's newest point is overwritten.
void Trail_AddPoint(const QoVec sample[2], float life, uint32_t colour, TrailRecord** ownerSlot,
                    int32_t style, const void* ownerKey);

// Ages the trails by dt (0 changes nothing): a trail not fed since the last
// update is given up by its driver; every point loses dt of its life; the
// oldest point of a trail is freed once its life is over (at most one per
// trail and update); an empty trail goes back to the free list.
void Trail_Update(float dt);

// The cubic Bezier point with control points p0 + t0 and p3 + t1 (each
// tangent negated first when its flag is set): out, returned.
QoVec* Trail_BezierPoint(QoVec* out, const QoVec* p0, const QoVec* p3, const QoVec* t0,
                         const QoVec* t1, int32_t negateT0, int32_t negateT1, float t);

// Draws every active trail as a strip of at most 256 vertices (fewer than 4:
// not drawn); a trail that would overflow the buffer ends the pass.
void Trail_DrawAll();

// The driver gives its variable's trail up (it fades on its own) and the
// variable becomes null. Null or empty does nothing.
void Trail_GiveUp(TrailRecord** ownerSlot);

// The first active trail (newest started first), null none; the pools'
// free counts.
const TrailRecord* Trail_FirstActive();
int32_t Trail_FreeTrails();
int32_t Trail_FreePoints();

// The strip drawer the draw pass hands each trail to (QoPrimDrawStrip3d
// unless a test replaces it; null restores it).
using TrailStripDrawFn = int32_t (*)(const QoPrimVertex* verts, int32_t count, const QoMtx* matrix,
                                     QoMaterial* material);
void Trail_SetStripDrawer(TrailStripDrawFn fn);

void MotionTrailsResetForTests();
