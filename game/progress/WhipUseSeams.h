// What the whip asks of the carryable items before they can be searched and
// grabbed by it: the search finds nothing and the grab takes nothing yet.
// Each call notes itself in the seam log (davade/qocore/qoseams.h) and is
// recorded; tests may script the answers.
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

// The whip pulls the item to the character: 1 when it was grabbed (the
// record's answer, 0 at start).
int32_t Item_WhipGrab(GameObject* character, GizItem* item);

struct WhipItemRecord {
    int32_t grabAnswer;
    int32_t grabs;
};
extern WhipItemRecord WhipItem_Record;

void WhipItemSeamsResetForTests();
