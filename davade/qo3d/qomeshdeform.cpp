/*
 * Deforms a mesh on the CPU in stages: morph deltas and up to three bones a vertex give positions,
 * normals and tangents are blended or rebuilt from the triangles, and cards are then placed on the
 * deformed triangles. QoMeshDeformRun keeps that order because each stage reads the out vertices
 * the one before wrote. Jobs work on index ranges, so most stages run in parallel chunks. The
 * workers find the deformation through one file-wide pointer, so runs must not overlap in time.
 */
#include "davade/qo3d/qomeshdeform.h"

#include "davade/qocore/qoparallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct MeshDeformV3 {
    float x, y, z;
};

MeshDeformV3 MeshDeformSub(const float* a, const float* b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

MeshDeformV3 MeshDeformCross(const MeshDeformV3& a, const MeshDeformV3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit vector along v; a vector of no length stays as it is.
MeshDeformV3 MeshDeformUnit(const MeshDeformV3& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a length that is not a number is caught along with zero,
    // before the division.
    if (!(l > 0.0f))
        return v;
    return {v.x / l, v.y / l, v.z / l};
}

// p x M of a row-vector matrix, with the translation row when `point`.
void MeshDeformTransform(const float* p, const QoMtx& m, bool point, float* out) {
    for (int c = 0; c < 3; ++c) {
        float s = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c];
        if (point)
            s += m.m[3][c];
        out[c] = s;
    }
}

// w0 (p x M0) + w1 (p x M1) + w2 (p x M2), the identity for a bone the mesh
// does not have.
void MeshDeformBlend(const QoMeshDeform& d, const QoDeformSourceVertex& s, const float* p,
                     bool point, float* out) {
    // Cleared before p is read, so out must not overlap p.
    out[0] = out[1] = out[2] = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float w = s.weights[k];
        // Starts as p itself, which is what a missing bone contributes. The weights are used as
        // they are: for p = (1, 0, 0), weights 0.5, 0.5, 0, a first bone that moves by (2, 0, 0)
        // and no second bone, x becomes 0.5 x 3 + 0.5 x 1 = 2.
        float t[3] = {p[0], p[1], p[2]};
        const uint8_t b = s.bones[k];
        if (b != kQoDeformNoBone && d.bones && b < d.boneCount)
            MeshDeformTransform(p, d.bones[b], point, t);
        out[0] += w * t[0];
        out[1] += w * t[1];
        out[2] += w * t[2];
    }
}

// Keeps a job inside the data: 4096 to 6144 over 5000 vertices becomes 4096 to 5000. When nothing
// is left, first may lie past end, and the callers' loops then do not run.
void MeshDeformRange(const QoDeformJob* job, int32_t count, int32_t* first, int32_t* end) {
    *first = std::max(job->first, 0);
    *end = std::min(job->end, count);
}

// The deformation the parallel loop's workers read.
const QoMeshDeform* g_meshDeformRunning = nullptr;

template <int32_t (*Job)(const QoMeshDeform*, QoDeformJob*)>
uint32_t MeshDeformWorker(void* argument) {
    auto* chunk = static_cast<QoParallelChunk*>(argument);
    QoDeformJob job{chunk->begin, chunk->end, 0};
    chunk->result = Job(g_meshDeformRunning, &job);
    return 0;
}

}  // namespace

