#include "davade/qo3d/qoribbonobject.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qoribbonsystem.h"
#include "davade/qofile/qoheap.h"
#include "davade/qomath/qotypes.h"
#include "davade/qomath/qovec.h"

#include <climits>
#include <cstring>

constinit QoRibbonRegistry QoRibbonObjects = {};
constinit QoRibbonWorkBuffer QoRibbonCurveWork = {};
constinit QoRibbonWorkBuffer QoRibbonInstanceStaging = {};
constinit bool QoRibbonFramesOn = true;

namespace {

constexpr int32_t kRibbonObjectShaderLevel = 6;
// The largest counts whose blocks fit 32 bits: n x 80 + 128 for the staging
// buffer (the index block and the instance buffer are smaller), (c + 2) x 64
// for the curve work buffer, (p + 1) x 192 for a frame block.
constexpr int64_t kRibbonObjectMaxInstances = (INT32_MAX - 128) / kQoRibbonInstanceBytes;
constexpr int64_t kRibbonObjectMaxCurvePoints = INT32_MAX / 64 - 2;
constexpr int64_t kRibbonObjectMaxFramePoints = INT32_MAX / kQoRibbonFrameBytes - 1;

// The result of the last ribbon system start-up.
constinit int32_t g_ribbonObjectSystem = 0;

uintptr_t RibbonObjectAlignUp(uintptr_t at, uintptr_t to) { return (at + to - 1) & ~(to - 1); }

// The instance count and the largest curve point count of an object whose
// counts are all usable; false for a negative count, a count without its
// array or a sum beyond the limits.
bool RibbonObjectCounts(const QoRibbonObject* o, int32_t* instances, int32_t* maxPoints) {
    if (o->stripSetCount < 0 || o->curveCount < 0 || (o->stripSetCount > 0 && !o->stripSets) ||
        (o->curveCount > 0 && !o->curves))
        return false;
    int64_t sum = 0;
    for (int32_t i = 0; i < o->stripSetCount; ++i) {
        const int32_t n = o->stripSets[i].stripCount;
        if (n < 0)
            return false;
        sum += n;
        if (sum > kRibbonObjectMaxInstances)
            return false;
    }
    int32_t c = 0;
    for (int32_t i = 0; i < o->curveCount; ++i) {
        const int32_t p = o->curves[i].pointCount;
        if (p < 0 || p > kRibbonObjectMaxCurvePoints)
            return false;
        c = p > c ? p : c;
    }
    *instances = int32_t(sum);
    *maxPoints = c;
    return true;
}

// The batch's dynamic buffers are listed by address for device resets: an
// entry copied to another place takes its listing along.
void RibbonObjectMoved(const QoRibbonEntry* from, QoRibbonEntry* to) {
    QoVtxBufferMoved(&from->batch.instances, &to->batch.instances);
    for (int32_t a = 0; a < kQoRibbonMaxLevels; ++a)
        QoVtxBufferMoved(&from->batch.levelVertices[a], &to->batch.levelVertices[a]);
}

// Copies every entry but `skip` (-1: none) of the registry into `to`, in order.
void RibbonObjectCopyEntries(QoRibbonEntry* to, int32_t skip) {
    QoRibbonRegistry& r = QoRibbonObjects;
    int32_t j = 0;
    for (int32_t i = 0; i < r.count; ++i) {
        if (i == skip)
            continue;
        std::memcpy(static_cast<void*>(&to[j]), &r.entries[i], sizeof(QoRibbonEntry));
        RibbonObjectMoved(&r.entries[i], &to[j]);
        ++j;
    }
}

// A new block for the working buffer of `bytes` bytes, recording `size`;
// the old block freed first. A failure records -1.
void RibbonObjectWorkRemake(QoRibbonWorkBuffer* w, int64_t bytes, int32_t size) {
    QoMemFree(w->block);
    w->block = QoMemAllocFreeable(size_t(bytes));
    w->data = w->block ? reinterpret_cast<void*>(
                             RibbonObjectAlignUp(reinterpret_cast<uintptr_t>(w->block), 128))
                       : nullptr;
    w->size = w->block ? size : -1;
}

// The batch's device buffers: per level slot the index buffer and the vertex
// buffer, then the instance buffer. Released records are empty, so a second
// release frees nothing.
void RibbonObjectReleaseBatch(QoRibbonBatch* b) {
    for (int32_t a = 0; a < kQoRibbonMaxLevels; ++a) {
        QoIdxBufferFree(&b->levelIndices[a]);
        QoVtxBufferFree(&b->levelVertices[a]);
    }
    QoVtxBufferFree(&b->instances);
}

int32_t RibbonObjectIndex(const QoRibbonObject* object) {
    for (int32_t i = 0; i < QoRibbonObjects.count; ++i)
        if (QoRibbonObjects.entries[i].object == object)
            return i;
    return -1;
}

void RibbonObjectIdentity(float* m) {
    std::memset(m, 0, 64);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The frame of direction `dir`: rows u, s, d over the identity.
void RibbonObjectFrame(float* m, const QoVec* dir) {
    RibbonObjectIdentity(m);
    QoVec d;
    QoVecNorm(&d, dir);
    if (QoVecMagSqr(&d) == 0.0f)
        return;
    static constexpr QoVec kAxisX = {1.0f, 0.0f, 0.0f};
    static constexpr QoVec kAxisY = {0.0f, 1.0f, 0.0f};
    QoVec s, u;
    QoVecCross(&s, &d, &kAxisX);
    QoVecNorm(&s, &s);
    if (QoVecMagSqr(&s) == 0.0f) {  // d along the x axis
        QoVecCross(&s, &d, &kAxisY);
        QoVecNorm(&s, &s);
    }
    QoVecCross(&u, &s, &d);
    const QoVec* rows[3] = {&u, &s, &d};
    for (int32_t r = 0; r < 3; ++r) {
        m[4 * r] = rows[r]->x;
        m[4 * r + 1] = rows[r]->y;
        m[4 * r + 2] = rows[r]->z;
    }
}

}  // namespace

QoRibbonEntry* QoRibbonObjectFind(const QoRibbonObject* object) {
    const int32_t i = object ? RibbonObjectIndex(object) : -1;
    return i < 0 ? nullptr : &QoRibbonObjects.entries[i];
}

bool QoRibbonObjectRegister(QoRibbonObject* object) {
    int32_t instances = 0, maxPoints = 0;
    if (QoShaderLevel < kRibbonObjectShaderLevel || !object ||
        object->kind != kQoRibbonObjectKind || object->stripSetCount == 0 ||
        !RibbonObjectCounts(object, &instances, &maxPoints))
        return false;
    g_ribbonObjectSystem = QoRibbonSystemStart();
    if (!g_ribbonObjectSystem || instances == 0)
        return false;

    QoRibbonRegistry& r = QoRibbonObjects;
    auto* grown = static_cast<QoRibbonEntry*>(
        QoMemAllocFreeable(sizeof(QoRibbonEntry) * (size_t(r.count) + 1)));
    if (!grown)
        return false;
    RibbonObjectCopyEntries(grown, -1);
    QoMemFree(r.entries);
    r.entries = grown;
    QoRibbonEntry& e = grown[r.count++];
    e = QoRibbonEntry{};
    e.object = object;
    e.instanceCount = instances;

    if (!QoRibbonBatchCreate(&e.batch, instances))
        return false;
    e.indexBlock = QoMemAllocFreeable(size_t(instances) * 12 + 16);
    if (!e.indexBlock)
        return false;
    e.indices = reinterpret_cast<uint32_t*>(
        RibbonObjectAlignUp(reinterpret_cast<uintptr_t>(e.indexBlock), 16));
    for (int32_t j = 0; j < instances; ++j) {
        e.indices[3 * j] = uint32_t(j);
        e.indices[3 * j + 1] = 0;
        e.indices[3 * j + 2] = 0;
    }

    if (!QoRibbonCurveWork.block || maxPoints > QoRibbonCurveWork.size)
        RibbonObjectWorkRemake(&QoRibbonCurveWork, (int64_t(maxPoints) + 2) * 64, maxPoints);
    if (!QoRibbonInstanceStaging.block || instances >= QoRibbonInstanceStaging.size)
        RibbonObjectWorkRemake(&QoRibbonInstanceStaging,
                               int64_t(instances) * kQoRibbonInstanceBytes + 128, instances);
    return true;
}

bool QoRibbonObjectUnregister(QoRibbonObject* object) {
    QoRibbonRegistry& r = QoRibbonObjects;
    const int32_t i = RibbonObjectIndex(object);
    if (i < 0) {
        if (r.count == 0)
            QoRibbonSystemRelease();
        return false;
    }
    QoRibbonEntry& e = r.entries[i];
    RibbonObjectReleaseBatch(&e.batch);
    QoMemFree(e.indexBlock);
    QoMemFree(e.frames);
    e.indexBlock = nullptr;
    e.indices = nullptr;
    e.frames = nullptr;

    if (r.count > 1) {
        auto* shrunk = static_cast<QoRibbonEntry*>(
            QoMemAllocFreeable(sizeof(QoRibbonEntry) * (size_t(r.count) - 1)));
        if (shrunk) {
            RibbonObjectCopyEntries(shrunk, i);
            QoMemFree(r.entries);
            r.entries = shrunk;
        } else {
            // No room for the smaller array: the kept entries close up in
            // the one there is.
            for (int32_t k = i; k + 1 < r.count; ++k) {
                std::memcpy(static_cast<void*>(&r.entries[k]), &r.entries[k + 1],
                            sizeof(QoRibbonEntry));
                RibbonObjectMoved(&r.entries[k + 1], &r.entries[k]);
            }
        }
        --r.count;
        return true;
    }
    QoMemFree(r.entries);
    r.entries = nullptr;
    r.count = 0;
    QoRibbonSystemRelease();
    g_ribbonObjectSystem = 0;
    return false;
}

bool QoRibbonObjectFrames(QoRibbonObject* object, const QoRibbonCurveSet* curves, float time) {
    QoRibbonEntry* e = QoRibbonObjectFind(object);
    if (!e)
        return false;
    const int32_t p = curves ? curves->pointCount : 0;
    if (p < 0 || p > kRibbonObjectMaxFramePoints)
        return false;
    if (e->frameCapacity < p + 1) {
        QoMemFree(e->frames);
        e->frameCapacity = p + 1;
        e->frames = static_cast<float*>(QoMemAllocFreeable(size_t(p + 1) * kQoRibbonFrameBytes));
        if (!e->frames) {
            e->frameCapacity = 0;
            return false;
        }
    }
    for (int32_t m = 0; m < 3; ++m)
        RibbonObjectIdentity(e->frames + 16 * m);
    if (!QoRibbonFramesOn || !curves || e->frameStamp >= QoFrameCount)
        return true;
    float* out = e->frames + 48;
    for (int32_t i = 0; i < p; ++i) {
        QoVec directions[3] = {};
        if (curves->evaluate)
            curves->evaluate(curves, time, i, directions);
        for (const QoVec& d : directions) {
            RibbonObjectFrame(out, &d);
            out += 16;
        }
    }
    e->frameStamp = QoFrameCount;
    return true;
}

void QoRibbonObjectsResetForTests() {
    QoRibbonRegistry& r = QoRibbonObjects;
    for (int32_t i = 0; i < r.count; ++i) {
        RibbonObjectReleaseBatch(&r.entries[i].batch);
        QoMemFree(r.entries[i].indexBlock);
        QoMemFree(r.entries[i].frames);
    }
    QoMemFree(r.entries);
    r = QoRibbonRegistry{};
    for (QoRibbonWorkBuffer* w : {&QoRibbonCurveWork, &QoRibbonInstanceStaging}) {
        QoMemFree(w->block);
        *w = QoRibbonWorkBuffer{};
    }
    QoRibbonFramesOn = true;
    g_ribbonObjectSystem = 0;
    QoRibbonSystemRelease();
}
