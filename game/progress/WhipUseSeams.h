// The carryable-item search the whip asks before the carryable items can be
// searched by it: it finds nothing yet. Each call notes "CarryItem_Search" in
// the seam log (davade/qocore/qoseams.h) and is recorded; tests may script
// the answer.
#pragma once

#include <cstdint>

class GizItem;
struct GameObject;

// The nearest active, visible carryable item in reach (range, height and
// margin; the search kind) whose item type has one of the required flags
// (when any are given: two words) and none of the excluded ones; with
// `only` set, that item alone is considered. Null none.
GizItem* CarryItem_Search(GameObject* character, float range, float height, float margin,
                          int32_t kind, uint32_t requiredLo, uint32_t requiredHi,
                          uint32_t excludedLo, uint32_t excludedHi, int32_t flag, GizItem* only);

struct CarryItemSearchRecord {
    int32_t calls = 0;
    float range = 0.0f;
    float height = 0.0f;
    float margin = 0.0f;
    int32_t kind = 0;
    uint32_t requiredLo = 0;
    uint32_t excludedLo = 0;
    uint32_t excludedHi = 0;
    // What the search answers for each required word (0: ordinary items,
    // else the answer for items of that flag), null nothing.
    GizItem* answer = nullptr;
    GizItem* heavyAnswer = nullptr;
};
extern CarryItemSearchRecord CarryItemSearch_Record;

void CarryItemSearchResetForTests();
