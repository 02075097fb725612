/*
 * Finds which camera socks hold a point and turns the ones found into a camera position, a look
 * point and tuning values. GameCam_BuildSockData runs first and records segment lengths and which
 * pairs of socks do not touch; GameCam_FindSockAtPoint uses those pairs to skip socks away from
 * the previous one. GameCam_EvalSocks searches at the players' centre and averages a camera over
 * the socks found, and GameCam_EvalSocksBlended re-runs it once per sock to ease between two
 * partners. They share g_sockSearch, which each search overwrites, so results must be read or
 * copied before the next search.
 */
#include "game/levels/SockSearch.h"

#include "davade/qo3d/qoscene.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/levels/SockTable.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Starts with no forced, best or current sock (-1), the same state SockSearchResetForTests
// restores.
constinit SockSearchState g_sockSearch = {{}, {}, 0, -1, {}, -1, {}, {}, -1};
// Points into the memory range given to GameCam_BuildSockData, so that memory must outlive its use
// here. Null means no build has completed.
constinit SockSetData* g_sockSetData = nullptr;

namespace {

// 65536 / (2 * pi) is about 10430.378, so 16384 becomes about 1.5708 radians, a quarter turn.
constexpr float kSockSearch_fromAngle = 1.0f / 10430.378f;  // 16-bit turns to radians
// Look points are turned this far off the mid path's heading (a twelfth of
// a turn).
constexpr int32_t kSockSearch_lookYawOffset = 5461;
// How far below the camera the floor-clearance probe looks.
constexpr float kSockSearch_floorRange = 100.0f;

// Clears only what one search produces. The forced sock, the current sock and the look overrides
// live on, and old distances stay in place, so entries at or past found mean nothing.
void SockSearch_clearState() {
    std::memset(g_sockSearch.results, 0, sizeof g_sockSearch.results);
    g_sockSearch.found = 0;
    g_sockSearch.best = -1;
}

// The gate for each sock a search tests: it takes a null set and an index out of range, so callers
// may pass a previous or forced index unchecked.
bool SockSearch_usable(const SockSet* set, int32_t i) {
    if (!set || i < 0 || i >= kSockMax)
        return false;
    const Sock& s = set->records[i];
    return s.valid && !(s.flags & kSockTurnedOff);
}

// Points are packed as three floats each. The index is not checked here; the caller wraps it by
// the point count.
QoVec SockSearch_pathPoint(const QoSceneSpline* path, int32_t i) {
    const float* p = path->points + 3 * i;
    return {p[0], p[1], p[2]};
}

QoVec SockSearch_add(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
QoVec SockSearch_sub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
QoVec SockSearch_scale(const QoVec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float SockSearch_length(const QoVec& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// (0, 0, 1) turned by the pitch and then the yaw (16-bit angles).
QoVec SockSearch_direction(int32_t pitch, int32_t yaw) {
    // Yaw 0 looks along +z and yaw 16384 along +x. A positive pitch looks down, since y is
    // -sin(pitch).
    const float p = float(pitch) * kSockSearch_fromAngle;
    const float y = float(yaw) * kSockSearch_fromAngle;
    return {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
}

// A segment's box: from the segment record of a tube, else from the side
// paths' points at its two ends.
bool SockSearch_segmentBox(const Sock& s, int32_t seg, QoVec* min, QoVec* max) {
    if (s.segments) {
        *min = s.segments[seg].min;
        *max = s.segments[seg].max;
        return true;
    }
    // Until a first point is found the box holds nothing to grow, so that point seeds both
    // corners. With no side path at all the answer is false and min and max are left unwritten.
    bool any = false;
    for (int32_t side = 0; side < 4; ++side)
        for (float f : {0.0f, 1.0f}) {
            QoVec p;
            if (!Socks_SidePoint(&s, side, seg, f, &p))
                continue;
            if (!any)
                *min = *max = p;
            else
                Aabb_Grow(&p, min, max);
            any = true;
        }
    return any;
}

bool SockSearch_overlap(const QoVec& amin, const QoVec& amax, const QoVec& bmin, const QoVec& bmax,
                        bool heightToo) {
    // The comparisons are strict, so boxes that merely share a face count as overlapping: x ranges
    // 0..5 and 5..9 overlap.
    if (amax.x < bmin.x || bmax.x < amin.x || amax.z < bmin.z || bmax.z < amin.z)
        return false;
    return !heightToo || !(amax.y < bmin.y || bmax.y < amin.y);
}

bool SockSearch_touch(const Sock& a, const Sock& b) {
    // One flat sock is enough to drop the height test for the pair, so such socks can touch even
    // when they lie at different heights.
    const bool height = !(a.flags & kSockFlat) && !(b.flags & kSockFlat);
    const QoVec amin = {a.boundsMin[0], a.boundsMin[1], a.boundsMin[2]};
    const QoVec amax = {a.boundsMax[0], a.boundsMax[1], a.boundsMax[2]};
    const QoVec bmin = {b.boundsMin[0], b.boundsMin[1], b.boundsMin[2]};
    const QoVec bmax = {b.boundsMax[0], b.boundsMax[1], b.boundsMax[2]};
    // The whole bounds are compared first, which spares distant pairs the segment by segment loop
    // below.
    if (!SockSearch_overlap(amin, amax, bmin, bmax, height))
        return false;
    // Bounds can overlap where the socks themselves do not, as with an L-shaped sock around
    // another, so at least one pair of segment boxes must overlap too. Segments without a box are
    // passed over.
    for (int32_t i = 0; i < a.segmentCount; ++i) {
        QoVec smin, smax;
        if (!SockSearch_segmentBox(a, i, &smin, &smax))
            continue;
        for (int32_t k = 0; k < b.segmentCount; ++k) {
            QoVec tmin, tmax;
            if (SockSearch_segmentBox(b, k, &tmin, &tmax) &&
                SockSearch_overlap(smin, smax, tmin, tmax, height))
                return true;
        }
    }
    return false;
}

// Whether the two socks list each other as partners; the entry of b in
// a's list.
const SockBlend* SockSearch_partner(const Sock& a, int32_t b) {
    // Looks in a's list only; GameCam_EvalSocksBlended asks in both directions to learn whether
    // the partnership is mutual.
    for (int32_t i = 0; i < a.blendCount && i < kSockBlendMax; ++i)
        if (a.blends[i].sock == b)
            return &a.blends[i];
    return nullptr;
}

// Eases in and out with two parabolas that meet at 0.5: 0.25 gives 0.125, 0.75 gives 0.875. The
// negated test also sends a NaN to 0.
float SockSearch_ease(float t) {
    if (!(t > 0.0f))
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
}

}  // namespace

// ---- Geometry ----------------------------------------------------------------------------------

int32_t Angle16_Diff(int32_t a, int32_t b) {
    // The mask wraps the difference into one turn before the sign is chosen, so 100 - 65436 gives
    // 200. The range is -32767 to 32768: an exact half turn comes out positive and does not fit an
    // int16_t.
    int32_t d = (a - b) & 0xFFFF;
    if (d > 32768)
        d -= 65536;
    return d;
}

// The box must already hold a real point, since a zeroed box would keep the origin inside it. fmin
// and fmax pass over a NaN coordinate when the other value is a number.
void Aabb_Grow(const QoVec* point, QoVec* min, QoVec* max) {
    if (!point || !min || !max)
        return;
    min->x = std::fmin(min->x, point->x);
    min->y = std::fmin(min->y, point->y);
    min->z = std::fmin(min->z, point->z);
    max->x = std::fmax(max->x, point->x);
    max->y = std::fmax(max->y, point->y);
    max->z = std::fmax(max->z, point->z);
}

// For (0,0,0), (3,0,0), (3,0,4) the open length is 7, and closing adds the way back, 5, for 12. A
// closed list of two points counts its one edge twice.
float PointList_Length(const QoVec* points, int32_t count, bool closed) {
    if (!points || count < 2)
        return 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i + 1 < count; ++i)
        sum += SockSearch_length(SockSearch_sub(points[i + 1], points[i]));
    if (closed)
        sum += SockSearch_length(SockSearch_sub(points[0], points[count - 1]));
    return sum;
}

// A point exactly on the plane counts as front.
bool HalfSpace_IsFront(const QoVec* normal, const QoVec* origin, const QoVec* point) {
    return Plane_Distance(normal, origin, point) >= 0.0f;
}

// Works in the xz plane by the sign of a cross product. With a at (0,0) and b at (0,1), points
// with px >= 0 pass, so the accepted side of a line heading +z is +x. Points on the line pass too.
bool Side2D_IsLeft(float px, float pz, float ax, float az, float bx, float bz) {
    return (px - ax) * (bz - az) + (pz - az) * (ax - bx) >= 0.0f;
}

// Signed, positive on the side the normal points to. It is a true distance only for a normal of
// unit length; otherwise it is scaled by that length.
float Plane_Distance(const QoVec* normal, const QoVec* origin, const QoVec* point) {
    const QoVec d = SockSearch_sub(*point, *origin);
    return d.x * normal->x + d.y * normal->y + d.z * normal->z;
}

// Meant for two planes whose normals face each other: distances 1 and 3 give 0.25, 0 on plane A
// and 1 on plane B. The result is not clamped, so -1 and 5 give -0.25. A zero sum returns 0
// instead of dividing.
float PlanePair_Fraction(const QoVec* point, const QoVec* originA, const QoVec* normalA,
                         const QoVec* originB, const QoVec* normalB) {
    const float a = Plane_Distance(normalA, originA, point);
    const float b = Plane_Distance(normalB, originB, point);
    return a + b != 0.0f ? a / (a + b) : 0.0f;
}

// Distance in the xz plane from the line through origin and towards, without a sign; height plays
// no part. The heading is cut to a whole 16-bit step first, so far points carry a small error.
// When both ends coincide the heading is 0 and the result is the x offset.
float HeadingLine_Distance(const QoVec* towards, const QoVec* origin, const QoVec* point) {
    const int32_t heading =
        int32_t(std::atan2(towards->x - origin->x, towards->z - origin->z) / kSockSearch_fromAngle);
    const float h = float(heading) * kSockSearch_fromAngle;
    return std::fabs((point->x - origin->x) * std::cos(h) - (point->z - origin->z) * std::sin(h));
}

// ---- Preparing the set -------------------------------------------------------------------------

int32_t GameCam_BuildSockData(SockSet* set, uintptr_t* cursor, uintptr_t end) {
    // Dropped before anything can fail, so after a failed build GameCam_SocksApart answers false
    // for each pair and searches skip nothing.
    g_sockSetData = nullptr;
    if (!set || !cursor)
        return 0;
    // Hands out aligned pieces from the caller's range by moving the cursor. The first test
    // catches wraparound from the alignment, and comparing the size with end - at avoids an
    // overflow that at + bytes could have.
    auto take = [&](uintptr_t bytes, uintptr_t align) -> void* {
        const uintptr_t at = (*cursor + (align - 1)) & ~(align - 1);
        if (at < *cursor || at > end || end - at < bytes)
            return nullptr;
        *cursor = at + bytes;
        return reinterpret_cast<void*>(at);
    };
    auto* data = static_cast<SockSetData*>(take(sizeof(SockSetData), 16));
    if (!data)
        return 0;
    // The range may hold old data. Zeroing leaves null length arrays and a total of 0 for socks
    // skipped below, and no pair marked apart.
    std::memset(data, 0, sizeof *data);
    for (int32_t i = 0; i < kSockMax; ++i) {
        Sock& s = set->records[i];
        if (!s.valid || s.segmentCount == 0)
            continue;
        const uintptr_t bytes = uintptr_t(s.segmentCount) * sizeof(float);
        auto* lengths = static_cast<float*>(take(bytes, alignof(float)));
        auto* running = static_cast<float*>(take(bytes, alignof(float)));
        if (!lengths || !running)
            return 0;  // out of room: the cursor stays where it stopped
        float total = 0.0f;
        for (int32_t seg = 0; seg < s.segmentCount; ++seg) {
            float length = 0.0f;
            // A segment runs from its own mid point to the next. The modulo lets the last segment
            // of a closed path run back to point 0.
            if (s.mid && s.mid->pointCount > 0) {
                const int32_t n = s.mid->pointCount;
                length =
                    SockSearch_length(SockSearch_sub(SockSearch_pathPoint(s.mid, (seg + 1) % n),
                                                     SockSearch_pathPoint(s.mid, seg % n)));
            } else {
                // Without a mid path, the start and end points of the side paths are summed and
                // the difference divided by the number of sides, which is the distance between the
                // two average points.
                QoVec a = {}, b = {};
                QoVec p;
                int32_t sides = 0;
                for (int32_t side = 0; side < 4; ++side)
                    if (Socks_SidePoint(&s, side, seg, 0.0f, &p)) {
                        a = SockSearch_add(a, p);
                        Socks_SidePoint(&s, side, seg, 1.0f, &p);
                        b = SockSearch_add(b, p);
                        ++sides;
                    }
                if (sides)
                    length = SockSearch_length(SockSearch_sub(b, a)) / float(sides);
            }
            lengths[seg] = length;
            // The length before this segment, stored before the sum grows: segments of 3 and 4
            // give running lengths 0 and 3 and a total of 7.
            running[seg] = total;
            total += length;
        }
        data->segmentLength[i] = lengths;
        data->runningLength[i] = running;
        data->totalLength[i] = total;
    }
    *cursor = (*cursor + 15) & ~uintptr_t(15);
    // Rounding up to 16 can step past the end even though each piece fitted, so the cursor is held
    // at the end.
    if (*cursor > end)
        *cursor = end;
    for (int32_t j = 0; j < kSockMax; ++j)
        for (int32_t k = 0; k < kSockMax; ++k) {
            // Pairs with an invalid sock keep a clear bit. The turned-off flag is not looked at
            // here, so switching a sock on or off needs no new build.
            if (j == k || !set->records[j].valid || !set->records[k].valid)
                continue;
            // Row k was finished in an earlier turn of the outer loop, so its bit is copied and
            // the touch test runs once per pair. The word is index >> 5 and the bit index & 31:
            // sock 37 is bit 5 of word 1.
            if (k < j) {  // symmetric
                if (data->apart[k][j >> 5] & (1u << (j & 31)))
                    data->apart[j][k >> 5] |= 1u << (k & 31);
                continue;
            }
            if (!SockSearch_touch(set->records[j], set->records[k]))
                data->apart[j][k >> 5] |= 1u << (k & 31);
        }
    // Published only once the whole table is filled. The return value is the table size, not the
    // number of valid socks.
    data->built = 1;
    g_sockSetData = data;
    return kSockMax;
}

// True only when a build proved that the pair does not touch. Bad indices and a missing build give
// false, which makes callers test a sock rather than skip it.
bool GameCam_SocksApart(int32_t j, int32_t k) {
    const SockSetData* d = g_sockSetData;
    if (!d || !d->built || j < 0 || k < 0 || j >= kSockMax || k >= kSockMax)
        return false;
    return (d->apart[j][k >> 5] & (1u << (k & 31))) != 0;
}

// ---- Finding -----------------------------------------------------------------------------------

void GameCam_ForceSock(int32_t sock) { g_sockSearch.forcedSock = sock; }

int32_t GameCam_FindSockAtPoint(const SockSet* set, const QoVec* point, int32_t previousSock,
                                int32_t previousSegment, SockResult* result) {
    // A forced sock serves one search. It is taken and cleared before any other work, so it is
    // used up even when the set or the point is null.
    const int32_t forced = g_sockSearch.forcedSock;
    g_sockSearch.forcedSock = -1;
    SockSearch_clearState();
    if (point)
        g_sockSearch.point = *point;
    uint32_t mask = 0;
    bool secondPass = false;
    bool skipped = false;
    float bestDistance = kSockOutside;
    auto test = [&](int32_t i, int32_t hint) {
        // Further socks are ignored once the result slots are full, so the order of testing
        // decides which ones are kept.
        if (!SockSearch_usable(set, i) || g_sockSearch.found >= kSockSearchSlots)
            return;
        SockResult r = {};
        const float d = Socks_FindPosition(hint, set, point, &r, i);
        // Written as a negated less-than so that a NaN distance is rejected together with
        // kSockOutside.
        if (!(d < kSockOutside))
            return;
        const int32_t slot = g_sockSearch.found++;
        g_sockSearch.results[slot] = r;
        g_sockSearch.distances[slot] = d;
        // The mask has 32 bits, so socks from index 32 up are counted in found but leave no bit.
        if (i < 32)
            mask |= 1u << i;
        // Strictly smaller wins, so on a tie the sock tested first stays best; in a normal search
        // that favours the previous sock.
        if (g_sockSearch.best < 0 || d < bestDistance) {
            g_sockSearch.best = slot;
            bestDistance = d;
        }
    };
    if (set && point) {
        // A forced sock is the sole candidate: if it does not hold the point, nothing is found and
        // no other sock is tried.
        if (forced >= 0) {
            test(forced, -1);
        } else {
            // The scan begins at the previous sock and wraps: from 5 it runs up to the last index,
            // then 0 to 4. Only the previous sock gets the segment hint, as the hint is an index
            // into its own segments.
            const bool known = previousSock >= 0 && previousSock < kSockMax;
            const int32_t start = known ? previousSock : 0;
            for (int32_t n = 0; n < kSockMax && g_sockSearch.found < kSockSearchSlots; ++n) {
                const int32_t i = (start + n) % kSockMax;
                if (known && i != previousSock && GameCam_SocksApart(previousSock, i)) {
                    // Only usable socks count as skipped; otherwise the second pass could run with
                    // nothing new to test.
                    skipped = skipped || SockSearch_usable(set, i);
                    continue;
                }
                test(i, n == 0 && known ? previousSegment : -1);
            }
            // Covers a point that jumped to a sock not touching the previous one, where the first
            // pass would find nothing.
            if (g_sockSearch.found == 0 && skipped) {
                secondPass = true;
                for (int32_t i = 0; i < kSockMax && g_sockSearch.found < kSockSearchSlots; ++i)
                    test(i, -1);
            }
        }
    }
    if (result) {
        if (g_sockSearch.best >= 0) {
            *result = g_sockSearch.results[g_sockSearch.best];
            // These three go only into the caller's copy; the entries in g_sockSearch.results do
            // not receive them.
            result->mask = mask;
            result->foundCount = uint8_t(g_sockSearch.found);
            result->secondPass = secondPass ? 1 : 0;
        } else {
            *result = SockResult{};
            result->sock = -1;
            result->segment = -1;
        }
    }
    return g_sockSearch.found;
}

// ---- Evaluating --------------------------------------------------------------------------------

int32_t GameCam_EvalSocks(const SockSet* set, const QoVec* fallback, bool restrict,
                          const QoVec* positions, const QoVec* second, int32_t count,
                          SockResult* result, SockEval* out) {
    SockEval eval = {};
    // The look overrides hold for one evaluation: they are copied and their flags cleared before
    // any early return, so they go even when no sock is found.
    const float overrides[2] = {g_sockSearch.lookBlendOverride[0],
                                g_sockSearch.lookBlendOverride[1]};
    const uint8_t overridden[2] = {g_sockSearch.lookBlendOverrideSet[0],
                                   g_sockSearch.lookBlendOverrideSet[1]};
    g_sockSearch.lookBlendOverrideSet[0] = g_sockSearch.lookBlendOverrideSet[1] = 0;
    // With nothing found, out holds this fallback camera, or zeros without one, and the return
    // value is 0.
    if (fallback)
        eval.camera = *fallback;
    QoVec centre = {}, secondCentre = {};
    float meanHeight = 0.0f;
    for (int32_t i = 0; positions && i < count; ++i) {
        centre = SockSearch_add(centre, positions[i]);
        // Without second positions, the second centre equals the first.
        secondCentre = SockSearch_add(secondCentre, second ? second[i] : positions[i]);
    }
    if (!set || !positions || count <= 0) {
        if (out)
            *out = eval;
        return 0;
    }
    centre = SockSearch_scale(centre, 1.0f / float(count));
    secondCentre = SockSearch_scale(secondCentre, 1.0f / float(count));
    meanHeight = centre.y;
    const QoVec look = centre;
    SockResult previous = {};
    previous.sock = -1;
    previous.segment = -1;
    // result is read as well as written: the last call's sock and segment steer this search, so
    // the caller should keep it between calls.
    if (result)
        previous = *result;
    SockResult found;
    if (GameCam_FindSockAtPoint(set, &centre, previous.sock, previous.segment, &found) == 0) {
        if (result)
            *result = found;
        if (out)
            *out = eval;
        return 0;
    }
    if (result)
        *result = found;
    const int32_t current = found.sock;
    QoVec sumC = {}, sumL = {}, sumOffset = {};
    float sumValues[7] = {};
    int32_t used = 0, offsets = 0;
    for (int32_t n = 0; n < g_sockSearch.found; ++n) {
        // Under restrict, only the best sock and those not known to be apart from it take part in
        // the average. The best sock is never apart from itself, so it stays in.
        const SockResult& r = g_sockSearch.results[n];
        if (restrict && r.sock != current && GameCam_SocksApart(current, r.sock))
            continue;
        const Sock& s = set->records[r.sock];
        QoVec c = r.camPoint;
        // Pull-back along the camera path's direction.
        if (s.pullbackRatio != 0.0f)
            c = SockSearch_add(
                c, SockSearch_scale(SockSearch_direction(r.camPitch, r.camYaw), s.pullbackRatio));
        // Lateral and height follow of the centre's offset from the track.
        c.x += (centre.x - r.point.x) * s.lateralRatio;
        c.z += (centre.z - r.point.z) * s.lateralRatio;
        // The ratios scale how far the centre strays from the track: 4 units off with a ratio of
        // 0.5 moves the camera 2.
        c.y += s.verticalRatio * (centre.y - r.point.y);
        const QoVec offset = {s.camOffset[0], s.camOffset[1], s.camOffset[2]};
        const bool blended = (s.offsetBlendRatio[0] > 0.0f || s.offsetBlendRatio[1] > 0.0f ||
                              s.offsetBlendRatio[2] > 0.0f) &&
                             (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f);
        if (blended) {
            QoVec target = SockSearch_add(secondCentre, offset);
            // Height is then taken from the camera as placed so far, not from the second centre.
            if (s.flags & kSockPullbackYRef)
                target.y = c.y + offset.y;
            float* axes[3] = {&c.x, &c.y, &c.z};
            const float wanted[3] = {target.x, target.y, target.z};
            for (int32_t a = 0; a < 3; ++a) {
                const float ratio = s.offsetBlendRatio[a];
                // Each axis blends alone: a ratio of 1 or more lands on the target, 0.25 goes a
                // quarter of the way, and 0 or less leaves the axis as it was.
                if (ratio >= 1.0f)
                    *axes[a] = wanted[a];
                else if (ratio > 0.0f)
                    *axes[a] += (wanted[a] - *axes[a]) * ratio;
            }
            sumOffset = SockSearch_add(sumOffset, offset);
            ++offsets;
        } else if (offset.y != 0.0f) {
            // Replaces the height worked out above, vertical follow included: a mean height of 2
            // and an offset of 5 put the camera at 7.
            c.y = meanHeight + offset.y;
            sumOffset = SockSearch_add(sumOffset, offset);
            ++offsets;
        }
        // The path height acts as a lower limit only. It comes before the distance step, which may
        // still change the height.
        if ((s.flags & kSockYLimits) && c.y < r.camPoint.y)
            c.y = r.camPoint.y;
        // A fixed distance from the look point, or an approach toward it.
        if (s.distToTarget > 0.0f) {
            // Keeps the direction from look point to camera and rescales it: 10 units away with a
            // wanted 4 scales by 0.4. The XZ flag measures flat distance and leaves the height
            // alone. A camera exactly on the look point has no direction and stays put.
            QoVec d = SockSearch_sub(c, look);
            if (s.flags & kSockDistToTargetXZ)
                d.y = 0.0f;
            const float len = SockSearch_length(d);
            if (len > 0.0f) {
                const QoVec placed =
                    SockSearch_add(look, SockSearch_scale(d, s.distToTarget / len));
                c.x = placed.x;
                c.z = placed.z;
                if (!(s.flags & kSockDistToTargetXZ))
                    c.y = placed.y;
            }
        } else if (s.distRatio != 0.0f) {
            // Used only when no fixed distance is set; 0.25 moves the camera a quarter of the way
            // to the look point.
            c = SockSearch_add(c, SockSearch_scale(SockSearch_sub(look, c), s.distRatio));
        }
        // The look point: the players' centre, or a base point ahead of the
        // camera moved toward it by the look blends.
        const float h = overridden[0] ? overrides[0] : s.lookRatio[0];
        const float v = overridden[1] ? overrides[1] : s.lookRatio[1];
        QoVec l = look;
        // h steers x and z, v steers y. With both at 1 the look point is the centre itself; at 0
        // it is the base point, set as far from the camera as the centre is.
        if (!(h == 1.0f && v == 1.0f)) {
            const float reach = SockSearch_length(SockSearch_sub(look, c));
            const QoVec base = SockSearch_add(
                c, SockSearch_scale(
                       SockSearch_direction(r.secondPitch, r.secondYaw - kSockSearch_lookYawOffset),
                       reach));
            l = {base.x + (look.x - base.x) * h, base.y + (look.y - base.y) * v,
                 base.z + (look.z - base.z) * h};
        }
        sumC = SockSearch_add(sumC, c);
        sumL = SockSearch_add(sumL, l);
        const float values[7] = {s.camPosSeek,    s.camAngSeek, s.blendTime,         s.shake,
                                 s.onePlayerZoom, 0.0f,         s.heightAboveTerrain};
        for (int32_t k = 0; k < 7; ++k)
            sumValues[k] += values[k];
        ++used;
    }
    if (used == 0) {
        if (out)
            *out = eval;
        return 0;
    }
    // Each sock used has equal weight, however deep the point lies in it.
    const float inv = 1.0f / float(used);
    eval.camera = SockSearch_scale(sumC, inv);
    eval.look = SockSearch_scale(sumL, inv);
    for (int32_t k = 0; k < 4; ++k)
        eval.values[k] = sumValues[k] * inv;
    const float m = sumValues[4] * inv;
    const float o = sumValues[5] * inv;
    const float t = sumValues[6] * inv;
    eval.zoom = o * inv;
    QoVec lookDirection = offsets ? SockSearch_scale(sumOffset, 1.0f / float(offsets)) : QoVec{};
    if (t > 0.0f) {
        const float floor =
            ProbeFloorCeiling(&eval.camera, 0.0f, kSockSearch_floorRange, 0.0f, 3, 0);
        // Only raises the camera: floor 10 and clearance 3 lift a height of 11 to 13, while 15
        // stays. The sentinel test keeps a probe that met no ground from being taken as a height.
        if (floor != kNoGroundHeight && eval.camera.y < floor + t)
            eval.camera.y = floor + t;
    }
    if (count == 1 && m != 0.0f) {
        const QoVec d = SockSearch_sub(eval.look, eval.camera);
        const float len = SockSearch_length(d);
        // Moves a single player's camera toward the look point but stops 1 unit short: with 4
        // units between them a zoom of 5 moves it 3. A negative step does nothing.
        const float step = m < len - 1.0f ? m : len - 1.0f;
        if (len > 1.0f && step > 0.0f)
            eval.camera = SockSearch_add(eval.camera, SockSearch_scale(d, step / len));
    }
    if (count >= 2 && o != 0.0f) {
        const Sock& s = set->records[current];
        const QoVec a = positions[0], b = positions[1];
        float separation = (s.sideView & kSockSideView) ? std::fabs(a.x - b.x) : 0.0f;
        if (!(s.sideView & kSockSideView)) {
            QoVec d = SockSearch_sub(a, b);
            if (s.flags & kSockPullbackRatioXZ)
                d.y = 0.0f;
            separation = SockSearch_length(d);
        }
        QoVec away = SockSearch_sub(eval.camera, eval.look);
        if (offsets && SockSearch_length(lookDirection) > 0.0f)
            away = lookDirection;
        away.y = 0.0f;
        const float len = SockSearch_length(away);
        if (len > 0.0f)
            eval.camera = SockSearch_add(eval.camera, SockSearch_scale(away, o * separation / len));
    }
    if (out)
        *out = eval;
    return 1;
}

int32_t GameCam_EvalSocksBlended(const SockSet* set, const QoVec* fallback, bool restrict,
                                 const QoVec* positions, const QoVec* second, int32_t count,
                                 SockResult* result, SockEval* out) {
    const int32_t answer =
        GameCam_EvalSocks(set, fallback, restrict, positions, second, count, result, out);
    // With fewer than two socks there is nothing to blend. The sock found becomes current and so
    // the starting side of a later blend.
    if (!answer || g_sockSearch.found < 2) {
        g_sockSearch.current = answer && result ? result->sock : -1;
        return answer;
    }
    // Copies, because the forced evaluations below overwrite g_sockSearch.results. These are the
    // first two found, which need not include the best one.
    const SockResult first = g_sockSearch.results[0];
    const SockResult other = g_sockSearch.results[1];
    const SockBlend* toOther = SockSearch_partner(set->records[first.sock], other.sock);
    const SockBlend* toFirst = SockSearch_partner(set->records[other.sock], first.sock);
    // Unless each lists the other, the plain average from the first evaluation stands.
    if (!toOther || !toFirst) {
        g_sockSearch.current = first.sock;
        return answer;
    }
    QoVec centre = {};
    for (int32_t i = 0; i < count; ++i)
        centre = SockSearch_add(centre, positions[i]);
    centre = SockSearch_scale(centre, 1.0f / float(count));
    // Each one's progress: how far the centre lies inside it, by the kind
    // of the partner entry (the side or the end it shares).
    const float p0 = std::fabs(
        Socks_EdgeDistance(&set->records[first.sock], &first, &centre, toOther->kind == 1 ? 1 : 0));
    const float p1 = std::fabs(
        Socks_EdgeDistance(&set->records[other.sock], &other, &centre, toFirst->kind == 1 ? 1 : 0));
    // The blend starts from the sock that was current.
    const bool fromOther = g_sockSearch.current == other.sock;
    // When neither sock is the current one, the blend starts from the first found.
    const int32_t from = fromOther ? other.sock : first.sock;
    const int32_t to = fromOther ? first.sock : other.sock;
    const float pFrom = fromOther ? p1 : p0;
    const float pTo = fromOther ? p0 : p1;
    const float sum = pFrom + pTo;
    // Depths of 1 in the old sock and 3 in the new give 0.75, eased to 0.875. If both are zero the
    // middle is taken, which avoids dividing by zero.
    const float eased = SockSearch_ease(sum > 0.0f ? pTo / sum : 0.5f);
    SockEval a = {}, b = {};
    SockResult ra = *result, rb = *result;
    // Each forced sock is used up by the search in the very next evaluation, so the two calls must
    // stay paired in this order.
    GameCam_ForceSock(from);
    GameCam_EvalSocks(set, fallback, restrict, positions, second, count, &ra, &a);
    GameCam_ForceSock(to);
    GameCam_EvalSocks(set, fallback, restrict, positions, second, count, &rb, &b);
    auto mix = [eased](float x, float y) { return x + (y - x) * eased; };
    SockEval blended = {};
    blended.camera = {mix(a.camera.x, b.camera.x), mix(a.camera.y, b.camera.y),
                      mix(a.camera.z, b.camera.z)};
    blended.look = {mix(a.look.x, b.look.x), mix(a.look.y, b.look.y), mix(a.look.z, b.look.z)};
    for (int32_t k = 0; k < 4; ++k)
        blended.values[k] = mix(a.values[k], b.values[k]);
    blended.zoom = mix(a.zoom, b.zoom);
    if (out)
        *out = blended;
    // The reported sock changes at the halfway point, together with its segment and path data.
    if (result)
        *result = eased < 0.5f ? ra : rb;
    // Stays at the starting sock even past halfway. Switching here would swap from and to on the
    // next call and turn the blend round; the change comes once only one sock is found.
    g_sockSearch.current = from;
    return answer;
}

void SockSearchResetForTests() {
    g_sockSearch = {};
    // Zero is a real sock index, so these three must be set to -1 after the clearing.
    g_sockSearch.forcedSock = -1;
    g_sockSearch.best = -1;
    g_sockSearch.current = -1;
    g_sockSetData = nullptr;
}
