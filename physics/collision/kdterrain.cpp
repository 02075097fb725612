/*
 * Answers ray, sweep, cast, box and nearest-point queries against a fixed soup of quads by walking
 * a kd-tree and building triangles on demand. Work happens in three spaces: world, the shape's
 * frame (matrix undone) and vertex space (scale divided out as well), where nodes, leaf boxes and
 * quad boxes live. Box queries go through GatherQuads, and line queries go through ToFrame, Walk
 * and HitToWorld, with a hit's distance shrinking as nearer triangles turn up. The geometry arrays
 * are read without range checks in the walks, so the record must have passed IsValid first.
 */
#include "physics/collision/kdterrain.h"

#include "physics/collision/geomlist.h"
#include "physics/collision/pholmdebug.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/trianglegeom.h"

#include "davade/qo3d/qoview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kKdterrainMinWidth = 0.001f;

// The slot (0 to 3) of the extreme vertex: kind 0 to 2 the smallest x, y, z,
// 3 to 5 the largest.
inline int kdterrainSlot(const PholmKdQuad& q, int kind) { return (q.extremes >> (2 * kind)) & 3; }

// Quad q's box in vertex space, grown by g.
inline void kdterrainQuadBox(const float* vertices, const PholmKdQuad& q, const float g[3],
                             float lo[3], float hi[3]) {
    // The packed slots give the box without comparing the four vertices: with extremes 0xC0, kind
    // 3 shifts by 6 and yields slot 3, so index[3] holds the largest x.
    for (int a = 0; a < 3; ++a) {
        lo[a] = vertices[3 * q.index[kdterrainSlot(q, a)] + a] - g[a];
        hi[a] = vertices[3 * q.index[kdterrainSlot(q, 3 + a)] + a] + g[a];
    }
}

// Boxes that only share a face count as touching. Flat quads depend on this, since their box has
// no thickness on one axis.
inline bool kdterrainBoxesTouch(const float aLo[3], const float aHi[3], const float bLo[3],
                                const float bHi[3]) {
    for (int a = 0; a < 3; ++a)
        if (aLo[a] > bHi[a] || bLo[a] > aHi[a])
            return false;
    return true;
}

// Compares the address, not the contents. It works because SetMatrix swaps an equal matrix for the
// shared one; writing the matrix member directly would bypass that.
inline bool kdterrainIsIdentity(const QoMtx* m) { return m == &g_pholmSettings.identity; }

// A fixed stack of node indices (with entry parameters for segment walks)
// that drops pushes when full.
template <int N>
struct KdterrainStack {
    // 16 bits are enough because IsValid limits a tree to 0x8000 nodes, making 32767 the largest
    // index.
    int16_t node[N];
    float t[N];
    int top = 0;
    void Push(int n, float at) {
        if (top < N) {
            node[top] = int16_t(n);
            t[top++] = at;
        }
    }
};

}  // namespace

// ---- The terrain record ---------------------------------------------------------

