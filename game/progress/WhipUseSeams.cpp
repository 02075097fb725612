/*
 * Answers the item search and the whip grab from shared records that a test fills beforehand,
 * logging and counting each call. The search also keeps several of its arguments for later checks.
 */
#include "game/progress/WhipUseSeams.h"

#include "davade/qocore/qoseams.h"

constinit CarryItemSearchRecord CarryItemSearch_Record = {};

GizItem* CarryItem_Search(GameObject*, float range, float height, float margin, int32_t kind,
                          uint32_t requiredLo, uint32_t, uint32_t excludedLo, uint32_t excludedHi,
                          int32_t, GizItem* only) {
    QoSeamCall("CarryItem_Search");
    CarryItemSearchRecord& r = CarryItemSearch_Record;
    ++r.calls;
    r.range = range;
    r.height = height;
    r.margin = margin;
    r.kind = kind;
    r.requiredLo = requiredLo;
    r.excludedLo = excludedLo;
    r.excludedHi = excludedHi;
    // Only the low required word picks the answer; the high word plays no part.
    GizItem* found = requiredLo ? r.heavyAnswer : r.answer;
    // With only set, the scripted item is returned just when it is that same item.
    return only && only != found ? nullptr : found;
}

void CarryItemSearchResetForTests() { CarryItemSearch_Record = CarryItemSearchRecord{}; }

constinit WhipItemRecord WhipItem_Record = {};

int32_t Item_WhipGrab(GameObject*, GizItem*) {
    QoSeamCall("Item_WhipGrab");
    ++WhipItem_Record.grabs;
    return WhipItem_Record.grabAnswer;
}

void WhipItemSeamsResetForTests() { WhipItem_Record = WhipItemRecord{}; }
