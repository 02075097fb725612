/*
 * Answers overlap, plane, ray and segment questions by plain arithmetic on the caller's vectors,
 * and solves where to aim or throw at a moving target. Nothing is stored between calls, though
 * CameraDistanceFade reads the current camera and CalcThrowVelocity the frame time. Several
 * ground-plane tests turn their input by minus a line's heading, so that x becomes the distance
 * across the line and z the distance along it. Larger tests build on smaller ones:
 * SegmentsClosestXZ first asks SegmentsCrossXZ, and PolygonContainsXZ counts hits from
 * SegmentIntersect2D.
 */
#include "game/maths/gamegeom.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "game/flow/gameflow.h"

namespace {

// Starting value of the nearest searches. PolygonContainsXZ compares it with squared distances, so
// there it reaches about 31,600 units; SegmentsClosestXZ compares it with plain distances.
constexpr float kFarAway = 1e9f;
// Measured in GroundPoint's flipped coordinates, so a polygon has to keep -z below this for the
// ray to pass its far side.
constexpr float kPolygonRayEnd = 100000.0f;
constexpr int kAimRefinements = 3;

float DistSqXZ(const QoVec* a, const QoVec* b) {
    const float dx = a->x - b->x;
    const float dz = a->z - b->z;
    return dx * dx + dz * dz;
}

// v turned about Y by minus the heading of dir, which lines dir up with +z:
// x is then across dir and z along it.
QoVec IntoHeadingFrame(const QoVec* v, const QoVec* dir) {
    QoVec local;
    QoVecRotateY(&local, v, -QoATan2Ang(dir->x, dir->z));
    return local;
}

// The across-distances of p0 and p1 from the line origin -> end.
void AcrossXZ(const QoVec* origin, const QoVec* end, const QoVec* p0, const QoVec* p1, float* x0,
              float* x1) {
    QoVec dir, r0, r1;
    QoVecSub(&dir, end, origin);
    QoVecSub(&r0, p0, origin);
    QoVecSub(&r1, p1, origin);
    *x0 = IntoHeadingFrame(&r0, &dir).x;
    *x1 = IntoHeadingFrame(&r1, &dir).x;
}

// The ground-plane distance of pt from the segment s0 -> s1, with the
// fraction along the segment of its nearest point. A zero-length segment
// measures from its start with the fraction 0.
float PointSegmentXZ(const QoVec* pt, const QoVec* s0, const QoVec* s1, float* fraction) {
    // With s0 (0, 0), s1 (0, 10) and pt (3, 14) as (x, z), the heading is 0, local is (3, 14) and
    // length is 10. The point lies 4 beyond the end, so the distance is sqrt(9 + 16) = 5 and the
    // fraction 1.
    QoVec dir, rel;
    QoVecSub(&dir, s1, s0);
    QoVecSub(&rel, pt, s0);
    const QoVec local = IntoHeadingFrame(&rel, &dir);
    const float length = QoSqrt(dir.x * dir.x + dir.z * dir.z);
    if (local.z < 0.0f) {
        *fraction = 0.0f;
        return QoSqrt(local.x * local.x + local.z * local.z);
    }
    if (local.z > length) {
        *fraction = 1.0f;
        const float beyond = local.z - length;
        return QoSqrt(local.x * local.x + beyond * beyond);
    }
    *fraction = QoSafeDiv(local.z, length);
    return QoFabs(local.x);
}

// The heading of b - a as a sine and cosine of its negation.
void NegHeadingSinCos(const QoVec* a, const QoVec* b, float* s, float* c) {
    // Negating the angle flips the sine but not the cosine. Hence z * c - x * s gives the distance
    // along a -> b, and x * c + z * s the distance across it.
    const int h = -QoATan2Ang(b->x - a->x, b->z - a->z);
    *s = QoSinAng(h);
    *c = QoCosAng(h);
}

Point2D GroundPoint(const QoVec* v) { return {v->x, -v->z}; }

}  // namespace

int SpheresOverlap(const QoVec* c1, float r1, const QoVec* c2, float r2) {
    const float reach = r1 + r2;
    return reach * reach >= QoVecDistSqrOnly(c2, c1) ? 1 : 0;
}