bool PholmTerrainData::IsValid() const {
    // The counts are checked before anything else because nodeCount bounds the writes into the
    // fixed arrays below. The quad limit keeps 2 * quadCount at or under 0x7FFFFFFE, so
    // second-triangle indices fit a signed 32-bit integer.
    if (quadCount < 0 || quadCount > kPholmKdMaxQuads || vertexCount < 0 || nodeCount < 1 ||
        nodeCount > kPholmKdMaxNodes || materialCount < 0)
        return false;
    if (!nodes || (vertexCount && !vertices) || (leafCount && !leaves) ||
        (materialCount && !materials) || (quadCount && (!quads || !materialIndices)))
        return false;
    // Children come after their parent, so the depths are found from the
    // last node back. Every node but the root must be the child of exactly
    // one node: a node reached twice would be walked twice, and a file could
    // make a walk's work grow with every level.
    int16_t depth[kPholmKdMaxNodes];
    uint8_t parents[kPholmKdMaxNodes] = {};
    // Going backwards means both children's depths are known when their parent is reached: a leaf
    // has depth 1, and a node over two leaves has depth 2.
    for (int i = nodeCount - 1; i >= 0; --i) {
        const PholmKdNode& n = nodes[i];
        if (n.axis == kPholmKdLeafAxis) {
            if (n.child >= leafCount)
                return false;
            depth[i] = 1;
            continue;
        }
        // A child index must be greater than its parent's, which rules out cycles. It also means
        // the depth entries read next have already been filled.
        if (n.axis > kPholmKdLeafAxis || i + 1 >= nodeCount || n.child <= i || n.child >= nodeCount)
            return false;
        const int d = 1 + (depth[i + 1] > depth[n.child] ? depth[i + 1] : depth[n.child]);
        // The second increment also rejects a node whose low child is the next node, since that
        // node would then have been counted twice.
        if (d > kPholmKdMaxDepth || ++parents[i + 1] > 1 || ++parents[n.child] > 1)
            return false;
        depth[i] = int16_t(d);
    }
    // Catches nodes that no parent names. The root needs no test, because a child index is at
    // least 1.
    for (int i = 1; i < nodeCount; ++i)
        if (parents[i] != 1)
            return false;
    // The sum is taken in 64 bits so it can't wrap: firstQuad 0xFFFFFFFF plus 2 quads would come
    // out as 1 in 32 bits and pass.
    for (int l = 0; l < leafCount; ++l)
        if (uint64_t(leaves[l].firstQuad) + leaves[l].quadCount > uint64_t(quadCount))
            return false;
    // The extremes word needs no check, since two masked bits can only select slots 0 to 3.
    for (int32_t q = 0; q < quadCount; ++q) {
        for (uint16_t index : quads[q].index)
            if (index >= vertexCount)
                return false;
        if (materialIndices[q] >= materialCount)
            return false;
    }
    return true;
}

// ---- KdTerrain --------------------------------------------------------------------

KdTerrain::KdTerrain(const PholmTerrainData* terrain)
    : Geom(kPholmGeomKdTerrain),
      scale{1.0f, 1.0f, 1.0f, 1.0f},
      dataByte0(terrain->dataByte0),
      quads(terrain->quads),
      nodes(terrain->nodes),
      vertices(terrain->vertices),
      spare(0),
      leaves(terrain->leaves),
      edgeWords(terrain->edgeWords),
      materials(terrain->materials),
      materialIndices(terrain->materialIndices),
      quadCount(terrain->quadCount),
      dataWord1(terrain->dataWord1),
      dataWord2(terrain->dataWord2),
      leafCount(terrain->leafCount),
      dataByte2(terrain->dataByte2),
      data(terrain) {
    SetFlags(kPholmGeomQueryable);
    // Reads leaves and leafCount, so it has to come after the member initialisers.
    UpdateBounds();
}

// Copies the pointers and not the arrays, so a clone reads the same terrain record.
Geom* KdTerrain::Clone() const { return new KdTerrain(*this); }

void KdTerrain::SetScale(float x, float y, float z) {
    scale.x = x;
    scale.y = y;
    scale.z = z;
    UpdateBounds();
}

// Works from the unscaled leaf boxes, so the local bounds are in vertex space and GetBounds
// applies the scale later. Without leaves the box starts as the origin.
void KdTerrain::UpdateBounds() {
    float lo[3] = {0.0f, 0.0f, 0.0f}, hi[3] = {0.0f, 0.0f, 0.0f};
    for (int l = 0; l < leafCount; ++l)
        for (int a = 0; a < 3; ++a) {
            lo[a] = l == 0 || leaves[l].min[a] < lo[a] ? leaves[l].min[a] : lo[a];
            hi[a] = l == 0 || leaves[l].max[a] > hi[a] ? leaves[l].max[a] : hi[a];
        }
    // Gives flat terrain some thickness: a level at height 5 gets 4.999 to 5.001 on that axis.
    for (int a = 0; a < 3; ++a)
        if (hi[a] - lo[a] < kKdterrainMinWidth) {
            hi[a] += kKdterrainMinWidth;
            lo[a] -= kKdterrainMinWidth;
        }
    localMin = {lo[0], lo[1], lo[2], 1.0f};
    localMax = {hi[0], hi[1], hi[2], 1.0f};
}

// The pointer is kept, so the matrix must outlive its use here. The comparison is bytewise: an
// identity holding a negative zero doesn't match and simply takes the general path.
void KdTerrain::SetMatrix(const QoMtx* m) {
    const QoMtx* identity = &g_pholmSettings.identity;
    matrix = m && std::memcmp(m, identity, sizeof(QoMtx)) == 0 ? identity : m;
}

