/*
 * Moves followers along lists of points by distance, and measures paths, samples them and finds
 * where two come closest. An init function fills a PathFollower, and PathFollowerAdvance then
 * moves it forward or back, keeping its segment, distance along it, position and fraction in
 * agreement. The follower holds a pointer to the path, so the path and its points must outlive it.
 * Followers read points through PointPathAt, while PathLength, PathSegmentAngles and
 * PathEvalAtFraction index the array directly.
 */
#include "game/maths/gamepath.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

constexpr float kPathFarAway = 1e9f;
// The nudge that makes PathsClosestApproach's followers work out their
// position and fraction.
constexpr float kSettleDistance = 0.00001f;

// A loop has one more segment, from the last point back to the first: 4 points make 4 segments
// when looping and 3 when open.
int SegmentCount(int n, int looping) { return looping ? n : n - 1; }

// The followers step by the stride.
float SegmentLength(const PointPath* p, int i) {
    return QoVecDistOnly(PointPathAt(p, (i + 1) % p->count), PointPathAt(p, i));
}

// The whole loop's length, stepping by the stride.
float LoopLength(const PointPath* p) {
    float total = 0.0f;
    for (int i = 0; i < p->count; ++i)
        total += SegmentLength(p, i);
    return total;
}

void Lerp(QoVec* dst, const QoVec* a, const QoVec* b, float v) {
    dst->x = a->x + (b->x - a->x) * v;
    dst->y = a->y + (b->y - a->y) * v;
    dst->z = a->z + (b->z - a->z) * v;
}

void PlaceOnSegment(PathFollower* f) {
    const PointPath* p = f->path;
    // A segment without length puts the follower on its first point instead of dividing by zero.
    const float v = f->segmentLength == 0.0f ? 0.0f : f->along / f->segmentLength;
    Lerp(&f->position, PointPathAt(p, f->segment), PointPathAt(p, (f->segment + 1) % p->count), v);
}

// A follower on a looping path that has gone a whole lap: the distance left
// comes down to less than a lap, so that no distance can keep it going
// round. False when the loop has no length to go round.
bool ShortenToLessThanALap(const PointPath* p, float* distance) {
    // The remainder keeps the sign of the distance, so a backward move stays backward: -250 on a
    // loop of 100 becomes -50.
    const float total = LoopLength(p);
    if (!(total > 0.0f))
        return false;
    *distance = std::fmod(*distance, total);
    return true;
}

}  // namespace

float PathLength(const PointPath* p, int closed) {
    if (!p || !p->points || p->count < 2)
        return 0.0f;
    const int n = p->count;
    const int segments = SegmentCount(n, closed);
    float total = 0.0f;
    for (int i = 0; i < segments; ++i)
        total += QoVecDistOnly(&p->points[(i + 1) % n], &p->points[i]);
    return total;
}

// A rejected path leaves the follower cleared with a null path, on which PathFollowerAdvance
// returns at once. A negative distance starts at the first point, just as 0 does.
void PathFollowerInit(PathFollower* f, const PointPath* p, float distance, int looping) {
    if (!f)
        return;
    *f = {};
    if (!p || !p->points || p->count < 2)
        return;
    f->path = p;
    f->looping = looping ? 1 : 0;
    f->segmentLength = SegmentLength(p, 0);
    if (distance > 0.0f) {
        PathFollowerAdvance(f, distance);
    } else {
        f->position = *PointPathAt(p, 0);
        f->fraction = 0.0f;
    }
}

