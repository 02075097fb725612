/*
 * Keeps a fixed pool of ribbon trails and draws each as a textured strip. InitStreaks must run
 * first, since it carves the points and trails out of the arena; until it has, the feeding, ageing
 * and reset calls return at once and drawing finds nothing. Each sample goes through
 * Trail_AddPoint, which links a point at the head of the caller's trail, refits the tangents near
 * the head and stores the smoothed curve points in the older point of each segment. Trail_Update
 * then ages the points and hands spent points and empty trails back, and Trail_DrawAll only reads
 * the stored curves. All of them share the list heads in g_trails, and a trail record is on either
 * the active list or the free list.
 */
#include "game/interactions/MotionTrails.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "game/flow/gameflow.h"

#include <cstdio>
#include <cstring>

constinit QoMaterial* Streak_Materials[2] = {};

namespace {

// A cubic Bezier whose control points lie a third of the chord in from each end is a straight
// line, so tangents are stored as a third of the distance between neighbours.
constexpr float kTrailThird = 0.33333334f;
constexpr float kTrailUA = 0.01f;
constexpr float kTrailUB = 0.99f;
constexpr float kTrailUCurveB = 1.01f;
constexpr float kTrailVScale = 0.99f;
constexpr int32_t kTrailPathChars = 128;

// The active list is linked both ways so that a trail can leave from the middle; both free lists
// are stacks that use only next. A null points pointer marks the pools as not set up.
struct TrailPools {
    TrailPoint* points = nullptr;  // the block's 128 points, then its 32 trails
    TrailRecord* trails = nullptr;
    TrailRecord* active = nullptr;
    TrailRecord* freeTrails = nullptr;
    TrailPoint* freePoints = nullptr;
};
constinit TrailPools g_trails{};
constinit TrailStripDrawFn g_trailStrip = nullptr;

QoVec Trail_sub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
QoVec Trail_scale(const QoVec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
QoVec Trail_add(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The record must already be off the free list, because its next link is overwritten here.
void Trail_pushActive(TrailRecord* t) {
    t->prev = nullptr;
    t->next = g_trails.active;
    if (g_trails.active)
        g_trails.active->prev = t;
    g_trails.active = t;
}

// Clears the record's links, so a caller walking the active list has to read next beforehand.
void Trail_unlinkActive(TrailRecord* t) {
    if (t->prev)
        t->prev->next = t->next;
    else
        g_trails.active = t->next;
    if (t->next)
        t->next->prev = t->prev;
    t->next = t->prev = nullptr;
}

// The owner slot is cleared only while it still names this trail; the trail
// forgets it either way.
void Trail_releaseOwner(TrailRecord* t) {
    if (t->ownerSlot && *t->ownerSlot == t)
        *t->ownerSlot = nullptr;
    t->ownerSlot = nullptr;
}

// Points 1..sub-1 of the segment from `newer` to `older`, into older's curves.
void Trail_interpolate(const TrailPoint* newer, TrailPoint* older) {
    // With 0 or 1 subdivisions the loop does not run and the segment stays straight. The limit of
    // 8 keeps the highest index at 6, the last slot of the curve arrays.
    const int32_t sub = older->subdivisions;
    for (int32_t i = 1; i < sub; ++i) {
        const float t = float(i) / float(sub);
        // Tangents point from newer to older, so the newer end adds its tangent and the older end
        // subtracts its own to put both control points inside the segment.
        Trail_BezierPoint(&older->curveA[i - 1], &newer->edgeA, &older->edgeA, &newer->tangentA,
                          &older->tangentA, 0, 1, t);
        Trail_BezierPoint(&older->curveB[i - 1], &newer->edgeB, &older->edgeB, &newer->tangentB,
                          &older->tangentB, 0, 1, t);
    }
}

// The subdivisions of a segment made in a frame of dt seconds: 2 at 60
// frames a second, 4 at 30, at most 8.
int32_t Trail_subdivisions(float dt) {
    float n = dt * 60.0f * 2.0f;
    // Written as a negated test so that a NaN frame time also gives 0 and never reaches the
    // integer conversion.
    if (!(n > 0.0f))
        return 0;
    // A slow frame of 0.1 seconds would give 12, more than the curve arrays can hold, and is cut
    // to 8.
    if (n > float(kTrailMaxSubdivisions))
        n = float(kTrailMaxSubdivisions);
    return int32_t(n);
}

// The streak texture's file: the name with its extension replaced by
// ".dds" (added when it has none). False when it does not fit.
bool Trail_texturePath(const char* name, char* out, size_t size) {
    const char* dot = std::strrchr(name, '.');
    const char* sep = std::strrchr(name, '\\');
    const char* slash = std::strrchr(name, '/');
    if (slash > sep)
        sep = slash;
    // A dot counts as an extension only after the last separator: "a.b\streak" keeps its whole
    // name and becomes "a.b\streak.dds".
    const size_t stem = dot && dot > sep ? size_t(dot - name) : std::strlen(name);
    const int n = std::snprintf(out, size, "%.*s.dds", int(stem), name);
    // snprintf returns the length it wanted to write, so a result equal to size already means the
    // name was cut.
    return n > 0 && size_t(n) < size;
}

void Trail_setUpMaterial(QoMaterial* m, bool first, int32_t texture) {
    // Both: an unlit, double-sided strip drawn at full material alpha over
    // the scene; the first adds its colour, the second blends normally.
    m->alpha = 1.0f;
    QoMtlSetCullMode(m, 0);
    QoMtlSetBlendMode(m, first ? 1 : 0);
    m->textureHandle = texture;
}

}  // namespace

bool InitStreaks(const char* textureName, uintptr_t* cursor, uintptr_t* end) {
    Streak_Materials[0] = Streak_Materials[1] = nullptr;
    g_trails = TrailPools{};
    if (!cursor || !end)
        return false;
    constexpr uintptr_t kAlign =
        alignof(TrailPoint) > alignof(TrailRecord) ? alignof(TrailPoint) : alignof(TrailRecord);
    // Rounds up to the stricter of the two alignments; with 8, an address ending in 1 moves to one
    // ending in 8.
    const uintptr_t at = (*cursor + kAlign - 1) & ~(kAlign - 1);
    // The first test catches the rounding wrapping past the top of the address range. The room is
    // tested by subtraction, which cannot overflow once at is known not to exceed the end.
    if (at < *cursor || at > *end || *end - at < kTrailBlockBytes) {
        QO_WARNING("no room for the motion trails");
        return false;
    }
    *cursor = at + kTrailBlockBytes;
    g_trails.points = reinterpret_cast<TrailPoint*>(at);
    g_trails.trails =
        reinterpret_cast<TrailRecord*>(at + sizeof(TrailPoint) * size_t(kTrailPoints));
    std::memset(reinterpret_cast<void*>(at), 0, kTrailBlockBytes);
    Trail_ResetAll();
    // From here on every exit returns true: the pools work, and trails without a material are fed
    // and aged but skipped when drawn.
    if (!textureName)
        return true;
    char path[kTrailPathChars];
    if (!Trail_texturePath(textureName, path, sizeof path)) {
        QO_WARNING("streak texture name too long: %.32s...", textureName);
        return true;
    }
    *cursor = (*cursor + 3) & ~uintptr_t(3);
    QoTexture* texture = QoTexLoadToArena(path, cursor, end);
    if (!texture) {
        QO_WARNING("streak texture %s missing: trails are not drawn", path);
        return true;
    }
    const int32_t handle = QoTexTableAdd(texture, nullptr, 0);
    for (int32_t i = 0; i < 2; ++i) {
        QoMaterial* m = QoMtlCreate(-1, kQoMtlCreateUnlit);
        if (!m)
            continue;
        Trail_setUpMaterial(m, i == 0, handle);
        Streak_Materials[i] = QoMtlUpdate(m);
    }
    return true;
}

void Trail_ResetAll() {
    if (!g_trails.points)
        return;
    g_trails.active = nullptr;
    g_trails.freeTrails = nullptr;
    // Counting down leaves record 0 at the head of the free list, so trails are handed out in
    // index order after a reset.
    for (int32_t i = kTrailRecords - 1; i >= 0; --i) {
        TrailRecord& t = g_trails.trails[i];
        t = TrailRecord{};
        t.index = int16_t(i);
        t.next = g_trails.freeTrails;
        g_trails.freeTrails = &t;
    }
    g_trails.freePoints = nullptr;
    for (int32_t i = kTrailPoints - 1; i >= 0; --i) {
        TrailPoint& p = g_trails.points[i];
        // Only the links are rebuilt. The other fields keep old values, which is why
        // Trail_AddPoint fills in the edges, life and subdivisions of a point it takes.
        p.next = g_trails.freePoints;
        p.prev = nullptr;
        g_trails.freePoints = &p;
    }
}

void Trail_AddPoint(const QoVec sample[2], float life, uint32_t colour, TrailRecord** ownerSlot,
                    int32_t style, const void* ownerKey) {
    if (!g_trails.points || !sample || !ownerSlot)
        return;
    TrailRecord* t = *ownerSlot;
    // A variable that names a trail it does not own (left from before a
    // reset) is empty.
    if (t && t->ownerSlot != ownerSlot)
        t = *ownerSlot = nullptr;
    // Another driver in the slot: its trail fades, this one starts anew.
    if (t && t->ownerKey != ownerKey) {
        // This also empties the caller's variable, so it stays null if no free trail is found
        // below.
        Trail_releaseOwner(t);
        t = nullptr;
    }
    if (!t) {
        t = g_trails.freeTrails;
        if (!t)
            return;
        // The free list must move on before the push, which reuses the same next link.
        g_trails.freeTrails = t->next;
        Trail_pushActive(t);
        t->points = nullptr;
        t->ownerSlot = ownerSlot;
        *ownerSlot = t;
        t->style = style ? 1 : 0;
        t->ownerKey = ownerKey;
    }
    t->touched = 1;
    // The colour belongs to the whole trail, so the latest sample recolours the older points too.
    t->colour = colour;

    TrailPoint* n = g_trails.freePoints;
    if (n) {
        g_trails.freePoints = n->next;
        n->prev = nullptr;
        n->next = t->points;
        // The head has no newer neighbour, hence no segment yet; the next sample sets its count.
        n->subdivisions = 0;
        if (t->points)
            t->points->prev = n;
        t->points = n;
    } else {
        // A trail that was just started and gets no point stays active and empty until the next
        // Trail_Update returns it and clears the variable.
        n = t->points;  // the newest point takes the sample
        if (!n)
            return;
    }
    n->edgeA = sample[0];
    n->edgeB = sample[1];
    n->life = life;

    TrailPoint* m = n->next;
    if (!m)
        return;
    n->tangentA = Trail_scale(Trail_sub(m->edgeA, n->edgeA), kTrailThird);
    n->tangentB = Trail_scale(Trail_sub(m->edgeB, n->edgeB), kTrailThird);
    // The middle point's tangent blends the new chord with half of the older one. With x at 0, 3
    // and 9 for n, m and o it is (3 + 3) / 3 = 2, where the new chord alone would give 1.
    if (TrailPoint* o = m->next) {
        const QoVec a = Trail_add(Trail_sub(m->edgeA, n->edgeA),
                                  Trail_scale(Trail_sub(o->edgeA, m->edgeA), 0.5f));
        const QoVec b = Trail_add(Trail_sub(m->edgeB, n->edgeB),
                                  Trail_scale(Trail_sub(o->edgeB, m->edgeB), 0.5f));
        m->tangentA = Trail_scale(a, kTrailThird);
        m->tangentB = Trail_scale(b, kTrailThird);
        // The segment behind m was computed with m's former tangent, so it is redone, with the
        // subdivision count it already has.
        Trail_interpolate(m, o);
    } else {
        m->tangentA = Trail_scale(Trail_sub(m->edgeA, n->edgeA), kTrailThird);
        m->tangentB = Trail_scale(Trail_sub(m->edgeB, n->edgeB), kTrailThird);
    }
    // Must be set before the call below, which reads the count from the older point.
    m->subdivisions = Trail_subdivisions(GameFrameTime);
    Trail_interpolate(n, m);
}

void Trail_Update(float dt) {
    // A zero step also leaves touched alone, so a frame without time does not cut a driver off
    // from its trail.
    if (dt == 0.0f || !g_trails.points)
        return;
    TrailRecord* t = g_trails.active;
    while (t) {
        // Read first because returning the trail to the free list overwrites its next link.
        TrailRecord* next = t->next;
        if (!t->touched)
            Trail_releaseOwner(t);
        t->touched = 0;
        TrailPoint* oldest = nullptr;
        for (TrailPoint* p = t->points; p; p = p->next) {
            p->life -= dt;
            oldest = p;
        }
        // Only the tail is tested. An expired point further up stays linked, drawn with alpha 0,
        // until the points behind it have gone.
        if (oldest && oldest->life <= 0.0f) {
            if (oldest->prev)
                oldest->prev->next = nullptr;
            else
                t->points = nullptr;
            oldest->prev = nullptr;
            oldest->next = g_trails.freePoints;
            g_trails.freePoints = oldest;
        }
        if (!t->points) {
            Trail_unlinkActive(t);
            // A trail can run out while its driver still feeds it; clearing the variable makes the
            // next sample start a new trail.
            Trail_releaseOwner(t);
            t->next = g_trails.freeTrails;
            g_trails.freeTrails = t;
        }
        t = next;
    }
}

// With ends 0 and 3, both tangents 1 and only the second negated, the control points are 1 and 2,
// and t = 0.5 gives 0.375 + 0.75 + 0.375 = 1.5.
QoVec* Trail_BezierPoint(QoVec* out, const QoVec* p0, const QoVec* p3, const QoVec* t0,
                         const QoVec* t1, int32_t negateT0, int32_t negateT1, float t) {
    const QoVec c1 = negateT0 ? Trail_sub(*p0, *t0) : Trail_add(*p0, *t0);
    const QoVec c2 = negateT1 ? Trail_sub(*p3, *t1) : Trail_add(*p3, *t1);
    const float u = 1.0f - t;
    const float k0 = u * u * u, k1 = 3.0f * t * u * u, k2 = 3.0f * t * t * u, k3 = t * t * t;
    out->x = k0 * p0->x + k1 * c1.x + k2 * c2.x + k3 * p3->x;
    out->y = k0 * p0->y + k1 * c1.y + k2 * c2.y + k3 * p3->y;
    out->z = k0 * p0->z + k1 * c1.z + k2 * c2.z + k3 * p3->z;
    return out;
}

void Trail_DrawAll() {
    QoPrimVertex verts[kTrailDrawVerts];
    for (const TrailRecord* t = g_trails.active; t; t = t->next) {
        int32_t n = 0;
        const uint32_t base = t->colour >> 24;
        const auto put = [&](const QoVec& at, float u, uint32_t colour) {
            QoPrimVertex& v = verts[n++];
            v = QoPrimVertex{};
            v.x = at.x;
            v.y = at.y;
            v.z = at.z;
            v.colour = colour;
            v.u = u;
        };
        for (const TrailPoint* p = t->points; p; p = p->next) {
            // Lives can be below zero here, and converting a negative float to an unsigned integer
            // is undefined.
            const float life = p->life > 0.0f ? p->life : 0.0f;
            // The fade covers the last half second: a base of 200 gives 100 at 0.25 seconds left,
            // while 1 second gives 400 and is capped at 255.
            uint32_t alpha = uint32_t(float(base) * life * 2.0f);
            if (alpha > 255)
                alpha = 255;
            const uint32_t colour = (t->colour & 0x00FFFFFFu) | (alpha << 24);
            if (n + 2 > kTrailDrawVerts)
                return;
            put(p->edgeA, kTrailUA, colour);
            put(p->edgeB, kTrailUB, colour);
            const TrailPoint* q = p->next;
            // The curve between p and q is stored in q, the older point; fewer than 2 subdivisions
            // means the two edges are joined directly.
            if (!q || q->subdivisions < 2)
                continue;
            for (int32_t i = 1; i < q->subdivisions; ++i) {
                if (n + 2 > kTrailDrawVerts)
                    return;
                put(q->curveA[i - 1], kTrailUA, colour);
                put(q->curveB[i - 1], kTrailUCurveB, colour);
            }
        }
        // Runs after the loop because v depends on the final vertex count. Eight vertices give the
        // pairs 0, 0.2475, 0.495 and 0.7425.
        for (int32_t k = 0; k + 1 < n; k += 2)
            verts[k].v = verts[k + 1].v = float(k) / float(n) * kTrailVScale;
        if (n < 4)
            continue;
        QoMaterial* material = Streak_Materials[t->style ? 1 : 0];
        if (!material)
            continue;
        (g_trailStrip ? g_trailStrip : QoPrimDrawStrip3d)(verts, n, nullptr, material);
    }
}

void Trail_GiveUp(TrailRecord** ownerSlot) {
    if (!ownerSlot)
        return;
    // The ownership test matters for a stale variable, whose record may by now serve another
    // driver. Clearing the link means later updates will not write to a variable that may no
    // longer exist.
    if (TrailRecord* t = *ownerSlot; t && t->ownerSlot == ownerSlot)
        t->ownerSlot = nullptr;
    *ownerSlot = nullptr;
}

const TrailRecord* Trail_FirstActive() { return g_trails.active; }

int32_t Trail_FreeTrails() {
    int32_t n = 0;
    for (const TrailRecord* t = g_trails.freeTrails; t; t = t->next)
        ++n;
    return n;
}

int32_t Trail_FreePoints() {
    int32_t n = 0;
    for (const TrailPoint* p = g_trails.freePoints; p; p = p->next)
        ++n;
    return n;
}

void Trail_SetStripDrawer(TrailStripDrawFn fn) { g_trailStrip = fn; }

// Forgets the pools without giving the arena block back; samples are dropped until InitStreaks
// runs again.
void MotionTrailsResetForTests() {
    g_trails = TrailPools{};
    g_trailStrip = nullptr;
    Streak_Materials[0] = Streak_Materials[1] = nullptr;
}