PholmVec KdTerrain::Corner(int i) const {
    const float* v = vertices + 3 * i;
    return {v[0] * scale.x, v[1] * scale.y, v[2] * scale.z, 1.0f};
}

// The corner orders are 2, 1, 0 and 0, 3, 2. The shared edge between 0 and 2 is run in opposite
// directions, so both triangles face the same way; reordering one of them would flip its normal.
void KdTerrain::TriangleCorners(int quad, int which, PholmVec out[3]) const {
    const uint16_t* i = quads[quad].index;
    if (which == 0) {
        out[0] = Corner(i[2]);
        out[1] = Corner(i[1]);
        out[2] = Corner(i[0]);
    } else {
        out[0] = Corner(i[0]);
        out[1] = Corner(i[3]);
        out[2] = Corner(i[2]);
    }
}

void KdTerrain::SetTriangleFields(int quad, int which, TriangleGeom* t) const {
    const PholmKdMaterial& m = materials[materialIndices[quad]];
    t->material = static_cast<int8_t>(m.material);
    t->userByte = m.userByte;
    t->category = uint16_t(m.category | category);
    // The low byte belongs to the first triangle and the high byte to the second: 0x0503 gives
    // 0x03 and 0x05.
    t->edgeBits = edgeWords ? uint8_t(which ? edgeWords[quad] >> 8 : edgeWords[quad] & 0xFF) : 0;
    // Uses the numbering GetChild accepts: with 100 quads, the triangles of quad 7 are 7 and 107.
    t->userId = which ? quad + quadCount : quad;
    t->owner = const_cast<KdTerrain*>(this);
    t->body = body;
}

bool KdTerrain::MakeTriangle(int quad, int which, TriangleGeom* t) const {
    if (which && quads[quad].index[2] == quads[quad].index[3]) {
        t->body = body;
        t->material = static_cast<int8_t>(materials[materialIndices[quad]].material);
        return false;
    }
    PholmVec c[3];
    TriangleCorners(quad, which, c);
    t->SetVerticesThroughMatrix(c[0], c[1], c[2], *matrix);
    SetTriangleFields(quad, which, t);
    return true;
}

// Brings the world box into vertex space once, so that nodes and quads can be compared without
// transforming them.
void KdTerrain::GatherQuads(const PholmVec& min, const PholmVec& max, PholmIndexList* list,
                            uint16_t ignoreMask) const {
    float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
    if (!kdterrainIsIdentity(matrix)) {
        const QoSimdMtx m = PholmLoadMtx(*matrix);
        const QoSimdVec half = QoSimdVec(_mm_set1_ps(0.5f));
        const QoSimdVec c = (PholmLoad(min) + PholmLoad(max)) * half - m.r3;
        const QoSimdVec e = (PholmLoad(max) - PholmLoad(min)) * half;
        const QoSimdVec rows[3] = {m.r0, m.r1, m.r2};
        // Dotting with the rows undoes the rotation, which relies on the rows being unit length
        // and perpendicular. Absolute rows give the half size of the box enclosing the turned one:
        // half sizes of 1 by 1 turned by 45 degrees become about 1.414 by 1.414.
        for (int a = 0; a < 3; ++a) {
            const float lc = PholmDot3(c, rows[a]);
            const float le = PholmDot3(QoSimdVec(_mm_and_ps(rows[a].v, QoSimdVec::AbsMask.v)), e);
            lo[a] = lc - le;
            hi[a] = lc + le;
        }
    }
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int a = 0; a < 3; ++a) {
        lo[a] /= s[a];
        hi[a] /= s[a];
    }
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    KdterrainStack<kPholmKdBoxStack> stack;
    stack.Push(0, 0.0f);
    while (stack.top) {
        const PholmKdNode& n = nodes[stack.node[--stack.top]];
        if (n.axis != kPholmKdLeafAxis) {
            const int self = int(&n - nodes);
            // Both children, one or neither may qualify. With low 5 and high 3, a box from 4 to
            // 4.5 visits both; with low 3 and high 5, a box from 3.5 to 4.5 lies in the gap and
            // visits neither.
            if (n.high <= hi[n.axis])
                stack.Push(self + 1, 0.0f);
            if (n.low >= lo[n.axis])
                stack.Push(n.child, 0.0f);
            continue;
        }
        const PholmKdLeaf& leaf = leaves[n.child];
        if (!kdterrainBoxesTouch(leaf.min, leaf.max, lo, hi))
            continue;
        for (uint32_t k = 0; k < leaf.quadCount; ++k) {
            const int q = int(leaf.firstQuad + k);
            const uint16_t cat = materials[materialIndices[q]].category;
            if (cat & ignoreMask)
                continue;
            float qlo[3], qhi[3];
            kdterrainQuadBox(vertices, quads[q], zero, qlo, qhi);
            if (kdterrainBoxesTouch(qlo, qhi, lo, hi))
                list->Append(q);
        }
    }
}

