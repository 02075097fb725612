/*
 * Sorts batches of items by camera distance once a frame and writes their vertices into each
 * batch's buffer. A batch can be sorted directly or put on a locked list that
 * QoRndrSortFrameBatches walks. The frame number stored in the batch keeps a second request in the
 * same frame from repeating the work. Direct calls to QoRndrSortBatch do not take the list's lock.
 */
#include "davade/qo3d/qosortbatch.h"

#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qovtxbuffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr float kSortBatchRangeMax = 500.0f;
constexpr QoRndrSortSwitchRecord kSortBatchDefaults = {0, 1, 1, 1, 1.0f, {0.0f, 0.0f}};

struct SortBatchListed {
    QoRndrSortBatchRecord* batch;
    int32_t a, b;
};
struct SortBatchList {
    std::mutex lock;
    SortBatchListed slots[kQoRndrSortBatchSlots];
    int32_t count;
};
// Built on first use, which the language makes thread-safe; static storage starts the count at
// zero.
SortBatchList& SortBatchListOf() {
    static SortBatchList list;
    return list;
}

}  // namespace

constinit QoRndrSortSwitchRecord QoRndrSortSwitches = kSortBatchDefaults;
constinit QoRndrSortFrameRecord QoRndrSortFrame = {};

int32_t QoRndrSortBatch(QoRndrSortBatchRecord* batch, int32_t a, int32_t b) {
    const QoRndrSortSwitchRecord& s = QoRndrSortSwitches;
    if (s.off || !batch)
        return 1;
    // Adding 1 keeps frame number 0 apart from the 0 that means never sorted.
    const uint32_t frame = QoRenderFrameNumber() + 1;
    if (batch->sortedFrame == frame)
        return 1;
    const int32_t n = batch->count;
    if (n < 0 || (n > 0 && (!batch->items || !batch->keys || !batch->order || !batch->buffer)))
        return 0;
    const QoMaterial* previous = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        QoRndrSortItem& item = batch->items[i];
        if (!item.vertices && batch->vertexBytes)
            return 0;
        // Only neighbours share a binding: materials A, A, B, A bind three times. The i == 0 test
        // makes the first item bind even when its material is null, which previous also starts as.
        if (item.material != previous || i == 0) {
            previous = item.material;
            if (s.bind && batch->bind && !batch->bind(item.material, a, b))
                return 0;
        }
        // Runs before the position is copied, so a position changed by the callback is the one
        // that gets keyed.
        if (s.prepare && batch->prepare && !batch->prepare(&item))
            return 0;
        std::memcpy(batch->keys[i].position, item.position, sizeof item.position);
        // Rebuilt on every sort, since the previous one left the indices shuffled.
        batch->order[i] = {i, 0.0f, 0u};
    }
    float nearest = 0.0f, farthest = 0.0f;
    QoDepthSortKeys(batch->keys, batch->order, n, &nearest, &farthest);
    // Distances 20 and 900 give 880, capped to 500. An empty batch needs the explicit 0 because
    // its nearest distance keeps a huge starting value.
    const float range = n > 0 ? std::min(farthest - nearest, kSortBatchRangeMax) : 0.0f;
    QoRndrSortSwitches.rangeSlots[batch->rangeSlot ? 1 : 0] = range * s.rangeFactor;
    if (s.sort && n > 1)
        QoDepthSortDescending(batch->order, batch->keys, 0, n - 1);
    if (n > 0) {
        // The product is taken in 64 bits: 70000 items of 65536 bytes would wrap to 292552704 in
        // 32 bits and pass for a much smaller size.
        if (uint64_t(n) * batch->vertexBytes > uint64_t(std::max(batch->buffer->size, 0)))
            return 0;
        auto* out = static_cast<uint8_t*>(QoRndrBufferLock(batch->buffer));
        if (!out)
            return 0;
        // The descending sort leaves the farthest first: written from its
        // end, the buffer holds the nearest first.
        for (int32_t j = 0; j < n; ++j) {
            const int32_t k = s.sort ? batch->order[n - 1 - j].index : j;
            std::memcpy(out + size_t(j) * batch->vertexBytes, batch->items[k].vertices,
                        batch->vertexBytes);
        }
        QoRndrBufferUnlock(batch->buffer);
    }
    // Reached only on success, so a failed batch is tried again by the next call, even in the same
    // frame.
    batch->sortedFrame = frame;
    return 1;
}

bool QoRndrSortBatchList(QoRndrSortBatchRecord* batch, int32_t a, int32_t b) {
    if (!batch)
        return false;
    SortBatchList& l = SortBatchListOf();
    std::lock_guard<std::mutex> hold(l.lock);
    // The search comes before the capacity test, so a listed batch can change its parameters while
    // the list is full.
    for (int32_t i = 0; i < l.count; ++i)
        if (l.slots[i].batch == batch) {
            l.slots[i].a = a;
            l.slots[i].b = b;
            return true;
        }
    if (l.count >= kQoRndrSortBatchSlots)
        return false;
    l.slots[l.count++] = {batch, a, b};
    return true;
}

void QoRndrSortBatchUnlist(const QoRndrSortBatchRecord* batch) {
    SortBatchList& l = SortBatchListOf();
    // Waits for a running frame sort to end, after which the owner can free the batch. The mutex
    // is not recursive, so bind and prepare callbacks run by that sort must not list or unlist.
    std::lock_guard<std::mutex> hold(l.lock);
    for (int32_t i = 0; i < l.count; ++i)
        if (l.slots[i].batch == batch) {
            for (int32_t j = i + 1; j < l.count; ++j)
                l.slots[j - 1] = l.slots[j];
            --l.count;
            return;
        }
}

void QoRndrSortFrameBatches() {
    SortBatchList& l = SortBatchListOf();
    std::lock_guard<std::mutex> hold(l.lock);
    ++QoRndrSortFrame.frames;
    for (int32_t i = 0; i < l.count; ++i) {
        const SortBatchListed& e = l.slots[i];
        // A return of 1 also covers skipped batches; only a changed frame number shows that a sort
        // took place.
        const uint32_t before = e.batch->sortedFrame;
        if (!QoRndrSortBatch(e.batch, e.a, e.b))
            ++QoRndrSortFrame.failed;
        else if (e.batch->sortedFrame != before)
            ++QoRndrSortFrame.sorted;
    }
}

void QoRndrSortBatchResetForTests() {
    QoRndrSortSwitches = kSortBatchDefaults;
    QoRndrSortFrame = {};
    SortBatchList& l = SortBatchListOf();
    std::lock_guard<std::mutex> hold(l.lock);
    l.count = 0;
}
