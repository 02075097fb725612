/*
 * Keeps two fixed pools of scatter groups in memory that the caller supplies. An update measures
 * each group against the main camera and sets its visible flag, and a draw then tests the copies
 * of the visible groups one by one against the current camera, so a draw before the first update
 * shows nothing. Sway groups also depend on the draw in turn, as an update bends only a group that
 * was drawn last time. The groups keep pointers to their caller's matrices, and the sway state
 * lives in those matrices between calls. One state record holds the pools, the wind counters and
 * the body hooks.
 */
#include "dovidaz/Effects/ScatterGroups.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"

#include <cmath>
#include <cstring>

constinit uint8_t Scatter_On = 1;

namespace {

// The handle store is shared: each static group takes a run of it, and handlesUsed marks where the
// next run starts. A single group's run is not returned; the mark goes back to 0 for the whole
// store at once.
struct ScatterGroupsState {
    StaticScatterGroup* statics;
    int32_t staticCount;
    int16_t* handles;
    int32_t handleCapacity;
    int32_t handlesUsed;
    SwayScatterGroup* sways;
    int32_t swayCount;
    int32_t phaseA, phaseB, phaseC;
    ScatterBodyHooks hooks;
    const void* physicsScene;
};
constinit ScatterGroupsState g_scatterGroups = {};

constexpr float kScatterGroupsBodyReachSq = 4.0f;
constexpr float kScatterGroupsPushRadius = 0.45f;
constexpr float kScatterGroupsOutsideStep = 0.012f;
constexpr float kScatterGroupsNearestLimitSq = 1.0e6f;
constexpr float kScatterGroupsFarCopy = 1.0e-11f;

// Rounds up to a multiple of 16: 33 becomes 48, and 48 stays 48. Near the top of the address range
// the sum wraps, which the pool functions notice because the result is below the cursor.
uintptr_t ScatterGroups_align(uintptr_t at) { return (at + 15) & ~uintptr_t(15); }

QoVec ScatterGroups_camera(const QoCamera* camera) {
    return {camera->mtx.m[3][0], camera->mtx.m[3][1], camera->mtx.m[3][2]};
}

float ScatterGroups_distSq(const QoVec& a, float x, float y, float z) {
    const float dx = a.x - x, dy = a.y - y, dz = a.z - z;
    return dx * dx + dy * dy + dz * dz;
}

// The box of the copies' positions: its centre and (half diagonal)^2. A copy
// at or above the no-ground height does not raise the top.
void ScatterGroups_bounds(const QoMtx* m, int32_t count, QoVec* centre, float* halfDiagSq) {
    QoVec lo = {m[0].m[3][0], m[0].m[3][1], m[0].m[3][2]};
    QoVec hi = lo;
    bool haveTop = lo.y < kNoGroundHeight;
    // Height 0 holds only until a copy with ground is met. If there is none, the box is flat at 0.
    if (!haveTop)
        hi.y = lo.y = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float x = m[i].m[3][0], y = m[i].m[3][1], z = m[i].m[3][2];
        lo.x = x < lo.x ? x : lo.x;
        hi.x = x > hi.x ? x : hi.x;
        lo.z = z < lo.z ? z : lo.z;
        hi.z = z > hi.z ? z : hi.z;
        if (y >= kNoGroundHeight)
            continue;
        // The first real height replaces both ends, or the 0 from above would stretch the box:
        // heights 50 and 52 give 50 to 52, not 0 to 52.
        if (!haveTop) {
            lo.y = hi.y = y;
            haveTop = true;
        }
        lo.y = y < lo.y ? y : lo.y;
        hi.y = y > hi.y ? y : hi.y;
    }
    *centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    // Copies at (0, 0, 0) and (4, 2, 4) give halves of 2, 1 and 2, so the squared half diagonal is
    // 9.
    const float hx = (hi.x - lo.x) * 0.5f, hy = (hi.y - lo.y) * 0.5f, hz = (hi.z - lo.z) * 0.5f;
    *halfDiagSq = hx * hx + hy * hy + hz * hz;
}

bool ScatterGroups_anyWithin(const QoVec* const* positions, const QoVec& at, float reachSq) {
    if (!positions)
        return false;
    for (int32_t k = 0; k < kScatterPositions; ++k)
        if (positions[k] && ScatterGroups_distSq(*positions[k], at.x, at.y, at.z) < reachSq)
            return true;
    return false;
}

