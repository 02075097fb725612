/*
 * Traces a crack's two point lines over the floor triangles, then grows, hits with, draws and
 * fades the attack built on them. The two builders make an upright boss frame, trace lines A and B
 * (straight cuts or a spline walk) into stack arrays and hand those to the attack, which keeps
 * pool copies. From then on Update moves progress, which sets reached; HitTest and Draw both read
 * reached, so segments hurt and show only once the crack has got to them. When progress passes
 * length the fade takes over, and its last stage marks the attack finished.
 */
#include "game/bosses/GroundCrack.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/bosses/BigBossManager.h"
#include "game/characters/CharHits.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/LevelLighting.h"
#include "game/flow/gameflow.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/trianglegeom.h"
#include "physics/dynamics/pholmworld.h"

#include <algorithm>
#include <cmath>

void (*GroundCrack_DrawHook)(const QoHSpecial*, const QoMtx*, float) = nullptr;

void GroundCrackResetForTests() { GroundCrack_DrawHook = nullptr; }

namespace {

// The triangle materials a crack never runs over.
constexpr int32_t kGroundCrackSkipMaterialA = 16;
constexpr int32_t kGroundCrackSkipMaterialB = 20;
// The bent walk's spline step and the walk's hard limit of steps (a spline
// whose control points all coincide never moves the centre on).
constexpr float kGroundCrackSplineStep = 1.0f / 30.0f;
constexpr int32_t kGroundCrackMaxSplineSteps = 100000;

QoVec4 GroundCrack_v(float x, float y, float z) { return {x, y, z, 1.0f}; }
QoVec4 GroundCrack_add(const QoVec4& a, const QoVec4& b) {
    return GroundCrack_v(a.x + b.x, a.y + b.y, a.z + b.z);
}
QoVec4 GroundCrack_sub(const QoVec4& a, const QoVec4& b) {
    return GroundCrack_v(a.x - b.x, a.y - b.y, a.z - b.z);
}
QoVec4 GroundCrack_scale(const QoVec4& a, float s) {
    return GroundCrack_v(a.x * s, a.y * s, a.z * s);
}
float GroundCrack_dot(const QoVec4& a, const QoVec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
QoVec4 GroundCrack_cross(const QoVec4& a, const QoVec4& b) {
    return GroundCrack_v(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float GroundCrack_len(const QoVec4& a) { return std::sqrt(GroundCrack_dot(a, a)); }
// A vector of zero length comes back as zero instead of dividing by zero, so a direction or side
// taken from it is zero too.
QoVec4 GroundCrack_norm(const QoVec4& a) {
    const float l = GroundCrack_len(a);
    return l > 0.0f ? GroundCrack_scale(a, 1.0f / l) : GroundCrack_v(0.0f, 0.0f, 0.0f);
}
QoVec4 GroundCrack_flat(const QoVec4& a) { return GroundCrack_v(a.x, 0.0f, a.z); }
QoVec4 GroundCrack_mid(const QoVec4& a, const QoVec4& b) {
    return GroundCrack_scale(GroundCrack_add(a, b), 0.5f);
}
QoVec4 GroundCrack_lerp(const QoVec4& a, const QoVec4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
}
constexpr QoVec4 kGroundCrackUp{0.0f, 1.0f, 0.0f, 1.0f};

QoVec4 GroundCrack_row(const QoMtx& m, int32_t r) {
    return GroundCrack_v(m.m[r][0], m.m[r][1], m.m[r][2]);
}
void GroundCrack_setRow(QoMtx* m, int32_t r, const QoVec4& v, float w) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
    m->m[r][3] = w;
}

// A draw of the 15-bit generator in 0 to n - 1 (its top value included).
int32_t GroundCrack_pick(int32_t n) {
    // The product is taken in 64 bits, and dividing by one more than the top draw keeps the result
    // below n: a draw halfway up the range with n of 5 gives 2.5, cut to 2.
    return int32_t(int64_t(QoRand15()) * n / (kQoRand15Max + 1));
}

// The kind-2 triangles of the physics world in the box, materials 16 and 20
// left out; the list is the caller's to free.
bool GroundCrack_gather(const QoVec4& lo, const QoVec4& hi, PholmGeomList* list) {
    // Init comes before the world check so that the list can be looped over and freed whatever the
    // result; both traces ignore the return value and call Free in either case.
    list->Init();
    PholmWorld* world = World_GetPhysicsWorld();
    if (!world)
        return false;
    world->GatherGeomsInBox(PholmVec{lo.x, lo.y, lo.z, 1.0f}, PholmVec{hi.x, hi.y, hi.z, 1.0f},
                            list, 0, 3);
    return true;
}
const TriangleGeom* GroundCrack_floorTriangle(const Geom* g) {
    if (!g || g->kind != kPholmGeomTriangle || g->material == kGroundCrackSkipMaterialA ||
        g->material == kGroundCrackSkipMaterialB)
        return nullptr;
    return static_cast<const TriangleGeom*>(g);
}

// The height where the vertical line through p meets the triangle, when it
// does within 1 above or below p.
bool GroundCrack_dropOnto(const TriangleGeom* t, const QoVec4& p, float* y) {
    const float ax = t->a.x, az = t->a.z;
    const float e1x = t->b.x - ax, e1z = t->b.z - az;
    const float e2x = t->c.x - ax, e2z = t->c.z - az;
    // Solved in the x-z plane, where u weights b and v weights c. A triangle standing upright has
    // no area there, so det is 0 and it is refused. With a (0, 0, 0), b (1, 1, 0), c (0, 0, 1) and
    // p (0.5, 0.2, 0.25), u is 0.5 and v 0.25, giving a height of 0.5.
    const float det = e1x * e2z - e2x * e1z;
    if (det == 0.0f)
        return false;
    const float px = p.x - ax, pz = p.z - az;
    const float u = (px * e2z - e2x * pz) / det;
    const float v = (e1x * pz - px * e1z) / det;
    if (u < 0.0f || v < 0.0f || u + v > 1.0f)
        return false;
    const float h = t->a.y + u * (t->b.y - t->a.y) + v * (t->c.y - t->a.y);
    if (h > p.y + 1.0f || h < p.y - 1.0f)
        return false;
    *y = h;
    return true;
}

// Catmull-Rom through p1 (t 0) and p2 (t 1) with p0 and p3 as neighbours.
QoVec4 GroundCrack_spline(const QoVec4* p, int32_t segment, float t) {
    // Reads four points from segment on, so segment may be at most the point count less 4. With t
    // outside 0 to 1 the same cubic simply runs on, which the bent walk relies on. Evenly spaced
    // values 0, 1, 2, 3 at t 0.5 give 1.5.
    const QoVec4& p0 = p[segment];
    const QoVec4& p1 = p[segment + 1];
    const QoVec4& p2 = p[segment + 2];
    const QoVec4& p3 = p[segment + 3];
    const float t2 = t * t, t3 = t2 * t;
    const auto blend = [&](float a, float b, float c, float d) {
        return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 +
                       (3.0f * b - a - 3.0f * c + d) * t3);
    };
    return GroundCrack_v(blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y),
                         blend(p0.z, p1.z, p2.z, p3.z));
}

}  // namespace

