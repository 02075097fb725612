// The per-frame distance sort of an item batch: once a frame the batch's
// items are bound and prepared, keyed by their squared distance to the
// camera, sorted nearest first and written in that order into the batch's
// vertex buffer, which the caller then draws front to back.
#pragma once

#include "davade/qo3d/qosort.h"

#include <cstdint>

struct QoMaterial;
struct QoVtxBuffer;

struct QoRndrSortItem {
    float position[3];  // where its camera distance is taken from
    QoMaterial* material;
    const uint8_t* vertices;  // the batch's vertexBytes of it
};

// Binds an item's material with the batch's two parameters; 0 on failure.
using QoRndrSortBindFn = int32_t (*)(QoMaterial* material, int32_t a, int32_t b);
// Prepares an item before it is keyed; 0 on failure.
using QoRndrSortPrepareFn = int32_t (*)(QoRndrSortItem* item);

struct QoRndrSortBatchRecord {
    QoRndrSortItem* items;
    int32_t count;
    uint32_t vertexBytes;  // per item
    QoVtxBuffer* buffer;   // count x vertexBytes, filled nearest first
    // Working room of count entries each (the caller's).
    QoDepthSortElement* keys;
    QoDepthSortEntry* order;
    QoRndrSortBindFn bind;        // null: nothing to bind
    QoRndrSortPrepareFn prepare;  // null: nothing to prepare
    // The last record's flag: which of the two range slots the batch fills.
    uint8_t rangeSlot;
    // The frame of the last sort (the frame being drawn, QoRenderFrameNumber,
    // + 1; 0: never sorted).
    uint32_t sortedFrame;
};

// The engine's switches of the batch sort and its two range slots.
struct QoRndrSortSwitchRecord {
    uint8_t off;          // 1: a sort returns 1 at once
    uint8_t bind;         // 1: materials are bound
    uint8_t prepare;      // 1: items are prepared
    uint8_t sort;         // 1: items are sorted (else written in their order)
    float rangeFactor;    // the range slots take min(far - near, 500) times it
    float rangeSlots[2];  // the batches' distance ranges
};
extern QoRndrSortSwitchRecord QoRndrSortSwitches;

// Once a frame: for each item whose material differs from the previous
// item's, binds it (bind switch); prepares the item (prepare switch); keys
// every item by its squared camera distance (QoDepthSortKeys); stores
// min(farthest - nearest, 500) x the factor in the batch's range slot;
// sorts nearest first (sort switch); locks the buffer (discarding), writes
// the items' vertices in that order, unlocks and records the frame. A second
// call in the same frame, or with the switches off, returns 1 at once. 0
// when a bind or preparation fails, the batch lacks its buffer, working room
// or vertices, the buffer is smaller than the items' vertices or cannot be
// locked; the frame is then not
// recorded.
int32_t QoRndrSortBatch(QoRndrSortBatchRecord* batch, int32_t a, int32_t b);

// The batches the render frame sorts, once a frame after the frame's jobs
// are done and before its views draw: each with the two parameters its
// material binding is given. A batch stays listed until it is taken off
// (before its owner frees it); the list and its sorts share one lock, so a
// batch is never taken off while it is being sorted. Any thread.
constexpr int32_t kQoRndrSortBatchSlots = 16;
// False when the list is full or the batch is null; a listed batch takes
// the new parameters.
bool QoRndrSortBatchList(QoRndrSortBatchRecord* batch, int32_t a, int32_t b);
void QoRndrSortBatchUnlist(const QoRndrSortBatchRecord* batch);
// What the render frame's sorts did: frames run, batches sorted (not those
// already sorted for the frame or left by the off switch) and sorts that
// returned 0.
struct QoRndrSortFrameRecord {
    uint32_t frames;
    uint32_t sorted;
    uint32_t failed;
};
extern QoRndrSortFrameRecord QoRndrSortFrame;
// The render frame's step: QoRndrSortBatch on each listed batch.
void QoRndrSortFrameBatches();

void QoRndrSortBatchResetForTests();