// Only the rotation and translation are undone, so lengths, and with them the radius and hit
// distances, mean the same as in the world.
void KdTerrain::ToFrame(const PholmRayQuery& query, PholmRayQuery* out) const {
    *out = query;
    if (kdterrainIsIdentity(matrix))
        return;
    const PholmVec start = query.start;
    PholmVec from = PholmStore(PholmLoad(start) - QoSimdVec(_mm_loadu_ps(matrix->m[3])));
    out->start = PholmRotateIntoFrame(from, *matrix);
    out->start.w = start.w;
    out->direction = PholmRotateIntoFrame(query.direction, *matrix);
}

void KdTerrain::HitToWorld(PholmRayHit* hit) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    hit->normal = PholmStorePoint(PholmNormalize3(PholmRotate(m, PholmLoad(hit->normal))));
    hit->point = PholmStorePoint(PholmTransform(m, PholmLoad(hit->point)));
}

// The near stack holds subtrees to examine at the current segment parameter, the far stack those
// the segment enters later, and far entries wait until the near stack is empty. Far entries aren't
// sorted by parameter; correctness comes from comparing each one with the hit distance. The tree
// is walked in vertex space, while triangles are tested scaled, in the shape's frame.
template <class Test>
bool KdTerrain::Walk(const PholmRayQuery& frameQuery, const float grow[3], PholmRayHit* hit,
                     Test test) {
    // The caller sets the distance beforehand as the limit. Comparing with this value at the end
    // tells whether any triangle improved it.
    const float entry = hit->distance;
    // Start and direction are divided by the same scale, so a parameter t names the same point in
    // both spaces and can be compared directly with the hit distance.
    const float s[3] = {frameQuery.start.x / scale.x, frameQuery.start.y / scale.y,
                        frameQuery.start.z / scale.z};
    const float d[3] = {frameQuery.direction.x / scale.x, frameQuery.direction.y / scale.y,
                        frameQuery.direction.z / scale.z};
    const float g[3] = {grow[0] / scale.x, grow[1] / scale.y, grow[2] / scale.z};
    const uint16_t ignore = frameQuery.ignoreMask;
    TriangleGeom tri;
    tri.body = body;
    tri.owner = this;
    KdterrainStack<kPholmKdSegmentStack> nearStack, farStack;
    nearStack.Push(0, 0.0f);
    while (nearStack.top || farStack.top) {
        KdterrainStack<kPholmKdSegmentStack>& from = nearStack.top ? nearStack : farStack;
        --from.top;
        const int index = from.node[from.top];
        const float t = from.t[from.top];
        // A hit found after this entry was pushed may already lie before its subtree.
        if (t > hit->distance)
            continue;
        const PholmKdNode& n = nodes[index];
        if (n.axis != kPholmKdLeafAxis) {
            const int a = n.axis;
            const float e = s[a] + t * d[a];
            // Growing the shape widens both halves: with a growth of 1, a high child starting at
            // 10 is reached from 9.
            const float h = n.high - g[a], l = n.low + g[a];
            // The point is below the high child's range, so the low child comes first and the high
            // child waits for the crossing. With h 10, e 4, d 2 and t 0 it is entered at 3; moving
            // away gives a parameter before t, and it is dropped.
            if (h > e) {
                nearStack.Push(n.child, t);
                if (d[a] != 0.0f) {
                    const float at = t + (h - e) / d[a];
                    if (at >= t && at < hit->distance)
                        farStack.Push(index + 1, at);
                }
            } else if (e > l) {
                // The mirror case: the point is above the low child's range, which is entered
                // later only if the segment heads down to it.
                nearStack.Push(index + 1, t);
                if (d[a] != 0.0f) {
                    const float at = t + (l - e) / d[a];
                    if (at >= t && at < hit->distance)
                        farStack.Push(n.child, at);
                }
            } else {
                // The point lies in both ranges, so neither child can wait. The high child is
                // pushed last and examined first.
                nearStack.Push(n.child, t);
                nearStack.Push(index + 1, t);
            }
            continue;
        }
        const PholmKdLeaf& leaf = leaves[n.child];
        float lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = leaf.min[a] - g[a];
            hi[a] = leaf.max[a] + g[a];
        }
        const float reach = PholmRayBoxSlab(s, d, lo, hi, hit->distance);
        // Written as a negated range test so that a NaN also skips the leaf.
        if (!(reach >= 0.0f && reach < hit->distance))
            continue;
        for (uint32_t k = 0; k < leaf.quadCount; ++k) {
            const int q = int(leaf.firstQuad + k);
            const uint16_t cat = materials[materialIndices[q]].category;
            if (cat & ignore)
                continue;
            kdterrainQuadBox(vertices, quads[q], g, lo, hi);
            // Uses the current hit distance, so each hit lets later quads be rejected by their box
            // alone.
            const float at = PholmRayBoxSlab(s, d, lo, hi, hit->distance);
            if (!(at >= 0.0f && at < hit->distance))
                continue;
            const int triangles = quads[q].index[2] == quads[q].index[3] ? 1 : 2;
            for (int which = 0; which < triangles; ++which) {
                PholmVec c[3];
                TriangleCorners(q, which, c);
                tri.SetVertices(c[0], c[1], c[2]);
                SetTriangleFields(q, which, &tri);
                // The hit must name the terrain, because the triangle is a local that is gone once
                // the walk returns.
                if (test(&tri, frameQuery, hit))
                    hit->shape = this;
            }
        }
    }
    // The hit is converted only when this walk improved it. Otherwise it may hold another shape's
    // result, already in world space, which a second transform would spoil.
    if (!(hit->distance < entry))
        return false;
    HitToWorld(hit);
    return true;
}