int32_t QoDeformSkinJob(const QoMeshDeform* d, QoDeformJob* job) {
    int32_t first = 0, end = 0;
    MeshDeformRange(job, d->vertexCount, &first, &end);
    const int32_t n = d->morphWeights && d->morphDeltas ? std::max(d->morphCount, 0) : 0;
    for (int32_t i = first; i < end; ++i) {
        const QoDeformSourceVertex& s = d->source[i];
        QoDeformOutVertex& o = d->out[i];
        float p[3] = {s.position[0], s.position[1], s.position[2]};
        // Deltas are stored vertex by vertex, n in a row: with n = 6, vertex 2 reads elements 12
        // to 17, four in the first loop and two in the second.
        const QoVec4* deltas = n ? d->morphDeltas + size_t(i) * size_t(n) : nullptr;
        int32_t j = 0;
        // Four targets at a time, then the rest.
        for (; j + 4 <= n; j += 4)
            for (int32_t k = j; k < j + 4; ++k) {
                const float w = d->morphWeights[k];
                p[0] += w * deltas[k].x;
                p[1] += w * deltas[k].y;
                p[2] += w * deltas[k].z;
            }
        for (; j < n; ++j) {
            const float w = d->morphWeights[j];
            p[0] += w * deltas[j].x;
            p[1] += w * deltas[j].y;
            p[2] += w * deltas[j].z;
        }
        MeshDeformBlend(*d, s, p, true, o.position);
        o.positionWord = s.positionWord;
        o.u = s.u;
        o.v = s.v;
        o.zero[0] = o.zero[1] = 0;
        // A vertex without a normal of its own is zeroed in each rebuilding run, because
        // QoDeformNormalJob adds onto what is there, and its flag of 0 lets that job touch it.
        // Other vertices are blended as directions, without translation, and marked 1.
        if (d->rebuildNormals && s.normalPresent == 0) {
            std::memset(o.normal, 0, sizeof o.normal);
            o.normalPresent = 0;
            std::memset(o.tangent, 0, sizeof o.tangent);
            o.tangentPresent = 0;
        } else {
            MeshDeformBlend(*d, s, s.normal, false, o.normal);
            MeshDeformBlend(*d, s, s.tangent, false, o.tangent);
            o.normalPresent = 1;
            o.tangentPresent = 1;
        }
    }
    return 1;
}

int32_t QoDeformNormalJob(const QoMeshDeform* d, QoDeformJob* job) {
    int32_t first = 0, end = 0;
    MeshDeformRange(job, d->indices ? d->triangleCount : 0, &first, &end);
    for (int32_t t = first; t < end; ++t) {
        const uint16_t* tri = d->indices + size_t(t) * 3;
        if (tri[0] >= d->vertexCount || tri[1] >= d->vertexCount || tri[2] >= d->vertexCount)
            continue;
        QoDeformOutVertex* v[3] = {&d->out[tri[0]], &d->out[tri[1]], &d->out[tri[2]]};
        // One corner with a blended normal drops the whole triangle, so blended normals are never
        // added to; the other corners get nothing from it either.
        if (v[0]->normalPresent == 1 || v[1]->normalPresent == 1 || v[2]->normalPresent == 1)
            continue;
        // Edges and normal are made unit vectors, so a large triangle weighs no more than a small
        // one. Corners (0, 0, 0), (1, 0, 0), (1, 1, 0) with v of 0, 0, 1 give e1 = (1, 0, 0), e2 =
        // (0, 1, 0), a normal of (0, 0, -1) from e2 x e1 and a tangent of (1, 0, 0).
        const MeshDeformV3 e1 = MeshDeformUnit(MeshDeformSub(v[1]->position, v[0]->position));
        const MeshDeformV3 e2 = MeshDeformUnit(MeshDeformSub(v[2]->position, v[1]->position));
        const float dv1 = v[1]->v - v[0]->v;
        const float dv2 = v[2]->v - v[1]->v;
        const MeshDeformV3 n = MeshDeformUnit(MeshDeformCross(e2, e1));
        const MeshDeformV3 t3 = MeshDeformUnit(
            {e1.x * dv2 - e2.x * dv1, e1.y * dv2 - e2.y * dv1, e1.z * dv2 - e2.z * dv1});
        for (QoDeformOutVertex* o : v) {
            o->normal[0] += n.x;
            o->normal[1] += n.y;
            o->normal[2] += n.z;
            o->tangent[0] += t3.x;
            o->tangent[1] += t3.y;
            o->tangent[2] += t3.z;
        }
    }
    job->result = 1;
    return 1;
}