void ScatterGroups_removeBody(int16_t* handle) {
    if (*handle < 0)
        return;
    // The slot becomes -1 even when no remove hook is installed, so a second call for it does
    // nothing.
    if (g_scatterGroups.hooks.remove)
        g_scatterGroups.hooks.remove(*handle);
    *handle = -1;
}

// Moves v toward target by `fraction` of the difference, the step at most
// `limit` long (no limit when it is 0).
void ScatterGroups_approach(float* vx, float* vz, float tx, float tz, float fraction, float limit) {
    float dx = (tx - *vx) * fraction, dz = (tz - *vz) * fraction;
    if (limit > 0.0f) {
        const float lengthSq = dx * dx + dz * dz;
        // Only the length is cut and the direction stays: a step of 0.2 with a limit of 0.012 is
        // scaled by 0.06.
        if (lengthSq > limit * limit) {
            const float s = limit / std::sqrt(lengthSq);
            dx *= s;
            dz *= s;
        }
    }
    *vx += dx;
    *vz += dz;
}

struct ScatterGroupsWind {
    float x, z;
    int32_t phase;  // A
};

// One copy's sway. Returns false when a pushed group has no near position
// for the copy (the rest of the group waits for the next frame).
bool ScatterGroups_swayCopy(const SwayScatterGroup& g, QoMtx& m, const ScatterGroupsWind& wind,
                            const QoVec* const* positions, bool pushed) {
    const float px = m.m[3][0], py = m.m[3][1], pz = m.m[3][2];
    // ScatterPlacements_generate stores sway scale times size here, and the group's strength is
    // that same sway scale, so h / s further down is the copy's own size.
    const float h = m.m[3][3];
    const float s = g.strength;
    // A full turn is 65536, so the wave repeats every 8 units of x + z and neighbouring copies are
    // slightly out of step.
    const int32_t t = QoFtoI((px + pz) * 8192.0f + float(wind.phase));
    // The wave factor runs from 0.5 to 1.5, so with a positive h the lean varies in strength but
    // keeps the wind's direction.
    const float targetX = (QoSinAng(t) * 0.5f + 1.0f) * h * wind.x;
    const float targetZ = (QoCosAng(t) * 0.5f + 1.0f) * h * wind.z;
    float bx = m.m[1][0], bz = m.m[1][2];
    if (!pushed) {
        bx += (targetX - bx) * 0.2f;
        bz += (targetZ - bz) * 0.2f;
    } else {
        // The list cannot be null here: pushed is true only after the caller found a position in
        // it near the group's centre.
        const QoVec* nearest = nullptr;
        float best = kScatterGroupsNearestLimitSq;
        for (int32_t k = 0; k < kScatterPositions; ++k) {
            const QoVec* p = positions[k];
            if (!p)
                continue;
            const float dx = p->x - px, dz = p->z - pz;
            const float d = dx * dx + dz * dz;
            if (d < best) {
                best = d;
                nearest = p;
            }
        }
        if (!nearest)
            return false;
        const float above = nearest->y - py;
        const float heightScale = h / s;
        // A character higher above the root than the scaled push height gets radius 0, and the
        // length test below then picks the wind branch. With pushHeight 1 and size 1.5 that limit
        // is 1.5.
        const float radius = g.pushHeight * heightScale < above ? 0.0f : kScatterGroupsPushRadius;
        // The bend is measured at this reach, which grows with the character's height above the
        // root: 1 unit above at size 1 gives 0.2 + 0.5 = 0.7.
        const float reach = (above >= 0.0f ? 0.2f + above * 0.5f : 0.2f) * heightScale;
        // The stored bend was multiplied by the shortening, and row 2's w holds the inverse, so
        // this recovers the full bend before the push is worked out.
        bx *= m.m[2][3];
        bz *= m.m[2][3];
        float ox = px + bx * reach - nearest->x;
        float oz = pz + bz * reach - nearest->z;
        const float lengthSq = ox * ox + oz * oz;
        if (lengthSq >= radius * radius) {
            ScatterGroups_approach(&bx, &bz, targetX, targetZ, 0.2f, kScatterGroupsOutsideStep);
        } else {
            // At a length of exactly 0 there is no direction to push in and the division would be
            // by zero, so that case pushes along +x.
            if (lengthSq > 0.0f) {
                const float k = radius / std::sqrt(lengthSq);
                ox *= k;
                oz *= k;
            } else {
                ox = radius;
                oz = 0.0f;
            }
            // The wanted bend aims at the edge of the push circle. With the character on the root
            // and an offset along +x, 0.45 * 0.3 / 0.7 is about 0.19; a reach of 0.2 gives 0.675,
            // which the cap below brings down to 0.5.
            float wantX = QoSafeDiv((nearest->x + ox - px) * 0.3f, reach);
            float wantZ = QoSafeDiv((nearest->z + oz - pz) * 0.3f, reach);
            const float wantSq = wantX * wantX + wantZ * wantZ;
            if (wantSq > 0.25f) {
                const float k = 0.5f / std::sqrt(wantSq);
                wantX *= k;
                wantZ *= k;
            }
            // The push is limited by pushStep, while the weaker pull back to the wind has no
            // limit. The second call starts from the bend that the first has just changed.
            ScatterGroups_approach(&bx, &bz, wantX, wantZ, g.stiffness, g.pushStep);
            ScatterGroups_approach(&bx, &bz, targetX, targetZ, 0.05f, 0.0f);
        }
    }
    // The further a copy bends, the shorter it gets: a bend of 0.5 gives 1 - 0.175 = 0.825. The
    // floor of 0.05 keeps the inverse stored below at 20 or less.
    float shorten = 1.0f - std::sqrt(bx * bx + bz * bz) * 0.35f;
    shorten = shorten < 0.05f ? 0.05f : shorten;
    m.m[1][0] = bx * shorten;
    m.m[1][2] = bz * shorten;
    m.m[2][3] = 1.0f / shorten;
    // The height has a higher floor of its own, 0.19. Dividing by s relies on the caller having
    // checked that the strength is above 0.
    m.m[1][1] = (shorten > 0.19f ? shorten : 0.19f) * (h / s);
    return true;
}

}  // namespace

