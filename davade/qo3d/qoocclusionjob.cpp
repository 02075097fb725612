/*
 * Projects the occluder quads and the object boxes with one matrix and compares them in screen
 * space. job_occlusion checks the record's sizes first, builds a compact list of usable quads on
 * the heap, then walks the active bits and the box array in step, clearing the 2-bit state of each
 * tested object found hidden. A point without a screen position drops its quad but keeps its box
 * visible, so neither hides anything. The one lasting state is the hash that
 * QoOcclusionJobRegister stores.
 */
#include "davade/qo3d/qoocclusionjob.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qojobtable.h"
#include "davade/qofile/qopak.h"
#include "davade/qomath/qoxform.h"

#include <algorithm>
#include <cstdlib>

constinit uint32_t QoOcclusionJobHash = 0;

namespace {

// The corners of the unit cube.
constexpr QoVec4 kQoOcclusionJobCube[8] = {
    {-1, -1, -1, 1}, {1, -1, -1, 1}, {-1, 1, -1, 1}, {1, 1, -1, 1},
    {-1, -1, 1, 1},  {1, -1, 1, 1},  {-1, 1, 1, 1},  {1, 1, 1, 1},
};

// Projected points and their screen extent.
struct QoOcclusionJobExtent {
    QoVec min, max;
};

// A kept quad: its projected corners and extent.
struct QoOcclusionJobQuad {
    QoVec corners[4];
    QoOcclusionJobExtent extent;
};

// Projects and divides; false for a point at or behind the eye, which has no
// screen position.
bool QoOcclusionJob_project(const QoVec4& p, const QoMtx& m, QoVec* out,
                            QoOcclusionJobExtent* extent) {
    QoVec4 h;
    QoVec4MtxTransform(&h, &p, &m);
    // Written as a negated test so that a NaN w is refused along with zero and negative ones.
    if (!(h.w > 0.0f))
        return false;
    *out = QoVec{h.x / h.w, h.y / h.w, h.z / h.w};
    extent->min = QoVec{std::min(extent->min.x, out->x), std::min(extent->min.y, out->y),
                        std::min(extent->min.z, out->z)};
    extent->max = QoVec{std::max(extent->max.x, out->x), std::max(extent->max.y, out->y),
                        std::max(extent->max.z, out->z)};
    return true;
}

constexpr QoOcclusionJobExtent kQoOcclusionJobEmpty = {{2, 2, 2}, {-2, -2, -2}};

// The screen spans -1 to 1 in x and y, with depth from 0; nothing is rejected for being too far.
// Touching a limit still counts as on screen.
bool QoOcclusionJob_offScreen(const QoOcclusionJobExtent& e) {
    return e.max.x < -1.0f || e.max.y < -1.0f || e.max.z < 0.0f || e.min.x > 1.0f || e.min.y > 1.0f;
}

// A ray from the point towards +x crosses one edge of the quad when the
// point is inside, two (or none) when it is outside.
bool QoOcclusionJob_inQuad(const QoVec* q, const QoVec& p) {
    int32_t crossings = 0;
    for (int k = 0; k < 4; ++k) {
        const QoVec& a = q[k];
        const QoVec& b = q[(k + 1) & 3];
        // A level edge has no single crossing with a level ray and would divide by zero below.
        if (a.y == b.y)
            continue;
        const float t = (p.y - a.y) / (b.y - a.y);
        if (t > 0.0f && t < 1.0f && a.x + t * (b.x - a.x) > p.x)
            ++crossings;
    }
    return crossings == 1;
}

bool QoOcclusionJob_hidden(const QoOcclusionBox& box, const QoMtx& viewProj,
                           const QoOcclusionJobQuad* quads, int32_t quadCount) {
    QoVec corners[8];
    QoOcclusionJobExtent e = kQoOcclusionJobEmpty;
    for (int c = 0; c < 8; ++c) {
        const QoVec4& u = kQoOcclusionJobCube[c];
        const QoVec4 p = {box.centre.x + u.x * box.halfSize.x, box.centre.y + u.y * box.halfSize.y,
                          box.centre.z + u.z * box.halfSize.z, 1.0f};
        // A box reaching behind the eye is never hidden.
        if (!QoOcclusionJob_project(p, viewProj, &corners[c], &e))
            return false;
    }
    if (QoOcclusionJob_offScreen(e))
        return true;
    for (int32_t k = 0; k < quadCount; ++k) {
        const QoOcclusionJobExtent& q = quads[k].extent;
        // Cheap rejection before the corner tests: larger z is farther, so the quad's farthest
        // corner must be nearer than the box's nearest, and its extent must strictly enclose the
        // box's.
        if (!(q.max.z < e.min.z && q.min.x < e.min.x && q.min.y < e.min.y && q.max.x > e.max.x &&
              q.max.y > e.max.y))
            continue;
        bool inside = true;
        for (int c = 0; c < 8 && inside; ++c)
            inside = QoOcclusionJob_inQuad(quads[k].corners, corners[c]);
        if (inside)
            return true;
    }
    return false;
}

bool QoOcclusionJob_fits(const QoOcclusionJobRecord& r) {
    // Widened to 64 bits so that adding 3 or 7 cannot wrap. Both sizes round up: 9 objects need 3
    // state bytes and 2 active bytes.
    const uint64_t objects = r.objectCount;
    if (objects > 0 && (!r.states || !r.activeBits))
        return false;
    if ((objects + 3) / 4 > r.statesBytes || (objects + 7) / 8 > r.activeBytes)
        return false;
    if (r.quadCount > 0 &&
        (!r.occluders || uint64_t(r.quadCount) * 4 * sizeof(QoVec4) > r.occludersBytes))
        return false;
    return r.boxes || r.boxesBytes == 0;
}

}  // namespace

