// The level's gizmo items that carry a 16-bit use mask, as the context hints
// read them before the item records hold it: a list that the level (or a
// test) supplies, empty until then.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct UseMaskItem {
    QoVec pos;
    uint32_t flags;   // bit 0x2: the item asks for a use
    int16_t useMask;  // negative: the mask is in force
};

// The list (null or count 0: none).
extern const UseMaskItem* GizItems_UseMaskItems;
extern int32_t GizItems_UseMaskItemCount;
// The entry of the list that target is, null when it is none of them.
const UseMaskItem* GizItems_AsUseMaskItem(const void* target);

void UseMaskItemSeamsResetForTests();