void Scatter_SetBodyHooks(const ScatterBodyHooks* hooks) {
    g_scatterGroups.hooks = hooks ? *hooks : ScatterBodyHooks{};
}

void Scatter_SetPhysicsScene(const void* physicsScene) {
    g_scatterGroups.physicsScene = physicsScene;
}

bool Scatter_AllocStaticPools(uintptr_t* cursor, uintptr_t end, int32_t handleCapacity,
                              int32_t groupCount) {
    ScatterGroupsState& s = g_scatterGroups;
    // The old pool is dropped before any check, which lets edgraSetup pass a null cursor just to
    // let go of it. No bodies are removed here.
    s.statics = nullptr;
    s.staticCount = s.handleCapacity = s.handlesUsed = 0;
    s.handles = nullptr;
    if (!cursor)
        return false;
    groupCount =
        groupCount < 0 ? 0 : (groupCount > kScatterGroupsMax ? kScatterGroupsMax : groupCount);
    handleCapacity =
        handleCapacity < 0
            ? 0
            : (handleCapacity > kScatterBodyHandles ? kScatterBodyHandles : handleCapacity);
    const uintptr_t groups = ScatterGroups_align(*cursor);
    const uintptr_t handles =
        ScatterGroups_align(groups + sizeof(StaticScatterGroup) * uintptr_t(groupCount));
    const uintptr_t after = handles + sizeof(int16_t) * uintptr_t(handleCapacity);
    // groups is below the cursor only when the rounding wrapped. The cursor is written on success
    // alone, so after a failure the caller can go on from the same place.
    if (groups < *cursor || after > end)
        return false;
    s.statics = reinterpret_cast<StaticScatterGroup*>(groups);
    s.staticCount = groupCount;
    s.handles = reinterpret_cast<int16_t*>(handles);
    s.handleCapacity = handleCapacity;
    s.handlesUsed = 0;
    std::memset(s.statics, 0, sizeof(StaticScatterGroup) * size_t(groupCount));
    *cursor = after;
    return true;
}

bool Scatter_AllocSwayPool(uintptr_t* cursor, uintptr_t end, int32_t groupCount) {
    ScatterGroupsState& s = g_scatterGroups;
    s.sways = nullptr;
    s.swayCount = 0;
    if (!cursor)
        return false;
    groupCount =
        groupCount < 0 ? 0 : (groupCount > kScatterGroupsMax ? kScatterGroupsMax : groupCount);
    const uintptr_t groups = ScatterGroups_align(*cursor);
    const uintptr_t after = groups + sizeof(SwayScatterGroup) * uintptr_t(groupCount);
    if (groups < *cursor || after > end)
        return false;
    s.sways = reinterpret_cast<SwayScatterGroup*>(groups);
    s.swayCount = groupCount;
    std::memset(s.sways, 0, sizeof(SwayScatterGroup) * size_t(groupCount));
    *cursor = after;
    return true;
}

