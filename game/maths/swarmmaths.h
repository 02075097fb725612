// The maths the critter swarms run on: a per-frame table of frame-rate
// independent damping factors, the zone polygon with its inside test and the
// nearest point along its edge path, a Catmull-Rom spline through the zone's
// points with a position and an orientation frame at any parameter, bounds of
// a point path, a table of 256 unit headings, and per-view frustums with
// clipping of vertical spans against them (so that swarm work no camera sees
// is skipped).
//
// Points are VuVecs (four floats). Angles are 16-bit turns held in ints. A
// spline parameter x addresses edge trunc(x) of a zone at the fraction
// x - trunc(x). Everything here runs on the main thread; the damping table is
// unsynchronised.
#pragma once

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

struct CritterZone;
struct PointPath;
struct QoCamera;

// ---- Damping --------------------------------------------------------------

// The time constants (seconds) of the damping factors, in table order.
inline constexpr int kSwarmDampCount = 17;
inline constexpr float kSwarmDampTimes[kSwarmDampCount] = {
    0.03f, 0.05f, 0.075f, 0.1f, 0.1125f, 0.125f, 0.2f, 0.25f, 0.3f,
    0.4f,  0.5f,  0.75f,  1.0f, 1.5f,    2.0f,   3.0f, 4.0f};

// SwarmDamp[0] is always 0; SwarmDamp[1 + i] is the fraction of the remaining
// distance that a value with half-life kSwarmDampTimes[i] covers in one step
// of the current frame. Refilled once a frame by SwarmSetDampFactors.
extern float SwarmDamp[1 + kSwarmDampCount];

// *v += (target - *v) * k, k a factor of SwarmDamp.
void DampToward(float* v, float target, float k);
// Limits dt (raised to a non-zero minDt; cut to 0.1 when slowMotion is below
// 1; cut to a non-zero maxDt), then refills SwarmDamp with 1 - 1 / 2^(dt / T)
// for each time constant T.
void SwarmSetDampFactors(float slowMotion, float dt, float maxDt, float minDt);

// ---- Zones ----------------------------------------------------------------

// The spline parameter (edge index + fraction) of the point of the zone's
// edge path nearest to p: an edge whose range (0 <= t <= 1) holds p and from
// whose line p lies fewest half-widths away (below 100, ties to the earlier
// edge), unless p lies in a corner's wedge (past the end of the edge before
// it and before the start of the edge after it) nearer than that, which gives
// the corner. -10000.0 when nothing qualifies, and for a null zone, one of
// fewer than 2 points or more than kCritterZoneMaxEdges edges. An edge of
// zero length or half-width never qualifies, nor do the corners beside an
// edge of zero length.
float ZoneNearestParam(const CritterZone* z, const VuVec* p);
// 1 when p lies inside the polygon of the n points (the last equal to the
// first) on the ground plane, else 0: the parity of the edges crossed by the
// ray from p toward +z. An edge counts p.x in the range between its ends'
// x that is open at the smaller end and closed at the larger one, so a point
// level with a corner's x is counted once where the outline passes the
// corner and not at all or twice where it turns back. 0 for null points, or
// more than kCritterZoneMaxEdges edges.
int ZonePolygonContainsXZ(const VuVec* pts, int n, const VuVec* p);
// p strictly inside the zone's box on all three axes and inside its polygon.
int ZoneContains(const CritterZone* z, const VuVec* p);

// ---- Splines --------------------------------------------------------------

// out = a + (b - a) t on x, y, z; w kept.
void VecLerp4(VuVec* out, const VuVec* a, const VuVec* b, float t);
// The point at t of the segment from p1 to p2: straight when linear is
// non-zero (w kept), else the uniform Catmull-Rom curve with p0 and p3 as the
// neighbours (w = 1).
void CatmullRomSegment(VuVec* out, const VuVec* p0, const VuVec* p1, const VuVec* p2,
                       const VuVec* p3, float t, int linear);
// The point at x of the spline through points[0..edges]: straight first and
// last edges, which extend linearly beyond the ends, curved edges between.
// With fewer than two points: the first point, or the origin for none (x, y,
// z written, w kept).
void SplineEvalAt(VuVec* out, const VuVec* points, float x, int edges, int linear);
// The zone spline's point at x, x held to 0 .. edges - 0.00001 (so
// -10000.0 gives the first point). Returns 1; 0 for a null zone or points.
int ZoneSplinePos(const CritterZone* z, float x, VuVec* out, int linear);
// The zone spline's frame at x (below 0 taken as 0): row 0 the unit tangent
// from x - 0.1 to x + 0.1, row 1 up (0, 1, 0), row 2 = row 0 x row 1, row 3
// the point (its w 1 where the curved form was used, else kept); the w of
// rows 0 and 1 is 1.0, that of row 2 kept. Returns 1; 0 for a null zone or
// points.
int ZoneSplineFrame(const CritterZone* z, float x, QoMtx* out, int linear);
// The same at the parameter ZoneNearestParam gives for p.
int ZoneNearestSplinePos(const CritterZone* z, const VuVec* p, VuVec* out, int linear);
int ZoneNearestSplineFrame(const CritterZone* z, const VuVec* p, QoMtx* out, int linear);