bool KdTerrain::RayTest(const PholmRayQuery& query, PholmRayHit* hit) {
    PholmRayQuery local;
    ToFrame(query, &local);
    const float none[3] = {0.0f, 0.0f, 0.0f};
    return Walk(local, none, hit, [](TriangleGeom* t, const PholmRayQuery& q, PholmRayHit* h) {
        return t->RayTest(q, h);
    });
}

bool KdTerrain::SweepTest(const PholmRayQuery& query, PholmRayHit* hit) {
    PholmRayQuery local;
    ToFrame(query, &local);
    // The radius is left unscaled because Walk divides it by the scale. The grown boxes only pick
    // candidates; the triangle's own sweep decides.
    const float r[3] = {query.radius, query.radius, query.radius};
    return Walk(local, r, hit, [](TriangleGeom* t, const PholmRayQuery& q, PholmRayHit* h) {
        return t->SweepTest(q, h);
    });
}

bool KdTerrain::CastTest(const PholmRayQuery& query, PholmRayHit* hit) {
    Geom* moving = query.shape;
    // A spline moves its points when given a matrix (and no spline agent
    // casts).
    if (!moving || moving->kind == kPholmGeomSpline)
        return false;
    // The moving shape is posed in the terrain's frame for the walk, through
    // SetMatrix, so that the parts of a compound or transform shape follow.
    const QoMtx* own = moving->matrix;
    alignas(16) QoMtx posed;
    PholmMtxRelative(&posed, *matrix, *own);
    // The moving shape now points at a local matrix, so every path from here must reach the
    // SetMatrix call that restores its own. The shape must not be used elsewhere during the walk.
    moving->SetMatrix(&posed);
    PholmRayQuery local;
    ToFrame(query, &local);
    local.start = {posed.m[3][0], posed.m[3][1], posed.m[3][2], 1.0f};
    // The walk grows its segment by the shape's reach from the start on each
    // axis (a composite shape's parts need not be centred on its origin).
    PholmVec lo, hi;
    moving->GetBounds(&lo, &hi);
    const PholmVec& s = local.start;
    // The growth is the same on both sides of the start, so the longer side counts: a shape
    // reaching from -1 to 3 around a start at 0 needs 3.
    const float half[3] = {std::fmax(hi.x - s.x, s.x - lo.x), std::fmax(hi.y - s.y, s.y - lo.y),
                           std::fmax(hi.z - s.z, s.z - lo.z)};
    const bool nearer = Walk(
        local, half, hit,
        [](TriangleGeom* t, const PholmRayQuery& q, PholmRayHit* h) { return t->CastTest(q, h); });
    moving->SetMatrix(own);
    return nearer;
}

