/*
 * Builds and tears down the pointer array and its items as one unit. Create nulls each slot before
 * filling any, so the destructor can clean up an array at any stage of filling.
 */
#include "game/gizmokinds/BuildPieces.h"

#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/MemoryManager.h"

GizBuildItItem::GizBuildItItem() {
    QoMtxSetIdentity(&startPose);
    QoMtxSetIdentity(&endPose);
    QoMtxSetIdentity(&currentPose);
}

GizBuildItArray* GizBuildItArray::Create(int32_t n) {
    if (n < 1 || n > kGizBuildItMax || !g_frameworkPool)
        return nullptr;
    auto* array = new GizBuildItArray();
    if (!array)
        return nullptr;
    // One piece still gets two slots: n = 1 gives room 2 and count 1, with items[1] staying null.
    const int32_t room = n < 2 ? 2 : n;
    array->items = static_cast<GizBuildItItem**>(g_frameworkPool->AllocMem(
        int32_t(sizeof(GizBuildItItem*)) * room, int32_t(alignof(GizBuildItItem*))));
    if (!array->items) {
        delete array;
        return nullptr;
    }
    array->capacity = room;
    for (int32_t i = 0; i < room; ++i)
        array->items[i] = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        array->items[i] = new GizBuildItItem();
        if (!array->items[i]) {
            delete array;
            return nullptr;
        }
        array->count = int16_t(i + 1);
    }
    return array;
}

GizBuildItArray::~GizBuildItArray() {
    if (!items)
        return;
    // Runs over capacity, not count; deleting a null slot does nothing.
    for (int32_t i = 0; i < capacity; ++i)
        delete items[i];
    if (g_frameworkPool)
        g_frameworkPool->FreeMem(items, int32_t(sizeof(GizBuildItItem*)) * capacity);
}