// ---- Point paths ----------------------------------------------------------

// (point i, 0) for 0 <= i < n (and i below the path's count); (0, 0, 0, 1)
// otherwise and for a null path.
void PathPointW(const PointPath* p, int i, VuVec* out, int n);
// The box of the path's points (w 1). A null or empty path gives (0, 0, 0, 1)
// in both.
void PathBounds(const PointPath* p, VuVec* min, VuVec* max);

// ---- Scalars and headings -------------------------------------------------

// The largest whole number not above x.
inline constexpr auto& FloorF = QoFloor;
// cos a / sin a; 10000.0 where the sine is 0.
float CotAngle16(int a);

inline constexpr int kHeadingTableSize = 256;
// Entry k = the unit heading of the angle 0x8000 + 256 k (row 2 of
// QoMtxSetRotY, y = 0), w = 0.
void BuildHeadingTable(VuVec* table);
// Entry (a & 0xFFFF) >> 8: callers pass the heading minus 0x8000, and get
// the heading of the nearest lower multiple of 256.
const VuVec* HeadingTableEntry(const VuVec* table, int a);

// out = a + (b - a) (y - a.y) / (b.y - a.y), w = 0: the point of the line
// through a and b at height y. A level segment (b.y = a.y, or so nearly
// level that the ratio overflows) gives a.
void PointOnSegmentAtHeight(const VuVec* a, const VuVec* b, float y, VuVec* out);
// out = unit(v x (0, 1, 0)), w = 1.
void HorizontalPerpendicular(const VuVec* v, VuVec* out);

// ---- View frustums --------------------------------------------------------

// A view's frustum: five planes (n, d with n.p + d the distance, positive
// outside) in the order left, right, near, bottom, top, and the eight corners
// they were made from: four near (w 1) and four far (w 0), each ring in the
// order left-bottom, left-top, right-top, right-bottom. There is no far
// plane.
struct SwarmFrustum {
    QoVec4 planes[5];
    VuVec corners[8];
};

// The corners in the camera's own space: near distance 1, far the camera's
// far distance held to 500, half-angles from half the vertical field of view
// plus extraDegrees (each converted to a 16-bit angle on its own), widths
// from the camera's aspect (height over width).
void BuildFrustumCorners(const QoCamera* c, SwarmFrustum* f, float extraDegrees);
// The corners (no extra angle) placed in the world by the camera's matrix,
// and the planes through them.
void BuildFrustumPlanes(const QoCamera* c, SwarmFrustum* f);
// BuildFrustumPlanes into entry view of SwarmFrustumTable; views outside
// 0..3 are ignored.
void BuildViewFrustum(int view, const QoCamera* c);
// s = (x, yLow, z, yHigh) is a vertical span; [*tMin, *tMax] a range of x
// offsets from s.x. Narrows the range to where the span can touch the
// frustum (the looser of its two ends against each plane); 1 when it stays
// non-empty.
int FrustumClipSpanX(const SwarmFrustum* f, const VuVec* s, float* tMin, float* tMax);
// The same along dir, the two ends of the span followed separately: the
// range becomes the hull of the ends' ranges; 1 when it is non-empty.
int FrustumClipColumn(const SwarmFrustum* f, const VuVec* s, const QoVec* dir, float* tMin,
                      float* tMax);

// ---- Debug drawing --------------------------------------------------------

// A 3-D line from a to b. A width above 1 (in screen pixels) adds lines
// beside it across the current camera's view, spread over the width, each
// end's spacing one pixel at that end's depth; a line seen end-on, behind
// the camera or without a lens stays one line.
void DrawLine3(const QoVec* a, const QoVec* b, uint32_t colour, float width = 1.0f);
// An arrow along m's z axis, its axes scaled by size: a shaft from -z to +z,
// a triangle from the tip through -x and +x, and a mast up y.
void DrawDebugArrow(const QoMtx* m, float size, uint32_t colour);
// DrawDebugArrow(m, 0.25, SwarmDebugColour).
void DrawDebugArrowSmall(const QoMtx* m);

// SwarmDamp back to zeros.
void SwarmMathsResetForTests();