int SweptPointsMeetSphere(const QoVec* points, int count, float radius, const QoVec* centre,
                          float r, const QoVec* from, float* distSq) {
    // Going backwards lets the latest touching point decide distSq when `from` is null. On a miss
    // distSq is not written.
    for (int i = count - 1; i >= 0; --i) {
        if (!SpheresOverlap(&points[i], radius, centre, r))
            continue;
        const QoVec& f = from ? *from : points[i];
        const float dx = centre->x - f.x, dy = centre->y - f.y, dz = centre->z - f.z;
        *distSq = dx * dx + dy * dy + dz * dz;
        return 1;
    }
    return 0;
}

int EllipsoidsOverlap(const QoVec* c1, float r1, float h1, const QoVec* c2, float r2, float h2) {
    const float reach = r1 + r2;
    const float dx = c2->x - c1->x;
    const float dz = c2->z - c1->z;
    float dy = c2->y - c1->y;
    // Scaling the height gap turns the test into one between spheres. With r = 1 and h = 2 for
    // both and a gap of 3, dy becomes 3 * 2 / 4 = 1.5, and 2.25 is within 4. h1 + h2 must not be 0
    // when a half-height differs from its radius.
    if (h1 != r1 || h2 != r2)
        dy = dy * reach / (h1 + h2);
    return reach * reach >= dx * dx + dy * dy + dz * dz ? 1 : 0;
}

int PlaneTestPush(const QoVec* p, const QoVec* planePoint, const QoVec* normal, QoVec* pushedOut,
                  float offset, float* distOut) {
    QoVec q = *p;
    if (offset != 0.0f)
        QoVecAddScaled(&q, p, normal, offset);
    QoVec rel;
    QoVecSub(&rel, &q, planePoint);
    const float d = QoVecDot(&rel, normal);
    if (distOut)
        *distOut = d;
    if (d > 0.0f)
        return 0;
    // d already includes the offset while the push starts from p, so for a unit normal the offset
    // point ends 0.5 in front of the plane. With p 0.7 in front and an offset of -1, d is -0.3 and
    // p moves by 0.8 to 1.5.
    if (pushedOut)
        QoVecAddScaled(pushedOut, p, normal, 0.5f - d);
    return 1;
}

int PointInFrontOfPlane(const QoVec* p, const QoVec* planePoint, const QoVec* normal) {
    QoVec rel;
    QoVecSub(&rel, p, planePoint);
    // A point exactly on the plane counts as in front here, whereas PlaneTestPush treats it as
    // behind.
    return QoVecDot(&rel, normal) >= 0.0f ? 1 : 0;
}

int PointRightOfLine2D(float px, float py, float ax, float ay, float bx, float by) {
    return (px - ax) * (by - ay) + (py - ay) * (ax - bx) >= 0.0f ? 1 : 0;
}

int PointInTriangle2D(float px, float py, float ax, float ay, float bx, float by, float cx,
                      float cy) {
    if ((ax - bx) * (cy - by) + (ay - by) * (bx - cx) >= 0.0f)
        return 0;
    if ((py - by) * (bx - cx) + (px - bx) * (cy - by) < 0.0f)
        return 0;
    const bool pastB = (ax - px) * (by - py) + (ay - py) * (px - bx) >= 0.0f;
    const bool pastC = (ax - cx) * (py - cy) + (cx - px) * (ay - cy) >= 0.0f;
    return pastB && pastC ? 2 : 1;
}

int SegmentIntersect2D(const Point2D* a0, const Point2D* a1, const Point2D* b0, const Point2D* b1,
                       Point2D* onA, Point2D* onB) {
    const float ax = a1->x - a0->x;
    const float ay = a1->y - a0->y;
    const float bx = b1->x - b0->x;
    const float by = b1->y - b0->y;
    // Cross product of the two directions; 0 means they are parallel or one has no length, and the
    // divisions below would fail.
    const float den = ax * by - ay * bx;
    if (den == 0.0f)
        return 0;
    const float ox = a0->x - b0->x;
    const float oy = a0->y - b0->y;
    // t runs along a and u along b. For a from (0, 0) to (4, 0) and b from (1, -1) to (1, 1), den
    // is 8, t is 2 / 8 = 0.25 and u is 4 / 8 = 0.5, so they meet at (1, 0).
    const float t = (bx * oy - ox * by) / den;
    const float u = (ax * oy - ay * ox) / den;
    if (onA)
        *onA = {a0->x + t * ax, a0->y + t * ay};
    if (onB)
        *onB = {b0->x + u * bx, b0->y + u * by};
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f ? 1 : 0;
}