// Turns the centre and half sizes instead of eight corners. Summing the absolute rows weighted by
// the half sizes gives the world box that encloses the turned local box.
void KdTerrain::GetBounds(PholmVec* min, PholmVec* max) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const QoSimdVec s = PholmLoad(scale);
    const QoSimdVec half = QoSimdVec(_mm_set1_ps(0.5f));
    const QoSimdVec c = (PholmLoad(localMin) + PholmLoad(localMax)) * half * s;
    const PholmVec e = PholmStore((PholmLoad(localMax) - PholmLoad(localMin)) * half * s);
    const __m128 abs = QoSimdVec::AbsMask.v;
    const QoSimdVec ext = QoSimdVec(_mm_and_ps(m.r0.v, abs)) * QoSimdVec(_mm_set1_ps(e.x)) +
                          QoSimdVec(_mm_and_ps(m.r1.v, abs)) * QoSimdVec(_mm_set1_ps(e.y)) +
                          QoSimdVec(_mm_and_ps(m.r2.v, abs)) * QoSimdVec(_mm_set1_ps(e.z));
    const QoSimdVec w = PholmTransform(m, c);
    const QoSimdVec x = QoSimdVec(_mm_and_ps(ext.v, QoSimdVec::MaskXYZ.v));
    *min = PholmStorePoint(w - x);
    *max = PholmStorePoint(w + x);
}

// The limit and the result are squared distances: a limit of 4 searches a box reaching 2 each way.
// The closest point is written only when a triangle improves on the starting value.
float KdTerrain::ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const {
    const float d = std::sqrt(limit);
    const QoSimdVec r = QoSimdVec(_mm_setr_ps(d, d, d, 0.0f));
    PholmLocalArray<int32_t, kPholmKdGatherQuads> found;
    GatherQuads(PholmStore(PholmLoad(point) - r), PholmStore(PholmLoad(point) + r), &found, 0);
    float best = kPholmFloatMax;
    TriangleGeom tri;
    for (int i = 0; i < found.count; ++i)
        for (int which = 0; which < 2; ++which) {
            // Only a second triangle can fail, so this moves on to the next quad.
            if (!MakeTriangle(found.items[i], which, &tri))
                break;
            PholmVec at;
            const float d2 = tri.ClosestPoint(point, &at, limit);
            if (d2 < best) {
                best = d2;
                *closest = at;
            }
        }
    return best;
}

Geom* KdTerrain::GetChild(int index) {
    // With no quads this rejects every index, which also keeps the modulo below from dividing by
    // zero.
    if (index < 0 || index >= 2 * quadCount)
        return nullptr;
    auto* t = new TriangleGeom;
    if (t && !MakeTriangle(index % quadCount, index >= quadCount, t)) {
        delete t;
        t = nullptr;
    }
    return t;
}

void KdTerrain::CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                             uint16_t mask) {
    PholmLocalArray<int32_t, kPholmKdGatherQuads> found;
    GatherQuads(min, max, &found, mask);
    // Two triangles per quad is the upper limit, so the list grows at most once up front and not
    // repeatedly during the loop.
    list->Reserve(2 * found.count);
    const QoMtx* m = kdterrainIsIdentity(matrix) ? nullptr : matrix;
    for (int i = 0; i < found.count; ++i) {
        const int q = found.items[i];
        const int triangles = quads[q].index[2] == quads[q].index[3] ? 1 : 2;
        for (int which = 0; which < triangles; ++which) {
            PholmVec c[3];
            TriangleCorners(q, which, c);
            TriangleGeom* t = list->AddTriangle(c[0], c[1], c[2], m);
            // Triangles added so far stay in the list, so a full pool or list leaves a partial
            // result.
            if (!t)
                return;
            SetTriangleFields(q, which, t);
        }
    }
}

