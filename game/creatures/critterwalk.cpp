/*
 * Steers critters over linked walk triangles, turns walkers into airborne nodes, and builds and
 * draws the meshes they use. A walker's state is its triangle, its (u, v) there and a heading in
 * that triangle's own frame. WalkerTick changes only timing, state and headings, so the caller
 * moves (u, v) and calls WalkerCrossEdge when an edge is reached. WalkerMatrix turns that state
 * into a world transform, which WalkerLaunch hands to the node pool. The dome code is separate:
 * DomeBuild appends rings to one vertex array and stitches each neighbouring pair by the angles
 * kept in w.
 */
#include "game/creatures/critterwalk.h"

#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "game/creatures/critterzone.h"
#include "game/maths/swarmmaths.h"

namespace {

// A walker's heading turns by at most dt times this.
constexpr float kWalkerTurnRate = 65536.0f;
// TriangleFindKind branches up to three ways per level and marks no triangle as visited, so its
// cost grows steeply with depth; this bounds it.
constexpr int kWalkerMaxFindDepth = 16;
constexpr uint32_t kWalkerLinkColour = 0xFFFFu;
constexpr uint32_t kWalkerLureColour = 0xFF800080u;
constexpr uint32_t kWalkerHeadingColour = 0xFFA09E5Fu;
constexpr uint32_t kWalkerUpColour = 0xFFDCF8FFu;

// Wraps modulo 65536, so sums of headings may leave the 16-bit range: 40000 becomes -25536, the
// same direction.
int16_t WalkerAngle(int32_t a) { return int16_t(uint16_t(uint32_t(a))); }

// A triangle stores no vertices; they are rebuilt from toWorld, whose rows 0 and 2 are the full
// edges from vertex 0, not unit vectors.
void WalkerVerts(const CritterTriangle* t, QoVec* v) {
    const float(&m)[4][4] = t->toWorld.m;
    v[0] = {m[3][0], m[3][1], m[3][2]};
    v[1] = {m[3][0] + m[0][0], m[3][1] + m[0][1], m[3][2] + m[0][2]};
    v[2] = {m[3][0] + m[2][0], m[3][1] + m[2][1], m[3][2] + m[2][2]};
}

void WalkerCentroid(const CritterTriangle* t, QoVec* out) {
    QoVec v[3];
    WalkerVerts(t, v);
    *out = {(v[0].x + v[1].x + v[2].x) / 3.0f, (v[0].y + v[1].y + v[2].y) / 3.0f,
            (v[0].z + v[1].z + v[2].z) / 3.0f};
}

// The world direction of local (x, 0, z) on the triangle.
void WalkerLocalToWorld(const CritterTriangle* t, float x, float z, QoVec* out) {
    const float(&m)[4][4] = t->rot.m;
    *out = {x * m[0][0] + z * m[2][0], x * m[0][1] + z * m[2][1], x * m[0][2] + z * m[2][2]};
}

// A line from p along d scaled by k.
void WalkerRay(const QoVec* p, const QoVec* d, float k, uint32_t colour) {
    const QoVec e = {p->x + d->x * k, p->y + d->y * k, p->z + d->z * k};
    DrawLine3(p, &e, colour);
}

}  // namespace

// ---- Thrown critters --------------------------------------------------------

void NodeInitFromLaunch(CritterNode* n, const CritterLaunch* l) {
    n->mtx = l->mtx;
    VuMtxOrthonormalise(&n->mtx);
    n->mtx.SetLastColumn();
    n->velocity.Set(l->velocity.x, l->velocity.y, l->velocity.z, 0.0f);
    n->life = 4.0f;
    n->value = l->value;
}

// The node's next is read before it is relinked, and the two counts change together, so their sum
// stays the same. A failed launch changes nothing.
bool NodePoolLaunch(CritterNodePool* p, const CritterLaunch* l) {
    CritterNode* n = p->free;
    if (!n)
        return false;
    p->free = n->next;
    NodeInitFromLaunch(n, l);
    n->next = p->active;
    p->active = n;
    --p->freeCount;
    ++p->activeCount;
    return true;
}

void NodeListsFreeAll(CritterWalkerLists* l) {
    // head refers to the array entry itself, so popping a walker also updates the list, and each
    // list ends null. Only the link changes; the walker's triangle, heading and state stay as they
    // were.
    for (CritterWalker*& head : l->active) {
        while (CritterWalker* w = head) {
            head = w->next;
            w->next = l->free;
            l->free = w;
            --l->activeCount;
        }
    }
}