StaticScatterGroup* Scatter_AddStaticGroup(const QoHSpecial* special, QoMtx* matrices,
                                           int32_t count, float nearDistance, float farDistance,
                                           int32_t physical) {
    ScatterGroupsState& s = g_scatterGroups;
    // The record keeps its count in 16 bits, hence 0xFFFF. The last test asks for a free run of
    // handles: with 12288 in the store and 12000 used, 288 copies still fit.
    if (!matrices || count <= 0 || count > 0xFFFF || count > s.handleCapacity - s.handlesUsed)
        return nullptr;
    StaticScatterGroup* g = nullptr;
    for (int32_t i = 0; i < s.staticCount && !g; ++i)
        if (!s.statics[i].inUse)
            g = &s.statics[i];
    if (!g)
        return nullptr;
    *g = {};
    g->inUse = 1;
    g->physical = uint16_t(physical != 0);
    g->special = special ? *special : QoHSpecial{};
    g->physicsScene = s.physicsScene;
    g->physicsIndex = -1;
    // The physics data names its bodies by the special's entry index.
    const QoScene* scene = g->special.scene;
    const QoSceneSpecialEntry* entry = g->special.entry;
    if (entry && scene && scene->specials && entry >= scene->specials &&
        entry < scene->specials + scene->specialCount)
        g->physicsIndex = int32_t(entry - scene->specials);
    // Only the pointer is kept, so the matrices must stay in place as long as the group does, and
    // the draw writes to them.
    g->matrices = matrices;
    g->bodies = s.handles + s.handlesUsed;
    s.handlesUsed += count;
    for (int32_t i = 0; i < count; ++i)
        g->bodies[i] = -1;
    g->count = uint16_t(count);
    g->nearDistance = nearDistance;
    g->farDistance = farDistance;
    float halfDiagSq = 0.0f;
    ScatterGroups_bounds(matrices, count, &g->centre, &halfDiagSq);
    // The added 1 gives a lone copy, whose box has no size, a radius of 1.
    g->radiusSq = halfDiagSq + 1.0f;
    g->farSqPlusRadiusSq = farDistance * farDistance + g->radiusSq;
    g->farMinusNear = farDistance - nearDistance;
    return g;
}

SwayScatterGroup* Scatter_AddSwayGroup(const QoHSpecial* special, QoMtx* matrices, int32_t count,
                                       float strength, float pushHeight, int32_t interactive,
                                       float nearDistance, float farDistance) {
    ScatterGroupsState& s = g_scatterGroups;
    if (!matrices || count <= 0 || count > 0xFFFF)
        return nullptr;
    SwayScatterGroup* g = nullptr;
    for (int32_t i = 0; i < s.swayCount && !g; ++i)
        if (!s.sways[i].inUse)
            g = &s.sways[i];
    if (!g)
        return nullptr;
    *g = {};
    g->inUse = 1;
    g->interactive = uint16_t(interactive != 0);
    g->special = special ? *special : QoHSpecial{};
    g->matrices = matrices;
    g->count = uint16_t(count);
    float halfDiagSq = 0.0f;
    ScatterGroups_bounds(matrices, count, &g->centre, &halfDiagSq);
    // This square is also the reach around the centre at which Scatter_UpdateSway starts to push
    // an interactive group. A lone copy gives 1.5, about 1.22 units.
    g->radiusSq = halfDiagSq + 1.5f;
    g->radius = std::sqrt(g->radiusSq);
    g->strength = strength;
    g->pushHeight = pushHeight;
    g->nearDistance = nearDistance;
    g->farDistance = farDistance;
    g->farSqPlusRadiusSq = farDistance * farDistance + g->radiusSq;
    g->farMinusNear = farDistance - nearDistance;
    g->pushStep = 0.025f;
    g->pushStepSq = 0.000625f;
    g->stiffness = 0.2f;
    return g;
}

void Scatter_ClearStaticGroups() {
    ScatterGroupsState& s = g_scatterGroups;
    for (int32_t i = 0; i < s.staticCount; ++i) {
        StaticScatterGroup& g = s.statics[i];
        // The bodies go first, because clearing the record loses the pointer to their handles.
        if (g.inUse && g.bodies)
            for (int32_t c = 0; c < g.count; ++c)
                ScatterGroups_removeBody(&g.bodies[c]);
        g = {};
    }
    s.handlesUsed = 0;
}

