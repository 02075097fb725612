/*
 * Builds a set of numbered socks from the named paths of a scene, answers position queries on them
 * and reads their settings from the "socks" section of a level text. CamSettings_Build turns the
 * scene's named arrays into paths, creates the set and prepares the search data, in that order and
 * from one buffer. Building resets the records it fills, so the section text has to be read
 * afterwards. Queries find a segment and a fraction along it, and SockTable_fill turns these into
 * a full SockResult. The sock records point into the scene's paths, so the scene must outlive the
 * set.
 */
#include "game/levels/SockTable.h"

#include "game/levels/SockSearch.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qovec.h"
#include "game/flow/gameflow.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/LevelText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// Called for the GAME keyword with the current sock and the parser; null makes that keyword do
// nothing. It is constant-initialised, so it is already set when other static initialisers run.
constinit SockGameHook Socks_GameHook = GameCam_SockGameFlags;

namespace {

// Radians to 16-bit angles, where a full turn is 65536: 65536 / (2 * pi). A quarter turn, 1.5708,
// becomes 16384.
constexpr float kSockTable_toAngle = 10430.378f;
// The height given to the edge entries of side paths a flat sock does not have.
constexpr float kSockTable_absent = -20000.0f;

// The named path of the scene; null when missing, empty or damaged.
const QoSceneSpline* SockTable_path(const QoScene* scene, const char* prefix, int32_t index) {
    // The scene is searched by name on each call, and the first path of that name decides: when it
    // is damaged the result is null, even if a later path has the same name.
    if (!scene || !scene->splines)
        return nullptr;
    char name[32];
    // The index is padded to at least two digits: 7 gives "sock_cam_07" and 123 gives
    // "sock_cam_123".
    std::snprintf(name, sizeof name, "%s%.2i", prefix, index);
    for (int32_t i = 0; i < scene->splineCount; ++i) {
        const QoSceneSpline* path = &scene->splines[i];
        if (path->name && QoStrICmp(path->name, name) == 0) {
            // More points than the capacity means the count cannot be believed, and
            // SockTable_point reads without a bounds check, so such a path is refused here.
            if (!path->points || path->pointCount == 0 || path->pointCount > path->pointCapacity)
                return nullptr;
            return path;
        }
    }
    return nullptr;
}

// The points are packed x, y, z triples. Nothing checks i: the caller keeps it in 0 .. pointCount
// - 1 and passes a path that came through SockTable_path.
QoVec SockTable_point(const QoSceneSpline* path, int32_t i) {
    const float* p = path->points + 3 * i;
    return {p[0], p[1], p[2]};
}

// t is not clamped: outside 0 .. 1 the result lies on the line beyond a or b.
QoVec SockTable_lerp(const QoVec& a, const QoVec& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The difference is cut to 16 bits so that the blend takes the shorter way round. From 32000 to
// -32000 it is -64000, which wraps to 1536; at t = 0.5 the sum 32768 wraps to -32768, halfway
// across the seam and not at 0.
int16_t SockTable_angleLerp(int16_t a, int16_t b, float t) {
    const int16_t diff = static_cast<int16_t>(b - a);
    return static_cast<int16_t>(a + static_cast<int32_t>(diff * t));
}

// Clears the whole record before setting the values that do not start at zero, so any setting read
// earlier is lost. The name starts as the two-digit index, which lets Socks_FindByName find an
// unnamed sock by its number.
void SockTable_defaults(Sock* s, int32_t index) {
    std::memset(s, 0, sizeof *s);
    s->midForceYScale = 1.0f;
    for (float& r : s->lookRatio)
        r = 1.0f;
    s->camPosSeek = s->camAngSeek = 5.0f;
    std::snprintf(s->name, sizeof s->name, "%.2i", index);
    s->blendTime = 0.5f;
    s->closeLift = s->minDist = s->rangeOfEffect = s->tiltAngChange = s->tiltAngRate = s->tiltDist =
        s->tiltHeight = -1.0f;
    s->maxPoiBackoff = 40.0f;
    s->ellipse = 1.0f;
}

// The number of side paths a sock has: 2 flat, 4 tube.
int32_t SockTable_sides(const Sock* s) { return (s->flags & kSockFlat) ? 2 : 4; }

// The gate of the queries that take a set and an index. A valid record has a camera path, at least
// two side paths and one segment or more, so code behind this check uses those without testing
// them.
bool SockTable_valid(const SockSet* set, int32_t index) {
    return set && index >= 0 && index < kSockMax && set->records[index].valid;
}

// The pitch and yaw of a direction.
SockAngles SockTable_dirAngles(const QoVec& d) {
    // Pitch is measured against the horizontal length and negated, so a direction that climbs has
    // a negative pitch: straight up is about -16384. Yaw is 0 along +z and about 16384 along +x.
    // The cast goes through int32_t because half a turn, 32768, does not fit in 16 bits and has to
    // wrap.
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    return {static_cast<int16_t>(static_cast<int32_t>(std::atan2(d.y, h) * -kSockTable_toAngle)),
            static_cast<int16_t>(static_cast<int32_t>(std::atan2(d.x, d.z) * kSockTable_toAngle))};
}

// The direction of a path at one of its points: the mean of the segments before and after it. The
// ends of an open path have one neighbour and take that segment's direction. A path of one point
// has no direction and gives zero angles.
SockAngles SockTable_pointAngles(const Sock* sock, const QoSceneSpline* path, int32_t i) {
    const int32_t n = path->pointCount;
    if (n < 2)
        return {0, 0};
    // The direction from a point to the one after it; after the last point comes the first, which
    // is needed where a circuit closes.
    auto seg = [&](int32_t from) {
        const int32_t to = (from + 1) % n;
        QoVec a = SockTable_point(path, from), b = SockTable_point(path, to), d;
        QoVecSub(&d, &b, &a);
        return SockTable_dirAngles(d);
    };
    // Without a sock the path counts as open. The circuit flag comes from the section text, after
    // building, so the angles are worked out on demand and not stored with the sock.
    const bool circuit = sock && sock->circuit;
    if (!circuit && i == 0)
        return seg(0);
    if (!circuit && i == n - 1)
        return seg(n - 2);
    const SockAngles before = seg((i + n - 1) % n), after = seg(i % n);
    // Half the wrapped difference added to the first: the shorter arc.
    return {
        static_cast<int16_t>(before.pitch + static_cast<int16_t>(after.pitch - before.pitch) / 2),
        static_cast<int16_t>(before.yaw + static_cast<int16_t>(after.yaw - before.yaw) / 2)};
}

struct SockTable_Quad {
    QoVec p[4];  // a(i), b(i), a(i+1), b(i+1) for flat socks
};

// Whether p lies on the same side of the x/z edge u->v as the reference.
bool SockTable_sameSide(const QoVec& u, const QoVec& v, const QoVec& p, const QoVec& ref) {
    const float ex = v.x - u.x, ez = v.z - u.z;
    const float sp = ex * (p.z - u.z) - ez * (p.x - u.x);
    const float sr = ex * (ref.z - u.z) - ez * (ref.x - u.x);
    // Comparing with a reference point makes the test independent of the winding of the corners.
    // Zero counts as the same side, so points on an edge are inside, and an edge of no length
    // rejects nothing, which lets a quad pinched to a triangle still work.
    return sp * sr >= 0.0f;
}

// The x/z distance from p to the endless line through u and v, not to the stretch between them;
// heights play no part.
float SockTable_edgeDistance(const QoVec& u, const QoVec& v, const QoVec& p) {
    const float ex = v.x - u.x, ez = v.z - u.z;
    const float len = std::sqrt(ex * ex + ez * ez);
    // With u and v in one place there is no line to measure from, so the distance to that place is
    // used and the division by zero avoided.
    if (!(len > 0.0f))
        return std::sqrt((p.x - u.x) * (p.x - u.x) + (p.z - u.z) * (p.z - u.z));
    return std::fabs(ex * (p.z - u.z) - ez * (p.x - u.x)) / len;
}

// The flat segment test: the fraction along the segment, or -1 outside.
float SockTable_flatSegment(const Sock* s, int32_t i, const QoVec& pos) {
    const QoVec a0 = SockTable_point(s->side[0], i), a1 = SockTable_point(s->side[0], i + 1);
    const QoVec b0 = SockTable_point(s->side[1], i), b1 = SockTable_point(s->side[1], i + 1);
    const float minX = std::fmin(std::fmin(a0.x, a1.x), std::fmin(b0.x, b1.x));
    const float maxX = std::fmax(std::fmax(a0.x, a1.x), std::fmax(b0.x, b1.x));
    const float minZ = std::fmin(std::fmin(a0.z, a1.z), std::fmin(b0.z, b1.z));
    const float maxZ = std::fmax(std::fmax(a0.z, a1.z), std::fmax(b0.z, b1.z));
    if (pos.x < minX || pos.x > maxX || pos.z < minZ || pos.z > maxZ)
        return -1.0f;
    // The mean of the four corners serves as the reference for all four edges. It lies inside a
    // convex quad, which the side tests depend on.
    const QoVec centre = {(a0.x + a1.x + b0.x + b1.x) * 0.25f, 0.0f,
                          (a0.z + a1.z + b0.z + b1.z) * 0.25f};
    if (!SockTable_sameSide(b0, a0, pos, centre) || !SockTable_sameSide(a0, a1, pos, centre) ||
        !SockTable_sameSide(a1, b1, pos, centre) || !SockTable_sameSide(b1, b0, pos, centre))
        return -1.0f;
    // The distances to the start and end edges give the fraction: 3 from the start and 1 from the
    // end is 3 / 4 = 0.75. It is 0 on the start edge and 1 on the end edge, so it runs on without
    // a jump into the next segment. When both are 0 the result is 0.
    const float ds = SockTable_edgeDistance(b0, a0, pos);
    const float de = SockTable_edgeDistance(a1, b1, pos);
    return ds + de > 0.0f ? ds / (ds + de) : 0.0f;
}

// The tube segment test: inside the segment's box and behind its six
// planes (each faces away from the segment's centre); the fraction from the
// distances to the start and end planes, or -1 outside.
float SockTable_tubeSegment(const Sock* s, int32_t i, const QoVec& pos) {
    QoVec p0[4], p1[4];
    QoVec centre = {};
    QoVec lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
    for (int32_t k = 0; k < 4; ++k) {
        p0[k] = SockTable_point(s->side[k], i);
        p1[k] = SockTable_point(s->side[k], i + 1);
        for (const QoVec* p : {&p0[k], &p1[k]}) {
            QoVecAddInPlace(&centre, p);
            QoVecMin(&lo, &lo, p);
            QoVecMax(&hi, &hi, p);
        }
    }
    if (pos.x < lo.x || pos.x > hi.x || pos.y < lo.y || pos.y > hi.y || pos.z < lo.z ||
        pos.z > hi.z)
        return -1.0f;
    // The sum holds eight corners, four at each end, so an eighth of it is their mean.
    QoVecScaleInPlace(&centre, 0.125f);
    // Tests pos against the plane through a, b and c. The normal may point either way; when the
    // centre lies in front, both signed distances are negated, which puts the centre behind
    // whatever the winding. A point on the plane passes, and dist receives how far behind it pos
    // is, so it is not negative for a point that passes.
    auto behind = [&](const QoVec& a, const QoVec& b, const QoVec& c, float* dist) {
        QoVec n;
        QoVecTriNormalUnit(&n, &a, &b, &c);
        QoVec rc, rp;
        QoVecSub(&rc, &centre, &a);
        QoVecSub(&rp, &pos, &a);
        float sc = QoVecDot(&n, &rc), sp = QoVecDot(&n, &rp);
        if (sc > 0.0f) {
            sc = -sc;
            sp = -sp;
        }
        if (dist)
            *dist = -sp;
        return sp <= 0.0f;
    };
    float ds = 0.0f, de = 0.0f;
    if (!behind(p0[0], p0[1], p0[2], &ds) || !behind(p1[0], p1[1], p1[2], &de))
        return -1.0f;
    // Each side plane runs through three of its four corners; the fourth takes no part, so a
    // twisted side is judged by the plane of those three.
    for (int32_t k = 0; k < 4; ++k)
        if (!behind(p0[k], p0[(k + 1) % 4], p1[(k + 1) % 4], nullptr))
            return -1.0f;
    return ds + de > 0.0f ? ds / (ds + de) : 0.0f;
}

void SockTable_fill(const SockSet* set, SockResult* out, int32_t index, int32_t segment,
                    float fraction) {
    // The index must be a valid sock and segment must lie in 0 .. segmentCount - 1, because the
    // point after it is read from each path as well. Callers check or clamp both beforehand.
    const Sock* s = &set->records[index];
    out->sock = static_cast<int8_t>(index);
    out->segment = static_cast<int16_t>(segment);
    out->fraction = fraction;
    const int32_t next = segment + 1;
    // On a circuit the last segment is followed by 0. On an open path next may equal segmentCount,
    // which is then the number of the last point and not of a segment.
    out->next = static_cast<int16_t>(s->circuit && next >= s->segmentCount ? 0 : next);
    if (s->mid) {
        out->point = SockTable_lerp(SockTable_point(s->mid, segment),
                                    SockTable_point(s->mid, segment + 1), fraction);
    } else {
        // Without a middle path the centre is the mean of the side paths at the same fraction, two
        // for a flat sock and four for a tube.
        QoVec sum = {};
        const int32_t sides = SockTable_sides(s);
        for (int32_t k = 0; k < sides; ++k) {
            const QoVec p = SockTable_lerp(SockTable_point(s->side[k], segment),
                                           SockTable_point(s->side[k], segment + 1), fraction);
            QoVecAddInPlace(&sum, &p);
        }
        QoVecScale(&out->point, &sum, 1.0f / static_cast<float>(sides));
    }
    out->camPoint = SockTable_lerp(SockTable_point(s->camPath, segment),
                                   SockTable_point(s->camPath, segment + 1), fraction);
    // Blending between the angles at the segment's two points, not using the segment's own
    // direction, keeps the angles from jumping where one segment meets the next.
    const SockAngles c0 = SockTable_pointAngles(s, s->camPath, segment);
    const SockAngles c1 = SockTable_pointAngles(s, s->camPath, segment + 1);
    out->camPitch = SockTable_angleLerp(c0.pitch, c1.pitch, fraction);
    out->camYaw = SockTable_angleLerp(c0.yaw, c1.yaw, fraction);
    // A sock without a look path takes its second pair of angles from the camera path, so they
    // then equal the first pair.
    const QoSceneSpline* second = s->look ? s->look : s->camPath;
    const SockAngles l0 = SockTable_pointAngles(s, second, segment);
    const SockAngles l1 = SockTable_pointAngles(s, second, segment + 1);
    out->secondPitch = SockTable_angleLerp(l0.pitch, l1.pitch, fraction);
    out->secondYaw = SockTable_angleLerp(l0.yaw, l1.yaw, fraction);
    out->bytes[0] = out->bytes[1] = 0;
    // The place along the whole path by segment count, not by length: segment 2 at fraction 0.5 of
    // 5 segments is 2.5 / 5 = 0.5, however long each segment is.
    out->pathFraction =
        s->segmentCount ? (static_cast<float>(segment) + fraction) / s->segmentCount : 0.0f;
    // The bit within a 32-bit word; the word itself is not recorded here. Sock 33 gives bit 1, the
    // same as sock 1, so the mask alone does not tell them apart.
    out->mask = 1u << (index & 31);
}

// 32 socks to a word: index 37 is bit 5 of word 1. The index is not checked, so callers stay below
// kSockMax.
void SockTable_setBit(uint32_t* mask, int32_t index, bool on) {
    if (on)
        mask[index >> 5] |= 1u << (index & 31);
    else
        mask[index >> 5] &= ~(1u << (index & 31));
}

}  // namespace

// ---- Building ------------------------------------------------------------------------------

SockSet* Socks_Create(uintptr_t* cursor, uintptr_t end, const QoScene* camScene) {
    if (!cursor)
        return nullptr;
    // Aligned for the record's pointers (8 bytes on 64-bit machines).
    constexpr uintptr_t align = alignof(SockSet) > 4 ? alignof(SockSet) : 4;
    // Rounds up to the next multiple of align, a power of two: with 8, a cursor of 4099 becomes
    // 4104.
    const uintptr_t at = (*cursor + (align - 1)) & ~(align - 1);
    // The first test catches the rounding wrapping past the top of the address range. The room is
    // compared as end - at, after at > end is ruled out, so the subtraction cannot wrap either. On
    // failure the cursor has not moved.
    if (at < *cursor || at > end || end - at < sizeof(SockSet))
        return nullptr;
    *cursor = at + sizeof(SockSet);
    SockSet* set = new (reinterpret_cast<void*>(at)) SockSet{};
    // Points into the set itself, so a copy of the set would still refer to the records of the
    // first one.
    set->header.socks = set->records;
    Socks_BuildFromScene(set, camScene);
    return set;
}

void Socks_BuildFromScene(SockSet* set, const QoScene* camScene) {
    if (!set)
        return;
    set->header.socks = set->records;
    static constexpr const char* kSides[4] = {"sock_a_", "sock_b_", "sock_c_", "sock_d_"};
    for (int32_t i = 0; i < kSockMax; ++i) {
        Sock* s = &set->records[i];
        // A sock that already has its camera path is kept with its settings, so a repeated call
        // adds the missing socks alone. Other records are reset to the defaults, even when the
        // scene has no paths for them.
        if (s->camPath)
            continue;
        SockTable_defaults(s, i);
        const QoSceneSpline* cam = SockTable_path(camScene, "sock_cam_", i);
        if (!cam || cam->pointCount < 2)
            continue;
        const uint16_t n = cam->pointCount;
        const QoSceneSpline* a = SockTable_path(camScene, kSides[0], i);
        // Paths a and b are the least a sock needs. They must have as many points as the camera
        // path, because one segment number indexes all of them. A sock that fails here keeps a
        // null camera path and can be tried again by a later call.
        const QoSceneSpline* b = SockTable_path(camScene, kSides[1], i);
        if (!a || !b || a->pointCount != n || b->pointCount != n)
            continue;
        s->camPath = cam;
        // n points make n - 1 segments. A circuit has no extra segment from the last point back to
        // the first.
        s->segmentCount = static_cast<uint16_t>(n - 1);
        s->side[0] = a;
        s->side[1] = b;
        const QoSceneSpline* c = SockTable_path(camScene, kSides[2], i);
        const QoSceneSpline* d = SockTable_path(camScene, kSides[3], i);
        // A tube needs both c and d with matching counts; if one is missing or differs, neither is
        // used and the sock is flat.
        if (!c || c->pointCount != n || !d || d->pointCount != n) {
            s->flags |= kSockFlat;
        } else {
            s->side[2] = c;
            s->side[3] = d;
        }
        // Optional paths are read with the camera path's segment number, so one with another point
        // count is treated as absent.
        auto same = [&](const char* prefix) {
            const QoSceneSpline* p = SockTable_path(camScene, prefix, i);
            return p && p->pointCount == n ? p : nullptr;
        };
        s->mid = same("sock_mid_");
        s->left = same("sock_left_");
        s->right = same("sock_right_");
        s->look = same("sock_look_");
        s->lateral = same("sock_lateral_");
        s->trackIn = same("sock_trackin_");
        // Taken with whatever point count it has, so its points need not match the sock's
        // segments.
        s->limit = SockTable_path(camScene, "sock_limit_", i);

        const int32_t sides = SockTable_sides(s);
        QoVec lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
        for (int32_t k = 0; k < sides; ++k)
            for (int32_t p = 0; p < n; ++p) {
                const QoVec v = SockTable_point(s->side[k], p);
                QoVecMin(&lo, &lo, &v);
                QoVecMax(&hi, &hi, &v);
            }
        s->boundsMin[0] = lo.x, s->boundsMin[1] = lo.y, s->boundsMin[2] = lo.z;
        s->boundsMax[0] = hi.x, s->boundsMax[1] = hi.y, s->boundsMax[2] = hi.z;
        const QoVec centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
        s->centre[0] = centre.x, s->centre[1] = centre.y, s->centre[2] = centre.z;
        // Half the shorter horizontal side of the box: a box of 10 by 4 gives 2.
        s->halfWidth = std::fmin(hi.x - centre.x, hi.z - centre.z);

        // The values the sock-zone code reads.
        float inner = 1e30f, outer = 0.0f;
        for (int32_t k = 0; k < sides; ++k)
            for (int32_t p = 0; p < n; ++p) {
                QoVec v = SockTable_point(s->side[k], p), off;
                QoVecSub(&off, &v, &centre);
                // A flat sock is measured in x/z alone, so the heights of its points do not
                // enlarge the radii.
                if (s->flags & kSockFlat)
                    off.y = 0.0f;
                const float dist = QoVecMag(&off);
                inner = std::fmin(inner, dist);
                outer = std::fmax(outer, dist);
            }
        // The distances from the box centre to the nearest and the farthest side point. They are
        // measured to the points, not to the edges between them.
        s->innerRadius = inner;
        s->outerRadius = outer;
        for (int32_t k = 0; k < 4; ++k)
            s->edge[k] = k < sides ? SockTable_point(s->side[k], 0)
                                   : QoVec{centre.x, kSockTable_absent, centre.z};
        // Set last, once every field the queries use is filled. The count grows here and nowhere
        // else in the build, so socks kept from an earlier call are not counted twice.
        s->valid = 1;
        ++set->header.count;
    }
}

// Writes one pair of angles per point, so out needs room for pointCount entries of the path in
// use. A null path means the sock's camera path; with a path but no sock, the path counts as open.
void Socks_ComputeAngles(const Sock* sock, const QoSceneSpline* path, SockAngles* out) {
    if (!path && sock)
        path = sock->camPath;
    if (!path || !out)
        return;
    for (int32_t i = 0; i < path->pointCount; ++i)
        out[i] = SockTable_pointAngles(sock, path, i);
}

// The fraction is used as given and not clamped. False leaves out untouched, which also happens
// for sides 2 and 3 of a flat sock.
bool Socks_SidePoint(const Sock* sock, int32_t side, int32_t segment, float fraction, QoVec* out) {
    if (!sock || !sock->valid || side < 0 || side >= SockTable_sides(sock) || segment < 0 ||
        segment >= sock->segmentCount)
        return false;
    *out = SockTable_lerp(SockTable_point(sock->side[side], segment),
                          SockTable_point(sock->side[side], segment + 1), fraction);
    return true;
}

void Socks_AttachScenePaths(QoScene* scene, uintptr_t* cursor, uintptr_t end) {
    // Paths the scene already has are left alone, so a second call does nothing and takes no more
    // of the buffer.
    if (!scene || scene->splines || !scene->namedArrays || !cursor)
        return;
    // Twelve bytes are the three floats of one point. The same test does the counting and the
    // filling, so the filled entries match the space reserved for them.
    auto usable = [](const QoSceneNamedArray& a) {
        return a.elementSize == 12 && a.count > 0 && a.name && a.data;
    };
    int32_t n = 0;
    for (int32_t i = 0; i < scene->namedArrayCount; ++i)
        n += usable(scene->namedArrays[i]) ? 1 : 0;
    if (n == 0)
        return;
    constexpr uintptr_t align = alignof(QoSceneSpline);
    const uintptr_t at = (*cursor + (align - 1)) & ~(align - 1);
    const uintptr_t bytes = static_cast<uintptr_t>(n) * sizeof(QoSceneSpline);
    if (at < *cursor || at > end || end - at < bytes)
        return;
    auto* paths = reinterpret_cast<QoSceneSpline*>(at);
    int32_t k = 0;
    for (int32_t i = 0; i < scene->namedArrayCount; ++i) {
        const QoSceneNamedArray& a = scene->namedArrays[i];
        // The names and points stay in the scene's arrays; the path refers to them. The capacity
        // is set equal to the count, which SockTable_path requires to be no smaller.
        if (usable(a))
            paths[k++] = {a.count, a.name, static_cast<const float*>(a.data), a.count};
    }
    *cursor = at + bytes;
    scene->splines = paths;
    scene->splineCount = n;
}

void* CamSettings_Build(WorldInfo* world, QoScene* scene, uintptr_t* cursor, uintptr_t end) {
    // This has to come first: Socks_Create looks the paths up in scene->splines, and without them
    // no sock would become valid. Each of the three steps moves the shared cursor on for the next.
    Socks_AttachScenePaths(scene, cursor, end);
    SockSet* set = Socks_Create(cursor, end, scene);
    if (world)
        world->sockSet = set;
    // The search's data: segment lengths and the socks that touch (none
    // when the buffer has no room: every sock then counts as touching).
    GameCam_BuildSockData(set, cursor, end);
    return set;
}

// ---- Queries -------------------------------------------------------------------------------

float Socks_FindPosition(int32_t hint, const SockSet* set, const QoVec* pos, SockResult* out,
                         int32_t sockIndex) {
    // An invalid sock or a null position gives 0 and not kSockOutside, with out untouched, so a
    // caller that takes the smallest result has to rule these out itself.
    if (!SockTable_valid(set, sockIndex) || !pos)
        return 0.0f;
    const Sock* s = &set->records[sockIndex];
    const bool flat = (s->flags & kSockFlat) != 0;
    // The box rejects most distant points before any segment is tested. Height counts for tubes
    // alone: a flat sock holds a point at any height above or below it.
    if (pos->x < s->boundsMin[0] || pos->x > s->boundsMax[0] || pos->z < s->boundsMin[2] ||
        pos->z > s->boundsMax[2])
        return kSockOutside;
    if (!flat && (pos->y < s->boundsMin[1] || pos->y > s->boundsMax[1]))
        return kSockOutside;
    const int32_t count = s->segmentCount;
    // A hint outside the path, such as -1, starts the search in the middle.
    const int32_t start = hint >= 0 && hint < count ? hint : count / 2;
    // The hint, then one further forward and one further back in turn.
    for (int32_t step = 0; step <= count; ++step) {
        for (int32_t dir = 0; dir < (step ? 2 : 1); ++dir) {
            const int32_t seg = dir == 0 ? start + step : start - step;
            if (seg < 0 || seg >= count)
                continue;
            const float f =
                flat ? SockTable_flatSegment(s, seg, *pos) : SockTable_tubeSegment(s, seg, *pos);
            if (f < 0.0f)
                continue;
            SockResult r;
            SockTable_fill(set, &r, sockIndex, seg, f);
            if (out)
                *out = r;
            // The first segment that holds the point wins. A point on the joint of two segments
            // passes both tests, so the hinted segment keeps it and the result does not flicker
            // between neighbours.
            return QoVecDistSqrOnly(pos, &r.point);
        }
    }
    return kSockOutside;
}

void Socks_Snap(const SockSet* set, SockResult* out, int32_t sockIndex, int32_t segment,
                float fraction) {
    if (!out || !SockTable_valid(set, sockIndex))
        return;
    const Sock* s = &set->records[sockIndex];
    fraction = fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
    // On a circuit a segment outside the range starts again at 0 with its fraction kept; it is not
    // reduced by laps. On an open path of 5 segments, segment 7 becomes segment 4 at fraction 1.
    if (s->circuit) {
        if (segment >= s->segmentCount || segment < 0)
            segment = 0;
    } else if (segment < 0) {
        segment = 0;
    } else if (segment >= s->segmentCount) {
        // The end of the path: the last segment at its end.
        segment = s->segmentCount - 1;
        fraction = 1.0f;
    }
    SockTable_fill(set, out, sockIndex, segment, fraction);
}

// Walks the camera path by a signed distance: the rest of each segment is used up in turn, and the
// walk stops at the ends of an open path or goes round a circuit. From fraction 0.5 with segments
// 10 long, 12 forward uses 5, moves to the next segment at 0 with 7 left and ends at 0.7.
void Socks_Advance(const SockSet* set, const SockResult* start, float distance, SockResult* out) {
    if (!start || !out || !SockTable_valid(set, start->sock))
        return;
    const Sock* s = &set->records[start->sock];
    if (s->segmentCount == 0)
        return;
    // A start outside the path is snapped onto it first, as Socks_Snap does.
    int32_t seg = start->segment;
    float f = start->fraction;
    // Written as a negated test so that a fraction that is not a number also becomes 0.
    if (!(f >= 0.0f))
        f = 0.0f;
    else if (f > 1.0f)
        f = 1.0f;
    if (seg < 0 || (s->circuit && seg >= s->segmentCount)) {
        seg = 0;
    } else if (seg >= s->segmentCount) {
        seg = s->segmentCount - 1;
        f = 1.0f;
    }
    auto length = [&](int32_t i) {
        const QoVec a = SockTable_point(s->camPath, i), b = SockTable_point(s->camPath, i + 1);
        return QoVecDistOnly(&a, &b);
    };
    // At most one lap's worth of segments per unit of travel keeps a
    // degenerate path from looping forever.
    for (int32_t guard = 0; guard < 4 * kSockMax * (s->segmentCount + 1); ++guard) {
        const float len = length(seg);
        // A segment of no length is passed over without using any of the distance; dividing by it
        // would not give a usable fraction.
        if (!(len > 0.0f)) {
            if (distance == 0.0f)
                break;
        } else {
            const float nf = f + distance / len;
            if (nf >= 0.0f && nf <= 1.0f) {
                f = nf;
                distance = 0.0f;
                break;
            }
            // Takes off the part walked, with its sign: 1 - f forward, -f backward. From 0.5 in a
            // segment 10 long, -8 becomes -8 + 5 = -3, and the walk goes on from the end of the
            // segment before.
            distance -= (nf > 1.0f ? (1.0f - f) : -f) * len;
        }
        if (distance > 0.0f) {
            if (seg + 1 < s->segmentCount) {
                ++seg;
            } else if (s->circuit) {
                seg = 0;
            } else {
                f = 1.0f;
                break;
            }
            f = 0.0f;
        } else if (distance < 0.0f) {
            if (seg > 0) {
                --seg;
            } else if (s->circuit) {
                seg = s->segmentCount - 1;
            } else {
                f = 0.0f;
                break;
            }
            f = 1.0f;
        } else {
            // Nothing is left to walk, or the distance is not a number; the place reached so far
            // stands.
            break;
        }
    }
    // Everything needed from start has been read before the result is written, so start and out
    // may be the same object.
    SockTable_fill(set, out, start->sock, seg, f);
}

int32_t Socks_FindByName(const SockSet* set, const char* name) {
    if (!set || !name)
        return -1;
    // When two socks share a name the lower index is returned. Invalid records are skipped, though
    // they carry default names too.
    for (int32_t i = 0; i < kSockMax; ++i)
        if (set->records[i].valid && QoStrICmp(set->records[i].name, name) == 0)
            return i;
    return -1;
}

void Socks_TurnOn(SockSet* set, int32_t index) {
    if (set && index >= 0 && index < kSockMax)
        set->records[index].flags &= static_cast<uint16_t>(~kSockTurnedOff);
}

constinit uint8_t Socks_NarrowOff = 0;

void Socks_TurnOff(SockSet* set, int32_t index) {
    if (set && index >= 0 && index < kSockMax)
        set->records[index].flags |= kSockTurnedOff;
}

void Socks_SoloOn(SockSet* set, int32_t index) {
    if (!set || index < 0 || index >= kSockMax)
        return;
    for (int32_t i = 0; i < kSockMax; ++i) {
        // Notes which socks were on before turning each one off. Call Socks_RestoreAfterSolo
        // before the next solo: a second call in a row would note the state the first one left,
        // with one sock on.
        SockTable_setBit(set->soloMask, i, !(set->records[i].flags & kSockTurnedOff));
        set->records[i].flags |= kSockTurnedOff;
    }
    Socks_TurnOn(set, index);
}

void Socks_RestoreAfterSolo(SockSet* set) {
    if (!set)
        return;
    // Turns the noted socks back on and turns none off. The notes stay in place, so calling it
    // again has the same effect.
    for (int32_t i = 0; i < kSockMax; ++i)
        if (set->soloMask[i >> 5] & (1u << (i & 31)))
            Socks_TurnOn(set, i);
}

// The relation is held in one direction: sock a ignoring b says nothing about b ignoring a unless
// b's own bit for a is set.
bool Socks_IsIgnored(const Sock* sock, int32_t index) {
    return sock && index >= 0 && index < kSockMax &&
           (sock->ignored[index >> 5] & (1u << (index & 31))) != 0;
}

void Socks_Ignore(Sock* sock, int32_t index) {
    if (sock && index >= 0 && index < kSockMax)
        SockTable_setBit(sock->ignored, index, true);
}

void Socks_ShowObjects(SockSet* set, int32_t index, int32_t visible) {
    if (!set || index < 0 || index >= kSockMax)
        return;
    const Sock* s = &set->records[index];
    // The handles lie one after another, as SockTable_obj placed them; a sock without objects has
    // a null pointer and is skipped.
    for (int32_t i = 0; s->objects && i < s->objectCount; ++i)
        QoSpecialSetVisible(&s->objects[i], visible ? 1 : 0, 0);
}

// Looks segmentsAhead segments further on. With 5 segments, segment 3 and 4 ahead, a circuit gives
// 7 % 5 = 2 and next point 3; an open path stops at 4 with next point 5, its last point. For an
// invalid sock the segment comes back unchanged and nextPoint is not written.
int32_t Socks_SegmentsAhead(const Sock* sock, int32_t segment, int32_t* nextPoint) {
    if (!sock || !sock->valid || sock->segmentCount == 0)
        return segment;
    int32_t seg = segment + sock->segmentsAhead;
    if (sock->circuit)
        seg %= sock->segmentCount;
    else if (seg > sock->segmentCount - 1)
        seg = sock->segmentCount - 1;
    // The remainder of a negative number is negative in C++, so a negative segment can get this
    // far on a circuit as well.
    if (seg < 0)
        seg = 0;
    if (nextPoint)
        *nextPoint = sock->circuit && seg + 1 >= sock->segmentCount ? 0 : seg + 1;
    return seg;
}

// The lower bound holds for any sock, the upper one just for socks with a look path: with bounds 2
// and 10, 15 becomes 10 with a look path and stays 15 without. The upper bound is applied last, so
// it wins if the two cross.
float Socks_ClampDistance(const Sock* sock, float distance, float low, float high) {
    if (distance < low)
        distance = low;
    if (sock && sock->look && distance > high)
        distance = high;
    return distance;
}

// Horizontal distance from pos to the sock's border. Kind 0 takes the nearer of two opposite side
// paths at the result's place; any other kind takes the nearer of the lines across the sock's two
// ends. The numbers match what SockTable_blend stores for SIDE and END.
float Socks_EdgeDistance(const Sock* sock, const SockResult* at, const QoVec* pos, int32_t kind) {
    if (!sock || !sock->valid || !at || !pos)
        return 0.0f;
    // Side path b is opposite a in a flat sock; in a tube the a and d paths are compared.
    const int32_t other = (sock->flags & kSockFlat) ? 1 : 3;
    auto horizontal = [&](const QoVec& p) {
        return std::sqrt((p.x - pos->x) * (p.x - pos->x) + (p.z - pos->z) * (p.z - pos->z));
    };
    if (kind == 0) {
        QoVec a, b;
        if (!Socks_SidePoint(sock, 0, at->segment, at->fraction, &a) ||
            !Socks_SidePoint(sock, other, at->segment, at->fraction, &b))
            return 0.0f;
        return std::fmin(horizontal(a), horizontal(b));
    }
    // Point numbers run one past the segment numbers, so segmentCount is the last point.
    const int32_t last = sock->segmentCount;
    const QoVec a0 = SockTable_point(sock->side[0], 0), b0 = SockTable_point(sock->side[other], 0);
    const QoVec a1 = SockTable_point(sock->side[0], last),
                b1 = SockTable_point(sock->side[other], last);
    return std::fmin(SockTable_edgeDistance(a0, b0, *pos), SockTable_edgeDistance(a1, b1, *pos));
}

float Socks_SegmentValue(const SockResult* at, float factor, float offset) {
    return at ? factor * at->fraction + offset : offset;
}

// ---- The "socks" section -------------------------------------------------------------------

namespace {

// What the keyword functions work on. They receive nothing but the parser, so the set, the current
// sock and the object buffer reach them through one global; for that reason one section is read at
// a time.
struct SockTable_Reading {
    SockSet* set;
    Sock* sock;
    uintptr_t* objCursor;
    uintptr_t objEnd;
    QoScene* objScene;
};
constinit SockTable_Reading SockTable_reading = {};

// Not null while a keyword function runs: Socks_ReadSectionText interprets words just between a
// good sock_start and the matching end.
Sock* SockTable_sock() { return SockTable_reading.sock; }

const char* SockTable_word(QoFPar* r, char* scratch, int32_t cap) {
    if (!QoFParGetWord(r))
        return nullptr;
    return QoFParWordText(r, scratch, cap);
}

// A sock index: the word's leading decimal digits, -1 when it has none or
// they make kSockMax or more (a long number never overflows).
int32_t SockTable_index(const char* w) {
    if (!w || *w < '0' || *w > '9')
        return -1;
    int32_t v = 0;
    for (; *w >= '0' && *w <= '9'; ++w) {
        v = v * 10 + (*w - '0');
        // Stopping at the first value out of range keeps the number small however many digits
        // follow. "07" gives 7 and "12x" gives 12.
        if (v >= kSockMax)
            return -1;
    }
    return v;
}

// The field is a template argument, so each keyword gets a function of its own with the plain
// signature the command table takes.
template <float Sock::*F>
void SockTable_float(QoFPar* r) {
    SockTable_sock()->*F = QoFParGetFloat(r);
}
template <float Sock::*F>
void SockTable_absFloat(QoFPar* r) {
    SockTable_sock()->*F = std::fabs(QoFParGetFloat(r));
}
template <uint16_t Bit>
void SockTable_flag(QoFPar*) {
    SockTable_sock()->flags |= Bit;
}
template <float Sock::*F, uint16_t Bit>
void SockTable_floatFlag(QoFPar* r) {
    SockTable_sock()->*F = QoFParGetFloat(r);
    SockTable_sock()->flags |= Bit;
}
template <auto Member, int32_t First, int32_t Count>
void SockTable_floats(QoFPar* r) {
    for (int32_t i = 0; i < Count; ++i)
        (SockTable_sock()->*Member)[First + i] = QoFParGetFloat(r);
}
// One value into several entries of an array.
template <auto Member, int32_t... I>
void SockTable_spread(QoFPar* r) {
    // Read once and then copied; reading inside the expansion would take a further number from the
    // line for each entry.
    const float v = QoFParGetFloat(r);
    (((SockTable_sock()->*Member)[I] = v), ...);
}

void SockTable_circuit(QoFPar*) { SockTable_sock()->circuit = 1; }

void SockTable_midRangeOuter(QoFPar* r) {
    Sock* s = SockTable_sock();
    const float v = QoFParGetFloat(r);
    // The outer range is kept no smaller than the inner one: with an inner range of 5, a value of
    // 3 becomes 5. It compares with the inner range read so far, so mid_range_inner has to come
    // first in the text.
    s->midRangeOuter = v >= 0.0f && v > s->midRangeInner ? v : s->midRangeInner;
}

void SockTable_midForce(QoFPar* r) {
    char scratch[16];
    const char* w = SockTable_word(r, scratch, sizeof scratch);
    if (!w)
        return;
    // A word other than these three leaves the flags as they are.
    Sock* s = SockTable_sock();
    if (QoStrICmp(w, "y") == 0)
        s->flags |= kSockMidForceY;
    else if (QoStrICmp(w, "xz") == 0)
        s->flags |= kSockMidForceXZ;
    else if (QoStrICmp(w, "xyz") == 0)
        s->flags &= static_cast<uint16_t>(~kSockMidForceXZ);
}

float SockTable_unit(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

void SockTable_lookRatio(QoFPar* r) {
    const float v = SockTable_unit(QoFParGetFloat(r));
    // Sets all the ratios, including those of cam_look_ratio_y, so that keyword has to follow this
    // one to have an effect.
    for (float& f : SockTable_sock()->lookRatio)
        f = v;
}

void SockTable_lookRatioY(QoFPar* r) {
    const float v = SockTable_unit(QoFParGetFloat(r));
    SockTable_sock()->lookRatio[1] = SockTable_sock()->lookRatio[3] = v;
}

void SockTable_segmentsAhead(QoFPar* r) {
    const int32_t v = QoFParGetInt(r);
    // Clamped before the cast: 300 becomes 255, where a plain cast to a byte would give 44.
    SockTable_sock()->segmentsAhead = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

void SockTable_lateralRatio(QoFPar* r) {
    const float v = QoFParGetFloat(r);
    SockTable_sock()->lateralRatio = SockTable_sock()->secondLateralRatio = v;
}

void SockTable_ignore(QoFPar* r) {
    char scratch[16];
    // Takes words as long as the parser has them. One that is no usable index is passed over and
    // the rest still count.
    while (const char* w = SockTable_word(r, scratch, sizeof scratch)) {
        const int32_t index = SockTable_index(w);
        if (index >= 0)
            Socks_Ignore(SockTable_sock(), index);
    }
}

void SockTable_name(QoFPar* r) {
    char scratch[64];
    const char* w = SockTable_word(r, scratch, sizeof scratch);
    // A name that does not fit with its terminator is dropped whole and the earlier name stays,
    // since a cut name could match another sock's.
    if (w && std::strlen(w) < sizeof(Sock::name))
        std::strcpy(SockTable_sock()->name, w);
}

void SockTable_moveAngle(QoFPar* r) {
    const float value = QoFParGetFloat(r);
    // A number too long for a float reads as infinite: no angle then.
    if (!std::isfinite(value))
        return;
    // Reduced to less than a full turn so the cast to int32_t cannot overflow. The cast to 16 bits
    // then wraps negative angles: -90 degrees is -16384, stored as 49152, the same as 270.
    const float degrees = std::fmod(value, 360.0f);
    SockTable_sock()->moveAngle =
        static_cast<uint16_t>(static_cast<int32_t>(degrees * 65536.0f / 360.0f));
    SockTable_sock()->flags |= kSockMoveAngle;
}

// Bit 7 and the three ratios: lateral, vertical and second lateral.
void SockTable_behind(QoFPar* r) {
    Sock* s = SockTable_sock();
    s->flags |= kSockBehindSetting;
    s->lateralRatio = QoFParGetFloat(r);
    s->verticalRatio = QoFParGetFloat(r);
    s->secondLateralRatio = QoFParGetFloat(r);
}

void SockTable_obj(QoFPar* r) {
    SockTable_Reading& rd = SockTable_reading;
    Sock* s = rd.sock;
    char scratch[kQoFParNameSize];
    while (const char* w = SockTable_word(r, scratch, sizeof scratch)) {
        // A name the scene does not have is skipped without using any buffer space.
        QoHSpecial handle = {};
        if (!rd.objScene || !QoSpecialFind(rd.objScene, &handle, w))
            continue;
        if (!rd.objCursor)
            return;
        // The handles of one sock lie together at the cursor, inside the
        // buffer.
        const uintptr_t at = (*rd.objCursor + alignof(QoHSpecial) - 1) & ~(alignof(QoHSpecial) - 1);
        if (at < *rd.objCursor || at > rd.objEnd || rd.objEnd - at < sizeof(QoHSpecial))
            return;
        QoHSpecial* slot = reinterpret_cast<QoHSpecial*>(at);
        if (!s->objects)
            s->objects = slot;
        else if (s->objects + s->objectCount != slot)
            return;
        if (s->objectCount == 0xFFFF)
            return;
        *slot = handle;
        ++s->objectCount;
        *rd.objCursor = at + sizeof(QoHSpecial);
    }
}

void SockTable_blend(QoFPar* r) {
    Sock* s = SockTable_sock();
    const int32_t index = QoFParGetInt(r);
    char scratch[16];
    // Both words are read before the checks, so the line is used up the same way whether or not
    // the entry is kept. Entries past kSockBlendMax are dropped, and a missing or unknown kind
    // becomes -1.
    const char* w = SockTable_word(r, scratch, sizeof scratch);
    if (index < 0 || index >= kSockMax || s->blendCount >= kSockBlendMax)
        return;
    SockBlend& b = s->blends[s->blendCount++];
    b.sock = static_cast<int8_t>(index);
    b.kind = !w ? -1 : QoStrICmp(w, "SIDE") == 0 ? 0 : QoStrICmp(w, "END") == 0 ? 1 : -1;
}

void SockTable_terrainInactive(QoFPar* r) {
    SockTable_sock()->terrainCamInactive = QoFParGetInt(r);
}

void SockTable_cutReset(QoFPar* r) {
    Sock* s = SockTable_sock();
    const int32_t value = QoFParGetInt(r);
    char scratch[64];
    const char* w = SockTable_word(r, scratch, sizeof scratch);
    if (s->cutResetCount >= kSockCutResetMax)
        return;
    SockCutReset& c = s->cutResets[s->cutResetCount++];
    c.value = value;
    // Cuts a longer name to fit and stores an empty one when the line has none.
    std::snprintf(c.name, sizeof c.name, "%s", w ? w : "");
}

void SockTable_game(QoFPar* r) {
    if (Socks_GameHook)
        Socks_GameHook(SockTable_sock(), r);
}

using SockTable_S = Sock;
// Some keywords write the same field, such as cam_rail_offset and cam_arena_offset, or
// cam_dist_to_target and its _xz form; the later line in the text then wins. The null pair marks
// the end, as the table is handed over without a count.
constexpr QoFParCommand kSockTable_keywords[] = {
    {"circuit", SockTable_circuit},
    {"current_speed", SockTable_float<&SockTable_S::currentSpeed>},
    {"mid_range_inner", SockTable_float<&SockTable_S::midRangeInner>},
    {"mid_range_outer", SockTable_midRangeOuter},
    {"mid_force_yscale", SockTable_float<&SockTable_S::midForceYScale>},
    {"mid_force", SockTable_midForce},
    {"mid_force_down", SockTable_flag<kSockMidForceDown>},
    {"cam_scale_lateral", SockTable_flag<kSockScaleLateral>},
    {"cam_look_ratio", SockTable_lookRatio},
    {"cam_look_ratio_y", SockTable_lookRatioY},
    {"campos_seek", SockTable_absFloat<&SockTable_S::camPosSeek>},
    {"camang_seek", SockTable_absFloat<&SockTable_S::camAngSeek>},
    {"cam_segments_ahead", SockTable_segmentsAhead},
    {"cam_lateral_ratio", SockTable_lateralRatio},
    {"cam_vertical_ratio", SockTable_float<&SockTable_S::verticalRatio>},
    {"cam_offset", SockTable_floats<&SockTable_S::camOffset, 0, 3>},
    {"cam_x_offset", SockTable_floats<&SockTable_S::camOffset, 0, 1>},
    {"cam_y_offset", SockTable_floats<&SockTable_S::camOffset, 1, 1>},
    {"cam_z_offset", SockTable_floats<&SockTable_S::camOffset, 2, 1>},
    {"cam_rail_offset", SockTable_float<&SockTable_S::railOffset>},
    {"cam_arena_offset", SockTable_float<&SockTable_S::railOffset>},
    {"offset_blend_ratio", SockTable_spread<&SockTable_S::offsetBlendRatio, 0, 1, 2>},
    {"offset_blend_x_ratio", SockTable_floats<&SockTable_S::offsetBlendRatio, 0, 1>},
    {"offset_blend_y_ratio", SockTable_floats<&SockTable_S::offsetBlendRatio, 1, 1>},
    {"offset_blend_z_ratio", SockTable_floats<&SockTable_S::offsetBlendRatio, 2, 1>},
    {"cam_dist_to_target_xz", SockTable_floatFlag<&SockTable_S::distToTarget, kSockDistToTargetXZ>},
    {"cam_pullback_yref", SockTable_floatFlag<&SockTable_S::pullbackYRef, kSockPullbackYRef>},
    {"cam_offset_y_rail", SockTable_floatFlag<&SockTable_S::offsetYRail, kSockOffsetYRail>},
    {"cam_dist_to_target", SockTable_float<&SockTable_S::distToTarget>},
    {"cam_dist_ratio", SockTable_float<&SockTable_S::distRatio>},
    {"ignore_socks", SockTable_ignore},
    {"y_limits", SockTable_flag<kSockYLimits>},
    {"turn_off", SockTable_flag<kSockTurnedOff>},
    {"name", SockTable_name},
    {"move_angle", SockTable_moveAngle},
    {"cam_behind_setting", SockTable_behind},
    {"cam_blend_time", SockTable_float<&SockTable_S::blendTime>},
    {"cam_1player_zoom", SockTable_float<&SockTable_S::onePlayerZoom>},
    {"cam_pullback_ratio", SockTable_float<&SockTable_S::pullbackRatio>},
    {"cam_pullback_ratio_xz",
     SockTable_floatFlag<&SockTable_S::pullbackRatio, kSockPullbackRatioXZ>},
    {"cam_height_above_terrain", SockTable_float<&SockTable_S::heightAboveTerrain>},
    {"cam_shake", SockTable_float<&SockTable_S::shake>},
    {"set_misc_1", SockTable_flag<kSockMisc1>},
    {"set_misc_2", SockTable_flag<kSockMisc2>},
    {"obj", SockTable_obj},
    {"blend", SockTable_blend},
    {"CamCharCloseLift", SockTable_float<&SockTable_S::closeLift>},
    {"CamMinDist", SockTable_float<&SockTable_S::minDist>},
    {"CamRangeOfEffect", SockTable_float<&SockTable_S::rangeOfEffect>},
    {"CamTiltAngChange", SockTable_float<&SockTable_S::tiltAngChange>},
    {"CamTiltAngRate", SockTable_float<&SockTable_S::tiltAngRate>},
    {"CamTiltDist", SockTable_float<&SockTable_S::tiltDist>},
    {"CamTiltHeight", SockTable_float<&SockTable_S::tiltHeight>},
    {"ManCam_MAX_X", SockTable_floats<&SockTable_S::manCamMax, 0, 1>},
    {"ManCam_MAX_Y", SockTable_floats<&SockTable_S::manCamMax, 1, 1>},
    {"TerrainCamInActive", SockTable_terrainInactive},
    {"MaxPoiCamBackoffDist", SockTable_float<&SockTable_S::maxPoiBackoff>},
    {"CamCutPlayerReset", SockTable_cutReset},
    {"GAME", SockTable_game},
    {nullptr, nullptr},
};

}  // namespace

int32_t Socks_ReadSection(SockSet* set, const char* levelText, uintptr_t* objCursor,
                          uintptr_t objEnd, const QoScene* objScene) {
    if (!levelText)
        return 0;
    return Socks_ReadSectionText(set, levelText, static_cast<int32_t>(std::strlen(levelText)),
                                 objCursor, objEnd, objScene);
}

// Settings go straight into the records, on top of the defaults or of an earlier reading, so
// keywords the text lacks keep their values. Keywords that add to lists, such as blend and obj,
// add to what is already there.
int32_t Socks_ReadSectionText(SockSet* set, const char* levelText, int32_t length,
                              uintptr_t* objCursor, uintptr_t objEnd, const QoScene* objScene) {
    if (!set || !levelText || length <= 0)
        return 0;
    QoFPar* r = LevelText_OpenSection("socks", levelText, length);
    if (!r)
        return 0;
    SockTable_reading = {set, nullptr, objCursor, objEnd, const_cast<QoScene*>(objScene)};
    QoFParPushCommands(r, kSockTable_keywords);
    int32_t configured = 0;
    char scratch[64];
    while (QoFParGetLine(r)) {
        const char* w = SockTable_word(r, scratch, sizeof scratch);
        if (!w)
            continue;
        if (QoStrICmp(w, "sock_start") == 0) {
            char number[16];
            const char* n = SockTable_word(r, number, sizeof number);
            // A missing or bad number leaves no current sock, so the lines up to the next
            // sock_start are passed over and do not land in the previous sock. The valid flag is
            // not checked: a record without paths takes settings too.
            const int32_t index = SockTable_index(n);
            SockTable_reading.sock = index >= 0 ? &set->records[index] : nullptr;
            if (SockTable_reading.sock)
                ++configured;
        } else if (QoStrICmp(w, "sock_end") == 0) {
            SockTable_reading.sock = nullptr;
        } else if (SockTable_reading.sock) {
            QoFParInterpretWord(r);
        }
    }
    QoFParClose(r);
    // Drops the pointers to the caller's set, cursor and scene, which may not outlive this call.
    SockTable_reading = {};
    return configured;
}