// ---- Walkers ----------------------------------------------------------------

void WalkerChooseHeading(CritterWalker* w) {
    w->timer = QoRandFloat() * 0.5f + 0.25f;
    const CritterTriangle* t = w->tri;
    // The draw comes last, so a triangle with a lure, or a walker at its turn limit, goes straight
    // to the random heading without using one up.
    if (t && t->lureEdge == 0 && w->turns < SwarmWalkerTurnLimit &&
        QoRandFloat() < SwarmDownhillChance) {
        w->targetHeading = WalkerAngle(QoATan2Ang(-t->rot.m[0][1], -t->rot.m[2][1]));
    } else {
        w->targetHeading = WalkerAngle(int32_t(QoRand() >> 16));
    }
}

void WalkerTick(CritterWalker* w, float dt) {
    w->timer -= dt;
    if (w->timer <= 0.0f) {
        // Saturates instead of wrapping; a wrap to 0 would make a long-lived walker count as fresh
        // in the limit tests below.
        if (w->turns < 255)
            ++w->turns;
        // Resting leaves the timer expired, while choosing a heading restarts it. A held walker
        // always gets a new heading here.
        const auto restOrTurn = [w] {
            if (QoRandFloat() < SwarmWalkerRestChance && w->state != kWalkerHeld)
                w->state = kWalkerResting;
            else
                WalkerChooseHeading(w);
        };
        // The count was raised just above. With limits of 30 and 60, expiries up to the 29th
        // always choose a heading, the 30th to 60th may rest, and from the 61st the walker rests
        // unless it is held.
        if (SwarmBehaviourMode == 0)
            restOrTurn();
        else if (w->turns < SwarmWalkerLimit1)
            WalkerChooseHeading(w);
        else if (w->turns <= SwarmWalkerLimit2 || w->state == kWalkerHeld)
            restOrTurn();
        else
            w->state = kWalkerResting;
    }
    // One full turn per second. With dt = 1/64 the step is 1024, so a difference of 3000 closes as
    // 1024, 1024, then a snap over the remaining 952. The snap keeps the heading from swinging
    // around its target.
    int step = QoFtoI(dt * kWalkerTurnRate);
    step = step < 0 ? 0 : step;
    const int diff = QoAngleDiff(w->targetHeading, w->heading);
    if (diff >= -step && diff <= step)
        w->heading = w->targetHeading;
    else
        w->heading = WalkerAngle(w->heading + (diff > 0 ? step : -step));
}

bool WalkerCrossEdge(CritterWalker* w, const QoVec* dir, int edge, float s) {
    const CritterTriangle* old = w->tri;
    if (!old || edge < 0 || edge > 2 || !old->neighbours[edge])
        return false;
    const CritterTriangle* n = old->neighbours[edge];
    const float(&m)[4][4] = old->rot.m;
    // Goes from the old frame to the world by the rows of rot, then into the new frame by dot
    // products with that triangle's rows, which relies on rot being orthonormal. The y part is
    // dropped because headings lie in the triangle's plane.
    const QoVec world = {dir->x * m[0][0] + dir->y * m[1][0] + dir->z * m[2][0],
                         dir->x * m[0][1] + dir->y * m[1][1] + dir->z * m[2][1],
                         dir->x * m[0][2] + dir->y * m[1][2] + dir->z * m[2][2]};
    const float(&r)[4][4] = n->rot.m;
    const float x = world.x * r[0][0] + world.y * r[0][1] + world.z * r[0][2];
    const float z = world.x * r[2][0] + world.y * r[2][1] + world.z * r[2][2];
    // Inverse of the forward convention (-sin, 0, -cos), hence both signs.
    const int h = QoATan2Ang(-x, -z);
    // A lure heading is already in the new triangle's frame and needs no conversion. Setting the
    // timer as well makes the walker hold it for SwarmLureTime before WalkerTick chooses again.
    if (n->lureHeading != 0 && QoRandFloat() < SwarmLureChance && w->state != kWalkerHeld) {
        w->targetHeading = n->lureHeading;
        w->timer = SwarmLureTime;
    } else {
        // Must run before heading is overwritten, since it needs the old value: heading 1000,
        // target 1500 and h 9000 give a target of 9500, still 500 ahead.
        w->targetHeading = WalkerAngle(w->targetHeading + h - w->heading);
    }
    w->heading = WalkerAngle(h);
    EdgeToBarycentric(old->entryEdges[edge], s, &w->u, &w->v);
    w->tri = n;
    return true;
}