int PolygonContainsXZ(const QoVec* p, const PointPath* poly, QoVec* edgeEnd, QoVec* edgeStart,
                      int wantInside) {
    // Fewer than three corners (plus the repeated first) make no polygon.
    if (!p || !poly || !poly->points || poly->count < 4)
        return 0;
    const int count = poly->count;

    // Count the edges that a ground-plane ray from (p.x, -p.z) to
    // (p.x, 100000) meets: an odd count means inside.
    const Point2D from = GroundPoint(p);
    const Point2D to = {p->x, kPolygonRayEnd};
    int crossings = 0;
    for (int i = 1; i < count; ++i) {
        const Point2D e0 = GroundPoint(PointPathAt(poly, i - 1));
        const Point2D e1 = GroundPoint(PointPathAt(poly, i));
        crossings += SegmentIntersect2D(&from, &to, &e0, &e1, nullptr, nullptr);
    }
    const bool inside = (crossings & 1) != 0;
    if (inside != (wantInside != 0))
        return 0;

    const int last = count - 2;  // the last corner before the repeated first
    // The edge is picked by its corners: the one nearest p, then the closer of that corner's two
    // neighbours. Distance to the inside of an edge is not measured, so a long edge passing close
    // to p can lose to one with nearer corners.
    int nearest = 0;
    float best = kFarAway;
    for (int i = 0; i <= last; ++i) {
        const float d = DistSqXZ(p, PointPathAt(poly, i));
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    const int next = nearest == last ? 0 : nearest + 1;
    const int prev = nearest == 0 ? last : nearest - 1;
    // A tie goes to the previous corner. In a square with corners 0 to 3 and nearest 0, prev is 3
    // and next is 1, giving the edge 3 -> 0 or 0 -> 1, both in polygon order.
    const bool fromPrev =
        DistSqXZ(p, PointPathAt(poly, prev)) <= DistSqXZ(p, PointPathAt(poly, next));
    const int first = fromPrev ? prev : nearest;
    const int second = fromPrev ? nearest : next;
    if (edgeStart)
        *edgeStart = *PointPathAt(poly, first);
    if (edgeEnd)
        *edgeEnd = *PointPathAt(poly, second);
    return 1;
}

int PointNearRay(const QoVec* origin, const QoVec* dir, const QoVec* p, float maxDistSq,
                 float* distSqOut) {
    QoVec d;
    QoVecSub(&d, p, origin);
    const float along = QoVecDot(&d, dir);
    if (along < 0.0f)
        return 0;
    // Pythagoras: an offset of (3, 4, 0) from a ray along +x has along = 3 and off = 25 - 9 = 16.
    // This holds for a unit dir; another length would distort along.
    const float off = QoVecMagSqr(&d) - along * along;
    if (off > maxDistSq)
        return 0;
    if (distSqOut)
        *distSqOut = off;
    return 1;
}

int RaySphere_Test(const QoVec* start, const QoVec* dir, const QoVec* centre, float radiusSq,
                   float* distSqOut) {
    QoVec d;
    QoVecSub(&d, centre, start);
    // PointNearRay accepts a projection of 0, so the stricter check comes first. Written as a
    // negated comparison, it also turns away a NaN.
    if (!(QoVecDot(&d, dir) > 0.0f))
        return 0;
    return PointNearRay(start, dir, centre, radiusSq, distSqOut);
}

int PointNearRayXZ(const QoVec* origin, const QoVec* dir, const QoVec* p, float maxDistSq) {
    const float dx = p->x - origin->x;
    const float dz = p->z - origin->z;
    // The x and z of dir must have length 1 by themselves; a unit 3-D direction that slopes gives
    // too small a projection and too large a distance.
    const float along = dx * dir->x + dz * dir->z;
    if (along < 0.0f)
        return 0;
    const float off = dx * dx + dz * dz - along * along;
    return off <= maxDistSq ? 1 : 0;
}

float FractionAlongXZ(const QoVec* p, const QoVec* a, const QoVec* b) {
    float s, c;
    NegHeadingSinCos(a, b, &s, &c);
    const float d = (p->z - a->z) * c - (p->x - a->x) * s;
    if (d <= 0.0f)
        return 0.0f;
    const float length = (b->z - a->z) * c - (b->x - a->x) * s;
    // When a equals b the length is 0, so one of the two clamps returns before the division is
    // reached.
    if (d >= length)
        return 1.0f;
    return d / length;
}

float DistanceFromLineXZ(const QoVec* p, const QoVec* a, const QoVec* b) {
    float s, c;
    NegHeadingSinCos(a, b, &s, &c);
    // Measured to the endless line, so a point far past a or b can still give 0.
    return QoFabs(s * (p->z - a->z) + c * (p->x - a->x));
}

int SegmentsCrossXZ(const QoVec* a0, const QoVec* a1, const QoVec* b0, const QoVec* b1, float* tA,
                    float* tB) {
    float xb0, xb1, xa0, xa1;
    AcrossXZ(a0, a1, b0, b1, &xb0, &xb1);
    // Two ends of b on one side of a's line rule out a crossing. The second check swaps the roles,
    // because b may straddle that line beyond an end of a.
    if (QoSign(xb0) == QoSign(xb1))
        return 0;
    // Distances of a's ends from b's line split a in proportion: xa0 = -3 and xa1 = 1 put the
    // crossing at 3 / 4 of a.
    AcrossXZ(b0, b1, a0, a1, &xa0, &xa1);
    if (QoSign(xa0) == QoSign(xa1))
        return 0;
    // The signs differ, so one of each pair is negative and the sums are not 0.
    if (tA)
        *tA = QoFabs(xa0) / (QoFabs(xa1) + QoFabs(xa0));
    if (tB)
        *tB = QoFabs(xb0) / (QoFabs(xb1) + QoFabs(xb0));
    return 1;
}

float SegmentsClosestXZ(const QoVec* a0, const QoVec* a1, const QoVec* b0, const QoVec* b1,
                        float* tA, float* tB) {
    float crossA = 0.0f, crossB = 0.0f;
    if (SegmentsCrossXZ(a0, a1, b0, b1, &crossA, &crossB)) {
        if (tA)
            *tA = crossA;
        if (tB)
            *tB = crossB;
        return 0.0f;
    }
    // Each endpoint against the other segment, in this order; the endpoint's
    // own fraction is fixed and the measured one comes from the segment.
    struct Probe {
        const QoVec* point;
        const QoVec* s0;
        const QoVec* s1;
        bool onA;  // the endpoint belongs to segment a
        float endFraction;
    };
    // Segments that do not cross come closest at an end of one of them, so testing the four ends
    // is enough.
    const Probe probes[4] = {
        {b0, a0, a1, false, 0.0f},
        {b1, a0, a1, false, 1.0f},
        {a0, b0, b1, true, 0.0f},
        {a1, b0, b1, true, 1.0f},
    };
    float best = kFarAway;
    float bestA = 0.0f, bestB = 0.0f;
    for (const Probe& probe : probes) {
        float along = 0.0f;
        const float d = PointSegmentXZ(probe.point, probe.s0, probe.s1, &along);
        // The strict comparison keeps the earlier probe on a tie, as with parallel segments. If b0
        // wins at 0.3 along a, bestA is 0.3 and bestB is 0.
        if (d < best) {
            best = d;
            bestA = probe.onA ? probe.endFraction : along;
            bestB = probe.onA ? along : probe.endFraction;
        }
    }
    if (tA)
        *tA = bestA;
    if (tB)
        *tB = bestB;
    return best;
}

float CircleHitXZ(const QoVec* start, const QoVec* end, const QoVec* centre, float radius,
                  QoVec* hitOut) {
    const float r2 = radius * radius;
    const float c = DistSqXZ(centre, start);
    if (r2 >= c)
        return 0.0f;
    const float e = QoSqrt(c);
    const float h = QoSqrt(DistSqXZ(end, start));
    // The first test drops a circle out of reach of the whole segment; the second keeps a zero
    // length out of the divisions below.
    if (e - radius > h || !(h > 0.0f))
        return 0.0f;
    const float dirX = (end->x - start->x) / h;
    const float dirZ = (end->z - start->z) / h;
    const float o = dirX * (centre->x - start->x) + dirZ * (centre->z - start->z);
    if (o < 0.0f)
        return 0.0f;
    const float m = c - o * o;
    if (r2 < m)
        return 0.0f;
    // o is the distance along to the point nearest the centre, and the root is half the chord, so
    // the difference is the entry. With the centre 6 along and 3 aside and a radius of 5, t is 6 -
    // 4 = 2, or 0.2 of a segment 10 long.
    const float t = o - QoSqrt(r2 - m);
    if (h < t)
        return 0.0f;
    if (hitOut) {
        hitOut->x = start->x + dirX * t;
        hitOut->z = start->z + dirZ * t;
    }
    return t / h;
}

float CameraDistanceFade(const QoVec* p, float near, float far, float value) {
    if (value <= 0.0f)
        return 0.0f;
    // A current camera must exist once value is positive. Row 3 of its matrix holds the eye
    // position.
    const auto& eye = QoCameraCurrent->mtx.m[3];
    const QoVec eyePos = {eye[0], eye[1], eye[2]};
    const float d2 = QoVecDistSqrOnly(p, &eyePos);
    if (d2 >= far * far)
        return 0.0f;
    if (d2 <= near * near)
        return value;
    // Reaching this line means that d2 lies strictly between the two squares, so for non-negative
    // bounds far - near is above 0. For near 10, far 30 and distance 15, three quarters of value
    // remain.
    return value * (1.0f - (QoSqrt(d2) - near) / (far - near));
}

void PredictIntercept(const QoVec* shooter, const QoVec* target, const QoVec* targetVel,
                      float speed, QoVec* aimOut, QoVec* pointOut) {
    QoVec meet = *target;
    // The flight time to the last guess moves the target from its starting point, not from that
    // guess. A target 10 away receding at 1 from a shot of speed 10 gives 11, 11.1, then 11.11;
    // the exact answer is 11.111.
    for (int i = 0; i < kAimRefinements; ++i) {
        QoVec aim;
        QoVecSub(&aim, &meet, shooter);
        QoVecAddScaled(&meet, target, targetVel, QoSafeDiv(QoVecMag(&aim), speed));
    }
    // Measured again because the loop's last aim belongs to the guess before. The vector keeps its
    // full length.
    QoVec aim;
    QoVecSub(&aim, &meet, shooter);
    if (aimOut)
        *aimOut = aim;
    if (pointOut)
        *pointOut = meet;
}

void CalcThrowVelocity(QoVec* velOut, const QoVec* start, const QoVec* target,
                       const QoVec* targetVel, float speed, float gravity) {
    // Heights of the refinement count from 0, not from start.y.
    const QoVec ground = {start->x, 0.0f, start->z};
    QoVec meet = *target;
    for (int i = 0; i < kAimRefinements; ++i) {
        QoVec w;
        QoVecSub(&w, &meet, &ground);
        QoVecAddScaled(&meet, target, targetVel, QoSafeDiv(QoVecMag(&w), speed));
    }
    // speed is horizontal, so the final time uses ground distance, unlike the refinement, whose
    // distances include height.
    const float time = QoSafeDiv(QoSqrt(DistSqXZ(&meet, start)), speed);
    const float rise = QoSafeDiv(meet.y - start->y, time + GameFrameTime);
    // gravity is negative for a downward pull, so subtracting it adds lift. Ignoring the frame
    // time, a level target 10 away at speed 5 takes 2; with gravity -10 the launch is 0 + 10, and
    // 10 * 2 - 5 * 4 returns to height 0.
    velOut->y = rise - gravity * 0.5f * time;
    const int h = QoATan2Ang(meet.x - start->x, meet.z - start->z);
    velOut->x = speed * QoSinAng(h);
    velOut->z = speed * QoCosAng(h);
}