void KdTerrain::ListChildrenInBox(const PholmVec& min, const PholmVec& max, PholmIndexList* list,
                                  uint16_t mask) {
    // The list may already hold entries from other shapes; only those from this position on are
    // quads of this terrain.
    const int first = list->count;
    GatherQuads(min, max, list, mask);
    // Running backwards keeps the loop off the entries it appends. With 100 quads and two-triangle
    // quads 3 and 7 found, the list becomes 3, 7, 107, 103.
    for (int i = list->count - 1; i >= first; --i) {
        const int q = list->items[i];
        if (quads[q].index[2] != quads[q].index[3] && !list->Append(q + quadCount))
            return;
    }
}

// The volume of the bounding box, not of anything the triangles enclose.
float KdTerrain::GetVolume() const {
    return (localMax.x - localMin.x) * (localMax.y - localMin.y) * (localMax.z - localMin.z);
}

void KdTerrain::ComputeMass(float mass, PholmMassProps* out) const {
    // A negative mass asks for one derived from the density; zero is taken as given.
    if (mass < 0.0f)
        mass = GetDensity() * GetVolume();
    out->SetSolidBox(mass, (localMax.x - localMin.x) * 0.5f, (localMax.y - localMin.y) * 0.5f,
                     (localMax.z - localMin.z) * 0.5f);
}

// Visits every quad without using the tree, so the cost grows with the whole terrain. Results are
// added to the caller's totals, which are not reset here.
void KdTerrain::AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                                    float* volume) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    for (int q = 0; q < quadCount; ++q) {
        const int triangles = quads[q].index[2] == quads[q].index[3] ? 1 : 2;
        for (int which = 0; which < triangles; ++which) {
            PholmVec c[3];
            TriangleCorners(q, which, c);
            for (PholmVec& v : c)
                v = PholmStorePoint(PholmTransform(m, PholmLoad(v)));
            PholmSubmergedTriangle(c[0], c[1], c[2], waterHeight, weightedCentroid, volume);
        }
    }
}

// ---- Debug drawing ----------------------------------------------------------------------

namespace {

// Colours by material user byte (low three bits).
constexpr uint32_t kKdTerrainDebugColours[8] = {
    0x7f7f7fu, 0x3f9f3fu, 0x9f7f3fu, 0x3f7f9fu, 0x9f3f3fu, 0x9f9f3fu, 0x7f3f9fu, 0x3f9f9fu,
};

// Category 0 passes whatever the mask. DebugDraw applies this to the terrain and then to each
// quad's material.
bool KdTerrainDebugPasses(uint16_t category) {
    return category == 0 || (category & g_pholmSettings.debugMask) != 0;
}

}  // namespace

void KdTerrain::DebugDraw() {
    if (!KdTerrainDebugPasses(category) || !leaves || !quads || !vertices)
        return;
    // The matrix is handed over here, so the corners below are only scaled. The early return
    // stands before this call to keep begin and end paired.
    PholmDebugBegin(kPholmDebugTriangles, matrix);
    for (int l = 0; l < leafCount; ++l) {
        const PholmKdLeaf& leaf = leaves[l];
        const QoVec lo{leaf.min[0] * scale.x, leaf.min[1] * scale.y, leaf.min[2] * scale.z};
        const QoVec hi{leaf.max[0] * scale.x, leaf.max[1] * scale.y, leaf.max[2] * scale.z};
        const QoVec boxMin{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::min(lo.z, hi.z)};
        const QoVec boxMax{std::max(lo.x, hi.x), std::max(lo.y, hi.y), std::max(lo.z, hi.z)};
        if (!QoViewIsBoxVisible(&boxMin, &boxMax, matrix, 0.0f))
            continue;
        const uint32_t end = leaf.firstQuad + leaf.quadCount;
        for (uint32_t q = leaf.firstQuad; q < end && q < uint32_t(quadCount); ++q) {
            const PholmKdMaterial& mtl = materials[materialIndices[q]];
            if (!KdTerrainDebugPasses(mtl.category))
                continue;
            // The mask wraps larger user bytes round the table: 10 uses entry 2.
            PholmDebugSetColour(kKdTerrainDebugColours[mtl.userByte & 7]);
            PholmVec t[3];
            TriangleCorners(int(q), 0, t);
            PholmDebugTriangle(t[0], t[1], t[2]);
            if (quads[q].index[2] != quads[q].index[3]) {
                TriangleCorners(int(q), 1, t);
                PholmDebugTriangle(t[0], t[1], t[2]);
            }
        }
    }
    PholmDebugEnd();
}