// Reads the triangle unchecked, so the walker must be on one; the same holds for WalkerMatrix and
// a WalkerLaunch that gets past its pool test.
void WalkerWorldPos(const CritterWalker* w, QoVec* out) {
    const QoVec p = {w->u, 0.0f, w->v};
    QoVecMtxTransform(out, &p, &w->tri->toWorld);
}

void WalkerMatrix(const CritterWalker* w, const VuVec* table, QoMtx* out) {
    const VuVec* d = HeadingTableEntry(table, w->heading);
    VuMtx local;
    // Row 0 is up x forward, which keeps the basis orthonormal for a unit heading entry.
    // Multiplying by rot then tilts it from the triangle's plane into the world.
    local.Set(d->z, 0.0f, -d->x, 0.0f,  //
              0.0f, 1.0f, 0.0f, 0.0f,   //
              d->x, d->y, d->z, 0.0f,   //
              0.0f, 0.0f, 0.0f, 1.0f);
    VuMtx m;
    VuMtxMul3x3(&local, &w->tri->rot, &m);
    QoVec at;
    WalkerWorldPos(w, &at);
    m.SetTranslation(at);
    m.SetLastColumn();
    *out = m;
}

int WalkerLaunch(CritterWalker* w, const VuVec* table, CritterSystem* s, const QoVec* extraVel) {
    // Happens even when the launch then fails. The walker is not unlinked from its list here, so
    // that is left to the caller, who can go by the result.
    w->state = kWalkerWalking;
    if (!s || !s->nodes)
        return 0;
    CritterLaunch l;
    WalkerMatrix(w, table, &l.mtx);
    const float(&m)[4][4] = l.mtx.m;
    const float f = SwarmLaunchForwardSpeed;
    const float u = SwarmLaunchUpSpeed;
    l.velocity.Set(m[2][0] * f + m[1][0] * u, m[2][1] * f + m[1][1] * u, m[2][2] * f + m[1][2] * u,
                   0.0f);
    if (extraVel) {
        l.velocity.x += extraVel->x;
        l.velocity.y += extraVel->y;
        l.velocity.z += extraVel->z;
    }
    l.value = 0.25f;
    return NodePoolLaunch(s->nodes, &l) ? 1 : 0;
}

// ---- Walk triangles ---------------------------------------------------------

