// Instanced ribbon batches (shader level 6): an instance buffer of 80 bytes
// per strip, and per level a small strip mesh the instances are drawn with.
// Level 1 is one triangle; level a (2 to 9) a strip of 2a triangles over
// 2a + 2 vertices of 16 bytes {x, y, 0, 0}.
#pragma once

#include "davade/qo3d/qovtxbuffer.h"

#include <cstdint>

constexpr int32_t kQoRibbonMaxLevels = 9;
constexpr int32_t kQoRibbonDefaultLevels = 5;
constexpr int32_t kQoRibbonInstanceBytes = 80;

struct QoRibbonBatch {
    QoVtxBuffer instances;  // dynamic
    int32_t levelCount;     // asked for (0: the default), then made
    QoVtxBuffer levelVertices[kQoRibbonMaxLevels];
    QoIdxBuffer levelIndices[kQoRibbonMaxLevels];
};

// Makes the batch for `instances` strips: the level count asked for in the
// batch (0: 5; above 9: 9) is written back. False, with everything made
// released, when a buffer cannot be made or the count is not positive.
bool QoRibbonBatchCreate(QoRibbonBatch* batch, int32_t instances);
// The instance buffer locked whole with DISCARD into *data; false when it
// cannot be locked. Unlock with QoRndrBufferUnlock(&batch->instances).
bool QoRibbonBatchLock(QoRibbonBatch* batch, void** data);
// Draws `instances` instances of level a (1 to the batch's level count):
// stream 0 the level's vertices with the instance count as its frequency,
// the level's indices. The caller binds the instance stream. Nothing for a
// level outside the batch or a count that is not positive.
void QoRibbonBatchDraw(QoRibbonBatch* batch, int32_t level, int32_t instances);
// Releases every buffer of the batch.
void QoRibbonBatchFree(QoRibbonBatch* batch);