int32_t QoDeformNormaliseJob(const QoMeshDeform* d, QoDeformJob* job) {
    int32_t first = 0, end = 0;
    MeshDeformRange(job, d->vertexCount, &first, &end);
    for (int32_t i = first; i < end; ++i) {
        QoDeformOutVertex& o = d->out[i];
        // The normal must have unit length before the tangent is cut against it. With n = (0, 0,
        // 1) and t = (0.6, 0, 0.8) the tangent becomes (0.6, 0, 0) and keeps that shorter length;
        // QoDeformCardJob takes unit vectors itself.
        const MeshDeformV3 n = MeshDeformUnit({o.normal[0], o.normal[1], o.normal[2]});
        MeshDeformV3 t = MeshDeformUnit({o.tangent[0], o.tangent[1], o.tangent[2]});
        // (n x t) x n: the tangent without its part along the normal.
        t = MeshDeformCross(MeshDeformCross(n, t), n);
        o.normal[0] = n.x;
        o.normal[1] = n.y;
        o.normal[2] = n.z;
        o.tangent[0] = t.x;
        o.tangent[1] = t.y;
        o.tangent[2] = t.z;
    }
    job->result = 1;
    return 1;
}

int32_t QoDeformCardJob(const QoMeshDeform* d, QoDeformJob* job) {
    const QoDeformCards& c = d->cards;
    int32_t first = 0, end = 0;
    MeshDeformRange(job, c.groups && c.cards && c.outCards ? c.groupCount : 0, &first, &end);
    int32_t written = 0;
    for (int32_t g = first; g < end; ++g) {
        const QoDeformCardGroup& group = c.groups[g];
        const int32_t t = group.triangle;
        // The last test subtracts so that first + count need not be formed and cannot overflow: of
        // 10 cards, a group of 3 from card 8 is passed over because 8 > 7. A skipped group leaves
        // its output cards as they were.
        if (!d->indices || t < 0 || t >= d->triangleCount || group.count < 0 || group.first < 0 ||
            group.first > c.cardCount - group.count)
            continue;
        const uint16_t* tri = d->indices + size_t(t) * 3;
        if (tri[0] >= d->vertexCount || tri[1] >= d->vertexCount || tri[2] >= d->vertexCount)
            continue;
        const QoDeformOutVertex* v[3] = {&d->out[tri[0]], &d->out[tri[1]], &d->out[tri[2]]};
        for (int32_t k = group.first; k < group.first + group.count; ++k) {
            const QoDeformCard& card = c.cards[k];
            const float* w = card.barycentric;
            float at[3], n3[3], t3[3];
            for (int32_t i = 0; i < 3; ++i) {
                at[i] =
                    w[0] * v[0]->position[i] + w[1] * v[1]->position[i] + w[2] * v[2]->position[i];
                n3[i] = w[0] * v[0]->normal[i] + w[1] * v[1]->normal[i] + w[2] * v[2]->normal[i];
                t3[i] = w[0] * v[0]->tangent[i] + w[1] * v[1]->tangent[i] + w[2] * v[2]->tangent[i];
            }
            const MeshDeformV3 n = MeshDeformUnit({n3[0], n3[1], n3[2]});
            // The card's frame: x runs against the tangent, y is n x x, and n is the third axis.
            // With n = (0, 0, 1) and a tangent of (1, 0, 0), x is (-1, 0, 0) and y is (0, -1, 0).
            const MeshDeformV3 x = MeshDeformUnit({-t3[0], -t3[1], -t3[2]});
            const MeshDeformV3 y = MeshDeformCross(n, x);
            // Corners 1 to 3 bent by the joints, each from the one before.
            float corner[4][3];
            std::memcpy(corner, card.corners, sizeof corner);
            if (card.jointCount > 0 && c.joints && c.jointCount >= 2)
                for (int32_t i = 1; i < 4; ++i) {
                    // The step is measured between the unbent corners but added to the bent one
                    // before, so a bend at corner 1 carries on to corners 2 and 3.
                    const float delta[3] = {card.corners[i][0] - card.corners[i - 1][0],
                                            card.corners[i][1] - card.corners[i - 1][1],
                                            card.corners[i][2] - card.corners[i - 1][2]};
                    float moved[3] = {corner[i - 1][0], corner[i - 1][1], corner[i - 1][2]};
                    for (int32_t r = 0; r < card.jointCount && r < 3; ++r) {
                        if (card.joints[r] >= c.jointCount)
                            continue;
                        float turned[3];
                        MeshDeformTransform(delta, c.joints[card.joints[r]], false, turned);
                        // A byte weight of 255 takes the whole step as the joint turned it, and 51
                        // a fifth of it. A joint index outside the table adds nothing.
                        const float s = float(card.jointWeights[r]) / 255.0f;
                        moved[0] += s * turned[0];
                        moved[1] += s * turned[1];
                        moved[2] += s * turned[2];
                    }
                    std::memcpy(corner[i], moved, sizeof moved);
                }
            QoDeformOutCard& o = c.outCards[k];
            for (int32_t i = 0; i < 4; ++i) {
                const float* p = corner[i];
                o.corners[i][0] = at[0] + p[0] * x.x + p[1] * y.x + p[2] * n.x;
                o.corners[i][1] = at[1] + p[0] * x.y + p[1] * y.y + p[2] * n.y;
                o.corners[i][2] = at[2] + p[0] * x.z + p[1] * y.z + p[2] * n.z;
                // The packed word goes into the fourth component bit for bit, not converted to a
                // number.
                std::memcpy(&o.corners[i][3], &card.packed[i], sizeof(uint32_t));
            }
            o.normal[0] = n.x;
            o.normal[1] = n.y;
            o.normal[2] = n.z;
            o.zero = 0;
            ++written;
        }
    }
    job->result = written;
    return 1;
}

