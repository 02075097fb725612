#include "game/gizmokinds/BuildPieces.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"

#include <new>

GizBuildItArray* GizBuildItArray::Create(int32_t count, const char* ownerName) {
    if (count < 1 || count > kGizBuildItMax)
        return nullptr;
    auto* array = new (std::nothrow) GizBuildItArray();
    if (!array)
        return nullptr;
    array->entries = new (std::nothrow) GizBuildItEntry[size_t(count)];
    if (!array->entries) {
        delete array;
        return nullptr;
    }
    array->count = count;
    for (int32_t i = 0; i < count; ++i) {
        array->entries[i].object = nullptr;
        QoMtxSetIdentity(&array->entries[i].matrix);
        QoMtxSetIdentity(&array->entries[i].second);
    }
    if (ownerName)
        QoStrNCpy(array->owner, ownerName, int(sizeof array->owner));
    return array;
}

GizBuildItArray::~GizBuildItArray() { delete[] entries; }