void job_occlusion(void* argument) {
    const QoOcclusionJobRecord* record = static_cast<const QoOcclusionJobRecord*>(argument);
    if (!record)
        return;
    if (!QoOcclusionJob_fits(*record)) {
        QO_WARNING("job_occlusion: %u objects or %u quads do not fit the job's buffers\n",
                   record->objectCount, record->quadCount);
        return;
    }
    const QoMtx& viewProj = record->viewProj;

    QoOcclusionJobQuad* quads = nullptr;
    int32_t kept = 0;
    if (record->quadCount > 0) {
        quads = static_cast<QoOcclusionJobQuad*>(
            std::malloc(size_t(record->quadCount) * sizeof(QoOcclusionJobQuad)));
        if (!quads) {
            QO_WARNING("job_occlusion: no memory for %u quads\n", record->quadCount);
            return;
        }
    }
    for (uint32_t k = 0; k < record->quadCount; ++k) {
        // A dropped quad's slot is reused by the next one; kept never passes k, so the slot lies
        // within the allocation.
        QoOcclusionJobQuad& q = quads[kept];
        q.extent = kQoOcclusionJobEmpty;
        bool projected = true;
        for (int c = 0; c < 4 && projected; ++c)
            projected = QoOcclusionJob_project(record->occluders[k * 4 + c], viewProj,
                                               &q.corners[c], &q.extent);
        // A quad reaching behind the eye has no screen shape and is dropped.
        if (projected && !QoOcclusionJob_offScreen(q.extent))
            ++kept;
    }

    const uint32_t boxCount = record->boxesBytes / uint32_t(sizeof(QoOcclusionBox));
    uint32_t object = 0;
    for (uint32_t b = 0; b < boxCount; ++b, ++object) {
        // Inactive objects are stepped over without using up a box, while an active one uses its
        // box whatever its state. With active bits 1101 (bit 0 on the right), boxes 0, 1 and 2 go
        // to objects 0, 2 and 3.
        while (object < record->objectCount &&
               !(record->activeBits[object >> 3] & (1u << (object & 7))))
            ++object;
        if (object >= record->objectCount)
            break;
        uint8_t& byte = record->states[object >> 2];
        const uint32_t shift = (object & 3) * 2;
        // Clearing both bits gives kQoOcclusionHidden and leaves the byte's three other objects
        // alone: object 5 sits in byte 1 at shift 2, mask 0x0C.
        if (((byte >> shift) & 3u) == kQoOcclusionTest &&
            QoOcclusionJob_hidden(record->boxes[b], viewProj, quads, kept))
            byte = uint8_t(byte & ~(3u << shift));
    }
    std::free(quads);
}

void QoOcclusionJobRegister() {
    QoJobFuncRegister("job_occlusion", job_occlusion);
    QoOcclusionJobHash = QoJobNameHash("job_occlusion");
}