void Scatter_ClearSwayGroups() {
    ScatterGroupsState& s = g_scatterGroups;
    for (int32_t i = 0; i < s.swayCount; ++i)
        s.sways[i] = {};
    s.phaseA = s.phaseB = s.phaseC = 0;
}

void Scatter_UpdateStaticBodies(const QoVec* const* positions) {
    ScatterGroupsState& s = g_scatterGroups;
    if (!Scatter_On)
        return;
    const QoVec eye = ScatterGroups_camera(&QoCameraMain);
    for (int32_t i = 0; i < s.staticCount; ++i) {
        StaticScatterGroup& g = s.statics[i];
        if (!g.inUse)
            continue;
        g.visible =
            ScatterGroups_distSq(eye, g.centre.x, g.centre.y, g.centre.z) < g.farSqPlusRadiusSq;
        // A group out of range is left as it is: bodies it already has stay until a later update
        // finds it in range, or the groups are cleared.
        if (!g.visible || !g.physical)
            continue;
        for (int32_t c = 0; c < g.count; ++c) {
            const QoMtx& m = g.matrices[c];
            const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
            if (ScatterGroups_anyWithin(positions, at, kScatterGroupsBodyReachSq)) {
                // A copy keeps the body it has. When make refuses, the slot stays -1 and the next
                // update tries again while a character is still near.
                if (g.bodies[c] < 0 && s.hooks.make) {
                    const int32_t h = s.hooks.make(g.physicsScene, g.physicsIndex, &m);
                    g.bodies[c] = int16_t(h >= 0 && h <= 0x7FFF ? h : -1);
                }
            } else {
                ScatterGroups_removeBody(&g.bodies[c]);
            }
        }
    }
}

void Scatter_UpdateStaticBodiesAt(const QoVec* position) {
    const QoVec* list[kScatterPositions] = {position};
    Scatter_UpdateStaticBodies(list);
}

void Scatter_DrawStatic() {
    ScatterGroupsState& s = g_scatterGroups;
    if (!Scatter_On)
        return;
    const QoVec eye = ScatterGroups_camera(QoCameraCurrent);
    for (int32_t i = 0; i < s.staticCount; ++i) {
        StaticScatterGroup& g = s.statics[i];
        if (!g.inUse || !g.visible)
            continue;
        const QoHSpecial& special = g.special;
        const float farSq = g.farDistance * g.farDistance;
        const float nearSq = g.nearDistance * g.nearDistance;
        for (int32_t c = 0; c < g.count; ++c) {
            QoMtx& m = g.matrices[c];
            const float d = ScatterGroups_distSq(eye, m.m[3][0], m.m[3][1], m.m[3][2]);
            if (!(d < farSq))
                continue;
            // Each draw overwrites row 2's w in the caller's matrix, so a static copy cannot keep
            // a value of its own there.
            m.m[2][3] = d < nearSq ? 0.0f : kScatterGroupsFarCopy;
            if (QoSpecialDraw(&special, &m, 0))
                g.drawn = 1;
        }
    }
}

void Scatter_UpdateSway(const QoVec* const* positions) {
    ScatterGroupsState& s = g_scatterGroups;
    // The x ripple uses phase B from before the step: 16761 is 16384 + 377, so before + 16761 is
    // the new phase B a quarter turn on, and the two 0.15 terms trace a circle.
    const int32_t before = s.phaseB;
    // The counters are 16-bit angles: they wrap like one.
    s.phaseA = (s.phaseA + 501) & 0xFFFF;
    s.phaseB = (s.phaseB + 377) & 0xFFFF;
    s.phaseC = (s.phaseC + 133) & 0xFFFF;
    // theta swings by at most 8192 each way, an eighth of a turn, so the main part of the wind
    // turns up to 45 degrees to either side of +x.
    const int32_t theta = QoFtoI(8192.0f * QoSinAng(s.phaseC));
    ScatterGroupsWind wind;
    wind.x = 0.75f * QoCosAng(theta) + 0.15f * QoSinAng(before + 16761);
    wind.z = 0.75f * QoSinAng(theta) - 0.15f * QoSinAng(s.phaseB);
    wind.phase = s.phaseA;
    const QoVec eye = ScatterGroups_camera(&QoCameraMain);
    for (int32_t i = 0; i < s.swayCount; ++i) {
        SwayScatterGroup& g = s.sways[i];
        if (!g.inUse)
            continue;
        g.visible =
            ScatterGroups_distSq(eye, g.centre.x, g.centre.y, g.centre.z) < g.farSqPlusRadiusSq;
        // A new group becomes visible in its first update, is then drawn, and bends from the
        // second update on.
        if (!g.visible || !g.drawn || !(g.strength > 0.0f))
            continue;
        const bool pushed =
            g.interactive && ScatterGroups_anyWithin(positions, g.centre, g.radiusSq);
        for (int32_t c = 0; c < g.count; ++c)
            if (!ScatterGroups_swayCopy(g, g.matrices[c], wind, positions, pushed))
                break;
    }
}

