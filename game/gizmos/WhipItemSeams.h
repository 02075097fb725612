// What the whip asks of the carryable items before the item grab exists:
// the grab, which takes nothing yet. Notes its call in the seam log.
#pragma once

#include <cstdint>

class GizItem;
struct GameObject;

// The whip pulls the item to the character: 1 when it was grabbed (the
// record's answer, 0 at start).
int32_t Item_WhipGrab(GameObject* character, GizItem* item);

struct WhipItemRecord {
    int32_t grabAnswer;
    int32_t grabs;
};
extern WhipItemRecord WhipItem_Record;

void WhipItemSeamsResetForTests();
