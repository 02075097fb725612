/*
 * Keeps light arrays on a process-wide list from set-up until release. Both init forms share one
 * helper that links the record and then allocates. A clear drops only the lights, while a release
 * also unlinks.
 */
#include "davade/qo3d/qolightarray.h"

constinit CSListHeaderBase QoTrackedArrays;

namespace {

constexpr uint32_t kQoLightArrayRoom = 10;

bool LightArrayTracked(const QoTrackedArray* record) {
    // A lone record on the list has neither neighbour, so the head is compared too; otherwise a
    // repeated set-up would link it twice.
    return record->prev || record->next || QoTrackedArrays.head == record;
}

bool LightArraySetUp(QoTrackedArray* record, const QoAllocator* allocator, uint32_t count,
                     uint32_t capacity) {
    if (!record)
        return false;
    if (!LightArrayTracked(record))
        QoTrackedArrays.InsertBefore(record, nullptr);
    return record->lights.Init(allocator, count, capacity);
}

}  // namespace

bool QoTrackedArrayInit(QoTrackedArray* record, const QoAllocator* allocator) {
    return LightArraySetUp(record, allocator, 0, kQoLightArrayRoom);
}

bool QoTrackedArrayInitSized(QoTrackedArray* record, const QoAllocator* allocator, uint32_t count) {
    return LightArraySetUp(record, allocator, count, count);
}

void QoTrackedArrayRelease(QoTrackedArray* record, const QoAllocator* allocator) {
    if (!record)
        return;
    record->lights.Destroy(allocator);
    if (LightArrayTracked(record))
        QoTrackedArrays.Remove(record);
}

void QoTrackedArrayClear(QoTrackedArray* record) {
    if (record)
        record->lights.Destroy();
}

void QoTrackedArraysResetForTests() { QoTrackedArrays.UnlinkAll(); }