// ---- The fade ----

void CrackFade::Update(float dt) {
    if (stage == 0 || stage == 1) {
        // Moves on at most one stage a call and carries the time above 1 into the next: at 1.1
        // with dt 0.1 the next stage starts at 0.2. The check comes before the addition, so time
        // can stand above 1 between calls, which is why In and Out clamp.
        if (time >= 1.0f) {
            ++stage;
            time = time - 1.0f + dt;
        } else {
            time += dt;
        }
    } else if (stage == 2) {
        if (time >= 1.0f) {
            stage = 3;
            time = 0.0f;
        } else {
            time += dt;
        }
    } else {
        time = 0.0f;
    }
}

// Rises through stage 1 and falls through stage 2, so the value has no jump at the change: 1 at
// the end of stage 1, then 0.9 at time 0.1 of stage 2.
float CrackFade::In() const {
    const float v = stage == 1 ? time : stage == 2 ? 1.0f - time : 0.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

float CrackFade::Out() const {
    const float v = stage == 0 ? 1.0f : stage == 1 ? 1.0f - time : 0.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

// ---- The paths ----

void GroundCrack_UprightFrame(QoMtx* out, const QoMtx* boss) {
    // Copied first, so out and boss may be the same matrix. Up crossed with row 2 gives a level
    // side, and that side crossed with up gives a level forward already of unit length. A boss
    // facing (0, 0, 1) gets the side (1, 0, 0); a row 2 pointing straight up or down leaves rows 0
    // and 2 zero.
    const QoMtx m = *boss;
    const QoVec4 x = GroundCrack_norm(GroundCrack_cross(kGroundCrackUp, GroundCrack_row(m, 2)));
    const QoVec4 z = GroundCrack_cross(x, kGroundCrackUp);
    *out = m;
    GroundCrack_setRow(out, 0, x, 0.0f);
    GroundCrack_setRow(out, 1, kGroundCrackUp, 0.0f);
    GroundCrack_setRow(out, 2, z, 0.0f);
}

int32_t GroundCrack_TracePath(WorldInfo*, const QoVec4* start, const QoVec4* dir, float length,
                              QoVec4* out, int32_t capacity) {
    if (!start || !dir || !out || capacity <= 0)
        return 0;
    const QoVec4 s = GroundCrack_v(start->x, start->y, start->z);
    const QoVec4 d = GroundCrack_v(dir->x, dir->y, dir->z);
    // n is the normal of the plane holding the start, the direction and r, normally an upright
    // slice through the floor. A direction that climbs steeply is too near to straight up to be
    // crossed with it, so the x axis is used instead.
    const QoVec4 r = d.y > 0.707f ? GroundCrack_v(1.0f, 0.0f, 0.0f) : kGroundCrackUp;
    const QoVec4 n = GroundCrack_norm(GroundCrack_cross(r, d));

    // The crossings of the triangles' edges with the plane through the start.
    QoVec4 points[kGroundCrackMaxPoints];
    int32_t found = 0;
    PholmGeomList list;
    // The length limits only which triangles are gathered; the points go on to the last crossing
    // found or until capacity is reached.
    GroundCrack_gather(GroundCrack_v(s.x - length, s.y - 1.0f, s.z - length),
                       GroundCrack_v(s.x + length, s.y + 1.0f, s.z + length), &list);
    for (int32_t g = 0; g < list.count && found < kGroundCrackMaxPoints; ++g) {
        const TriangleGeom* t = GroundCrack_floorTriangle(list.items[g]);
        if (!t)
            continue;
        const PholmVec* corner[3] = {&t->a, &t->b, &t->c};
        for (int32_t e = 0; e < 3 && found < kGroundCrackMaxPoints; ++e) {
            const QoVec4 a = GroundCrack_v(corner[e]->x, corner[e]->y, corner[e]->z);
            const QoVec4 b = GroundCrack_v(corner[(e + 1) % 3]->x, corner[(e + 1) % 3]->y,
                                           corner[(e + 1) % 3]->z);
            // Signed distances of the edge's ends from the plane. Equal ones mean an edge parallel
            // to the plane or lying in it, and would divide by zero below. With 0.3 and -0.1, u is
            // 0.75, three quarters of the way from a to b; a u outside 0 to 1 means both ends are
            // on one side.
            const float da = GroundCrack_dot(n, GroundCrack_sub(a, s));
            const float db = GroundCrack_dot(n, GroundCrack_sub(b, s));
            if (da == db)
                continue;
            const float u = da / (da - db);
            if (u >= 0.0f && u <= 1.0f)
                points[found++] = GroundCrack_lerp(a, b, u);
        }
    }
    list.Free();

    // Ahead of the start, with the nearest one behind it put first.
    QoVec4 kept[kGroundCrackMaxPoints];
    float along[kGroundCrackMaxPoints];
    int32_t keptCount = 0;
    int32_t behind = -1;
    float behindAlong = -1000.0f;
    for (int32_t i = 0; i < found; ++i) {
        // A crossing exactly level with the start is dropped, as are those behind it other than
        // the nearest: of -2, -0.5, 0 and 1, the point at -0.5 is put first and the one at 1
        // follows.
        const float a = GroundCrack_dot(d, GroundCrack_sub(points[i], s));
        if (a > 0.0f) {
            kept[keptCount] = points[i];
            along[keptCount++] = a;
        } else if (a < 0.0f && a > behindAlong) {
            behindAlong = a;
            behind = i;
        }
    }
    QoVec4 ordered[kGroundCrackMaxPoints + 1];
    int32_t count = 0;
    if (behind >= 0)
        ordered[count++] = points[behind];
    // Ordered by distance along the direction (repeated selection).
    for (int32_t i = 0; i < keptCount; ++i) {
        int32_t best = i;
        for (int32_t j = i + 1; j < keptCount; ++j)
            if (along[j] < along[best])
                best = j;
        std::swap(kept[i], kept[best]);
        std::swap(along[i], along[best]);
        ordered[count++] = kept[i];
    }
    if (count == 0)
        return 0;
    // The first point takes the start's x and z but keeps the height of its crossing, so the line
    // begins right at the start yet on the floor.
    ordered[0].x = s.x;
    ordered[0].z = s.z;

    // Resampled every 0.25 of horizontal distance.
    int32_t written = 0;
    out[written++] = ordered[0];
    float carried = 0.0f;  // horizontal distance since the last point written
    for (int32_t i = 1; i < count && written < capacity; ++i) {
        const QoVec4& a = ordered[i - 1];
        const QoVec4& b = ordered[i];
        const float h = GroundCrack_len(GroundCrack_flat(GroundCrack_sub(b, a)));
        // The distance left over from one stretch counts towards the next. A stretch of 0.6 gets
        // points at 0.25 and 0.5 and carries 0.1, so the next stretch has its first point 0.15 in.
        // Triangles that share an edge give the same crossing twice; there h is 0, nothing is
        // written and carried stays as it was.
        float at = kGroundCrackStep - carried;
        while (at <= h && written < capacity) {
            out[written++] = GroundCrack_lerp(a, b, at / h);
            at += kGroundCrackStep;
        }
        carried = h - (at - kGroundCrackStep);
    }
    return written;
}

int32_t GroundCrack_TraceBentPath(WorldInfo*, float length, const QoVec4* control,
                                  int32_t controlCount, QoVec4* outA, QoVec4* outB,
                                  int32_t capacity) {
    if (!control || controlCount < 4 || !outA || !outB || capacity <= 0)
        return 0;
    capacity = std::min(capacity, kGroundCrackMaxPoints);
    const int32_t lastSegment = controlCount - 4;
    int32_t segment = 0;
    float t = 0.0f;
    QoVec4 centre = GroundCrack_spline(control, 0, 0.0f);
    float walked = 0.0f;
    int32_t written = 0;
    for (int32_t step = 0; step < kGroundCrackMaxSplineSteps; ++step) {
        if (walked >= length || written >= capacity)
            break;
        const QoVec4 here = GroundCrack_spline(control, segment, t);
        bool write = step == 0;
        if (!write) {
            const QoVec4 to = GroundCrack_sub(here, centre);
            // The centre trails the curve: once the curve is more than 0.25 away, the centre steps
            // 0.25 towards it, however fast the curve itself moves. The first point counts as
            // walked too, so a length of 1 writes 4 points.
            if (GroundCrack_len(to) > kGroundCrackStep) {
                centre = GroundCrack_add(centre,
                                         GroundCrack_scale(GroundCrack_norm(to), kGroundCrackStep));
                write = true;
            }
        }
        if (write) {
            // The tangent is the difference between the curve one step ahead and one step back.
            // Crossed with up it gives a level offset, with A on its minus side and B on its plus
            // side, as in the straight builder.
            const QoVec4 tangent =
                GroundCrack_sub(GroundCrack_spline(control, segment, t + kGroundCrackSplineStep),
                                GroundCrack_spline(control, segment, t - kGroundCrackSplineStep));
            const QoVec4 w =
                GroundCrack_scale(GroundCrack_norm(GroundCrack_cross(kGroundCrackUp, tangent)),
                                  kGroundCrackHalfWidth);
            outA[written] = GroundCrack_sub(centre, w);
            outB[written] = GroundCrack_add(centre, w);
            ++written;
            walked += kGroundCrackStep;
        }
        t += kGroundCrackSplineStep;
        // An earlier segment is left at about 0.9 and the next begins at 0, the point this one
        // would have reached at 1. On the last segment t is not reset and runs on past 1,
        // stretching the cubic until length is walked or a limit stops the loop.
        if (t > 0.9f && segment < lastSegment) {
            ++segment;
            t = 0.0f;
        }
    }

    // Every point dropped onto the floor within 1 of it.
    const QoVec4 middle = GroundCrack_mid(control[1], control[3]);
    PholmGeomList list;
    GroundCrack_gather(
        GroundCrack_v(middle.x - 0.6f * length, middle.y - 1.0f, middle.z - 0.6f * length),
        GroundCrack_v(middle.x + 0.6f * length, middle.y + 1.0f, middle.z + 0.6f * length), &list);
    // The first triangle in list order that fits wins; a point with none keeps the height of the
    // curve.
    for (QoVec4* line : {outA, outB})
        for (int32_t i = 0; i < written; ++i)
            for (int32_t g = 0; g < list.count; ++g) {
                const TriangleGeom* tri = GroundCrack_floorTriangle(list.items[g]);
                float y = 0.0f;
                if (tri && GroundCrack_dropOnto(tri, line[i], &y)) {
                    line[i].y = y;
                    break;
                }
            }
    list.Free();
    return written;
}

// ---- The attack ----

GroundCrackAttack::GroundCrackAttack(BigBossManager* owner, const QoMtx* bossFrame,
                                     const QoVec4* aim, float growSpeed, const QoVec4* lineA,
                                     const QoVec4* lineB, int32_t count, bool bent)
    : BossAttack(owner), speed(growSpeed), bendy(bent ? 1 : 0) {
    if (bossFrame)
        frame = *bossFrame;
    else
        QoMtxSetIdentity(&frame);
    if (aim)
        target = *aim;
    const QoVec4 from = GroundCrack_v(frame.m[3][0], frame.m[3][1], frame.m[3][2]);
    direction = GroundCrack_norm(GroundCrack_flat(GroundCrack_sub(target, from)));
    direction.w = 1.0f;
    count = std::max(count, 0);
    // Both blocks or neither: if one allocation fails the other is given back and count drops to
    // 0, so a pointCount above 0 means that both lines can be read.
    if (count > 0 && lineA && lineB && g_frameworkPool) {
        const int32_t bytes = int32_t(sizeof(QoVec4)) * count;
        pathA = static_cast<QoVec4*>(g_frameworkPool->AllocMem(bytes, 16, nullptr));
        pathB = static_cast<QoVec4*>(g_frameworkPool->AllocMem(bytes, 16, nullptr));
        if (!pathA || !pathB) {
            if (pathA)
                g_frameworkPool->FreeMem(pathA, bytes, false);
            if (pathB)
                g_frameworkPool->FreeMem(pathB, bytes, false);
            pathA = pathB = nullptr;
            count = 0;
        } else {
            std::copy(lineA, lineA + count, pathA);
            std::copy(lineB, lineB + count, pathB);
            allocated = count;
        }
    } else {
        count = 0;
    }
    // Worked out before the cut below, so growth runs past the last point used: 12 points give a
    // length of 3.5.
    length = float(count + 2) * kGroundCrackStep;
    // A start segment, blocks of four middle segments and an end segment need 3 points more than
    // there are middle segments. 12 points are cut to 11: segment 0 is the start, 1 to 8 are two
    // blocks and 9 is the end.
    pointCount = count >= 7 ? count - (count - 7) % 4 : count;
    startVariant = GroundCrack_pick(2);
    endVariant = GroundCrack_pick(2);
    // Five different blocks; after a long run of repeats the unused ones
    // are taken in turn.
    bool used[5] = {};
    for (int32_t k = 0; k < 5; ++k) {
        int32_t v = GroundCrack_pick(5);
        // At most four values are taken when a draw begins, so stepping on from v finds a free one
        // and the second loop ends. The result is a random order of 0 to 4.
        for (int32_t tries = 0; used[v] && tries < 64; ++tries)
            v = GroundCrack_pick(5);
        while (used[v])
            v = (v + 1) % 5;
        used[v] = true;
        middleOrder[k] = v;
    }
}

GroundCrackAttack::~GroundCrackAttack() {
    // Taken from allocated and not from pointCount, which the cut may have made smaller than the
    // blocks; the free needs the byte count of the allocation.
    const int32_t bytes = int32_t(sizeof(QoVec4)) * allocated;
    if (g_frameworkPool) {
        if (pathA)
            g_frameworkPool->FreeMem(pathA, bytes, false);
        if (pathB)
            g_frameworkPool->FreeMem(pathB, bytes, false);
    }
}

void GroundCrackAttack::Update(float dt) {
    // The distance is measured straight from point 0, even on a bent path. A large dt can bring
    // several points within reach in one call, and the effect is started separately for them.
    // Point 0 counts as reached from the beginning and gets no effect; without lines pointCount is
    // 0, so pathA is not read.
    while (reached + 1 < pointCount &&
           progress > GroundCrack_len(GroundCrack_sub(pathA[reached + 1], pathA[0]))) {
        ++reached;
        const int32_t vfx = manager ? manager->crackVfx : -1;
        if (VfxThing* thing = VfxThing::Current(); thing && vfx >= 0) {
            QoMtx m;
            QoMtxSetIdentity(&m);
            const QoVec4 at = GroundCrack_mid(pathA[reached], pathB[reached]);
            const QoVec at3{at.x, at.y, at.z};
            QoMtxSetTrans(&m, &at3);
            thing->Start(vfx, &m, -1, 0);
        }
    }
    // Growth and fade take turns: with length 3.5 and speed 5, progress runs for about 0.7 seconds
    // and the fade's clock stands still until then. Stage 0 therefore covers the whole growth as
    // well as the first second of the fade, and the hit test below is on for both.
    if (length < progress) {
        fade.Update(dt);
        if (fade.stage == 3)
            finished = 1;
    } else {
        progress += speed * dt;
    }
    if (hurts && fade.stage == 0)
        HitTest();
}

void GroundCrackAttack::HitTest() {
    GameObject* attacker = BossAttack_BossCharacter(manager);
    // Segment i joins points i and i + 1, so this bound leaves out a segment whose far end has not
    // been reached yet.
    for (int32_t i = firstPoint; i < reached && i + 1 < pointCount; ++i) {
        const QoVec4 m0 = GroundCrack_mid(pathA[i], pathB[i]);
        const QoVec4 m1 = GroundCrack_mid(pathA[i + 1], pathB[i + 1]);
        for (GameObject* c : PlayerCharacters) {
            if (!c || (c->charFlags & (kCharFlagActive | kCharFlagPlayerControlled)) !=
                          (kCharFlagActive | kCharFlagPlayerControlled))
                continue;
            if (c->areaHitCooldown > 0.0f ||
                ((c->charFlags3 & 0x10000000u) && !(c->charFlags4 & 0x2000000u)))
                continue;
            const QoVec4 p = GroundCrack_v(c->pos.x, c->pos.y, c->pos.z);
            const QoVec4 to0 = GroundCrack_sub(p, m0);
            bool hit = GroundCrack_len(to0) < hitRadius ||
                       GroundCrack_len(GroundCrack_sub(p, m1)) < hitRadius;
            if (!hit) {
                // Catches a character between the two ends. With points 0.25 apart and a radius of
                // 0.3, someone halfway along and 0.29 to the side is about 0.32 from both ends but
                // 0.29 from the line. The line follows direction, the level aim, and not the
                // segment's own slope; a difference in height stays in off and counts as distance.
                const float a0 = GroundCrack_dot(direction, to0);
                const float a1 = GroundCrack_dot(direction, GroundCrack_sub(p, m1));
                if (a0 > 0.0f && a1 < 0.0f) {
                    const QoVec4 off = GroundCrack_sub(to0, GroundCrack_scale(direction, a0));
                    hit = GroundCrack_len(off) < hitRadius;
                }
            }
            if (!hit)
                continue;
            // Bit 0x20 is raised on the attacker just for the call. Only that bit is put back
            // afterwards, so other flag changes made during the hit are kept.
            const uint32_t saved = attacker ? attacker->charFlags : 0;
            if (attacker)
                attacker->charFlags |= 0x20u;
            Char_TakeHit(attacker, c, 1.0f, 0, 0, 1);
            if (attacker)
                attacker->charFlags = (attacker->charFlags & ~0x20u) | (saved & 0x20u);
            // Tested again because the hit itself may have set a cooldown, which is then left
            // alone. While it is above 0 the check above passes over the character, so
            // neighbouring segments do not hit a second time.
            if (!(c->areaHitCooldown > 0.0f))
                c->areaHitCooldown = kBossAreaHitCooldown;
        }
    }
}

namespace {

// The piece matrix of segment i on one line: forward along that line (its
// level part of unit length), across from A to B at point `across`, placed
// at the midpoint of points i.
QoMtx GroundCrack_pieceMatrix(const QoVec4* line, const QoVec4* a, const QoVec4* b, int32_t i,
                              int32_t across) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    const QoVec4 f = GroundCrack_norm(GroundCrack_sub(line[i + 1], line[i]));
    // Dividing by the level part gives the forward row a level length of 1 on a slope too. The
    // piece is sheared and not tilted, so it still covers the horizontal spacing of the points. A
    // 45 degree climb has f of about (0, 0.707, 0.707), which becomes (0, 1, 1).
    const float level = GroundCrack_dot(f, GroundCrack_norm(GroundCrack_flat(f)));
    const QoVec4 z = level != 0.0f ? GroundCrack_scale(f, 1.0f / level) : f;
    GroundCrack_setRow(&m, 0, GroundCrack_norm(GroundCrack_sub(b[across], a[across])), 0.0f);
    GroundCrack_setRow(&m, 1, kGroundCrackUp, 0.0f);
    GroundCrack_setRow(&m, 2, z, 0.0f);
    GroundCrack_setRow(&m, 3, GroundCrack_mid(a[i], b[i]), 1.0f);
    return m;
}

void GroundCrack_drawSpecial(const QoHSpecial* special, const QoMtx* m, float alpha) {
    // This test comes before the hook, so the hook sees only pieces that exist.
    if (!QoSpecialExists(special))
        return;
    if (GroundCrack_DrawHook) {
        GroundCrack_DrawHook(special, m, alpha);
        return;
    }
    if (alpha < 0.0f)
        QoSpecialDraw(special, m, 0);
    else
        QoRndrDrawInstanceFaded(special, m, alpha);
}

}  // namespace

void GroundCrackAttack::Draw() {
    // One reached point beyond the first means that points 0 and 1 both exist, and the start
    // segment reads both.
    if (progress == 0.0f || reached < 1 || !manager || !pathA || !pathB)
        return;
    RTL_TABLE* lighting = WorldInfo_Current ? WorldInfo_Current->rtlTable : nullptr;
    const BossCrackSet* sets = manager->crackSets;
    // One segment's A and B pieces, each picked from the three sets.
    const auto drawSegment = [&](int32_t i, auto pick) {
        // Both pieces sit at the midpoint of points i. The A piece follows line A and takes its
        // across row at i; the B piece follows line B and takes it at i + 1.
        const QoMtx ma = GroundCrack_pieceMatrix(pathA, pathA, pathB, i, i);
        const QoMtx mb = GroundCrack_pieceMatrix(pathB, pathA, pathB, i, i + 1);
        const QoVec4 at = GroundCrack_mid(pathA[i], pathB[i]);
        Level_SampleLighting(lighting, &at);
        for (int32_t side = 0; side < 2; ++side) {
            const QoMtx* m = side == 0 ? &ma : &mb;
            // Set 0 stays solid through stages 0 and 1 while set 1 fades away, and set 2 comes in
            // during stage 1 and is alone in stage 2. At time 0.25 of stage 1, set 1 is drawn at
            // 0.75 and set 2 at 0.25. At full strength set 1 takes the plain draw.
            if (fade.stage == 0 || fade.stage == 1) {
                GroundCrack_drawSpecial(pick(sets[0], side), m, -1.0f);
                const float out = fade.Out();
                GroundCrack_drawSpecial(pick(sets[1], side), m, out >= 1.0f ? -1.0f : out);
            }
            if (fade.stage == 1 || fade.stage == 2)
                GroundCrack_drawSpecial(pick(sets[2], side), m, fade.In());
        }
    };
    const int32_t last = std::min(reached, pointCount - 1);
    drawSegment(firstPoint, [&](const BossCrackSet& s, int32_t side) {
        return side == 0 ? &s.aStart[startVariant] : &s.bStart[startVariant];
    });
    for (int32_t i = firstPoint + 1; i <= last - 1; ++i) {
        // Counted from the segment after the start, four to a block; the five blocks repeat after
        // 20 segments. Segment 6 has inRun 5, which is piece 1 of the second block in middleOrder.
        const int32_t inRun = i - firstPoint - 1;
        const int32_t crack = middleOrder[(inRun / 4) % 5];
        const int32_t piece = inRun % 4;
        drawSegment(i, [&](const BossCrackSet& s, int32_t side) {
            return side == 0 ? &s.aPoints[crack][piece] : &s.bPoints[crack][piece];
        });
        // Stops when the next segment belongs to the end piece: with 11 points the break comes at
        // segment 8 and leaves 9 to the draw below.
        if (piece == 3 && pointCount == i + 3)
            break;
    }
    // The end piece waits until the last point is reached, since its segment joins the last two
    // points.
    if (reached >= pointCount - 1 && pointCount >= 2)
        drawSegment(pointCount - 2, [&](const BossCrackSet& s, int32_t side) {
            return side == 0 ? &s.aEnd[endVariant] : &s.bEnd[endVariant];
        });
}

// ---- The builders ----

GroundCrackAttack* BigBossManager::AddGroundCrack(const QoMtx* boss, const QoVec4* target,
                                                  float speed, float length) {
    if (!boss || !target)
        return nullptr;
    QoMtx frame;
    GroundCrack_UprightFrame(&frame, boss);
    const QoVec4 from = GroundCrack_v(boss->m[3][0], boss->m[3][1], boss->m[3][2]);
    const QoVec4 dir = GroundCrack_norm(GroundCrack_sub(*target, from));
    const QoVec4 h = GroundCrack_norm(GroundCrack_flat(dir));
    // The offset is level even when the target is higher or lower, while dir keeps the slope for
    // the trace.
    const QoVec4 side =
        GroundCrack_scale(GroundCrack_cross(kGroundCrackUp, h), kGroundCrackHalfWidth);
    QoVec4 lineA[kGroundCrackMaxPoints];
    QoVec4 lineB[kGroundCrackMaxPoints];
    const QoVec4 startA = GroundCrack_sub(from, side);
    const QoVec4 startB = GroundCrack_add(from, side);
    WorldInfo* world = WorldInfo_Current;
    const int32_t countA =
        GroundCrack_TracePath(world, &startA, &dir, length, lineA, kGroundCrackMaxPoints);
    const int32_t countB =
        GroundCrack_TracePath(world, &startB, &dir, length, lineB, kGroundCrackMaxPoints);
    // The lines are traced apart and can differ in count, so only indices present in both are
    // used: 40 and 38 points give 38. With no points the attack is still made; at a positive speed
    // it grows and fades without drawing or hitting, then finishes.
    auto* crack = new GroundCrackAttack(this, &frame, target, speed, lineA, lineB,
                                        std::min(countA, countB), false);
    if (crack)
        attacks.InsertAfter(crack, nullptr);
    return crack;
}

GroundCrackAttack* BigBossManager::AddBendyGroundCrack(const QoMtx* boss, const QoVec4* target,
                                                       float speed, float length) {
    if (!boss || !target)
        return nullptr;
    QoMtx frame;
    GroundCrack_UprightFrame(&frame, boss);
    const QoVec4 t = GroundCrack_row(frame, 3);
    const QoVec4 z = GroundCrack_row(frame, 2);
    const QoVec4 x = GroundCrack_row(frame, 0);
    const QoVec4 toTarget = GroundCrack_sub(*target, t);
    const QoVec4 h = GroundCrack_norm(GroundCrack_flat(toTarget));
    const float dist = GroundCrack_len(toTarget);
    const bool right = GroundCrack_dot(x, h) > 0.0f;
    const QoVec4 side = right ? x : GroundCrack_scale(x, -1.0f);
    QoVec4 control[5];
    // Only the stretch from control 1 (the boss) over 2 to 3 (the target) is run through; 0 and 4
    // shape its ends. Control 0 lies behind the boss on the target's side, so the curve sets off
    // slightly away from that side: at a distance of 10, control 2 is 2.1 ahead and the starting
    // tangent is 1.8 forward and 0.5 away.
    control[0] = GroundCrack_add(GroundCrack_sub(t, GroundCrack_scale(z, 1.5f)), side);
    control[1] = t;
    control[2] = GroundCrack_add(t, GroundCrack_scale(z, 0.6f + 0.15f * dist));
    control[3] = GroundCrack_v(target->x, control[0].y, target->z);
    const QoVec4 s = GroundCrack_norm(GroundCrack_sub(control[3], control[2]));
    const QoVec4 p = GroundCrack_cross(kGroundCrackUp, s);
    // Lies 3 beyond the target and 2 towards the side the target is on, and so decides how the
    // curve arrives there and how it runs on when length reaches further.
    control[4] = GroundCrack_add(GroundCrack_add(control[3], GroundCrack_scale(s, 3.0f)),
                                 GroundCrack_scale(p, right ? 2.0f : -2.0f));
    QoVec4 lineA[kGroundCrackMaxPoints];
    QoVec4 lineB[kGroundCrackMaxPoints];
    const int32_t count = GroundCrack_TraceBentPath(WorldInfo_Current, length, control, 5, lineA,
                                                    lineB, kGroundCrackMaxPoints);
    // Must come before the attack is made, as the constructor copies the frame. The height is that
    // of the first A point after the drop; without points the boss's own height stays.
    if (count > 0)
        frame.m[3][1] = lineA[0].y;
    auto* crack = new GroundCrackAttack(this, &frame, target, speed, lineA, lineB, count, true);
    if (crack)
        attacks.InsertAfter(crack, nullptr);
    return crack;
}