// Uses up the distance one segment at a time and carries the surplus into the next. On an open
// path with segments of 3 and 5, a follower 2 into the first that moves 4 has 3 left over, ends 3
// into the second and gets the fraction (1 + 0.6) / 2 = 0.8.
void PathFollowerAdvance(PathFollower* f, float distance) {
    if (!f || !f->path || !f->path->points || f->path->count < 2)
        return;
    const PointPath* p = f->path;
    const int n = p->count;
    const int segments = SegmentCount(n, f->looping);
    if (f->segment < 0 || f->segment >= segments)
        return;

    int stepped = 0;  // segments passed since the last lap check
    while (distance > 0.0f) {
        f->along = f->along + distance;
        // Landing exactly on a segment's end counts as the start of the next one, or as the finish
        // on an open path's last segment.
        if (f->along < f->segmentLength) {
            PlaceOnSegment(f);
            break;
        }
        distance = f->along - f->segmentLength;
        f->segment = static_cast<int16_t>(f->segment + 1);
        if (f->segment >= segments) {
            if (!f->looping) {
                f->finished = 1;
                f->position = *PointPathAt(p, n - 1);
                f->fraction = 1.0f;
                // The follower rests at the full length of the last segment, a valid place from
                // which a negative distance can walk it back.
                f->along = f->segmentLength;
                f->segment = static_cast<int16_t>(segments - 1);
                return;
            }
            f->segment = 0;
        }
        f->along = 0.0f;
        f->segmentLength = SegmentLength(p, f->segment);
        // With nothing left the loop ends without PlaceOnSegment, so the position has to be set
        // here.
        if (distance == 0.0f)
            f->position = *PointPathAt(p, f->segment);
        // Only a loop gets this far: an open path reaches its end and returns before it has passed
        // that many segments.
        if (++stepped >= segments && distance > 0.0f) {
            stepped = 0;
            if (!ShortenToLessThanALap(p, &distance)) {
                f->position = *PointPathAt(p, f->segment);
                break;
            }
        }
    }
    while (distance < 0.0f && f->segment >= 0) {
        f->along = f->along + distance;
        // A negative along is exactly the distance still to go. From 1 with a move of -3 it is -2;
        // a previous segment of length 5 is then entered at 5 and left at 3.
        distance = f->along;
        if (f->along >= 0.0f) {
            PlaceOnSegment(f);
            break;
        }
        f->segment = static_cast<int16_t>(f->segment - 1);
        if (f->segment < 0) {
            if (!f->looping) {
                f->finished = 1;
                f->position = *PointPathAt(p, 0);
                f->fraction = 0.0f;
                f->along = 0.0f;
                f->segment = 0;
                return;
            }
            f->segment = static_cast<int16_t>(segments - 1);
        }
        f->segmentLength = SegmentLength(p, f->segment);
        f->along = f->segmentLength;
        if (distance == 0.0f)
            f->position = *PointPathAt(p, (f->segment + 1) % n);
        if (++stepped >= segments && distance < 0.0f) {
            stepped = 0;
            if (!ShortenToLessThanALap(p, &distance)) {
                f->position = *PointPathAt(p, (f->segment + 1) % n);
                break;
            }
        }
    }
    // A zero-length segment counts as not yet begun.
    const float into = QoSafeDiv(f->along, f->segmentLength);
    // Every segment takes an equal share of the fraction whatever its length, so equal steps of it
    // are not equal distances. PathEvalAtFraction divides the path the same way.
    f->fraction = (static_cast<float>(f->segment) + into) / static_cast<float>(segments);
}

// Starts at the nearest point of the path, not the nearest spot on a segment. The range runs from
// first up to but not including last; first itself is tested even when last is not above it.
void PathFollowerInitNearest(const QoVec* point, PathFollower* f, const PointPath* p, int looping,
                             int first, int last) {
    if (!f)
        return;
    *f = {};
    if (!point || !p || !p->points || p->count < 2)
        return;
    f->path = p;
    f->looping = looping ? 1 : 0;
    const int n = p->count;
    if (first < 0)
        first = 0;
    if (first >= n)  // past the last point: nothing to start on
        return;
    if (last < 0 || last > n)
        last = n;
    int nearest = first;
    float best = kPathFarAway;
    int i = first;
    do {
        const float d = QoVecDistSqrOnly(point, PointPathAt(p, i));
        // The starting limit is compared with squared distances, so points more than about 31623
        // units away do not count and first stands. Of equally near points the earliest wins.
        if (d < best) {
            best = d;
            nearest = i;
        }
        ++i;
    } while (i < last);
    f->segment = static_cast<int16_t>(nearest);
    f->along = 0.0f;
    f->segmentLength = SegmentLength(p, nearest);
    f->position = *PointPathAt(p, nearest);
    f->fraction = QoSafeDiv(0.0f, f->segmentLength) +
                  static_cast<float>(nearest) / static_cast<float>(SegmentCount(n, f->looping));
}

