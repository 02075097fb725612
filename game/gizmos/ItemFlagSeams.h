// What the special moves ask of the item layer before the carried-item code
// gives it: the facts of the item a character holds and the whip setting.
// Tests script the answers.
#pragma once

#include "game/gizmos/WareTote.h"

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// What the character code reads of a held item.
struct HeldItemFacts {
    int32_t type;        // the item type index
    int32_t kind;        // the item kind
    uint32_t flags;      // the item's own flags (0x20: it may not be knocked away)
    uint32_t typeFlags;  // its type's flags (0x100000: knocked away all the same)
    uint32_t blockBits;  // the block-mask bits its blows are stopped by
};
// The facts of an item through the item layer's hook; false without the
// hook, for a null item and when the hook knows none.
using HeldItemFactsFn = bool (*)(const void* item, HeldItemFacts* out);
extern HeldItemFactsFn HeldItem_FactsHook;
bool HeldItem_GetFacts(const void* item, HeldItemFacts* out);

// The item system's whip setting (0 at start).
extern int32_t Items_WhipSetting;

void ItemFlagSeamsResetForTests();
