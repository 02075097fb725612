// The game's geometry tests and aiming: sphere and upright-ellipsoid overlap,
// plane tests with push-out, point-near-ray tests, 2-D segment intersection,
// point-in-polygon and segment crossing on the ground plane, a circle hit,
// a distance fade from the camera, and intercept and throw solvers.
//
// XZ means the ground plane: y is ignored. Headings are the angle of
// (dx, dz) as QoATan2Ang gives it. Results are 0/1 ints unless stated.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Points in a row: count points, the first at points, each stride bytes after
// the one before (12 for packed QoVec). Editor splines and polygons use it;
// a polygon is closed by repetition (its last point equals its first), so a
// polygon of n corners has count n + 1.
struct PointPath {
    int16_t count;
    int16_t stride;
    QoVec* points;
};

// Point i of the path, stepping by its stride.
inline const QoVec* PointPathAt(const PointPath* p, int i) {
    return reinterpret_cast<const QoVec*>(reinterpret_cast<const char*>(p->points) +
                                          static_cast<intptr_t>(i) * p->stride);
}

// A point of the plane; callers on the ground plane pass (x, -z).
struct Point2D {
    float x, y;
};

// 1 when the spheres touch or overlap.
int SpheresOverlap(const QoVec* c1, float r1, const QoVec* c2, float r2);
// The swept points, tried from the last back to the first, as spheres of
// `radius`: 1 when one meets the sphere at `centre`; `distSq` is then the
// squared distance to the centre from `from`, or from that point when
// `from` is null.
int SweptPointsMeetSphere(const QoVec* points, int count, float radius, const QoVec* centre,
                          float r, const QoVec* from, float* distSq);
// Upright ellipsoids of horizontal radius r and vertical half-height h: the
// vertical gap is scaled by (r1 + r2) / (h1 + h2) unless both are spheres.
int EllipsoidsOverlap(const QoVec* c1, float r1, float h1, const QoVec* c2, float r2, float h2);
// d = (p + normal * offset - planePoint) . normal goes to distOut (nullable).
// 0 when d > 0; else pushedOut (nullable) = p + normal * (0.5 - d) and 1.
int PlaneTestPush(const QoVec* p, const QoVec* planePoint, const QoVec* normal, QoVec* pushedOut,
                  float offset, float* distOut);
// 1 when (p - planePoint) . normal >= 0.
int PointInFrontOfPlane(const QoVec* p, const QoVec* planePoint, const QoVec* normal);
// 1 when p lies on the right of the line a -> b (or on it).
int PointRightOfLine2D(float px, float py, float ax, float ay, float bx, float by);
// 0 outside the triangle (and for a degenerate or reversed triangle); 2 when
// inside past both of the tests against the edges from a, else 1.
int PointInTriangle2D(float px, float py, float ax, float ay, float bx, float by, float cx,
                      float cy);
// 1 when the segments a0-a1 and b0-b1 meet within both. The points where
// their lines meet go to onA and onB (nullable) even when that is outside;
// parallel and zero-length segments give 0 and write nothing.
int SegmentIntersect2D(const Point2D* a0, const Point2D* a1, const Point2D* b0, const Point2D* b1,
                       Point2D* onA, Point2D* onB);
// When p is inside the polygon (wantInside non-zero) or outside it (wantInside
// 0), returns 1 with the polygon edge nearest p: edgeStart and edgeEnd
// (nullable) receive its corners in polygon order. Otherwise, and for a null
// point or polygon or one of fewer than three corners, 0.
int PolygonContainsXZ(const QoVec* p, const PointPath* poly, QoVec* edgeEnd, QoVec* edgeStart,
                      int wantInside);
// 1 when p lies ahead of origin along the unit vector dir with its squared
// distance from the ray at most maxDistSq (stored to distSqOut, nullable).
int PointNearRay(const QoVec* origin, const QoVec* dir, const QoVec* p, float maxDistSq,
                 float* distSqOut);
int PointNearRayXZ(const QoVec* origin, const QoVec* dir, const QoVec* p, float maxDistSq);
// 1 when centre lies strictly ahead of start along the unit direction (a
// projection above 0) and its squared distance from the ray is at most
// radiusSq (stored to distSqOut, nullable); else 0.
int RaySphere_Test(const QoVec* start, const QoVec* dir, const QoVec* centre, float radiusSq,
                   float* distSqOut);
// How far along a -> b the point p lies, 0..1.
float FractionAlongXZ(const QoVec* p, const QoVec* a, const QoVec* b);
// The distance of p from the line through a and b.
float DistanceFromLineXZ(const QoVec* p, const QoVec* a, const QoVec* b);
// 1 when the segments cross, with the fractions of the crossing along each
// (tA, tB nullable). A point exactly on the other line counts as on its
// positive side.
int SegmentsCrossXZ(const QoVec* a0, const QoVec* a1, const QoVec* b0, const QoVec* b1, float* tA,
                    float* tB);
// The smallest distance between the segments, with the fractions of the
// closest points along each (0 with the crossing fractions when they cross).
float SegmentsClosestXZ(const QoVec* a0, const QoVec* a1, const QoVec* b0, const QoVec* b1,
                        float* tA, float* tB);
// The fraction along start -> end at which the segment enters the circle, 0
// for no hit (and when start is inside). hitOut (nullable) gets x and z of
// the entry point; its y is left alone.
float CircleHitXZ(const QoVec* start, const QoVec* end, const QoVec* centre, float radius,
                  QoVec* hitOut);
// value faded out between near and far from the current camera's eye: value
// up to near, 0 from far on.
float CameraDistanceFade(const QoVec* p, float near, float far, float value);
// Where a projectile of the given speed meets a target moving at constant
// velocity (three refinements): the aim vector from the shooter, and the
// point (nullable). A speed of 0 aims at the target itself.
void PredictIntercept(const QoVec* shooter, const QoVec* target, const QoVec* targetVel,
                      float speed, QoVec* aimOut, QoVec* pointOut);
// The launch velocity of a throw from start at the given horizontal speed
// that meets the moving target under gravity.
void CalcThrowVelocity(QoVec* velOut, const QoVec* start, const QoVec* target,
                       const QoVec* targetVel, float speed, float gravity);
