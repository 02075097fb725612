/*
 * Draws many ribbons at once by instancing: a small fixed mesh per subdivision level is repeated
 * for each record of one shared dynamic instance buffer. Create builds the meshes and that buffer,
 * Lock hands out the buffer's memory for filling, and Draw picks a level's mesh. Draw binds only
 * the mesh, on stream 0, so the instance stream must be bound by the caller.
 */
#include "davade/qo3d/qoribbonbatch.h"

#include "davade/qo3d/qod3dapi.h"
#include "platform/gfx/device.h"

#include <cstring>

namespace {

namespace gfx = plat::gfx;

constexpr int32_t kRibbonVertexBytes = 16;

// Fills both buffers of level a, which starts at 1 while the arrays start at 0. A failure may
// leave one of them created; QoRibbonBatchCreate then frees everything.
bool RibbonMakeLevel(QoRibbonBatch* b, int32_t a) {
    const int32_t n = a == 1 ? 3 : 2 * a + 2;
    QoVtxBuffer& vb = b->levelVertices[a - 1];
    QoIdxBuffer& ib = b->levelIndices[a - 1];
    if (!QoVtxBufferInit(&vb, n, kRibbonVertexBytes, 0) || !QoIdxBufferInit(&ib, n, 2, 0))
        return false;
    auto* v = static_cast<float*>(QoRndrBufferLock(&vb));
    auto* idx = static_cast<uint16_t*>(QoIdxBufferLock(&ib));
    if (v) {
        std::memset(v, 0, size_t(n) * kRibbonVertexBytes);
        for (int32_t j = 0; j < n; ++j) {
            float x, y;
            if (a == 1) {
                static constexpr float kTriangle[3][2] = {
                    {0.0f, -0.5f}, {0.0f, 0.5f}, {1.0f, 0.0f}};
                x = kTriangle[j][0];
                y = kTriangle[j][1];
            } else {
                // The clamp doubles up both ends: for a = 2 the six x values are 0, 0, 1/3, 2/3,
                // 1, 1, with y alternating between the two edges.
                x = float(j - 1) / float(2 * a - 1);
                x = x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x;
                y = (j % 2 == 0) ? 0.5f : -0.5f;
            }
            v[4 * j] = x;
            v[4 * j + 1] = y;
        }
    }
    if (idx)
        for (int32_t j = 0; j < n; ++j)
            idx[j] = uint16_t(j);
    QoRndrBufferUnlock(&vb);
    QoIdxBufferUnlock(&ib);
    return v && idx;
}

}  // namespace

bool QoRibbonBatchCreate(QoRibbonBatch* b, int32_t instances) {
    if (!b)
        return false;
    // Read before the free below, which sets levelCount to 0.
    int32_t levels = b->levelCount > 0 ? b->levelCount : kQoRibbonDefaultLevels;
    if (levels > kQoRibbonMaxLevels)
        levels = kQoRibbonMaxLevels;
    QoRibbonBatchFree(b);
    b->levelCount = levels;
    bool ok = instances > 0 && QoVtxBufferInit(&b->instances, instances, kQoRibbonInstanceBytes,
                                               kQoVtxBufferDynamic);
    for (int32_t a = 1; ok && a <= levels; ++a)
        ok = RibbonMakeLevel(b, a);
    if (!ok) {
        QoRibbonBatchFree(b);
        // Keeps the level count, so a later Create tries the same number again.
        b->levelCount = levels;
    }
    return ok;
}

bool QoRibbonBatchLock(QoRibbonBatch* b, void** data) {
    *data = b ? QoRndrBufferLock(&b->instances) : nullptr;
    return *data != nullptr;
}

void QoRibbonBatchDraw(QoRibbonBatch* b, int32_t level, int32_t instances) {
    if (!b || level < 1 || level > b->levelCount || level > kQoRibbonMaxLevels || instances <= 0)
        return;
    const QoVtxBuffer& vb = b->levelVertices[level - 1];
    const QoIdxBuffer& ib = b->levelIndices[level - 1];
    if (!vb.device || !ib.device) {
        ++QoRndrBufferRefusals;
        return;
    }
    QoD3DSetStreamSource(0, vb.device, 0, kRibbonVertexBytes);
    QoD3DSetStreamSourceFreq(0, uint32_t(instances) | gfx::kStreamIndexedData);
    QoD3DSetIndices(ib.device);
    // Level 1 is a single triangle; level 3 is a strip of 8 vertices and 6 triangles.
    if (level == 1)
        QoD3DDrawIndexedPrimitive(gfx::kPrimitiveTriangleList, 0, 0, 3, 0, 1);
    else
        QoD3DDrawIndexedPrimitive(gfx::kPrimitiveTriangleStrip, 0, 0, uint32_t(2 * level + 2), 0,
                                  uint32_t(2 * level));
}

void QoRibbonBatchFree(QoRibbonBatch* b) {
    if (!b)
        return;
    QoVtxBufferFree(&b->instances);
    // Goes through the full arrays, not just levelCount entries.
    for (int32_t a = 0; a < kQoRibbonMaxLevels; ++a) {
        QoVtxBufferFree(&b->levelVertices[a]);
        QoIdxBufferFree(&b->levelIndices[a]);
    }
    b->levelCount = 0;
}