void TriangleEdgeMidpoint(const CritterTriangle* t, int edge, QoVec* out) {
    QoVec v[3];
    WalkerVerts(t, v);
    // C++ remainders keep the sign, so 3 is added to bring negative edges into range: -1 becomes
    // 2, and 3 becomes 0.
    const int a = ((edge % 3) + 3) % 3;
    const QoVec& p = v[a];
    const QoVec& q = v[(a + 1) % 3];
    *out = {(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f};
}

int TriangleKind(const CritterTriangle* t) {
    if (!t || !t->mesh || !t->mesh->kinds || t->kindIndex < 0 || t->kindIndex >= t->mesh->kindCount)
        return -1;
    return t->mesh->kinds[t->kindIndex];
}

// depth counts levels left, so a larger *best means a nearer match: from depth 3, a direct
// neighbour records 3 and one a step further 2. The caller must set *best beforehand, and lureEdge
// is left alone when nothing is found.
void TriangleFindKind(CritterTriangle* dst, const CritterTriangle* src, int first, int kind,
                      int depth, int* best) {
    if (depth > kWalkerMaxFindDepth)
        depth = kWalkerMaxFindDepth;
    // Only strictly worse branches are cut, so a later branch that matches at an equal depth
    // replaces the earlier one.
    if (!src || depth < *best)
        return;
    for (int i = 0; i < 3; ++i) {
        const CritterTriangle* n = src->neighbours[i];
        if (n && TriangleKind(n) == kind) {
            // first is -1 only at the outermost level; deeper levels pass on the edge by which the
            // search left the start, as that is the one a walker must take.
            dst->lureEdge = uint8_t(first == -1 ? i + 1 : first + 1);
            *best = depth;
            return;
        }
    }
    if (depth < 1)
        return;
    for (int i = 0; i < 3; ++i)
        if (const CritterTriangle* n = src->neighbours[i])
            TriangleFindKind(dst, n, first == -1 ? i : first, kind, depth - 1, best);
}

bool TriangleIsBorder(const CritterTriangle* t) {
    return !(t->neighbours[0] && t->neighbours[1] && t->neighbours[2]);
}

// u weighs vertex 1 and v vertex 2, so edge 1 runs from (1, 0) to (0, 1): s = 0.25 gives (0.75,
// 0.25).
void EdgeToBarycentric(int e, float s, float* u, float* v) {
    switch (e) {
        case 0:
            *u = s;
            *v = 0.0f;
            break;
        case 1:
            *u = 1.0f - s;
            *v = s;
            break;
        case 2:
            *u = 0.0f;
            *v = 1.0f - s;
            break;
        default:
            break;
    }
}

// Undoes EdgeToBarycentric, giving back s for a point on edge e; any edge other than 0 or 1 is
// treated as edge 2.
float EdgeSelect(int e, float a, float b) { return e == 0 ? a : (e == 1 ? b : 1.0f - b); }

// ---- Dome meshes ------------------------------------------------------------

void DomeAddTriangle(CritterDome* d, int a, int b, int c) {
    // A full dome drops further triangles silently, so a dense one can end with gaps.
    if (d->triCount >= kDomeMaxTris)
        return;
    const int i = d->triCount++;
    d->tris[i] = {int16_t(a), int16_t(b), int16_t(c), int16_t(i)};
}

void DomeClear(CritterDome* d) {
    d->triCount = 0;
    d->vertCount = 0;
}

int DomeRing(VuVec* v, int max, const QoMtx* m, float radius, float spacing) {
    if (max < 1)
        return 0;
    // Radius 1 and spacing 0.5 give 12 vertices with a step of 5461. A zero radius gives a single
    // vertex, whose step wraps to 0.
    int n = QoFtoI(radius * 6.284f / spacing);
    n = n < 1 ? 1 : (n > max ? max : n);
    const int step = int16_t(uint16_t(0x10000 / n));
    for (int k = 0; k < n; ++k) {
        const int a = k * step;
        const QoVec p = {radius * QoCosAng(a), 0.0f, radius * VuSinAng(a)};
        QoVecMtxTransform(&v[k], &p, m);
        v[k].w = float(a);
    }
    // DomeStitch reads w only from the next vertex of a ring. Vertex 0 is next only when the ring
    // closes, so it must compare as a full turn rather than 0.
    v[0].w = 65536.0f;
    return n;
}

void DomeStitch(CritterDome* d, int startA, int countA, int startB, int countB) {
    if (countA + countB <= 2 || countA < 1 || countB < 1 || startA < 0 || startB < 0 ||
        startA > d->vertCount - countA || startB > d->vertCount - countB)
        return;
    // P is the larger ring, and since 1 + 1 was refused above it has at least two vertices. Q may
    // be a single point, which never advances, so P fans around it.
    const bool aIsP = countA >= countB;
    const int pStart = aIsP ? startA : startB;
    const int pCount = aIsP ? countA : countB;
    const int qStart = aIsP ? startB : startA;
    const int qCount = aIsP ? countB : countA;
    int i = 0;
    int j = 0;
    // Each step adds one triangle and advances one ring, so rings of 12 and 8 vertices close after
    // 20 steps.
    for (int steps = 0; ((pCount >= 2 && i < pCount) || (qCount >= 2 && j < qCount)) &&
                        steps < SwarmStitchStepLimit;
         ++steps) {
        const int p = pStart + i % pCount;
        const int pNext = pStart + (i + 1) % pCount;
        const int q = qStart + j % qCount;
        const int qNext = qStart + (j + 1) % qCount;
        // Advances the ring whose next vertex comes first by angle, ties going to Q, which keeps
        // the triangles from skewing. For 4 and 3 vertices the order is P, Q, P, Q, P, Q, P.
        const bool advanceQ = i >= pCount || pCount < 2 ||
                              (j < qCount && qCount >= 2 && d->verts[qNext].w <= d->verts[pNext].w);
        const int next = advanceQ ? qNext : pNext;
        // Both orders amount to A's vertex, B's vertex, then the next one, so the winding doesn't
        // depend on which ring is larger.
        if (aIsP)
            DomeAddTriangle(d, p, q, next);
        else
            DomeAddTriangle(d, next, q, p);
        if (advanceQ)
            ++j;
        else
            ++i;
    }
}

void DomeBuild(CritterDome* d, const QoMtx* base, float height, float radius, float bulge,
               float spacing) {
    DomeClear(d);
    // Height 1 and spacing 0.3 give 4 rings, spread evenly at 0.333 so that the last lands exactly
    // on the top. The minimum of 2 also keeps the division below from being by zero.
    int rings = QoFtoI(height / spacing) + 1;
    rings = rings < 2 ? 2 : rings;
    const float ringSpacing = height / float(rings - 1);
    // Every ring takes a vertex at least, so no more rings than vertices get
    // any.
    const int made = rings < kDomeMaxVerts ? rings : kDomeMaxVerts;
    int starts[kDomeMaxVerts];
    int counts[kDomeMaxVerts];
    const float baseY = base->m[3][1];
    const float half = height * 0.5f;
    for (int k = 0; k < made; ++k) {
        const float y = baseY + float(k) * ringSpacing;
        // h rises from 0 at the base to 1 at half height and falls to 0 at the top, so both end
        // rings shrink to a point and the shape closes.
        const float h = 1.0f - QoFabs(y - (half + baseY)) / half;
        const float l = VuSinAng(QoFtoI(h * 16384.0f));
        // bulge blends from the plain sine to a fuller curve: at h = 0.5 the sine is 0.707, and
        // the profile is 0.707 for bulge 0 and 0.914 for bulge 1.
        const float profile = bulge * (1.0f - (1.0f - l) * (1.0f - l)) + l * (1.0f - bulge);
        QoMtx m = *base;
        m.m[3][1] = y;
        starts[k] = d->vertCount;
        // Passes only the room left. Once the vertices run out, further rings get a count of 0 and
        // DomeStitch skips them.
        counts[k] = DomeRing(&d->verts[d->vertCount], kDomeMaxVerts - d->vertCount, &m,
                             radius * profile, spacing);
        d->vertCount += counts[k];
    }
    for (int k = 0; k + 1 < made; ++k) {
        if (SwarmDomeDebugRing >= 0 &&
            (k < SwarmDomeDebugRing || k >= SwarmDomeDebugRing + SwarmDomeDebugCount))
            continue;
        DomeStitch(d, starts[k], counts[k], starts[k + 1], counts[k + 1]);
    }
}

// ---- Debug drawing ----------------------------------------------------------

void DrawTriangle(const CritterTriangle* t, uint32_t colour, bool normal) {
    QoVec v[3];
    WalkerVerts(t, v);
    for (int e = 0; e < 3; ++e)
        DrawLine3(&v[e], &v[(e + 1) % 3], colour);
    if (normal) {
        QoVec c;
        WalkerCentroid(t, &c);
        const QoVec up = {t->rot.m[1][0], t->rot.m[1][1], t->rot.m[1][2]};
        WalkerRay(&c, &up, 0.02f, colour);
    }
}

void DrawMeshTriangles(const CritterMesh* m) {
    for (int i = 0; i < m->triangleCount; ++i)
        DrawTriangle(&m->triangles[i], SwarmDebugColour, false);
}

void DrawTriangleDebug(const CritterMesh* m) {
    for (int i = 0; i < m->triangleCount; ++i) {
        const CritterTriangle* t = &m->triangles[i];
        DrawTriangle(t, SwarmDebugColour, true);
        QoVec c;
        WalkerCentroid(t, &c);
        QoVec mid;
        for (int e = 0; e < 3; ++e) {
            if (t->neighbours[e]) {
                TriangleEdgeMidpoint(t, e, &mid);
                DrawLine3(&c, &mid, kWalkerLinkColour);
            }
        }
        if (t->lureEdge >= 1 && t->lureEdge <= 3) {
            TriangleEdgeMidpoint(t, t->lureEdge - 1, &mid);
            DrawLine3(&c, &mid, kWalkerLureColour);
        }
        QoVec d;
        if (t->lureHeading != 0) {
            WalkerLocalToWorld(t, -VuSinAng(t->lureHeading), -QoCosAng(t->lureHeading), &d);
            WalkerRay(&c, &d, 0.1f, kWalkerHeadingColour);
        }
        // The y parts of rot's rows 0 and 2 say how much each in-plane axis climbs, so together
        // they point up the slope. Their length is the sine of the slope: a 30 degree triangle
        // draws a line of 0.05, a flat one none.
        WalkerLocalToWorld(t, t->rot.m[0][1], t->rot.m[2][1], &d);
        WalkerRay(&c, &d, 0.1f, kWalkerUpColour);
    }
}