int32_t QoMeshDeformRun(const QoMeshDeform* d) {
    if (!d || !d->source || !d->out || d->vertexCount <= 0)
        return 0;
    g_meshDeformRunning = d;
    // Enough vertices a chunk that a thread is worth its start.
    constexpr int32_t kChunk = 2048;
    int ok = QoParallelFor(0, d->vertexCount, kChunk, MeshDeformWorker<QoDeformSkinJob>);
    // Without a rebuild the skin job has blended a normal for each vertex, and those are left as
    // blended.
    if (ok && d->rebuildNormals) {
        // The triangles share vertices: one range, on this thread.
        QoDeformJob all{0, d->triangleCount, 0};
        QoDeformNormalJob(d, &all);
        ok = QoParallelFor(0, d->vertexCount, kChunk, MeshDeformWorker<QoDeformNormaliseJob>);
    }
    // Each group writes only its own cards.
    constexpr int32_t kCardChunk = 256;
    if (ok && d->cards.groupCount > 0 && d->cards.groups) {
        // Groups whose cards overlap would have two workers write one card:
        // they run as one range on this thread.
        bool apart = true;
        for (int32_t g = 1; g < d->cards.groupCount && apart; ++g) {
            const QoDeformCardGroup& a = d->cards.groups[g - 1];
            // Each group must start at or after the end of the one before: after cards 0 to 3, a
            // group from 4 is apart and one from 3 is not. Groups out of order count as
            // overlapping even when they share no card. The 64-bit sum cannot overflow, and a
            // negative count is taken as empty.
            apart = d->cards.groups[g].first >= int64_t(a.first) + std::max(a.count, 0);
        }
        if (apart) {
            ok = QoParallelFor(0, d->cards.groupCount, kCardChunk,
                               MeshDeformWorker<QoDeformCardJob>);
        } else {
            QoDeformJob all{0, d->cards.groupCount, 0};
            QoDeformCardJob(d, &all);
        }
    }
    g_meshDeformRunning = nullptr;
    return ok ? 1 : 0;
}
