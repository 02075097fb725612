/*
 * Tells whether an untyped pointer is an entry of the supplied item list, which it does not own.
 */
#include "game/gizmos/UseMaskItemSeams.h"

constinit const UseMaskItem* GizItems_UseMaskItems = nullptr;
constinit int32_t GizItems_UseMaskItemCount = 0;

const UseMaskItem* GizItems_AsUseMaskItem(const void* target) {
    if (!target || !GizItems_UseMaskItems)
        return nullptr;
    // Only addresses are compared, so target is not read and may point to another type.
    for (int32_t i = 0; i < GizItems_UseMaskItemCount; ++i)
        if (&GizItems_UseMaskItems[i] == target)
            return &GizItems_UseMaskItems[i];
    return nullptr;
}

void UseMaskItemSeamsResetForTests() {
    GizItems_UseMaskItems = nullptr;
    GizItems_UseMaskItemCount = 0;
}