void Scatter_UpdateSwayAt(const QoVec* position) {
    const QoVec* list[kScatterPositions] = {position};
    Scatter_UpdateSway(list);
}

void Scatter_DrawSway() {
    ScatterGroupsState& s = g_scatterGroups;
    const QoVec eye = ScatterGroups_camera(QoCameraCurrent);
    for (int32_t i = 0; i < s.swayCount; ++i) {
        SwayScatterGroup& g = s.sways[i];
        if (!g.inUse || !g.visible)
            continue;
        // Set again by any copy that is drawn. If all are out of range it stays 0, and the next
        // update leaves their bend alone.
        g.drawn = 0;
        const QoHSpecial& special = g.special;
        const float farSq = g.farDistance * g.farDistance;
        const float nearSq = g.nearDistance * g.nearDistance;
        for (int32_t c = 0; c < g.count; ++c) {
            QoMtx& m = g.matrices[c];
            // Both w values hold sway state that must not reach the draw as matrix terms. They are
            // put back for each copy, drawn or not, or the next update would take the 1 as the
            // height factor.
            const float savedHeight = m.m[3][3], savedShorten = m.m[2][3];
            m.m[3][3] = 1.0f;
            const float d = ScatterGroups_distSq(eye, m.m[3][0], m.m[3][1], m.m[3][2]);
            if (d < farSq) {
                m.m[2][3] = d < nearSq ? 0.0f : kScatterGroupsFarCopy;
                if (QoSpecialDraw(&special, &m, 0))
                    g.drawn = 1;
            }
            m.m[3][3] = savedHeight;
            m.m[2][3] = savedShorten;
        }
    }
}

void Scatter_SnapAngles(QoVec* out, const QoVec* point) {
    if (!out || !point)
        return;
    // The probe has to run first, as the normal read next is the one it leaves in the floor slot.
    out->y = ProbeFloorCeiling(point, 0.0f, 5.0f, 5.0f, 0, 0);
    const QoVec n = GroundProbe_GetSlotNormal(kGroundProbeFloor);
    // A level floor with normal (0, 1, 0) gives 0 for both angles; a normal halfway between up and
    // +x gives z = -8192, an eighth of a turn.
    out->x = float(QoFtoI(QoATan2(n.z, n.y) * kQoRadToAng));
    out->z = -float(QoFtoI(QoATan2(n.x, QoSqrt(n.y * n.y + n.z * n.z)) * kQoRadToAng));
}

void Scatter_SnapMatrix(QoMtx* matrix) {
    if (!matrix)
        return;
    const QoVec at = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    QoVec angles;
    Scatter_SnapAngles(&angles, &at);
    QoMtxRotateZ(matrix, int(angles.z));
    QoMtxRotateX(matrix, int(angles.x));
    matrix->m[3][0] = at.x;
    matrix->m[3][1] = angles.y;
    matrix->m[3][2] = at.z;
}

StaticScatterGroup* Scatter_StaticGroups(int32_t* count) {
    if (count)
        *count = g_scatterGroups.staticCount;
    return g_scatterGroups.statics;
}

SwayScatterGroup* Scatter_SwayGroups(int32_t* count) {
    if (count)
        *count = g_scatterGroups.swayCount;
    return g_scatterGroups.sways;
}

void Scatter_PhaseCounters(int32_t out[3]) {
    out[0] = g_scatterGroups.phaseA;
    out[1] = g_scatterGroups.phaseB;
    out[2] = g_scatterGroups.phaseC;
}

void Scatter_ForgetPools() {
    // Neither the records nor the bodies are touched, as the memory may already be gone. The
    // hooks, the physics scene and the phase counters are kept.
    ScatterGroupsState& s = g_scatterGroups;
    s.statics = nullptr;
    s.staticCount = 0;
    s.handles = nullptr;
    s.handleCapacity = s.handlesUsed = 0;
    s.sways = nullptr;
    s.swayCount = 0;
}

void ScatterGroupsResetForTests() {
    g_scatterGroups = {};
    Scatter_On = 1;
}