void PathsClosestApproach(const PointPath* a, int loopA, PathFollower* fa, const PointPath* b,
                          int loopB, PathFollower* fb) {
    if (!fa || !fb)
        return;
    *fa = {};
    *fb = {};
    fa->path = a;
    fa->looping = loopA ? 1 : 0;
    fb->path = b;
    fb->looping = loopB ? 1 : 0;
    if (!a || !b || !a->points || !b->points || a->count <= 0 || b->count <= 0)
        return;

    const int na = a->count;
    const int nb = b->count;
    float best = kPathFarAway;
    int bestA = 0, bestB = 0;
    float fracA = 0.0f, fracB = 0.0f;
    for (int i = 0; i < SegmentCount(na, fa->looping); ++i) {
        for (int j = 0; j < SegmentCount(nb, fb->looping); ++j) {
            float tA = 0.0f, tB = 0.0f;
            const float d =
                SegmentsClosestXZ(PointPathAt(a, i), PointPathAt(a, (i + 1) % na),
                                  PointPathAt(b, j), PointPathAt(b, (j + 1) % nb), &tA, &tB);
            if (d < best) {
                best = d;
                bestA = i;
                bestB = j;
                fracA = tA;
                fracB = tB;
            }
            // Leaves only the inner loop. The outer one goes on, but the strict comparison above
            // keeps the first pair that touches.
            if (d == 0.0f)
                break;
        }
    }
    const struct {
        PathFollower* f;
        int segment;
        float fraction;
    } results[2] = {{fa, bestA, fracA}, {fb, bestB, fracB}};
    for (const auto& r : results) {
        r.f->segment = static_cast<int16_t>(r.segment);
        r.f->segmentLength = SegmentLength(r.f->path, r.segment);
        r.f->along = r.fraction * r.f->segmentLength;
        // Segment and along were set by hand, so this tiny move fills in position and fraction. On
        // an open path whose closest spot is its very end it also sets finished.
        PathFollowerAdvance(r.f, kSettleDistance);
    }
}

void PathSegmentAngles(int index, const PointPath* p, int looping, uint16_t* pitchOut,
                       uint16_t* yawOut) {
    if (!pitchOut && !yawOut)
        return;
    if (!p || !p->points || index < 0 || index >= p->count)
        return;
    const int n = p->count;
    const QoVec* at = &p->points[index];
    QoVec d = {0.0f, 0.0f, 0.0f};
    // The direction at a point is the sum of the legs into and out of it, so the longer leg weighs
    // more. With points (0, 0, 0), (0, 0, 3) and (1, 0, 3) the middle one gets (1, 0, 3), a yaw of
    // about 18 degrees. The ends of an open path have a single leg.
    const int prev = index > 0 ? index - 1 : (looping ? n - 1 : -1);
    const int next = index + 1 < n ? index + 1 : (looping ? 0 : -1);
    if (prev >= 0) {
        QoVec in;
        QoVecSub(&in, at, &p->points[prev]);
        QoVecAdd(&d, &d, &in);
    }
    if (next >= 0) {
        QoVec out;
        QoVecSub(&out, &p->points[next], at);
        QoVecAdd(&d, &d, &out);
    }
    if (pitchOut)
        *pitchOut = static_cast<uint16_t>(QoATan2Ang(d.y, QoSqrt(d.x * d.x + d.z * d.z)));
    if (yawOut)
        *yawOut = static_cast<uint16_t>(QoATan2Ang(d.x, d.z));
}

void PathEvalAtFraction(const PointPath* p, float t, QoVec* posOut, uint16_t* yawOut,
                        uint16_t* pitchOut, int looping) {
    if (yawOut)
        *yawOut = 0;
    if (pitchOut)
        *pitchOut = 0;
    if (!p || !p->points || p->count < 1 || !posOut)
        return;
    const int n = p->count;
    // Written as a negated test so that a NaN also becomes 0.
    if (!(t > 0.0f))
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    const int segments = SegmentCount(n, looping);
    // The place on the path in 16.16 fixed point: with 4 segments and t = 0.3 it is 78643, which
    // is index 1 and sub 13107, about 0.2 of the way to the next point.
    const int64_t h = static_cast<int64_t>(static_cast<float>(segments) * 65536.0f * t);
    int index = static_cast<int>(h >> 16);
    const int sub = static_cast<int>(h & 0xFFFF);
    // At t = 1 a loop's index is one past the last point, which is the first point again.
    if (looping && index == n)
        index = 0;
    *posOut = p->points[index];
    PathSegmentAngles(index, p, looping, pitchOut, yawOut);

    int next = index + 1;
    if (next >= n) {
        if (!looping)
            return;
        next = 0;
    }
    if (sub == 0)
        return;
    const float v = static_cast<float>(sub) / 65536.0f;
    Lerp(posOut, &p->points[index], &p->points[next], v);
    uint16_t nextPitch = 0, nextYaw = 0;
    PathSegmentAngles(next, p, looping, &nextPitch, &nextYaw);
    // Blends along the shorter turn, and the cast wraps the sum: halfway from 0xFF00 to 0x0100
    // adds 0x100 and gives 0.
    if (yawOut)
        *yawOut = static_cast<uint16_t>(*yawOut + QoFtoI(AngleDiff16(*yawOut, nextYaw) * v));
    if (pitchOut)
        *pitchOut =
            static_cast<uint16_t>(*pitchOut + QoFtoI(AngleDiff16(*pitchOut, nextPitch) * v));
}
